// A uniform grid hash over object bounding boxes. A query visits only the
// cells the box covers (or only the occupied cells, when that is fewer), so
// its cost follows what lies near the box, not the size of the board.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "host/korvex/entry_pool.h"

namespace korvex {

struct Object;

struct Box {  // inclusive; 64-bit so that widths and margins never overflow
  int64_t x1 = 0, y1 = 0, x2 = -1, y2 = -1;
  bool Empty() const { return x2 < x1 || y2 < y1; }
  bool Intersects(const Box& o) const {
    return !Empty() && !o.Empty() && x1 <= o.x2 && o.x1 <= x2 && y1 <= o.y2 && o.y1 <= y2;
  }
  void Include(int64_t x, int64_t y) {
    if (Empty()) {
      x1 = x2 = x;
      y1 = y2 = y;
      return;
    }
    if (x < x1) x1 = x;
    if (x > x2) x2 = x;
    if (y < y1) y1 = y;
    if (y > y2) y2 = y;
  }
  void Include(const Box& b) {
    if (b.Empty()) return;
    Include(b.x1, b.y1);
    Include(b.x2, b.y2);
  }
  bool operator==(const Box&) const = default;
};

// The box an object was indexed with, as the object keeps it: 32-bit. A box
// that does not fit is kept as "wide" (such a box lies in the side list of
// the index, where the object is found by itself).
struct IndexedBox {
  int32_t x1 = 0, y1 = 0, x2 = -1, y2 = -1;
  static IndexedBox Of(const Box& b) {
    if (b.Empty()) return IndexedBox{};
    if (b.x1 < INT32_MIN || b.y1 < INT32_MIN || b.x2 > INT32_MAX || b.y2 > INT32_MAX) return Wide();
    return IndexedBox{static_cast<int32_t>(b.x1), static_cast<int32_t>(b.y1), static_cast<int32_t>(b.x2),
                      static_cast<int32_t>(b.y2)};
  }
  bool IsWide() const { return *this == Wide(); }
  // Marked in the index of the document the object lies on, as entry `at`
  // of its kind's list of marks, and not yet in the cells.
  static IndexedBox Marked(uint32_t at) { return IndexedBox{2, static_cast<int32_t>(at), 0, 0}; }
  bool IsMarked() const { return x1 == 2 && x2 == 0 && y2 == 0; }  // an empty box of its own
  uint32_t MarkAt() const { return static_cast<uint32_t>(y1); }
  // The box to remove the object with: a wide one as the whole plane.
  Box Unpacked() const {
    if (IsWide()) return Box{INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX};
    return Box{x1, y1, x2, y2};
  }
  bool operator==(const IndexedBox&) const = default;

 private:
  static IndexedBox Wide() { return IndexedBox{1, 0, 0, 0}; }  // an empty box of its own
};

// What an index asks of the editor (exported for the benchmarks that query
// an index directly): the live object of an id, the box the object keeps as
// the one it is indexed with, and its box now.
#pragma GCC visibility push(default)
Object* IndexedObject(uint64_t id);
IndexedBox& IndexedBoxOf(Object* o);
Box CurrentBoxOf(const Object* o);
#pragma GCC visibility pop

// Exported with its members for the benchmarks and tests that read an index
// directly (a query brings it up to date first).
#pragma GCC visibility push(default)
class SpatialIndex {
 public:
  static constexpr int kCellShift = 21;              // 2^21 units, about 210 mil
  static constexpr int64_t kMaxCellsPerObject = 64;  // larger objects go to coarse cells

  static constexpr int kKinds = 32;  // kinds 0 to 31, bit k of a mask for kind k

