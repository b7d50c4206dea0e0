// A footprint's own filled shapes. The editor keeps them as polygons on the
// board, tied to their part by their outline's tracks and arcs, which are the
// part's members; KiCad keeps the solid ones (type flag set) in the
// footprint: a copper area with the net of one of the part's pads as a pad of
// custom shape of that pad's name (so KiCad joins it to the pad), any other
// as a filled drawing. A pour clears the copper of other nets it meets, as
// Layout's does (the unconnected vias of a heat sink under it): it stays a
// zone of the board, filled by KiCad's filler.
#include "host/kicad/kicad_writer.h"

namespace kicad {

namespace {

Id OutlinedPolygon(const Object& o) {
  if (o.kind == kTrack) return static_cast<const Track&>(o).polygon;
  if (o.kind == kArc) return static_cast<const Arc&>(o).polygon;
  return 0;
}

bool Inside(const std::vector<Pt>& poly, Pt p) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Pt a = poly[i], b = poly[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

}  // namespace

void Writer::FindFootprintAreas() {
  std::unordered_map<Id, const Polygon*> polygons;
  for (Object* o : d_.objects[kPolygon]) polygons.emplace(o->id, static_cast<const Polygon*>(o));
  for (Object* c : d_.objects[kComponent]) {
    const auto& part = *static_cast<const Component*>(c);
    for (int kind : {kTrack, kArc})
      for (Object* m : part.members[kind]) {
        const auto it = polygons.find(OutlinedPolygon(*m));
        // A pour (type flag clear) is poured round what it meets: a zone of the board.
        if (it == polygons.end() || it->second->typeFlag != 1) continue;
        auto& list = footprintAreas_[&part];
        if (std::find(list.begin(), list.end(), it->second) == list.end()) list.push_back(it->second);
        areaOwner_.insert(it->second);
      }
  }
}

bool Writer::IsFootprintArea(const Object& o) const {
  return o.kind == kPolygon && areaOwner_.count(static_cast<const Polygon*>(&o)) > 0;
}

bool Writer::IsAreaOutline(const Object& o) { return OutlinedPolygon(o) != 0; }

void Writer::FootprintAreas(const Component& c, const Frame& f, const std::string& indent) {
  const auto found = footprintAreas_.find(&c);
  if (found == footprintAreas_.end()) return;
  for (const Polygon* p : found->second) {
    if (p->segments.size() < 3) continue;
    std::vector<Pt> pts;
    for (auto& s : p->segments) pts.push_back({double(s.X), double(s.Y)});
    const int net = NetOf(*p);
    const bool surface = p->layer == TopLayer || p->layer == BottomLayer;
    // The pad it belongs to: one of the part's pads of its net, the one
    // inside the area when there is one.
    const Pad* pad = nullptr;
    if (net && surface && IsCopper(p->layer)) {
      for (Object* o : c.members[kPad]) {
        const auto* candidate = static_cast<const Pad*>(o);
        if (NetOf(*candidate) != net) continue;
        if (!pad || (Inside(pts, {double(candidate->x), double(candidate->y)}) &&
                     !Inside(pts, {double(pad->x), double(pad->y)})))
          pad = candidate;
      }
    }
    if (!pad) {
      FpGraphic(*p, f, indent);
      continue;
    }
    // The pad's frame is the footprint's (its angle the part's), so its shape
    // is the outline in the footprint's frame less the anchor.
    const Pt anchor = Inside(pts, {double(pad->x), double(pad->y)}) ? Pt{double(pad->x), double(pad->y)} : pts[0];
    Frame local = f;
    local.originX = anchor.x, local.originY = anchor.y;
    out_ += indent + "  (pad " + Quoted(pad->name.str()) + " smd custom (at " + f.At(anchor) + " " + Angle(c.rotation) +
            ") (size 0.01 0.01) (layers \"" + copper_[p->layer] + "\") " + NetField(net) + "\n";
    out_ += indent + "    (options (clearance outline) (anchor circle))\n";
    out_ += indent + "    (primitives\n" + indent + "      (gr_poly (pts";
    for (Pt q : pts) out_ += " (xy " + local.At(q) + ")";
    out_ += ") (width 0) (fill yes))\n" + indent + "    )\n" + indent + "  )\n";
  }
}

}  // namespace kicad
