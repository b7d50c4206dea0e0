// The spatial index's pool of entries: an array of trivially copyable
// entries that grows through realloc, so that a large pool grows where it
// lies (the system moves its pages) instead of being copied: the old and the
// new pool never hold memory at the same time. Entries past those written
// are never read and stay uninitialised.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>

namespace korvex {

template <class Entry>
class EntryPool {
  static_assert(std::is_trivially_copyable_v<Entry>, "entries are moved by realloc and memmove");

 public:
  EntryPool() = default;
  ~EntryPool() { std::free(data_); }
  EntryPool(const EntryPool&) = delete;
  EntryPool& operator=(const EntryPool&) = delete;
  size_t size() const { return size_; }
  Entry* data() { return data_; }
  const Entry* data() const { return data_; }
  void resize(size_t n) {
    if (n > capacity_) {
      size_t c = std::max(n, capacity_ * 2);
      auto* grown = static_cast<Entry*>(std::realloc(data_, c * sizeof(Entry)));
      if (!grown) throw std::bad_alloc();
      data_ = grown;
      capacity_ = c;
    }
    size_ = n;
  }

 private:
  Entry* data_ = nullptr;
  size_t size_ = 0, capacity_ = 0;
};

}  // namespace korvex