  // id is the object's, which the cells keep instead of its address.
  void Insert(Object* o, uint64_t id, uint8_t kind, const Box& b);
  void Remove(Object* o, uint64_t id, const Box& b);
  // The index is brought up to date when it is asked. An object that comes
  // to lie on the document or changes its place or geometry is only marked
  // (kind < kKinds; the object keeps IndexedBox::Marked); a query first puts
  // the marked objects of the kinds it asks for into the cells, in bulk.
  // Unmark takes a marked object's mark back (it leaves the document or is
  // destroyed).
  void Mark(Object* o, uint64_t id, uint8_t kind);
  void Unmark(Object* o, uint64_t id, uint8_t kind);
  // Puts the marked objects of the kinds in the mask into the cells, in the
  // order they were marked; each keeps the box it is indexed with.
  void Update(uint32_t kindMask = ~0u);
  // Calls visit(object) once for every object whose box meets the query box
  // and whose kind is in the mask (bit k for kind k).
  template <class F>
  void Query(const Box& q, uint32_t kindMask, F&& visit);
  size_t Size() {
    Update();
    return size_;
  }
  size_t OccupiedCells() {
    Update();
    return occupied_;
  }
  // Entries looked at by queries so far (box and kind tests), for measuring
  // the work a query does apart from what it finds.
  uint64_t EntriesExamined() {
    Update();
    return examined_;
  }
  // Objects marked and not yet in the cells.
  size_t MarkedCount() const {
    size_t n = 0;
    for (int k = 0; k < kKinds; ++k) n += marks_[k].size() - unmarked_[k];
    return n;
  }

