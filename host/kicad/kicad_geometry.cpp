// The geometry of the export's drawings, in host units.
#include "host/kicad/kicad_writer.h"

namespace kicad {

// Turns p about the origin, counter-clockwise where y points up, so callers pass an offset from
// their own centre and add it back afterwards. (10, 0) by 90 degrees gives (0, 10).
Pt Rotate(Pt p, double degrees) {
  const double r = degrees * kPi / 180.0, c = std::cos(r), s = std::sin(r);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// The sweep runs from start towards rising angles, in [0, 360): 350 to 10 degrees has d = -340,
// which becomes a sweep of 20. Equal angles mean a whole circle, not an empty arc.
ArcGeometry ArcOf(const Arc& a) {
  const double d = a.endAngle - a.startAngle;
  double sweep = std::fmod(d, 360.0);
  if (sweep < 0) sweep += 360.0;
  // The test on d catches spans beyond one turn: 0 to 450 leaves a remainder of 90 but is still a
  // full circle.
  const bool full = std::fabs(d) >= 360.0 - 1e-9 || sweep < 1e-9;
  return {a.startAngle, full ? 360.0 : sweep, full};
}

Pt OnArc(const Arc& a, double degrees) {
  const double r = degrees * kPi / 180.0;
  return {a.x + a.radius * std::cos(r), a.y + a.radius * std::sin(r)};
}

std::vector<Pt> FillCorners(const Fill& f) {
  // Widened to double before adding, since the sum of two 32-bit coordinates could overflow.
  const Pt c{(static_cast<double>(f.x) + f.x2) / 2, (static_cast<double>(f.y) + f.y2) / 2};
  // The absolute values let the two stored corners come in either order. A fill from (0, 0) to
  // (100, 40) turned by 90 degrees has its centre at (50, 20), and its first corner (-50, -20)
  // lands at (70, -30).
  const double hx = std::fabs(static_cast<double>(f.x2) - f.x) / 2, hy = std::fabs(static_cast<double>(f.y2) - f.y) / 2;
  std::vector<Pt> out;
  for (Pt p : {Pt{-hx, -hy}, Pt{hx, -hy}, Pt{hx, hy}, Pt{-hx, hy}}) {
    Pt r = Rotate(p, f.rotation);
    out.push_back({c.x + r.x, c.y + r.y});
  }
  return out;
}

// A rectangle with square ends, each reaching half a width past its point: (0, 0) to (100, 0) at
// width 20 spans x from -10 to 110 and y from -10 to 10.
std::vector<Pt> StrokeOutline(Pt a, Pt b, double width) {
  const double hw = std::max(width, 1.0) / 2;
  double dx = b.x - a.x, dy = b.y - a.y;
  const double len = std::hypot(dx, dy);
  // Coinciding points give no direction, and dividing by len would fail; the x axis is taken,
  // which yields a square of the stroke's width.
  if (len < 1e-9)
    dx = 1, dy = 0;
  else
    dx /= len, dy /= len;
  const Pt n{-dy * hw, dx * hw};
  const Pt s{a.x - dx * hw, a.y - dy * hw}, e{b.x + dx * hw, b.y + dy * hw};
  return {{s.x + n.x, s.y + n.y}, {e.x + n.x, e.y + n.y}, {e.x - n.x, e.y - n.y}, {s.x - n.x, s.y - n.y}};
}

std::vector<Pt> ArcBandOutline(const Arc& a) {
  const ArcGeometry g = ArcOf(a);
  const double hw = std::max(a.width, 1) / 2.0;
  // Each chord spans at most 10 degrees, with four as the minimum: a 90 degree arc takes 9 steps,
  // so 20 points over both passes.
  const int steps = std::max(4, static_cast<int>(std::ceil(g.sweep / 10.0)));
  std::vector<Pt> out;
  for (int pass = 0; pass < 2; ++pass) {
    // The outer edge runs forward and the inner one back, so the points form one closed ring. A
    // band wider than the circle's diameter has its inner edge collapse onto the centre instead of
    // turning inside out.
    const double r = pass == 0 ? a.radius + hw : std::max(0.0, a.radius - hw);
    for (int i = 0; i <= steps; ++i) {
      const int k = pass == 0 ? i : steps - i;
      const double t = (g.start + g.sweep * k / steps) * kPi / 180.0;
      out.push_back({a.x + r * std::cos(t), a.y + r * std::sin(t)});
    }
  }
  return out;
}

// The shoelace sum; the absolute value makes the corners' direction irrelevant. An empty list
// skips the loop, so the modulo never divides by zero.
double PolygonArea(const std::vector<Pt>& p) {
  double s = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Pt& a = p[i];
    const Pt& b = p[(i + 1) % p.size()];
    s += a.x * b.y - b.x * a.y;
  }
  return std::fabs(s) / 2;
}

// The outline moved outward by d at every side, corners mitred (a corner
// sharper than about 30 degrees is cut at 4 d from its point); points that
// repeat are dropped first.
std::vector<Pt> GrownOutline(const std::vector<Pt>& in, double d) {
  // A repeated point would make a side of zero length, and the normals below divide by that
  // length.
  std::vector<Pt> p;
  for (Pt q : in)
    if (p.empty() || std::hypot(q.x - p.back().x, q.y - p.back().y) > 1e-6) p.push_back(q);
  while (p.size() > 1 && std::hypot(p.front().x - p.back().x, p.front().y - p.back().y) <= 1e-6) p.pop_back();
  if (p.size() < 3 || d == 0) return in;
  double s = 0;
  for (size_t i = 0; i < p.size(); ++i) s += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
  // The sign of the doubled area tells the winding, so a positive d grows the outline whichever
  // way it runs.
  const double side = s > 0 ? 1 : -1;  // outward normal: right of a counter-clockwise side
  std::vector<Pt> out;
  const size_t n = p.size();
  for (size_t i = 0; i < n; ++i) {
    const Pt a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
    const double l1 = std::hypot(b.x - a.x, b.y - a.y), l2 = std::hypot(c.x - b.x, c.y - b.y);
    const Pt n1{side * (b.y - a.y) / l1, -side * (b.x - a.x) / l1},
        n2{side * (c.y - b.y) / l2, -side * (c.x - b.x) / l2};
    Pt m{n1.x + n2.x, n1.y + n2.y};
    // Equals one plus the cosine of the turn: 2 on a straight run, 1 at a right angle, near 0 when
    // the side doubles back. Dividing d by it moves both sides by exactly d; a right angle with
    // normals (0, -1) and (1, 0) shifts its corner by (d, -d).
    const double dot = m.x * n1.x + m.y * n1.y;  // cos of half the turn, times |m|
    if (dot < 0.25) {                            // a corner that turns back: two points, each side's own offset
      out.push_back({b.x + n1.x * d, b.y + n1.y * d});
      out.push_back({b.x + n2.x * d, b.y + n2.y * d});
      continue;
    }
    const double k = d / dot;
    out.push_back({b.x + m.x * k, b.y + m.y * k});
  }
  return out;
}

}  // namespace kicad
