#include "host/korvex/spatial.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace korvex {

namespace {
template <class V>
void EraseOne(V& v, Object* o) {
  auto it = std::find_if(v.begin(), v.end(), [o](auto& e) { return e.object == o; });
  if (it == v.end()) return;
  *it = v.back();
  v.pop_back();
}

constexpr size_t kMinSlots = 16;
}  // namespace

SpatialIndex::Block& SpatialIndex::FindOrAddBlock(uint64_t key, bool renumber) {
  if ((blocks_.size() + 1) * 2 > keys_.size()) {
    if (renumber)
      Rehash((blocks_.size() + 1) * 4);
    else
      Grow((blocks_.size() + 1) * 4);
  }
  const size_t mask = keys_.size() - 1;
  size_t i = Hash(key) & mask;
  while (keys_[i] != key && keys_[i] != kNoKey) i = (i + 1) & mask;
  if (keys_[i] == kNoKey) {
    keys_[i] = key;
    slots_[i] = static_cast<uint32_t>(blocks_.size());
    blocks_.emplace_back();
  }
  return blocks_[slots_[i]];
}

// Rebuilds the table with room for the blocks that hold entries, dropping
// the others, and lays out their runs again where they lie: in pool order,
// each moved down to the end of the one before, with a little room to grow
// (as much as the run after it leaves), so the pool is never copied.
void SpatialIndex::Rehash(size_t slotCount) {
  std::vector<std::pair<uint64_t, uint32_t>> live;
  live.reserve(blocks_.size());
  for (size_t i = 0; i < keys_.size(); ++i)
    if (keys_[i] != kNoKey && blocks_[slots_[i]].Count()) live.emplace_back(keys_[i], slots_[i]);
  // The runs, in the order they lie in the pool.
  std::vector<uint32_t> byPlace;
  byPlace.reserve(live.size());
  for (auto [key, from] : live) byPlace.push_back(from);
  std::sort(byPlace.begin(), byPlace.end(),
            [this](uint32_t a, uint32_t b) { return blocks_[a].begin < blocks_[b].begin; });
  size_t to = 0;
  for (size_t j = 0; j < byPlace.size(); ++j) {
    Block& b = blocks_[byPlace[j]];
    const uint32_t count = b.Count();
    if (b.begin != to) std::memmove(entries_.data() + to, entries_.data() + b.begin, count * sizeof(Entry));
    size_t room = count + count / 8 + 2;
    if (j + 1 < byPlace.size()) room = std::min<size_t>(room, blocks_[byPlace[j + 1]].begin - to);
    b.begin = static_cast<uint32_t>(to);
    b.capacity = static_cast<uint32_t>(room);
    to += room;
  }
  entries_.resize(to);
  std::sort(live.begin(), live.end());
  size_t n = kMinSlots;
  while (n < slotCount || n < 2 * (live.size() + 1)) n *= 2;
  std::vector<uint64_t> keys(n, kNoKey);
  std::vector<uint32_t> slots(n, 0);
  std::vector<Block> blocks;
  blocks.reserve(live.size());
  const size_t mask = n - 1;
  for (auto [key, from] : live) {
    size_t i = Hash(key) & mask;
    while (keys[i] != kNoKey) i = (i + 1) & mask;
    keys[i] = key;
    slots[i] = static_cast<uint32_t>(blocks.size());
    blocks.push_back(blocks_[from]);
  }
  keys_ = std::move(keys);
  slots_ = std::move(slots);
  blocks_ = std::move(blocks);
  wasted_ = 0;
  holes_.clear();
}

// A larger table for the same blocks, each keeping its number and its run.
void SpatialIndex::Grow(size_t slotCount) {
  size_t n = kMinSlots;
  while (n < slotCount) n *= 2;
  std::vector<uint64_t> keys(n, kNoKey);
  std::vector<uint32_t> slots(n, 0);
  const size_t mask = n - 1;
  for (size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == kNoKey) continue;
    size_t j = Hash(keys_[i]) & mask;
    while (keys[j] != kNoKey) j = (j + 1) & mask;
    keys[j] = keys_[i];
    slots[j] = slots_[i];
  }
  keys_ = std::move(keys);
  slots_ = std::move(slots);
}

