// The temporary files of the whole-file replacements in progress, the same on
// every system, so that a program stopped by a signal (or a console stop) can
// remove them: fixed slots, no allocation, no lock.
#pragma once

#include <atomic>
#include <cstring>
#include <string>

namespace platform::pending {

constexpr int Slots = 16;
constexpr size_t PathRoom = 4096;

struct Slot {
  std::atomic<bool> Used{false};
  std::atomic<bool> Ready{false};
  char Path[PathRoom];
};
inline Slot Table[Slots];

// Lists path; the slot's number, or -1 when every slot is taken (only a stop
// at that moment would then leave the file behind).
inline int Claim(const std::string& path) {
  if (path.size() >= PathRoom) return -1;
  for (int i = 0; i < Slots; ++i) {
    bool expected = false;
    if (!Table[i].Used.compare_exchange_strong(expected, true)) continue;
    std::memcpy(Table[i].Path, path.c_str(), path.size() + 1);
    Table[i].Ready.store(true);
    return i;
  }
  return -1;
}

inline void Release(int slot) {
  if (slot < 0) return;
  Table[slot].Ready.store(false);
  Table[slot].Used.store(false);
}

// Calls remove(path) for every listed file; safe in a signal handler when
// remove is.
template <typename Remove>
void RemoveAll(Remove remove) {
  for (Slot& slot : Table)
    if (slot.Used.load() && slot.Ready.load()) remove(slot.Path);
}

}  // namespace platform::pending
