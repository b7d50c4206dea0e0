// The board outline: closed runs of keep-out tracks and arcs become the
// board's edge; with none, the design's box 50 mil out stands for it.
#include <functional>

#include "host/kicad/kicad_writer.h"

namespace kicad {

void Writer::FindOutline() {
  std::vector<const Object*> items;
  for (int kind : {kTrack, kArc})
    for (Object* o : d_.objects[kind]) {
      if (o->layer != KeepOutLayer) continue;
      if (kind == kTrack && static_cast<const Track*>(o)->polygon) continue;
      if (kind == kArc && static_cast<const Arc*>(o)->polygon) continue;
      items.push_back(o);
    }
  for (const Object* o : items) keepOutDrawings_.insert(DrawingKey(*o));
  MendSpikes(items);
  // A straight piece lying on another (a repeat, or a part of a longer one)
  // is left out of the outline: it stays a drawing.
  auto onSegment = [](const Track& u, double x, double y) {
    const double dx = double(u.x2) - u.x, dy = double(u.y2) - u.y, len = std::hypot(dx, dy);
    if (len < 1) return false;
    const double t = ((x - u.x) * dx + (y - u.y) * dy) / (len * len);
    const double dist = std::fabs((x - u.x) * dy - (y - u.y) * dx) / len;
    return dist <= 1000 && t >= -1e-6 && t <= 1 + 1e-6;
  };
  std::vector<const Object*> kept;
  for (size_t i = 0; i < items.size(); ++i) {
    bool redundant = false;
    if (items[i]->kind == kTrack) {
      const auto& t = *static_cast<const Track*>(items[i]);
      const double lt = std::hypot(double(t.x2) - t.x, double(t.y2) - t.y);
      for (size_t j = 0; j < items.size() && !redundant; ++j) {
        if (j == i || items[j]->kind != kTrack) continue;
        const auto& u = *static_cast<const Track*>(items[j]);
        const double lu = std::hypot(double(u.x2) - u.x, double(u.y2) - u.y);
        if ((lu > lt + 1 || (std::fabs(lu - lt) <= 1 && j < i)) && onSegment(u, t.x, t.y) && onSegment(u, t.x2, t.y2))
          redundant = true;
      }
    }
    if (!redundant) kept.push_back(items[i]);
  }
  items.swap(kept);
  // End points meet within a tenth of a mil.
  std::map<std::pair<int64_t, int64_t>, int> node;
  std::vector<std::pair<double, double>> nodePos;
  constexpr double tol = 1000;
  auto nodeOf = [&](Pt p) {
    const int64_t gx = std::llround(p.x / tol), gy = std::llround(p.y / tol);
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy) {
        auto it = node.find({gx + dx, gy + dy});
        if (it != node.end() && std::hypot(nodePos[it->second].first - p.x, nodePos[it->second].second - p.y) <= tol)
          return it->second;
      }
    const int id = static_cast<int>(nodePos.size());
    nodePos.push_back({p.x, p.y});
    node[{gx, gy}] = id;
    return id;
  };
  std::vector<std::pair<int, int>> ends;
  for (const Object* o : items) {
    if (o->kind == kTrack) {
      const auto* t = static_cast<const Track*>(o);
      ends.push_back({nodeOf({double(t->x), double(t->y)}), nodeOf({double(t->x2), double(t->y2)})});
    } else {
      const auto* a = static_cast<const Arc*>(o);
      const ArcGeometry g = ArcOf(*a);
      if (g.full) {
        ends.push_back({-1, -1});
        continue;
      }
      ends.push_back({nodeOf(OnArc(*a, g.start)), nodeOf(OnArc(*a, g.start + g.sweep))});
    }
  }
  // Union of items by shared nodes; a group is closed when every node in it has degree 2.
  const size_t n = nodePos.size();
  std::vector<int> parent(n), degree(n, 0);
  for (size_t i = 0; i < n; ++i) parent[i] = static_cast<int>(i);
  std::function<int(int)> find = [&](int x) { return parent[x] == x ? x : parent[x] = find(parent[x]); };
  for (auto [a, b] : ends) {
    if (a < 0) continue;
    ++degree[a], ++degree[b];
    parent[find(a)] = find(b);
  }
  // A closed run has every node of degree 2 and at least three pieces, or an arc.
  std::vector<bool> open(n, false);
  std::vector<int> pieces(n, 0), arcs(n, 0);
  for (size_t i = 0; i < n; ++i)
    if (degree[i] != 2) open[find(static_cast<int>(i))] = true;
  for (size_t i = 0; i < items.size(); ++i) {
    if (ends[i].first < 0) continue;
    const int root = find(ends[i].first);
    ++pieces[root];
    if (items[i]->kind == kArc) ++arcs[root];
  }
  for (size_t i = 0; i < n; ++i)
    if (find(static_cast<int>(i)) == static_cast<int>(i) && pieces[i] < 3 && arcs[i] == 0) open[i] = true;
  for (size_t i = 0; i < items.size(); ++i) {
    auto [a, b] = ends[i];
    const bool closed = a < 0 ? static_cast<const Arc*>(items[i])->radius > 0 : !open[find(a)] && !(a == b);
    if (closed) outline_.insert(items[i]);
    // Its ends written where the run's corner is, so that a piece that
    // misses the next by a file unit meets it in KiCad too.
    if (closed && a >= 0)
      outlineEnds_[items[i]] = {Pt{nodePos[a].first, nodePos[a].second}, Pt{nodePos[b].first, nodePos[b].second}};
  }
  // A run of straight pieces that crosses itself (an outline that doubles
  // back where it closes) is cut at the crossing; the larger loop stays.
  std::map<int, std::vector<size_t>> runs;
  for (size_t i = 0; i < items.size(); ++i)
    if (outline_.count(items[i]) && ends[i].first >= 0) runs[find(ends[i].first)].push_back(i);
  for (auto& [root, members] : runs) {
    bool straight = true;
    for (size_t i : members) straight = straight && items[i]->kind == kTrack;
    if (!straight || members.size() < 4) continue;
    // The loop's corners in order.
    std::map<int, std::vector<size_t>> at;
    for (size_t i : members) at[ends[i].first].push_back(i), at[ends[i].second].push_back(i);
    std::vector<Pt> loop;
    std::set<size_t> used;
    int node = ends[members[0]].first;
    for (size_t k = 0; k < members.size(); ++k) {
      size_t piece = at[node][0];
      if (used.count(piece)) piece = at[node][1];
      if (used.count(piece)) break;
      used.insert(piece);
      loop.push_back({nodePos[node].first, nodePos[node].second});
      node = ends[piece].first == node ? ends[piece].second : ends[piece].first;
    }
    if (loop.size() != members.size()) continue;
    const size_t m = loop.size();
    auto crossing = [&](size_t i, size_t j, Pt* p) {
      const Pt a = loop[i], b = loop[(i + 1) % m], c = loop[j], e = loop[(j + 1) % m];
      const double d = (b.x - a.x) * (e.y - c.y) - (b.y - a.y) * (e.x - c.x);
      if (std::fabs(d) < 1e-9) return false;
      const double t = ((c.x - a.x) * (e.y - c.y) - (c.y - a.y) * (e.x - c.x)) / d;
      const double u = ((c.x - a.x) * (b.y - a.y) - (c.y - a.y) * (b.x - a.x)) / d;
      if (t <= 1e-9 || t >= 1 - 1e-9 || u <= 1e-9 || u >= 1 - 1e-9) return false;
      *p = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
      return true;
    };
    bool cut = false;
    for (size_t i = 0; i < m && !cut; ++i)
      for (size_t j = i + 2; j < m && !cut; ++j) {
        if (i == 0 && j == m - 1) continue;
        Pt p;
        if (!crossing(i, j, &p)) continue;
        // Two loops: corners i+1..j, and j+1..i round the end; keep the one with more corners.
        std::vector<Pt> inner(loop.begin() + static_cast<std::ptrdiff_t>(i + 1),
                              loop.begin() + static_cast<std::ptrdiff_t>(j + 1));
        std::vector<Pt> outer(loop.begin() + static_cast<std::ptrdiff_t>(j + 1), loop.end());
        outer.insert(outer.end(), loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(i + 1));
        std::vector<Pt>& keep = inner.size() > outer.size() ? inner : outer;
        keep.push_back(p);
        trimmedOutlines_.push_back({keep, static_cast<const Track*>(items[members[0]])->width});
        for (size_t k : members) trimmed_.insert(items[k]);
        cut = true;
      }
  }
  for (const Object* o : outline_) {
    if (o->kind == kTrack) {
      auto* t = static_cast<const Track*>(o);
      boardBox_.Add(t->x, t->y), boardBox_.Add(t->x2, t->y2);
    } else {
      Include(boardBox_, *o);
    }
  }
  if (outline_.empty()) {
    // No closed outline: the box of the design, 50 mil out, stands for it.
    for (Object* c : d_.objects[kComponent]) {
      for (auto& list : static_cast<const Component*>(c)->members)
        for (Object* m : list) Include(boardBox_, *m);
    }
    for (int kind = 0; kind <= MaxKind; ++kind)
      if (kind != kComponent)
        for (Object* o : d_.objects[kind]) Include(boardBox_, *o);
    if (boardBox_.Empty()) return;
    boardBox_.x1 -= 50 * Mil, boardBox_.y1 -= 50 * Mil, boardBox_.x2 += 50 * Mil, boardBox_.y2 += 50 * Mil;
  }
}