// Packs the runs down where they lie, as Rehash does, but keeps the table:
// the keys stay where they are, and a block left without entries keeps its
// slot with no room.
void SpatialIndex::Compact() {
  std::vector<uint64_t> byPlace;  // begin in the high half, the block below
  byPlace.reserve(blocks_.size());
  for (size_t i = 0; i < blocks_.size(); ++i) {
    Block& b = blocks_[i];
    if (b.Count())
      byPlace.push_back(static_cast<uint64_t>(b.begin) << 32 | i);
    else
      b.begin = b.capacity = 0;
  }
  std::sort(byPlace.begin(), byPlace.end());
  size_t to = 0;
  for (size_t j = 0; j < byPlace.size(); ++j) {
    Block& b = blocks_[static_cast<uint32_t>(byPlace[j])];
    const uint32_t count = b.Count();
    if (b.begin != to) std::memmove(entries_.data() + to, entries_.data() + b.begin, count * sizeof(Entry));
    size_t room = count + count / 8 + 2;
    if (j + 1 < byPlace.size()) room = std::min<size_t>(room, (byPlace[j + 1] >> 32) - to);
    b.begin = static_cast<uint32_t>(to);
    b.capacity = static_cast<uint32_t>(room);
    to += room;
  }
  entries_.resize(to);
  wasted_ = 0;
  holes_.clear();
}

void SpatialIndex::MoveRun(Block& bl, uint32_t capacity) {
  const uint32_t count = bl.Count();
  if (count && bl.begin + bl.capacity == entries_.size()) {
    // The last run of the pool grows where it lies.
    bl.capacity = capacity;
    entries_.resize(bl.begin + capacity);
    return;
  }
  // The run moves to the smallest place left behind by another run that
  // holds that room (taking all of it, when it is at most twice that room),
  // else to the end of the pool. The place it leaves is kept for another run.
  uint32_t begin = 0, room = capacity;
  auto hole = holes_.lower_bound(capacity);
  if (hole != holes_.end() && hole->first <= 2 * capacity) {
    room = hole->first;
    begin = hole->second.back();
    hole->second.pop_back();
    if (hole->second.empty()) holes_.erase(hole);
    wasted_ -= room;
  } else {
    begin = static_cast<uint32_t>(entries_.size());
    entries_.resize(entries_.size() + capacity);
  }
  std::copy_n(entries_.data() + bl.begin, count, entries_.data() + begin);
  if (bl.capacity) {
    wasted_ += bl.capacity;
    holes_[bl.capacity].push_back(bl.begin);
  }
  bl.begin = begin;
  bl.capacity = room;
}

void SpatialIndex::InsertLarge(Object* o, uint32_t kindBit, const Box& b) {
  if (!InCoarse(b)) {
    large_.push_back({b, o, kindBit});
    return;
  }
  for (int64_t kx = CoarseOf(b.x1); kx <= CoarseOf(b.x2); ++kx)
    for (int64_t ky = CoarseOf(b.y1); ky <= CoarseOf(b.y2); ++ky) coarse_[CoarseKey(kx, ky)].push_back({b, o, kindBit});
}

void SpatialIndex::InsertInCells(const Entry& e) {
  for (int64_t cx = CellOf(e.x1); cx <= CellOf(e.x2); ++cx)
    for (int64_t cy = CellOf(e.y1); cy <= CellOf(e.y2); ++cy) {
      Block& bl = FindOrAddBlock(BlockKey(cx, cy));
      // No room: half as much again.
      if (bl.Count() == bl.capacity) MoveRun(bl, std::max<uint32_t>(8, bl.capacity + bl.capacity / 2));
      const size_t k = CellInBlock(cx, cy);
      if (bl.Start(k) == bl.end[k]) ++occupied_;
      // The later cells move up by one, each keeping its order.
      Entry* run = entries_.data() + bl.begin;
      const uint32_t at = bl.end[k];
      std::memmove(run + at + 1, run + at, (bl.Count() - at) * sizeof(Entry));
      run[at] = e;
      for (size_t j = k; j < kBlockCells; ++j) ++bl.end[j];
    }
}

void SpatialIndex::Insert(Object* o, uint64_t id, uint8_t kind, const Box& b) {
  if (b.Empty()) return;
  ++size_;
  const uint32_t kindBit = kind < 32 ? 1u << kind : 0u;
  if (!InCells(id, b)) {
    InsertLarge(o, kindBit, b);
    return;
  }
  InsertInCells({static_cast<int32_t>(b.x1), static_cast<int32_t>(b.y1), static_cast<int32_t>(b.x2),
                 static_cast<int32_t>(b.y2), static_cast<uint32_t>(id), kindBit});
  if (wasted_ > 1024 && wasted_ * 8 > entries_.size()) Compact();
}

