// Where the design sits on the sheet: the sheet is chosen for the board (its
// outline, or its copper where it has none), not for every stray drawing, and
// the whole design is moved so that it stays within what KiCad can hold.
#include "host/kicad/kicad_writer.h"

namespace kicad {

void AddArc(Bounds& b, const Arc& a) {
  if (a.radius <= 0) {
    b.Add(a.x, a.y);
    return;
  }
  const ArcGeometry g = ArcOf(a);
  if (g.full) {
    b.Add(static_cast<double>(a.x) - a.radius, static_cast<double>(a.y) - a.radius);
    b.Add(static_cast<double>(a.x) + a.radius, static_cast<double>(a.y) + a.radius);
    return;
  }
  for (double t : {g.start, g.start + g.sweep}) {
    const Pt p = OnArc(a, t);
    b.Add(p.x, p.y);
  }
  // The axis directions the sweep passes (0, 90, 180, 270 degrees and on).
  for (double t = std::ceil(g.start / 90.0) * 90.0; t < g.start + g.sweep; t += 90.0) {
    const Pt p = OnArc(a, t);
    b.Add(p.x, p.y);
  }
}

void Writer::PlaceOnSheet() {
  FindOutline();
  // Everything the board file writes.
  Bounds all, copper;
  for (Object* o : d_.objects[kComponent]) {
    const auto& c = *static_cast<const Component*>(o);
    all.Add(c.x, c.y), copper.Add(c.x, c.y);
    for (auto& list : c.members)
      for (Object* m : list) {
        Include(all, *m);
        if (m->kind == kPad) Include(copper, *m);
      }
  }
  for (int kind = 0; kind <= MaxKind; ++kind)
    if (kind != kComponent)
      for (Object* o : d_.objects[kind]) {
        Include(all, *o);
        if (o->kind == kPad || o->kind == kVia || IsCopper(o->layer)) Include(copper, *o);
      }
  if (all.Empty()) all.Add(d_.originX, d_.originY);
  // The sheet is for the board: its outline, else its copper, else all.
  const Bounds b = !outline_.empty() || !trimmedOutlines_.empty() ? boardBox_ : !copper.Empty() ? copper : all;
  const int64_t w = ToNm(b.x2 - b.x1), h = ToNm(b.y2 - b.y1);
  static const struct {
    const char* name;
    int64_t w, h;
  } kSheets[] = {
      {"\"A4\"", 297, 210}, {"\"A3\"", 420, 297}, {"\"A2\"", 594, 420}, {"\"A1\"", 841, 594}, {"\"A0\"", 1189, 841}};
  int64_t pw = 0, ph = 0;
  for (auto& s : kSheets) {
    if (w + 2 * 25400000 <= s.w * 1000000 && h + 2 * 25400000 <= s.h * 1000000) {
      paper_ = s.name, pw = s.w * 1000000, ph = s.h * 1000000;
      break;
    }
  }
  if (paper_.empty()) {
    pw = std::min<int64_t>((w + 2 * 25400000 + 999999) / 1000000 * 1000000, 2 * (kKicadRange / 1000000) * 1000000);
    ph = std::min<int64_t>((h + 2 * 25400000 + 999999) / 1000000 * 1000000, 2 * (kKicadRange / 1000000) * 1000000);
    paper_ = "\"User\" " + Mm(pw) + " " + Mm(ph);
  }
  // The board origin's place, so that the board's box is in the middle of the sheet.
  frame_.originX = d_.originX, frame_.originY = d_.originY;
  frame_.offsetX = pw / 2 - ToNm((b.x1 + b.x2) / 2 - d_.originX);
  frame_.offsetY = ph / 2 + ToNm((b.y1 + b.y2) / 2 - d_.originY);
  // Then as little further as keeps the whole design in KiCad's range; where
  // it cannot be kept, the board stays in it and the rest is held at the rim.
  const int64_t range = kKicadRange - kNmPerMil;  // a mil inside, for the rounding below
  auto shift = [&](int64_t lo, int64_t hi, int64_t boardLo, int64_t boardHi) {
    // lo, hi: the design's extent in the file; the shift that brings it in.
    const int64_t least = -range - lo, most = range - hi;
    if (least <= most) return std::clamp<int64_t>(0, least, most);
    return std::clamp<int64_t>(0, -range - boardLo, std::max(-range - boardLo, range - boardHi));
  };
  frame_.offsetX += shift(ToNm(all.x1 - d_.originX) + frame_.offsetX, ToNm(all.x2 - d_.originX) + frame_.offsetX,
                          ToNm(b.x1 - d_.originX) + frame_.offsetX, ToNm(b.x2 - d_.originX) + frame_.offsetX);
  frame_.offsetY += shift(-ToNm(all.y2 - d_.originY) + frame_.offsetY, -ToNm(all.y1 - d_.originY) + frame_.offsetY,
                          -ToNm(b.y2 - d_.originY) + frame_.offsetY, -ToNm(b.y1 - d_.originY) + frame_.offsetY);
  // On a whole mil, so that the board origin is a round grid point.
  frame_.offsetX = frame_.offsetX / kNmPerMil * kNmPerMil;
  frame_.offsetY = frame_.offsetY / kNmPerMil * kNmPerMil;
  frame_.clamped = &clamped_;
}

void Writer::NoteClamped() {
  if (clamped_ == 0) return;
  warnings_.push_back("the design is larger than KiCad holds (coordinates within ±1518.49 mm): " +
                      std::to_string(clamped_) + " coordinates beyond it are written at that edge");
}

}  // namespace kicad
