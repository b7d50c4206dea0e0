#include "host/korvex/spatial.h"

#include <algorithm>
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

SpatialIndex::Block& SpatialIndex::FindOrAddBlock(uint64_t key) {
  if ((blocks_.size() + 1) * 2 > keys_.size()) Rehash((blocks_.size() + 1) * 4);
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

void SpatialIndex::Insert(Object* o, uint64_t id, uint8_t kind, const Box& b) {
  if (b.Empty()) return;
  ++size_;
  const uint32_t kindBit = kind < 32 ? 1u << kind : 0u;
  if (!InCells(id, b)) {
    if (!InCoarse(b)) {
      large_.push_back({b, o, kindBit});
      return;
    }
    for (int64_t kx = CoarseOf(b.x1); kx <= CoarseOf(b.x2); ++kx)
      for (int64_t ky = CoarseOf(b.y1); ky <= CoarseOf(b.y2); ++ky)
        coarse_[CoarseKey(kx, ky)].push_back({b, o, kindBit});
    return;
  }
  const Entry e{static_cast<int32_t>(b.x1), static_cast<int32_t>(b.y1), static_cast<int32_t>(b.x2),
                static_cast<int32_t>(b.y2), static_cast<uint32_t>(id), kindBit};
  for (int64_t cx = CellOf(b.x1); cx <= CellOf(b.x2); ++cx)
    for (int64_t cy = CellOf(b.y1); cy <= CellOf(b.y2); ++cy) {
      Block& bl = FindOrAddBlock(BlockKey(cx, cy));
      const uint32_t count = bl.Count();
      if (count == bl.capacity && count && bl.begin + bl.capacity == entries_.size()) {
        // No room, but the run is the last of the pool: it grows where it
        // lies by half as much again.
        bl.capacity = std::max<uint32_t>(8, bl.capacity + bl.capacity / 2);
        entries_.resize(bl.begin + bl.capacity);
      } else if (count == bl.capacity) {
        // No room: the run moves, with half as much room again, to the
        // smallest place left behind by another run that holds that (taking
        // all of it, when it is at most twice that room), else to the end of
        // the pool. The place it leaves is kept for another run.
        const uint32_t capacity = std::max<uint32_t>(8, bl.capacity + bl.capacity / 2);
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
      const size_t k = CellInBlock(cx, cy);
      if (bl.Start(k) == bl.end[k]) ++occupied_;
      // The free place at the end of the run walks down to the end of cell
      // k, each later cell giving its first entry to the place after its last:
      // at most one move per cell, however full the block.
      Entry* run = entries_.data() + bl.begin;
      for (size_t j = kBlockCells - 1; j > k; --j)
        if (bl.Start(j) != bl.end[j]) run[bl.end[j]] = run[bl.Start(j)];
      run[bl.end[k]] = e;
      for (size_t j = k; j < kBlockCells; ++j) ++bl.end[j];
    }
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
