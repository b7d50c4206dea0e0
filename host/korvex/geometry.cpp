// The geometry of the editor's objects: their bounding boxes, and the moves
// of a component's members with it.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/korvex/model.h"

namespace korvex {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

void IncludeRotatedRect(Box& b, double cx, double cy, double hw, double hh, double degrees) {
  double r = degrees * kDegToRad, c = std::cos(r), s = std::sin(r);
  double ex = std::abs(hw * c) + std::abs(hh * s), ey = std::abs(hw * s) + std::abs(hh * c);
  b.Include(static_cast<int64_t>(std::floor(cx - ex)), static_cast<int64_t>(std::floor(cy - ey)));
  b.Include(static_cast<int64_t>(std::ceil(cx + ex)), static_cast<int64_t>(std::ceil(cy + ey)));
}

double Normalise(double a) {
  a = std::fmod(a, 360.0);
  if (a < 0) a += 360.0;
  return a;
}

Box ArcBounds(const Arc& a) {
  Box b;
  double r = std::abs(static_cast<double>(a.radius)), hw = std::abs(a.width / 2.0);
  double s = Normalise(a.startAngle), sweep = Normalise(a.endAngle) - s;
  if (sweep <= 0) sweep += 360.0;
  auto at = [&](double deg) {
    double t = deg * kDegToRad;
    double px = a.x + r * std::cos(t), py = a.y + r * std::sin(t);
    b.Include(static_cast<int64_t>(std::floor(px - hw)), static_cast<int64_t>(std::floor(py - hw)));
    b.Include(static_cast<int64_t>(std::ceil(px + hw)), static_cast<int64_t>(std::ceil(py + hw)));
  };
  at(s);
  at(s + sweep);
  for (double q = 0; q < 720.0; q += 90.0)
    if (q > s && q < s + sweep) at(q);
  return b;
}

}  // namespace

Box BoundsOf(const Object& o) {
  Box b;
  switch (o.kind) {
    case kTrack: {
      auto& t = static_cast<const Track&>(o);
      int64_t hw = std::abs(static_cast<int64_t>(t.width)) / 2;
      b.Include(std::min<int64_t>(t.x, t.x2) - hw, std::min<int64_t>(t.y, t.y2) - hw);
      b.Include(std::max<int64_t>(t.x, t.x2) + hw, std::max<int64_t>(t.y, t.y2) + hw);
      break;
    }
    case kArc:
      return ArcBounds(static_cast<const Arc&>(o));
    case kVia: {
      auto& v = static_cast<const Via&>(o);
      int64_t r = std::abs(static_cast<int64_t>(v.size)) / 2;
      b.Include(int64_t{v.x} - r, int64_t{v.y} - r);
      b.Include(int64_t{v.x} + r, int64_t{v.y} + r);
      break;
    }
    case kPad: {
      auto& p = static_cast<const Pad&>(o);
      double w = std::max({std::abs(1.0 * p.topX), std::abs(1.0 * p.midX), std::abs(1.0 * p.botX)});
      double h = std::max({std::abs(1.0 * p.topY), std::abs(1.0 * p.midY), std::abs(1.0 * p.botY)});
      if (p.stackMode == 2)
        for (int l = 1; l <= 32; ++l) {
          w = std::max(w, std::abs(1.0 * p.XOnLayer(l)));
          h = std::max(h, std::abs(1.0 * p.YOnLayer(l)));
        }
      IncludeRotatedRect(b, p.x, p.y, w / 2, h / 2, p.rotation);
      break;
    }
    case kText: {
      auto& t = static_cast<const Text&>(o);
      // A stroke font cell is about two thirds of the height wide.
      double h = std::abs(1.0 * t.height);
      double w = std::max<size_t>(t.text.size(), 1) * h * 2.0 / 3.0;
      double r = t.rotation * kDegToRad, c = std::cos(r), s = std::sin(r);
      for (auto [ux, uy] : {std::pair{0.0, 0.0}, {w, 0.0}, {0.0, h}, {w, h}}) {
        double px = t.x + ux * c - uy * s, py = t.y + ux * s + uy * c;
        b.Include(static_cast<int64_t>(std::floor(px)), static_cast<int64_t>(std::floor(py)));
        b.Include(static_cast<int64_t>(std::ceil(px)), static_cast<int64_t>(std::ceil(py)));
      }
      break;
    }
    case kFill: {
      auto& f = static_cast<const Fill&>(o);
      double cx = (1.0 * f.x + f.x2) / 2, cy = (1.0 * f.y + f.y2) / 2;
      IncludeRotatedRect(b, cx, cy, std::abs(1.0 * f.x2 - f.x) / 2, std::abs(1.0 * f.y2 - f.y) / 2, f.rotation);
      break;
    }
    case kPolygon:
    case kBoardOutline:
      for (auto& s : static_cast<const Polygon&>(o).segments) b.Include(s.X, s.Y);
      break;
    case kConnection: {
      auto& c = static_cast<const FromTo&>(o);
      b.Include(c.x, c.y);
      b.Include(c.x2, c.y2);
      break;
    }
    case kDimension:
    case kCoordinate:
      b.Include(o.x, o.y);
      break;
    case kComponent: {
      auto& c = static_cast<const Component&>(o);
      b.Include(c.x, c.y);
      for (auto& list : c.members)
        for (Object* m : list) b.Include(BoundsOf(*m));
      break;
    }
    default:
      break;
  }
  return b;
}