void SpatialIndex::Mark(Object* o, uint64_t id, uint8_t kind) {
  std::vector<uint64_t>& list = marks_[kind];
  IndexedBoxOf(o) = IndexedBox::Marked(static_cast<uint32_t>(list.size()));
  list.push_back(id);
  markedKinds_ |= 1u << kind;
}

void SpatialIndex::Unmark(Object* o, uint64_t id, uint8_t kind) {
  std::vector<uint64_t>& list = marks_[kind];
  IndexedBox& kept = IndexedBoxOf(o);
  const uint32_t at = kept.MarkAt();
  kept = IndexedBox{};
  if (at >= list.size() || list[at] != id) return;
  // The place stays, so that the others keep theirs and their order; the
  // list is packed when more of it is taken back than is left.
  list[at] = 0;
  if (++unmarked_[kind] > 64 && unmarked_[kind] * 2 > list.size()) PackMarks(kind);
}

void SpatialIndex::PackMarks(uint8_t kind) {
  std::vector<uint64_t>& list = marks_[kind];
  size_t to = 0;
  for (const uint64_t id : list) {
    Object* o = id ? IndexedObject(id) : nullptr;
    if (!o) continue;
    IndexedBoxOf(o) = IndexedBox::Marked(static_cast<uint32_t>(to));
    list[to++] = id;
  }
  list.resize(to);
  unmarked_[kind] = 0;
}

void SpatialIndex::Update(uint32_t kindMask) {
  const uint32_t kinds = markedKinds_ & kindMask;
  if (!kinds) return;
  InsertMarked(kinds);
  for (uint32_t left = kinds; left; left &= left - 1) {
    const int k = std::countr_zero(left);
    // A long list gives its memory back; a short one is kept for the next.
    if (marks_[k].capacity() > 4096)
      std::vector<uint64_t>().swap(marks_[k]);
    else
      marks_[k].clear();
    unmarked_[k] = 0;
  }
  markedKinds_ &= ~kinds;
}

