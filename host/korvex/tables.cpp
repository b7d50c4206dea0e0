/*
 * Answers questions about numeric layer, object kind and rule kind codes by range checks, switches
 * and constant tables, keeping no state that changes. Layer codes fall into numbered runs, whose
 * names are computed, and single codes, whose names are read from two arrays shared by the
 * identifier and display lookups. In those arrays and in the rule names the position of a row is
 * its code less a fixed start, so rows can't be reordered or inserted freely. Codes outside the
 * ranges are answered with an empty string, false or colour 0 and are never used as an index.
 */
#include "host/korvex/tables.h"

namespace korvex {

// Codes 16 to 20 are a gap, so comparing against MaxKind alone would accept kinds that don't
// exist.
bool IsKnownKind(int kind) { return (kind >= 1 && kind <= 15) || kind == kBoardOutline; }

// Of the known kinds, nets, components, classes and rules are left out. The SVG renderer filters
// its lists with this, so a kind added here also enters its bounds and its drawing. Unknown codes
// are false.
bool IsPrimitiveKind(int kind) {
  switch (kind) {
    case kArc:
    case kPad:
    case kVia:
    case kTrack:
    case kText:
    case kFill:
    case kConnection:
    case kPolygon:
    case kDimension:
    case kCoordinate:
    case kManualConnection:
    case kBoardOutline:
      return true;
    default:
      return false;
  }
}

// Names exactly the kinds that IsKnownKind accepts; a new kind has to be added to both. The result
// points to a literal, so it is never null and must not be freed.
const char* KindName(int kind) {
  switch (kind) {
    case kArc:
      return "Arc";
    case kPad:
      return "Pad";
    case kVia:
      return "Via";
    case kTrack:
      return "Track";
    case kText:
      return "Text";
    case kFill:
      return "Fill";
    case kConnection:
      return "Connection";
    case kNet:
      return "Net";
    case kComponent:
      return "Component";
    case kPolygon:
      return "Polygon";
    case kDimension:
      return "Dimension";
    case kCoordinate:
      return "Coordinate";
    case kClass:
      return "Class";
    case kRule:
      return "Rule";
    case kManualConnection:
      return "ManualConnection";
    case kBoardOutline:
      return "BoardOutline";
    default:
      return "";
  }
}

namespace {
// One layer's two names side by side, so that identifier and display text can't drift onto
// different rows.
struct Named {
  const char* id;
  const char* display;
};
// Codes 33..38 and 55..82 that do not follow a numbered pattern.
const Named kFixed33[] = {{"TopOverlay", "Top Overlay"},    {"BottomOverlay", "Bottom Overlay"},
                          {"TopPaste", "Top Paste"},        {"BottomPaste", "Bottom Paste"},
                          {"TopSolder", "Top Solder Mask"}, {"BottomSolder", "Bottom Solder Mask"}};
// Row 0 is code 73 and row 9 is code 82; code 74, for example, reads row 1, "MultiLayer". Moving a
// row would rename layers.
const Named kFixed73[] = {{"DrillDrawing", "Drill Drawing"},  {"MultiLayer", "Multi Layer"},
                          {"ConnectLayer", "Connect Layer"},  {"BackGroundLayer", "BackGround"},
                          {"DRCErrorLayer", "DRC Errors"},    {"HighlightLayer", "Highlight Layer"},
                          {"GridColor1", "Grid Color 1"},     {"GridColor10", "Grid Color 10"},
                          {"PadHoleLayer", "Pad Hole Layer"}, {"ViaHoleLayer", "Via Hole Layer"}};
}  // namespace

// Numbered runs count from 1 within their own range: code 2 is "MidLayer1", 31 is "MidLayer30", 39
// is "InternalPlane1" and 72 is "Mechanical16". Negative codes match no range and end at the empty
// string, like those above 82.
std::string LayerIdentifier(int layer) {
  if (layer == 0) return "NoLayer";
  if (layer == 1) return "TopLayer";
  if (layer >= 2 && layer <= 31) return "MidLayer" + std::to_string(layer - 1);
  if (layer == 32) return "BottomLayer";
  // The range test is the only bound on the index; it must match the six rows of the table.
  if (layer >= 33 && layer <= 38) return kFixed33[layer - 33].id;
  if (layer >= 39 && layer <= 54) return "InternalPlane" + std::to_string(layer - 38);
  if (layer == 55) return "DrillGuide";
  if (layer == 56) return "KeepOutLayer";
  if (layer >= 57 && layer <= 72) return "Mechanical" + std::to_string(layer - 56);
  if (layer >= 73 && layer <= 82) return kFixed73[layer - 73].id;
  return "";
}

// Uses the same ranges and offsets as LayerIdentifier, and the two have to change together. The
// texts are not just the identifiers with spaces: code 0 is "Any Layer" here but "NoLayer" there,
// and code 37 is "Top Solder Mask" against "TopSolder".
std::string LayerDisplayName(int layer) {
  if (layer == 0) return "Any Layer";
  if (layer == 1) return "Top Layer";
  if (layer >= 2 && layer <= 31) return "Mid Layer " + std::to_string(layer - 1);
  if (layer == 32) return "Bottom Layer";
  if (layer >= 33 && layer <= 38) return kFixed33[layer - 33].display;
  if (layer >= 39 && layer <= 54) return "Internal Plane " + std::to_string(layer - 38);
  if (layer == 55) return "Drill Guide";
  if (layer == 56) return "Keep Out Layer";
  if (layer >= 57 && layer <= 72) return "Mechanical Layer " + std::to_string(layer - 56);
  if (layer >= 73 && layer <= 82) return kFixed73[layer - 73].display;
  return "";
}

namespace {
// Red goes into the lowest byte, the order in which the SVG writer's Colour takes it apart:
// Rgb(255, 128, 0) is 0x0080ff. Parts must lie in 0 to 255, since a larger one would spill into
// its neighbour.
constexpr int32_t Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }
}  // namespace