 private:
  // Boxes and kind bits are kept in the entry so that a candidate is turned
  // down without reading the object. The box is 32-bit, and the object is
  // named by its 32-bit id: a box that does not fit or an object with a
  // larger id goes with the large objects (see InCoarse).
  struct Entry {
    int32_t x1, y1, x2, y2;
    uint32_t id;
    uint32_t kindBit;
    bool Intersects(const Box& q) const { return x1 <= q.x2 && q.x1 <= x2 && y1 <= q.y2 && q.y1 <= y2; }
  };
  static_assert(sizeof(Entry) == 24, "entries of the cells stay small");
  static bool InCells(uint64_t id, const Box& b) { return id <= UINT32_MAX && !IsLarge(b); }
  struct LargeEntry {
    Box box;
    Object* object;
    uint32_t kindBit;
  };
  // Cells are grouped in blocks of 4 x 4, kept in an open-addressing table
  // (linear probing over the keys, at most half full). All the entries of a
  // block lie in one run, entries_[begin, begin + capacity), cell after cell:
  // cell k holds [k ? end[k - 1] : 0, end[k]) of it. The cells a small query
  // covers mostly share one block, so the query reads one key, one block and
  // one short stretch of entries, wherever the board puts them.
  static constexpr int kBlockShift = 2;
  static constexpr int kBlockSide = 1 << kBlockShift;
  static constexpr int kBlockCells = kBlockSide * kBlockSide;
  static constexpr uint64_t kNoKey = ~0ull;
  struct Block {
    uint32_t begin = 0;
    uint32_t capacity = 0;
    uint32_t end[kBlockCells] = {};  // cy within cx
    uint32_t Start(size_t k) const { return k ? end[k - 1] : 0; }
    uint32_t Count() const { return end[kBlockCells - 1]; }
  };
  static int64_t CellOf(int64_t v) { return v >> kCellShift; }
  // The low half keeps 31 bits, so no block key is kNoKey.
  static uint64_t BlockKey(int64_t cx, int64_t cy) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(cx >> kBlockShift)) << 32) |
           (static_cast<uint32_t>(cy >> kBlockShift) & 0x7fffffffu);
  }
  static size_t CellInBlock(int64_t cx, int64_t cy) {
    return static_cast<size_t>(((cx & (kBlockSide - 1)) << kBlockShift) | (cy & (kBlockSide - 1)));
  }
  static size_t Hash(uint64_t key) {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdull;
    key ^= key >> 33;
    return static_cast<size_t>(key);
  }
  static bool IsLarge(const Box& b) {
    if (b.x1 < INT32_MIN || b.y1 < INT32_MIN || b.x2 > INT32_MAX || b.y2 > INT32_MAX) return true;
    int64_t nx = CellOf(b.x2) - CellOf(b.x1) + 1, ny = CellOf(b.y2) - CellOf(b.y1) + 1;
    return nx * ny > kMaxCellsPerObject;
  }
  // Objects too large for the cells lie in coarse cells of 8 x 8 cells each
  // when they cover at most kMaxCellsPerObject of those (a copper pour, a
  // long track), so that a query reads only the large objects near it; the
  // few larger still (and boxes past 32 bits) stay in the side list, which
  // every query reads whole.
  static constexpr int kCoarseShift = kCellShift + 3;
  static int64_t CoarseOf(int64_t v) { return v >> kCoarseShift; }
  static uint64_t CoarseKey(int64_t kx, int64_t ky) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(kx)) << 32) | static_cast<uint32_t>(ky);
  }
  static bool InCoarse(const Box& b) {
    if (b.x1 < INT32_MIN || b.y1 < INT32_MIN || b.x2 > INT32_MAX || b.y2 > INT32_MAX) return false;
    int64_t nx = CoarseOf(b.x2) - CoarseOf(b.x1) + 1, ny = CoarseOf(b.y2) - CoarseOf(b.y1) + 1;
    return nx * ny <= kMaxCellsPerObject;
  }
  const Block* FindBlock(uint64_t key) const {
    if (keys_.empty()) return nullptr;
    const size_t mask = keys_.size() - 1;
    for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
      if (keys_[i] == key) return &blocks_[slots_[i]];
      if (keys_[i] == kNoKey) return nullptr;
    }
  }
  // renumber false: a growing table keeps every block at its number, with
  // or without entries (the bulk insert counts by block number).
  Block& FindOrAddBlock(uint64_t key, bool renumber = true);
  void Rehash(size_t slotCount);
  void Grow(size_t slotCount);
  void Compact();
  // Gives a full run room for capacity entries, at the end of the pool or in
  // a place another run left.
  void MoveRun(Block& bl, uint32_t capacity);
  void InsertLarge(Object* o, uint32_t kindBit, const Box& b);
  void InsertInCells(const Entry& e);
  void InsertMarked(uint32_t kinds);
  void PackMarks(uint8_t kind);

  // The table holds keys and block numbers only, and the blocks lie packed
  // in their own array, so both stay small enough to be found in cache.
  std::vector<uint64_t> keys_;   // kNoKey for a free slot
  std::vector<uint32_t> slots_;  // beside keys_: the block of the key
  std::vector<Block> blocks_;
  EntryPool<Entry> entries_;  // runs of the blocks (entry_pool.h)
  std::vector<LargeEntry> large_;
  std::unordered_map<uint64_t, std::vector<LargeEntry>> coarse_;  // by CoarseKey
  size_t occupied_ = 0;                                           // cells with live entries
  size_t wasted_ = 0;                                             // entries_ no block owns any more
  // The places runs moved away from, by their room: a run that moves takes
  // one of them when one fits, before the end of the pool.
  std::map<uint32_t, std::vector<uint32_t>> holes_;
  size_t size_ = 0;
  uint64_t examined_ = 0;
  // The marks by kind: ids in the order they were marked (IndexedBox::
  // Marked names the place of an object's id; a mark taken back leaves 0,
  // which names no object), and the kinds that have any.
  std::vector<uint64_t> marks_[kKinds];
  uint32_t markedKinds_ = 0;
  uint32_t unmarked_[kKinds] = {};  // ids taken back (0) in marks_
  std::vector<Entry> batch_;        // InsertMarked's, kept between the small ones
};
#pragma GCC visibility pop

