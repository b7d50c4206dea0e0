// An outline that overshoots where it closes: its last piece runs back along
// its first (Layout's oval of BLE_SPO2 starts a little past the point where
// it ends). The two pieces make a spike of no area, which is no edge a board
// can have: they are taken as one piece from the end of the one to the far
// end of the other, the edge Layout's own outline has.
#include "host/kicad/kicad_writer.h"

namespace kicad {

namespace {

constexpr double kTolerance = 1000;  // a tenth of a mil

bool Near(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by) <= kTolerance; }

// Whether (x, y) lies on track u, within the tolerance.
bool OnTrack(const Track& u, double x, double y) {
  const double dx = double(u.x2) - u.x, dy = double(u.y2) - u.y, len = std::hypot(dx, dy);
  if (len < 1) return false;
  const double t = ((x - u.x) * dx + (y - u.y) * dy) / (len * len);
  return std::fabs((x - u.x) * dy - (y - u.y) * dx) / len <= kTolerance && t >= -1e-6 && t <= 1 + 1e-6;
}

}  // namespace

void Writer::MendSpikes(std::vector<const Object*>& items) {
  // Ends of the keep-out tracks, to find the ones a spike's tip joins.
  std::map<std::pair<int64_t, int64_t>, std::vector<size_t>> at;
  auto key = [](double x, double y) {
    return std::make_pair(std::llround(x / kTolerance), std::llround(y / kTolerance));
  };
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i]->kind != kTrack) continue;
    const auto& t = *static_cast<const Track*>(items[i]);
    at[key(t.x, t.y)].push_back(i);
    at[key(t.x2, t.y2)].push_back(i);
  }
  std::set<size_t> gone;
  for (auto& [where, pieces] : at) {
    // A tip: exactly two pieces meet there, and the shorter lies on the longer.
    if (pieces.size() != 2 || gone.count(pieces[0]) || gone.count(pieces[1])) continue;
    const auto& a = *static_cast<const Track*>(items[pieces[0]]);
    const auto& b = *static_cast<const Track*>(items[pieces[1]]);
    const double la = std::hypot(double(a.x2) - a.x, double(a.y2) - a.y);
    const double lb = std::hypot(double(b.x2) - b.x, double(b.y2) - b.y);
    const Track& shorter = la <= lb ? a : b;
    const Track& longer = la <= lb ? b : a;
    if (!OnTrack(longer, shorter.x, shorter.y) || !OnTrack(longer, shorter.x2, shorter.y2)) continue;
    // The far ends: each piece's end away from the tip.
    const double tipX = double(where.first) * kTolerance, tipY = double(where.second) * kTolerance;
    auto farEnd = [&](const Track& t) {
      return Near(t.x, t.y, tipX, tipY) ? Pt{double(t.x2), double(t.y2)} : Pt{double(t.x), double(t.y)};
    };
    const Pt from = farEnd(shorter), to = farEnd(longer);
    if (Near(from.x, from.y, to.x, to.y)) continue;
    Track mended = longer;
    mended.x = static_cast<int32_t>(std::llround(from.x)), mended.y = static_cast<int32_t>(std::llround(from.y));
    mended.x2 = static_cast<int32_t>(std::llround(to.x)), mended.y2 = static_cast<int32_t>(std::llround(to.y));
    spikeMends_.push_back({mended, {&shorter, &longer}});
    gone.insert(pieces[0]), gone.insert(pieces[1]);
  }
  if (gone.empty()) return;
  std::vector<const Object*> kept;
  for (size_t i = 0; i < items.size(); ++i)
    if (!gone.count(i)) kept.push_back(items[i]);
  for (const SpikeMend& m : spikeMends_) kept.push_back(&m.track);
  items.swap(kept);
}

void Writer::WriteSpikeMends() {
  for (const SpikeMend& m : spikeMends_) {
    if (!outline_.count(&m.track)) continue;  // not part of a closed run: the pieces stay drawings
    for (const Object* o : m.pieces) trimmed_.insert(o);
    if (OutlinePiece(m.track)) continue;  // its ends joined to the run's corners
    out_ += "  (gr_line (start " + frame_.At(m.track.x, m.track.y) + ") (end " + frame_.At(m.track.x2, m.track.y2) +
            ") (layer \"Edge.Cuts\") (width " + MmOf(m.track.width) + "))\n";
  }
}

}  // namespace kicad