// Runs of layers take their colour from a cycle, single codes from the switch. Any code that
// matches neither gets 0, which is also the real black of layer 76, so the result can't be used to
// test whether a code is valid.
int32_t DefaultLayerColour(int layer) {
  // Mid layers and planes cycle through a few distinguishable hues.
  static const int32_t kMid[] = {Rgb(188, 142, 0),  Rgb(112, 219, 250), Rgb(0, 204, 102),
                                 Rgb(153, 51, 255), Rgb(0, 255, 255),   Rgb(128, 0, 128)};
  static const int32_t kPlane[] = {Rgb(0, 128, 0), Rgb(128, 0, 0), Rgb(128, 128, 0), Rgb(0, 128, 128)};
  if (layer == 1) return Rgb(255, 0, 0);
  // Layer 2 takes the first hue, layer 8 takes it again, and layer 31 ends on the sixth. The
  // divisor must equal the number of entries in kMid.
  if (layer >= 2 && layer <= 31) return kMid[(layer - 2) % 6];
  if (layer == 32) return Rgb(0, 0, 255);
  switch (layer) {
    case 33:
      return Rgb(255, 255, 0);
    case 34:
      return Rgb(128, 128, 0);
    case 35:
      return Rgb(128, 128, 128);
    case 36:
      return Rgb(128, 0, 0);
    case 37:
      return Rgb(128, 0, 128);
    case 38:
      return Rgb(255, 0, 255);
    case 55:
      return Rgb(128, 0, 0);
    case 56:
      return Rgb(255, 0, 255);
    case 73:
      return Rgb(255, 0, 42);
    case 74:
      return Rgb(192, 192, 192);
    case 75:
      return Rgb(255, 255, 255);
    case 76:
      return Rgb(0, 0, 0);
    case 77:
      return Rgb(0, 255, 0);
    case 78:
      return Rgb(255, 255, 255);
    case 79:
      return Rgb(96, 96, 96);
    case 80:
      return Rgb(160, 160, 160);
    case 81:
      return Rgb(0, 144, 144);
    case 82:
      return Rgb(144, 144, 0);
    default:
      break;
  }
  // Same scheme with four hues: plane codes 39 and 43 share the first, and 54 gets the last.
  if (layer >= 39 && layer <= 54) return kPlane[(layer - 39) % 4];
  // Mechanical layers alternate by the parity of the code itself: 57, the first, is odd and
  // magenta, 58 is teal.
  if (layer >= 57 && layer <= 72) return layer % 2 ? Rgb(255, 0, 255) : Rgb(0, 128, 128);
  return 0;
}

// Top, mid and bottom layers form one unbroken run, so two comparisons suffice.
bool IsSignalLayer(int layer) { return layer >= 1 && layer <= 32; }
bool IsPlaneLayer(int layer) { return layer >= FirstPlane && layer <= LastPlane; }

// The rule kind is the index, counted from 0: 0 is "Clearance" and 41 is "SupplyNets". A name
// inserted in the middle would shift the meaning of every later code.
const char* RuleKindName(int ruleKind) {
  static const char* const kNames[] = {"Clearance",
                                       "ParallelSegment",
                                       "Width",
                                       "Length",
                                       "MatchedLengths",
                                       "StubLength",
                                       "PlaneConnect",
                                       "RoutingTopology",
                                       "RoutingPriority",
                                       "RoutingLayers",
                                       "RoutingCorners",
                                       "RoutingVias",
                                       "PlaneClearance",
                                       "SolderMaskExpansion",
                                       "PasteMaskExpansion",
                                       "ShortCircuit",
                                       "UnRoutedNet",
                                       "ViasUnderSMD",
                                       "MaximumViaCount",
                                       "MinimumAnnularRing",
                                       "PolygonConnect",
                                       "AcuteAngle",
                                       "RoomDefinition",
                                       "SMDToCorner",
                                       "ComponentClearance",
                                       "ComponentRotations",
                                       "PermittedLayers",
                                       "NetsToIgnore",
                                       "SignalStimulus",
                                       "OvershootFalling",
                                       "OvershootRising",
                                       "UndershootFalling",
                                       "UndershootRising",
                                       "MaxMinImpedance",
                                       "SignalTopValue",
                                       "SignalBaseValue",
                                       "FlightTimeRising",
                                       "FlightTimeFalling",
                                       "LayerStack",
                                       "MaxSlopeRising",
                                       "MaxSlopeFalling",
                                       "SupplyNets"};
  // Stops the build when table and MaxRuleKind disagree in length, 42 names for a maximum of 41.
  // It can't notice a wrong order.
  static_assert(sizeof(kNames) / sizeof(kNames[0]) == MaxRuleKind + 1);
  // Has to precede the lookup, as the code may be negative or past the end; the answer is then an
  // empty literal, not null.
  if (ruleKind < 0 || ruleKind > MaxRuleKind) return "";
  return kNames[ruleKind];
}

}  // namespace korvex
