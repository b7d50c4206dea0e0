// Names kept once: every text a name holds lies once in a table, found by an
// open-addressing index over its hash, and each holder points at it.
#include <cstring>
#include <deque>

#include "host/korvex/model.h"

namespace korvex {

uint64_t NameIndex::Hash(std::string_view s) {
  // Eight bytes at a time, each step a multiply and a fold; the final mix
  // spreads every bit of the state over the low bits that pick a slot.
  uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
  size_t at = 0;
  for (; at + 8 <= s.size(); at += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + at, 8);
    h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  if (at < s.size()) {
    uint64_t w = 0;
    std::memcpy(&w, s.data() + at, s.size() - at);
    h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  h ^= h >> 29;
  h *= 0x94D049BB133111EBull;
  h ^= h >> 32;
  return h;
}

NameEntry* NameIndex::Find(std::string_view s) const {
  if (count_ == 0) return nullptr;
  const uint64_t hash = hash_(s);
  const size_t mask = slots_.size() - 1;
  for (size_t at = Home(hash);; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (!slot.entry) return nullptr;
    if (slot.hash == hash && std::string_view(slot.entry->text) == s) return slot.entry;
  }
}

void NameIndex::Insert(NameEntry* e) {
  if ((count_ + 1) * 2 > slots_.size()) Grow();
  const uint64_t hash = hash_(e->text);
  const size_t mask = slots_.size() - 1;
  size_t at = Home(hash);
  while (slots_[at].entry) at = (at + 1) & mask;
  slots_[at] = {hash, e};
  ++count_;
}

void NameIndex::Erase(const NameEntry* e) {
  if (count_ == 0) return;
  const size_t mask = slots_.size() - 1;
  size_t gap = Home(hash_(e->text));
  while (slots_[gap].entry != e) {
    if (!slots_[gap].entry) return;  // not in the index
    gap = (gap + 1) & mask;
  }
  // An entry after the gap may fill it unless its home lies cyclically in
  // (gap, at]: then the gap is before its home and a look-up would miss it.
  for (size_t at = (gap + 1) & mask; slots_[at].entry; at = (at + 1) & mask) {
    const size_t home = Home(slots_[at].hash);
    const bool homeAfterGap = gap <= at ? (gap < home && home <= at) : (gap < home || home <= at);
    if (homeAfterGap) continue;
    slots_[gap] = slots_[at];
    gap = at;
  }
  slots_[gap] = Slot{};
  --count_;
}

void NameIndex::Grow() {
  std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2);
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (!slot.entry) continue;
    size_t at = Home(slot.hash);
    while (slots_[at].entry) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

namespace {
// The entries never move, so the index may point at them; an entry no
// object refers to any more waits in freeEntries for the next new text.
// Made once and never destroyed, like the editor, whose objects hold
// pointers into it.
struct NameTable {
  std::deque<NameEntry> entries;
  std::vector<NameEntry*> freeEntries;
  NameIndex byText;
};

NameTable& Names() {
  static NameTable* table = new NameTable;
  return *table;
}

void FreeName(NameEntry* e);
}  // namespace

void SharedName::Assign(std::string_view s) {
  // A holder written again with its own text (a pad is written several
  // times as it is built) keeps its entry without a look-up.
  if (entry_ ? std::string_view(entry_->text) == s : s.empty()) return;
  NameEntry* e = nullptr;
  if (!s.empty()) {
    NameTable& t = Names();
    if (NameEntry* found = t.byText.Find(s)) {
      e = found;
      ++e->holders;
    } else {
      if (t.freeEntries.empty()) {
        e = &t.entries.emplace_back();
      } else {
        e = t.freeEntries.back();
        t.freeEntries.pop_back();
      }
      e->text.assign(s);
      e->holders = 1;
      e->lastGone = &FreeName;
      t.byText.Insert(e);
    }
  }
  Release(entry_);
  entry_ = e;
}

namespace {
void FreeName(NameEntry* e) {
  NameTable& t = Names();
  t.byText.Erase(e);
  std::string().swap(e->text);
  t.freeEntries.push_back(e);
}
}  // namespace

}  // namespace korvex