// An object that spans several cells is reported from one of them only: the
// first cell, in x and in y, that both the object and the query cover.
template <class F>
void SpatialIndex::Query(const Box& q, uint32_t kindMask, F&& visit) {
  if (q.Empty()) return;
  if (markedKinds_ & kindMask) Update(kindMask);
  if (size_ == 0) return;
  examined_ += large_.size();
  for (const LargeEntry& e : large_)
    if ((e.kindBit & kindMask) && e.box.Intersects(q)) visit(e.object);
  if (!coarse_.empty()) {
    const int64_t kx1 = CoarseOf(q.x1), kx2 = CoarseOf(q.x2), ky1 = CoarseOf(q.y1), ky2 = CoarseOf(q.y2);
    // Each object from the first coarse cell that both it and the query
    // cover, as in the cells.
    auto scanCoarse = [&](int64_t kx, int64_t ky, const std::vector<LargeEntry>& list) {
      examined_ += list.size();
      for (const LargeEntry& e : list) {
        if (!(e.kindBit & kindMask) || !e.box.Intersects(q)) continue;
        if (kx != std::max(CoarseOf(e.box.x1), kx1) || ky != std::max(CoarseOf(e.box.y1), ky1)) continue;
        visit(e.object);
      }
    };
    const uint64_t held = coarse_.size();
    const uint64_t w = static_cast<uint64_t>(kx2 - kx1) + 1, h = static_cast<uint64_t>(ky2 - ky1) + 1;
    if (w <= held && h <= held && w * h <= held) {
      for (int64_t kx = kx1; kx <= kx2; ++kx)
        for (int64_t ky = ky1; ky <= ky2; ++ky) {
          const auto found = coarse_.find(CoarseKey(kx, ky));
          if (found != coarse_.end()) scanCoarse(kx, ky, found->second);
        }
    } else {
      for (const auto& [key, list] : coarse_) {
        const int64_t kx = static_cast<int32_t>(key >> 32);
        const int64_t ky = static_cast<int32_t>(static_cast<uint32_t>(key));
        if (kx >= kx1 && kx <= kx2 && ky >= ky1 && ky <= ky2) scanCoarse(kx, ky, list);
      }
    }
  }
  const int64_t cx1 = CellOf(q.x1), cx2 = CellOf(q.x2), cy1 = CellOf(q.y1), cy2 = CellOf(q.y2);
  // Scans the cells of one block that lie in the query, given the first cell
  // of the block.
  auto scanBlock = [&](int64_t bx, int64_t by, const Block& b) {
    const int64_t x1 = std::max(bx, cx1), x2 = std::min(bx + kBlockSide - 1, cx2);
    const int64_t y1 = std::max(by, cy1), y2 = std::min(by + kBlockSide - 1, cy2);
    const Entry* run = entries_.data() + b.begin;
    for (int64_t cx = x1; cx <= x2; ++cx)
      for (int64_t cy = y1; cy <= y2; ++cy) {
        const size_t k = CellInBlock(cx, cy);
        const Entry* e = run + b.Start(k);
        const Entry* end = run + b.end[k];
        examined_ += static_cast<uint64_t>(end - e);
        for (; e != end; ++e) {
          if (!(e->kindBit & kindMask) || !e->Intersects(q)) continue;
          if (cx != std::max(CellOf(e->x1), cx1) || cy != std::max(CellOf(e->y1), cy1)) continue;
          visit(IndexedObject(e->id));
        }
      }
  };
  const int64_t bx1 = cx1 >> kBlockShift, bx2 = cx2 >> kBlockShift;
  const int64_t by1 = cy1 >> kBlockShift, by2 = cy2 >> kBlockShift;
  const int64_t span = (bx2 - bx1 + 1) * (by2 - by1 + 1);
  if (span <= static_cast<int64_t>(keys_.size())) {
    for (int64_t bx = bx1; bx <= bx2; ++bx)
      for (int64_t by = by1; by <= by2; ++by)
        if (const Block* b = FindBlock(BlockKey(bx << kBlockShift, by << kBlockShift)))
          scanBlock(bx << kBlockShift, by << kBlockShift, *b);
  } else {
    // A query wider than the board: go over the blocks instead. The key
    // gives the block back (cy to 31 bits, as BlockKey keeps it).
    for (size_t i = 0; i < keys_.size(); ++i) {
      if (keys_[i] == kNoKey) continue;
      const int64_t bx = static_cast<int32_t>(keys_[i] >> 32);
      const int64_t by = static_cast<int32_t>(static_cast<uint32_t>(keys_[i] << 1)) >> 1;
      if (bx < bx1 || bx > bx2 || by < by1 || by > by2) continue;
      scanBlock(bx << kBlockShift, by << kBlockShift, blocks_[slots_[i]]);
    }
  }
}

}  // namespace korvex
