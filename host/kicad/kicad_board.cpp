// The board file: its head, layers and setup, nets, footprints, and the
// board's own drawings, copper, vias and zones.
#include "host/kicad/kicad_writer.h"

namespace kicad {

namespace {

// The design's file name without its folder, so that the board's bytes do
// not depend on where the import ran.
std::string TitleOf(const std::string& fileName) {
  // Either kind of slash ends the folder part, so "C:\work\main.max" and "/work/main.max" both
  // give "main.max"; a name without a slash comes back whole.
  const size_t slash = fileName.find_last_of("/\\");
  return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

}  // namespace

// Builds the whole file by appending to out_ from top to bottom, so the order of the calls is the
// order of the sections. The nets are listed before the items that refer to them by number, and
// Zones comes after the BoardItem loop, which queues some items instead of writing them.
std::string Writer::Board() {
  PlaceOnSheet();
  out_ += "(kicad_pcb (version 20211014) (generator orcad_import)\n\n";
  out_ += "  (general\n    (thickness 1.6)\n  )\n\n";
  // paper_ goes in raw, unlike the title, so it must already carry the quotes KiCad expects.
  out_ += "  (paper " + paper_ + ")\n";
  // The export's own note on what KiCad cannot hold as the design has it.
  out_ += "  (title_block\n    (title " + Quoted(TitleOf(d_.fileName)) + ")\n";
  out_ += "    (comment 1 \"Exported by orcad-import from the OrCAD Layout design.\")\n";
  out_ += "    (comment 2 \"Pad stacks whose layers differ keep their top shape and size.\")\n  )\n\n";
  Layers();
  out_ += "  (setup\n";
  out_ += "    (pad_to_mask_clearance " + MmOf(rules_.maskExpansion) + ")\n";
  if (rules_.pasteExpansion != 0) out_ += "    (pad_to_paste_clearance " + MmOf(rules_.pasteExpansion) + ")\n";
  const std::string origin = frame_.At(d_.originX, d_.originY);
  out_ += "    (aux_axis_origin " + origin + ")\n";
  out_ += "    (grid_origin " + origin + ")\n";
  out_ += "  )\n\n";
  out_ += "  (net 0 \"\")\n";
  // Number 0 is KiCad's "no net", so the names are numbered from 1: netNames_[0] is written as net
  // 1. The numbers NetOf gives for copper and vias must follow the same count.
  for (size_t i = 0; i < netNames_.size(); ++i)
    out_ += "  (net " + std::to_string(i + 1) + " " + Quoted(netNames_[i]) + ")\n";
  out_ += "\n";
  FindFootprintAreas();
  for (Object* o : d_.objects[kComponent])
    if (!FreeViaPart(*static_cast<const Component*>(o))) Footprint(*static_cast<const Component*>(o), "  ", false);
  int freePad = 0;
  // The counter goes up for each pad in the list, whatever becomes of it, so the number passed is
  // the pad's place in the list, starting at 1.
  for (Object* o : d_.objects[kPad]) FreeViaOrPad(*static_cast<const Pad*>(o), ++freePad);
  WriteOutline();
  // Copper fills, plane lines and plane texts are only collected in this loop (fills_,
  // planeLines_, planeTexts_), so code that reads those lists has to run after it.
  for (int kind : {kTrack, kArc, kText, kFill})
    for (Object* o : d_.objects[kind]) BoardItem(*o);
  AreaDrawings();
  for (Object* o : d_.objects[kVia]) ViaItem(*static_cast<const korvex::Via*>(o));
  Zones();
  out_ += ")\n";
  NoteClamped();
  return out_.Take();
}

// Writes the layer table: the design's copper first, then KiCad's fixed technical and user layers,
// which have ids above those of copper.
void Writer::Layers() {
  out_ += "  (layers\n";
  std::vector<std::pair<int, std::string>> copper;
  for (int l = 1; l <= MaxLayer; ++l)
    if (IsCopper(l)) copper.push_back({copperId_[l], "\"" + copper_[l] + "\" " + (IsPlane(l) ? "power" : "signal")});
  // A nonzero spareInner_ serves as both id and name: 3 adds (3 "In3.Cu" signal).
  if (spareInner_) copper.push_back({spareInner_, "\"In" + std::to_string(spareInner_) + ".Cu\" signal"});
  // Pairs sort by id first, so the table follows KiCad's numbering, not the design's layer order.
  std::sort(copper.begin(), copper.end());
  for (auto& [id, text] : copper) out_ += "    (" + std::to_string(id) + " " + text + ")\n";
  static const char* const kUser[] = {"(32 \"B.Adhes\" user \"B.Adhesive\")",
                                      "(33 \"F.Adhes\" user \"F.Adhesive\")",
                                      "(34 \"B.Paste\" user)",
                                      "(35 \"F.Paste\" user)",
                                      "(36 \"B.SilkS\" user \"B.Silkscreen\")",
                                      "(37 \"F.SilkS\" user \"F.Silkscreen\")",
                                      "(38 \"B.Mask\" user)",
                                      "(39 \"F.Mask\" user)",
                                      "(40 \"Dwgs.User\" user \"User.Drawings\")",
                                      "(41 \"Cmts.User\" user \"User.Comments\")",
                                      "(42 \"Eco1.User\" user \"User.Eco1\")",
                                      "(43 \"Eco2.User\" user \"User.Eco2\")",
                                      "(44 \"Edge.Cuts\" user)",
                                      "(45 \"Margin\" user)",
                                      "(46 \"B.CrtYd\" user \"B.Courtyard\")",
                                      "(47 \"F.CrtYd\" user \"F.Courtyard\")",
                                      "(48 \"B.Fab\" user)",
                                      "(49 \"F.Fab\" user)",
                                      "(50 \"User.1\" user \"Drill Guide\")",
                                      "(51 \"User.2\" user \"Drill Drawing\")",
                                      "(52 \"User.3\" user \"Mechanical 1\")",
                                      "(53 \"User.4\" user \"Mechanical 2\")",
                                      "(54 \"User.5\" user \"Mechanical 3\")",
                                      "(55 \"User.6\" user \"Mechanical 4\")",
                                      "(56 \"User.7\" user \"Mechanical 5\")",
                                      "(57 \"User.8\" user \"Mechanical 6\")",
                                      "(58 \"User.9\" user \"Mechanical 7\")"};
  for (const char* u : kUser) out_ += std::string("    ") + u + "\n";
  out_ += "  )\n\n";
}

// ---- board items ----

void Writer::BoardItem(const Object& o) {
  // An outline item that gets past the early returns is drawn on Edge.Cuts instead of its own
  // layer.
  const bool inOutline = outline_.count(&o) > 0;
  if (trimmed_.count(&o) || IsPlaceholder(o)) return;  // written as the cut outline, or KiCad's own
  if (o.kind == kTrack || o.kind == kArc) {
    // This holds off copper too: there AreaDrawings draws the polygon, with the widest of these
    // tracks and arcs as its edge width.
    const Id polygon = o.kind == kTrack ? static_cast<const Track&>(o).polygon : static_cast<const Arc&>(o).polygon;
    if (polygon) return;  // the polygon's outline: the zone stands for it
    if (IsCopper(o.layer) && !o.net && keepOutDrawings_.count(DrawingKey(o))) return;  // the outline's copy
    if (IsCopper(o.layer)) {
      if (IsPlane(o.layer)) {
        planeLines_.push_back(&o);  // a split line: a keep-out, never copper
        return;
      }
      CopperItem(o);
      return;
    }
  }
  if (o.kind == kFill && IsCopper(o.layer)) {
    // Queued, not written; only fills on other layers reach the switch below.
    fills_.push_back(static_cast<const Fill*>(&o));
    return;
  }
  // When OutlinePiece returns true nothing more is written for the item; otherwise it is drawn
  // below like any other drawing.
  if (inOutline && OutlinePiece(o)) return;
  const std::string layer = inOutline ? "Edge.Cuts" : LayerName(o.layer);
  switch (o.kind) {
    case kTrack:
    case kArc:
      LineOrArc(o, frame_, "", "gr_", layer);
      break;
    case kText: {
      const auto& t = static_cast<const Text&>(o);
      if (IsCopper(t.layer) && IsPlane(t.layer)) {
        // A plane is plotted as its negative: a text drawn on it is cut
        // out of its copper.
        planeTexts_.push_back(&t);
        break;
      }
      const bool mirror = IsBottomSide(t.layer);
      const TextPlacement place = LayoutTextPlacement(t, mirror);
      out_ += "  (gr_text " + Quoted(t.text.str()) + " (at " + frame_.At(place.at) + " " + Angle(t.rotation) +
              ") (layer \"" + layer + "\")\n    " + Effects(place, t, mirror) + "\n  )\n";
      break;
    }
    case kFill: {
      out_ += "  (gr_poly (pts";
      for (Pt p : FillCorners(static_cast<const Fill&>(o))) out_ += " (xy " + frame_.At(p) + ")";
      // The corners already span the whole fill, so a width above 0 would make it larger.
      out_ += ") (layer \"" + layer + "\") (width 0) (fill solid))\n";
      break;
    }
    default:
      break;
  }
}

// Takes only tracks and arcs on copper layers: whatever is not a track is cast to Arc, and the
// layer indexes copper_. The shared tail also closes the item, as in (layer "F.Cu") (net 3)).
void Writer::CopperItem(const Object& o) {
  const std::string net = " (layer \"" + copper_[o.layer] + "\") (net " + std::to_string(NetOf(o)) + "))\n";
  if (o.kind == kTrack) {
    const auto& t = static_cast<const Track&>(o);
    out_ += "  (segment (start " + frame_.At(t.x, t.y) + ") (end " + frame_.At(t.x2, t.y2) + ") (width " +
            MmOf(t.width) + ")" + net;
    return;
  }
  const auto& a = static_cast<const Arc&>(o);
  // Without a radius the start, middle and end would fall on one point, which defines no arc.
  if (a.radius <= 0) return;
  const ArcGeometry g = ArcOf(a);
  const int parts = g.full ? 2 : 1;  // a track arc cannot close on itself
  for (int i = 0; i < parts; ++i) {
    // A full circle starting at 0 becomes two halves: 0 to 1/2 turn with its middle at 1/4, then
    // 1/2 to 1 with its middle at 3/4. Any other arc stays whole, with its middle at half the
    // sweep.
    const double s = g.start + g.sweep * i / parts, e = g.start + g.sweep * (i + 1) / parts;
    out_ += "  (arc (start " + frame_.At(OnArc(a, s)) + ") (mid " + frame_.At(OnArc(a, (s + e) / 2)) + ") (end " +
            frame_.At(OnArc(a, e)) + ") (width " + MmOf(a.width) + ")" + net;
  }
}

// Each via is written as a through via from F.Cu to B.Cu.
void Writer::ViaItem(const korvex::Via& v) {
  out_ += "  (via (at " + frame_.At(v.x, v.y) + ") (size " + MmOf(v.size) + ") (drill " + MmOf(v.holeSize) +
          ") (layers \"F.Cu\" \"B.Cu\") (net " + std::to_string(NetOf(v)) + "))\n";
}

}  // namespace kicad
