// A uniform grid hash over object bounding boxes. A query visits only the
// cells the box covers (or only the occupied cells, when that is fewer), so
// its cost follows what lies near the box, not the size of the board.
#pragma once

#include <cstddef>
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
  static constexpr int kCellShift = 20;           // 2^20 units, about 105 mil
  static constexpr int64_t kMaxCellsPerObject = 64;  // larger objects go to a side list

  void Insert(Object* o, const Box& b);
  void Remove(Object* o, const Box& b);
  // Calls visit once for every object whose box meets the query box.
  template <class F>
  void Query(const Box& q, F&& visit);
  size_t Size() const { return size_; }
  size_t OccupiedCells() const { return cells_.size(); }

 private:
  static int64_t CellOf(int64_t v) { return v >> kCellShift; }
  static uint64_t Key(int64_t cx, int64_t cy) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
  }
  static bool IsLarge(const Box& b) {
    int64_t nx = CellOf(b.x2) - CellOf(b.x1) + 1, ny = CellOf(b.y2) - CellOf(b.y1) + 1;
    return nx * ny > kMaxCellsPerObject;
  }
  std::unordered_map<uint64_t, std::vector<Object*>> cells_;
  std::vector<Object*> large_;
  uint32_t stamp_ = 0;
  size_t size_ = 0;
  void ResetStamps();
};

}  // namespace korvex
