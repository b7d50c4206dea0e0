#include "host/korvex/object_pools.h"

#include <array>
#include <new>

#include "common/sanitizers.h"

#if defined(__linux__)
#include <sys/mman.h>
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
#endif

namespace korvex {

namespace {

constexpr bool kPooled = !kAddressSanitizer;

// A chunk for the pools: on Linux mapped, its pages made present a piece at
// a time just ahead of use (MakePresent), instead of one page fault per page
// as the objects first write to them; elsewhere from operator new.
char* NewChunk(size_t size) {
#if defined(__linux__)
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p != MAP_FAILED) return static_cast<char*>(p);
#endif
  return static_cast<char*>(::operator new(size));
}

// Where the kernel refuses it (before 5.14, or memory from operator new) the
// pages come on first touch as before.
void MakePresent([[maybe_unused]] char* p, [[maybe_unused]] size_t size) {
#if defined(__linux__)
  madvise(p, size, MADV_POPULATE_WRITE);
#endif
}

class ObjectPools {
 public:
  // Chunks of 4 MiB, made present 256 KiB at a time: what is present and
  // unused stays under a piece.
  static constexpr size_t kStep = kPoolBlockAlignment, kLargest = kLargestPooledBlock, kChunk = 4 << 20,
                          kPiece = 256 << 10;
  static_assert(kLargest <= kPiece && kChunk % kPiece == 0);
  static size_t Rounded(size_t size) { return (size + kStep - 1) / kStep * kStep; }
  void* Take(size_t size) {
    const size_t n = Rounded(size);
    if (void*& head = free_[n / kStep]) {
      void* p = head;
      head = *static_cast<void**>(p);
      return p;
    }
    if (left_ < n) {
      chunk_ = present_ = NewChunk(kChunk);
      left_ = kChunk;
    }
    if (chunk_ + n > present_) {
      MakePresent(present_, kPiece);
      present_ += kPiece;
    }
    void* p = chunk_;
    chunk_ += n;
    left_ -= n;
    return p;
  }
  void Give(void* p, size_t size) {
    void*& head = free_[Rounded(size) / kStep];
    *static_cast<void**>(p) = head;
    head = p;
  }

 private:
  std::array<void*, kLargest / kStep + 1> free_{};
  char* chunk_ = nullptr;
  char* present_ = nullptr;  // the end of the chunk's present pieces
  size_t left_ = 0;
};

ObjectPools& Pools() {
  static ObjectPools* pools = new ObjectPools;
  return *pools;
}

}  // namespace

void* TakeBlock(size_t size) {
  if (!kPooled || size > ObjectPools::kLargest) return ::operator new(size);
  return Pools().Take(size);
}

void GiveBlock(void* p, size_t size) {
  if (!kPooled || size > ObjectPools::kLargest) return ::operator delete(p);
  Pools().Give(p, size);
}

}  // namespace korvex
