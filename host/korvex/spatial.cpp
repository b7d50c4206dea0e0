#include "host/korvex/spatial.h"

#include <algorithm>

namespace korvex {

namespace {
template <class V>
void EraseOne(V& v, Object* o) {
  auto it = std::find_if(v.begin(), v.end(), [o](auto& e) { return e.object == o; });
  if (it == v.end()) return;
  *it = v.back();
  v.pop_back();
}
}  // namespace

void SpatialIndex::Insert(Object* o, uint8_t kind, const Box& b) {
  if (b.Empty()) return;
  ++size_;
  Entry e{o, b, kind < 32 ? 1u << kind : 0u};
  if (IsLarge(b)) {
    large_.push_back(e);
    return;
  }
  for (int64_t cx = CellOf(b.x1); cx <= CellOf(b.x2); ++cx)
    for (int64_t cy = CellOf(b.y1); cy <= CellOf(b.y2); ++cy) cells_[Key(cx, cy)].push_back(e);
}

void SpatialIndex::Remove(Object* o, const Box& b) {
  if (b.Empty()) return;
  --size_;
  if (IsLarge(b)) {
    EraseOne(large_, o);
    return;
  }
  for (int64_t cx = CellOf(b.x1); cx <= CellOf(b.x2); ++cx)
    for (int64_t cy = CellOf(b.y1); cy <= CellOf(b.y2); ++cy) {
      auto it = cells_.find(Key(cx, cy));
      if (it == cells_.end()) continue;
      EraseOne(it->second, o);
      if (it->second.empty()) cells_.erase(it);
    }
}

}  // namespace korvex