// The cut outlines, and the box that stands for a missing outline.
void Writer::WriteOutline() {
  WriteSpikeMends();
  for (auto& [corners, width] : trimmedOutlines_)
    for (size_t i = 0; i < corners.size(); ++i)
      out_ += "  (gr_line (start " + frame_.At(corners[i]) + ") (end " + frame_.At(corners[(i + 1) % corners.size()]) +
              ") (layer \"Edge.Cuts\") (width " + MmOf(width) + "))\n";
  if (outline_.empty() && !boardBox_.Empty()) {
    const Pt c[] = {{boardBox_.x1, boardBox_.y1},
                    {boardBox_.x2, boardBox_.y1},
                    {boardBox_.x2, boardBox_.y2},
                    {boardBox_.x1, boardBox_.y2}};
    for (int i = 0; i < 4; ++i)
      out_ += "  (gr_line (start " + frame_.At(c[i]) + ") (end " + frame_.At(c[(i + 1) % 4]) +
              ") (layer \"Edge.Cuts\") (width 0.1))\n";
  }
}

bool Writer::OutlinePiece(const Object& o) {
  auto it = outlineEnds_.find(&o);
  if (it == outlineEnds_.end()) return false;
  const auto [from, to] = it->second;
  if (o.kind == kTrack) {
    out_ += "  (gr_line (start " + frame_.At(from) + ") (end " + frame_.At(to) + ") (layer \"Edge.Cuts\") (width " +
            MmOf(static_cast<const Track&>(o).width) + "))\n";
    return true;
  }
  const auto& a = static_cast<const Arc&>(o);
  const ArcGeometry g = ArcOf(a);
  out_ += "  (gr_arc (start " + frame_.At(from) + ") (mid " + frame_.At(OnArc(a, g.start + g.sweep / 2)) + ") (end " +
          frame_.At(to) + ") (layer \"Edge.Cuts\") (width " + MmOf(a.width) + "))\n";
  return true;
}

std::array<double, 5> Writer::DrawingKey(const Object& o) {
  if (o.kind == kTrack) {
    const auto& t = static_cast<const Track&>(o);
    std::pair<int32_t, int32_t> a{t.x, t.y}, b{t.x2, t.y2};
    if (b < a) std::swap(a, b);
    return {double(a.first), double(a.second), double(b.first), double(b.second), -1};
  }
  const auto& a = static_cast<const Arc&>(o);
  return {double(a.x), double(a.y), double(a.radius), a.startAngle, a.endAngle};
}

}  // namespace kicad
