// Filled areas on the layers that are not copper: solder-mask openings,
// paste, boxes on the legend, mechanical drawings. Each is a filled shape on
// its layer, its edge drawn as wide as the outline the area was drawn with.
#include "host/kicad/kicad_writer.h"

namespace kicad {

void Writer::AreaDrawings() {
  std::unordered_map<Id, int32_t> edge;  // polygon: the widest track or arc of its outline
  for (Object* o : d_.objects[kTrack])
    if (Id p = static_cast<const Track*>(o)->polygon) edge[p] = std::max(edge[p], static_cast<const Track*>(o)->width);
  for (Object* o : d_.objects[kArc])
    if (Id p = static_cast<const Arc*>(o)->polygon) edge[p] = std::max(edge[p], static_cast<const Arc*>(o)->width);
  for (Object* o : d_.objects[kPolygon]) {
    const auto& p = *static_cast<const Polygon*>(o);
    if (IsCopper(p.layer) || p.segments.size() < 3) continue;
    out_ += "  (gr_poly (pts";
    for (auto& s : p.segments) out_ += " (xy " + frame_.At(s.X, s.Y) + ")";
    const auto it = edge.find(p.id);
    out_ += ") (layer \"" + LayerName(p.layer) + "\") (width " + MmOf(it == edge.end() ? 0 : it->second) +
            ") (fill solid))\n";
  }
}

}  // namespace kicad
