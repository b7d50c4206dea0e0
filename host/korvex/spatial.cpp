#include "host/korvex/spatial.h"

#include <algorithm>

#include "host/korvex/model.h"

namespace korvex {

namespace {
void EraseOne(std::vector<Object*>& v, Object* o) {
  auto it = std::find(v.begin(), v.end(), o);
  if (it == v.end()) return;
  *it = v.back();
  v.pop_back();
}
}  // namespace

void SpatialIndex::Insert(Object* o, const Box& b) {
  if (b.Empty()) return;
  ++size_;
  if (IsLarge(b)) {
    large_.push_back(o);
    return;
  }
  for (int64_t cx = CellOf(b.x1); cx <= CellOf(b.x2); ++cx)
    for (int64_t cy = CellOf(b.y1); cy <= CellOf(b.y2); ++cy) cells_[Key(cx, cy)].push_back(o);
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

namespace korvex {
void SpatialIndex::ResetStamps() {
  for (Object* o : large_) o->queryStamp = 0;
  for (auto& [key, list] : cells_)
    for (Object* o : list) o->queryStamp = 0;
}
}  // namespace korvex
