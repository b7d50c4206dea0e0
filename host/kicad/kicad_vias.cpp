// Vias placed on their own and holes as Layout drills them. A via that
// Layout places by itself reaches the document as a pad on the board (a via
// of a plane net) or as a part of Layout's free-via kind; KiCad holds it best
// as a via: its pours join a via solid, and its plot covers vias with the
// solder mask, as Layout does for a via stack that opens none. A hole that
// Layout drills without plating (a mounting or locating hole, left off its
// plated-hole tape) is marked so on its pad.
#include "host/kicad/kicad_writer.h"

namespace kicad {

bool Unplated(const Pad& p) { return p.holeSize > 0 && !p.plated; }

std::string ThroughLayers(const Pad& p) {
  switch (p.MaskOpening()) {
    case 0:
      return "*.Cu";
    case 1:
      return "*.Cu \"F.Mask\"";
    case 2:
      return "*.Cu \"B.Mask\"";
    default:
      return "*.Cu *.Mask";
  }
}

namespace {

// Through, round, one size on the top, mid and bottom layers, a ring about
// its hole, and under the mask on both sides: what a KiCad via can be.
bool ViaShaped(const Pad& p) {
  if (p.holeSize <= 0 || p.stackMode == 2 || p.MaskOpening() != 0) return false;
  for (uint8_t shape : {p.topShape, p.midShape, p.botShape})
    if (shape != 1) return false;
  for (int32_t size : {p.topY, p.midX, p.midY, p.botX, p.botY})
    if (size != p.topX) return false;
  return p.topX > p.holeSize;
}

}  // namespace

// Layout names the vias it places on their own "~FV1", "~FV2" …: a part of
// that name that holds one through pad and no other copper.
const Pad* Writer::FreeViaPad(const Component& c) const {
  if (!c.nameText || c.nameText->text.str().rfind("~FV", 0) != 0 || c.members[kPad].size() != 1) return nullptr;
  for (int kind : {kTrack, kArc, kFill, kPolygon})
    for (Object* o : c.members[kind])
      if (IsCopper(o->layer)) return nullptr;
  const auto* p = static_cast<const Pad*>(c.members[kPad].front());
  return p->holeSize > 0 ? p : nullptr;
}

void Writer::ViaOfPad(const Pad& p) {
  out_ += "  (via (at " + frame_.At(p.x, p.y) + ") (size " + MmOf(p.topX) + ") (drill " + MmOf(p.holeSize) +
          ") (layers \"F.Cu\" \"B.Cu\") (net " + std::to_string(NetOf(p)) + "))\n";
}

bool Writer::FreeViaPart(const Component& c) {
  const Pad* pad = FreeViaPad(c);
  if (!pad) return false;
  if (!ViaShaped(*pad)) {
    joinSolid_ = offLists_ = true;
    Footprint(c, "  ", false);
    joinSolid_ = offLists_ = false;
    return true;
  }
  ViaOfPad(*pad);
  // What the part draws besides its pad (a legend of its stack) stays on the board.
  for (int kind : {kTrack, kArc, kText, kFill})
    for (Object* o : c.members[kind]) BoardItem(*o);
  return true;
}

void Writer::FreeViaOrPad(const Pad& p, int n) {
  if (ViaShaped(p)) {
    ViaOfPad(p);
    return;
  }
  joinSolid_ = p.holeSize > 0;
  FreePad(p, n);
  joinSolid_ = false;
}

}  // namespace kicad