namespace {

int32_t Clamp32(double v) {
  v = std::nearbyint(v);
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(v);
}

double AddAngle(double a, double d) {
  a += d;
  while (a > 360.0) a -= 360.0;
  while (a < 0.0) a += 360.0;
  return a;
}

struct Placement {
  double ox, oy, nx, ny, c, s, d;
  void Point(int32_t& x, int32_t& y) const {
    double dx = x - ox, dy = y - oy;
    x = Clamp32(nx + dx * c - dy * s);
    y = Clamp32(ny + dx * s + dy * c);
  }
};

void MoveMember(Object* m, const Placement& p) {
  switch (m->kind) {
    case kTrack: {
      auto* t = static_cast<Track*>(m);
      p.Point(t->x, t->y);
      p.Point(t->x2, t->y2);
      break;
    }
    case kConnection: {
      auto* t = static_cast<FromTo*>(m);
      p.Point(t->x, t->y);
      p.Point(t->x2, t->y2);
      break;
    }
    case kArc: {
      auto* a = static_cast<Arc*>(m);
      p.Point(a->x, a->y);
      if (p.d != 0) {
        a->startAngle = AddAngle(a->startAngle, p.d);
        a->endAngle = AddAngle(a->endAngle, p.d);
      }
      break;
    }
    case kPad: {
      auto* a = static_cast<Pad*>(m);
      p.Point(a->x, a->y);
      if (p.d != 0) a->rotation = AddAngle(a->rotation, p.d);
      break;
    }
    case kText: {
      auto* a = static_cast<Text*>(m);
      p.Point(a->x, a->y);
      if (p.d != 0) a->rotation = AddAngle(a->rotation, p.d);
      break;
    }
    case kFill: {
      auto* f = static_cast<Fill*>(m);
      double hw = (1.0 * f->x2 - f->x) / 2, hh = (1.0 * f->y2 - f->y) / 2;
      int32_t cx = Clamp32((1.0 * f->x + f->x2) / 2), cy = Clamp32((1.0 * f->y + f->y2) / 2);
      p.Point(cx, cy);
      f->x = Clamp32(cx - hw);
      f->y = Clamp32(cy - hh);
      f->x2 = Clamp32(cx + hw);
      f->y2 = Clamp32(cy + hh);
      if (p.d != 0) f->rotation = AddAngle(f->rotation, p.d);
      break;
    }
    case kPolygon:
    case kBoardOutline:
      for (auto& s : static_cast<Polygon*>(m)->segments) {
        int32_t x = s.X, y = s.Y;
        p.Point(x, y);
        s.X = x;
        s.Y = y;
      }
      break;
    default:
      p.Point(m->x, m->y);
      break;
  }
  Reindex(m);
}

}  // namespace

void MoveComponentMembers(Component* c, int32_t oldX, int32_t oldY, double oldRotation) {
  double d = c->rotation - oldRotation;
  if (oldX == c->x && oldY == c->y && d == 0) return;
  double r = d * kDegToRad;
  Placement p{1.0 * oldX, 1.0 * oldY, 1.0 * c->x, 1.0 * c->y, std::cos(r), std::sin(r), d};
  if (std::fmod(d, 90.0) == 0) {  // exact quarter turns
    int q = static_cast<int>(std::lround(Normalise(d) / 90.0)) % 4;
    static const int kCos[] = {1, 0, -1, 0}, kSin[] = {0, 1, 0, -1};
    p.c = kCos[q];
    p.s = kSin[q];
  }
  for (auto& list : c->members)
    for (Object* m : list) MoveMember(m, p);
  MoveMember(c->nameText, p);
  MoveMember(c->commentText, p);
}

}  // namespace korvex
