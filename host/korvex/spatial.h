// A uniform grid hash over object bounding boxes. A query visits only the
// cells the box covers (or only the occupied cells, when that is fewer), so
// its cost follows what lies near the box, not the size of the board.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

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

class SpatialIndex {
 public:
  static constexpr int kCellShift = 20;              // 2^20 units, about 105 mil
  static constexpr int64_t kMaxCellsPerObject = 64;  // larger objects go to a side list

  void Insert(Object* o, uint8_t kind, const Box& b);
  void Remove(Object* o, const Box& b);
  // Calls visit(object) once for every object whose box meets the query box
  // and whose kind is in the mask (bit k for kind k).
  template <class F>
  void Query(const Box& q, uint32_t kindMask, F&& visit) const;
  size_t Size() const { return size_; }
  size_t OccupiedCells() const { return cells_.size(); }

 private:
  struct Entry {
    Object* object;
    Box box;
    uint32_t kindBit;
  };
  static int64_t CellOf(int64_t v) { return v >> kCellShift; }
  static uint64_t Key(int64_t cx, int64_t cy) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
  }
  static bool IsLarge(const Box& b) {
    int64_t nx = CellOf(b.x2) - CellOf(b.x1) + 1, ny = CellOf(b.y2) - CellOf(b.y1) + 1;
    return nx * ny > kMaxCellsPerObject;
  }
  std::unordered_map<uint64_t, std::vector<Entry>> cells_;
  std::vector<Entry> large_;
  size_t size_ = 0;
};

// An object that spans several cells is reported from one of them only: the
// first cell, in x and in y, that both the object and the query cover.
template <class F>
void SpatialIndex::Query(const Box& q, uint32_t kindMask, F&& visit) const {
  if (q.Empty() || size_ == 0) return;
  for (const Entry& e : large_)
    if ((e.kindBit & kindMask) && e.box.Intersects(q)) visit(e.object);
  const int64_t cx1 = CellOf(q.x1), cx2 = CellOf(q.x2), cy1 = CellOf(q.y1), cy2 = CellOf(q.y2);
  auto scan = [&](int64_t cx, int64_t cy, const std::vector<Entry>& list) {
    for (const Entry& e : list) {
      if (!(e.kindBit & kindMask) || !e.box.Intersects(q)) continue;
      if (cx != std::max(CellOf(e.box.x1), cx1) || cy != std::max(CellOf(e.box.y1), cy1)) continue;
      visit(e.object);
    }
  };
  const int64_t span = (cx2 - cx1 + 1) * (cy2 - cy1 + 1);
  if (span <= static_cast<int64_t>(cells_.size())) {
    for (int64_t cx = cx1; cx <= cx2; ++cx)
      for (int64_t cy = cy1; cy <= cy2; ++cy) {
        auto it = cells_.find(Key(cx, cy));
        if (it != cells_.end()) scan(cx, cy, it->second);
      }
  } else {
    for (auto& [key, list] : cells_) {
      int64_t cx = static_cast<int32_t>(key >> 32), cy = static_cast<int32_t>(key & 0xffffffffu);
      if (cx >= cx1 && cx <= cx2 && cy >= cy1 && cy <= cy2) scan(cx, cy, list);
    }
  }
}

}  // namespace korvex