// The marked objects of the kinds, kind after kind, each in the order of its
// marks. Their boxes are taken now and kept by the objects; a box too large
// for the cells goes to the coarse cells or the side list at once. Many
// objects go in by blocks: each block counts what its cells gain, its run
// grows once (moving, when it must, as a full run does) and spreads its
// cells apart, and the objects then fill the room left at the end of each
// cell. Either way each object is appended to its cells in the order of the
// marks, as one insert after the other would.
void SpatialIndex::InsertMarked(uint32_t kinds) {
  size_t marked = 0;
  for (uint32_t left = kinds; left; left &= left - 1) marked += marks_[std::countr_zero(left)].size();
  std::vector<Entry>& batch = batch_;  // what goes into the cells, in order
  batch.clear();
  batch.reserve(marked);
  for (uint32_t left = kinds; left; left &= left - 1) {
    const int k = std::countr_zero(left);
    const std::vector<uint64_t>& list = marks_[k];
    for (size_t at = 0; at < list.size(); ++at) {
      const uint64_t id = list[at];
      // An id names its live object, marked at this place.
      Object* o = id ? IndexedObject(id) : nullptr;
      if (!o || !(IndexedBoxOf(o) == IndexedBox::Marked(static_cast<uint32_t>(at)))) continue;
      const Box b = CurrentBoxOf(o);
      IndexedBoxOf(o) = IndexedBox::Of(b);
      if (b.Empty()) continue;
      ++size_;
      if (!InCells(id, b))
        InsertLarge(o, 1u << k, b);
      else
        batch.push_back({static_cast<int32_t>(b.x1), static_cast<int32_t>(b.y1), static_cast<int32_t>(b.x2),
                         static_cast<int32_t>(b.y2), static_cast<uint32_t>(id), 1u << k});
    }
  }
  if (batch.size() < 64 || batch.size() * 2 < blocks_.size()) {
    // A few: one after the other.
    for (const Entry& e : batch) InsertInCells(e);
  } else {
    // What each block's cells gain, by block number (a growing table keeps
    // the numbers), then where the next entry of each cell goes.
    std::vector<std::array<uint32_t, kBlockCells>> gained(blocks_.size());
    for (const Entry& e : batch)
      for (int64_t cx = CellOf(e.x1); cx <= CellOf(e.x2); ++cx)
        for (int64_t cy = CellOf(e.y1); cy <= CellOf(e.y2); ++cy) {
          const Block* bl = &FindOrAddBlock(BlockKey(cx, cy), false);
          const auto bi = static_cast<size_t>(bl - blocks_.data());
          if (bi >= gained.size()) gained.resize(blocks_.size());
          ++gained[bi][CellInBlock(cx, cy)];
        }
    for (size_t bi = 0; bi < gained.size(); ++bi) {
      std::array<uint32_t, kBlockCells>& add = gained[bi];
      uint32_t total = 0;
      for (const uint32_t n : add) total += n;
      if (!total) continue;
      Block& bl = blocks_[bi];
      const uint32_t need = bl.Count() + total;
      if (need > bl.capacity) MoveRun(bl, std::max<uint32_t>(8, need + need / 4));
      // From the last cell down, each cell's entries move up by what the
      // cells before it gain.
      Entry* run = entries_.data() + bl.begin;
      uint32_t earlier = total;
      for (size_t k = kBlockCells; k-- > 0;) {
        earlier -= add[k];
        const uint32_t start = bl.Start(k), n = bl.end[k] - start;
        if (earlier && n) std::memmove(run + start + earlier, run + start, n * sizeof(Entry));
        if (!n && add[k]) ++occupied_;
        bl.end[k] += earlier + add[k];
        add[k] = start + earlier + n;
      }
    }
    for (const Entry& e : batch)
      for (int64_t cx = CellOf(e.x1); cx <= CellOf(e.x2); ++cx)
        for (int64_t cy = CellOf(e.y1); cy <= CellOf(e.y2); ++cy) {
          const Block* bl = FindBlock(BlockKey(cx, cy));
          uint32_t& next = gained[static_cast<size_t>(bl - blocks_.data())][CellInBlock(cx, cy)];
          entries_.data()[bl->begin + next++] = e;
        }
  }
  // A long batch gives its memory back; a short one is kept for the next.
  if (batch.capacity() > 4096)
    std::vector<Entry>().swap(batch);
  else
    batch.clear();
  if (wasted_ > 1024 && wasted_ * 8 > entries_.size()) Compact();
}

void SpatialIndex::Remove(Object* o, uint64_t id, const Box& b) {
  if (b.Empty()) return;
  --size_;
  if (!InCells(id, b)) {
    if (!InCoarse(b)) {
      EraseOne(large_, o);
      return;
    }
    for (int64_t kx = CoarseOf(b.x1); kx <= CoarseOf(b.x2); ++kx)
      for (int64_t ky = CoarseOf(b.y1); ky <= CoarseOf(b.y2); ++ky) {
        const auto found = coarse_.find(CoarseKey(kx, ky));
        if (found == coarse_.end()) continue;
        EraseOne(found->second, o);
        if (found->second.empty()) coarse_.erase(found);
      }
    return;
  }
  for (int64_t cx = CellOf(b.x1); cx <= CellOf(b.x2); ++cx)
    for (int64_t cy = CellOf(b.y1); cy <= CellOf(b.y2); ++cy) {
      Block* bl = const_cast<Block*>(FindBlock(BlockKey(cx, cy)));
      if (!bl) continue;
      const size_t k = CellInBlock(cx, cy);
      Entry* run = entries_.data() + bl->begin;
      Entry* first = run + bl->Start(k);
      Entry* last = run + bl->end[k];
      Entry* it = std::find_if(first, last, [id](const Entry& e) { return e.id == id; });
      if (it == last) continue;
      // The last entry of the cell fills the gap, and the gap then walks up
      // the later cells, each one's last entry moving to the place before
      // its first.
      *it = run[bl->end[k] - 1];
      for (size_t j = k + 1; j < kBlockCells; ++j)
        if (bl->Start(j) != bl->end[j]) run[bl->Start(j) - 1] = run[bl->end[j] - 1];
      for (size_t j = k; j < kBlockCells; ++j) --bl->end[j];
      if (bl->Start(k) == bl->end[k]) --occupied_;
    }
}

}  // namespace korvex
