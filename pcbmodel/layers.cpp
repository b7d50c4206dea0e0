#include "pcbmodel/layers.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "common/helpers.h"

namespace {

// Three parallel tables indexed by layer code. UpperDisplay exists for the lookup by name, which
// compares without regard to letter case.
struct LayerNames {
  std::array<std::string, LayerCount> Identifier;
  std::array<std::string, LayerCount> Display;
  std::array<std::string, LayerCount> UpperDisplay;
};

LayerNames BuildLayerNames() {
  LayerNames t;
  auto set = [&t](int code, std::string id, std::string display) {
    t.Identifier[code] = std::move(id);
    t.Display[code] = std::move(display);
  };
  set(NoLayer, "NoLayer", "Any Layer");
  set(TopLayer, "TopLayer", "Top Layer");
  for (int c = MidLayer1; c <= MidLayer30; ++c) {
    // Code 2 is the first middle layer, so the number is the code less 1: code 31 becomes "Mid
    // Layer 30".
    const std::string n = std::to_string(c - 1);
    set(c, "MidLayer" + n, "Mid Layer " + n);
  }
  set(BottomLayer, "BottomLayer", "Bottom Layer");
  set(TopOverlay, "TopOverlay", "Top Overlay");
  set(BottomOverlay, "BottomOverlay", "Bottom Overlay");
  set(TopPaste, "TopPaste", "Top Paste");
  set(BottomPaste, "BottomPaste", "Bottom Paste");
  set(TopSolder, "TopSolder", "Top Solder Mask");
  set(BottomSolder, "BottomSolder", "Bottom Solder Mask");
  for (int c = InternalPlane1; c <= InternalPlane16; ++c) {
    // Code 39 gives plane 1 and code 54 gives plane 16.
    const std::string n = std::to_string(c - 38);
    set(c, "InternalPlane" + n, "Internal Plane " + n);
  }
  set(DrillGuide, "DrillGuide", "Drill Guide");
  set(KeepOutLayer, "KeepOutLayer", "Keep Out Layer");
  for (int c = Mechanical1; c <= Mechanical16; ++c) {
    const std::string n = std::to_string(c - 56);
    set(c, "Mechanical" + n, "Mechanical Layer " + n);
  }
  set(DrillDrawing, "DrillDrawing", "Drill Drawing");
  set(MultiLayer, "MultiLayer", "Multi Layer");
  set(ConnectLayer, "ConnectLayer", "Connect Layer");
  set(BackGroundLayer, "BackGroundLayer", "BackGround");
  set(DRCErrorLayer, "DRCErrorLayer", "DRC Errors");
  set(HighlightLayer, "HighlightLayer", "Highlight Layer");
  set(GridColor1, "GridColor1", "Grid Color 1");
  set(GridColor10, "GridColor10", "Grid Color 10");
  set(PadHoleLayer, "PadHoleLayer", "Pad Hole Layer");
  set(ViaHoleLayer, "ViaHoleLayer", "Via Hole Layer");
  // Runs after the last set call, since it copies what Display holds by then.
  for (int c = 0; c < LayerCount; ++c) t.UpperDisplay[c] = Upper(t.Display[c]);
  return t;
}

const LayerNames& Names() {
  static const LayerNames names = BuildLayerNames();
  return names;
}

// The decimals of the two length texts: the digits after the first of 1000
// and of 100000.
const int MilDecimals = static_cast<int>(std::to_string(1000).size()) - 1;
const int MmDecimals = static_cast<int>(std::to_string(100000).size()) - 1;

// Makes the tables before any conversion runs.
const bool NamesReady = (Names(), true);

}  // namespace

tarsel::LayerSet CopperLayerSet() {
  tarsel::LayerSet set;
  for (int c = TopLayer; c <= BottomLayer; ++c) set.Include(c);
  for (int c = InternalPlane1; c <= InternalPlane16; ++c) set.Include(c);
  return set;
}

std::string LayerToDisplayName(int code) {
  if (code < 0 || code >= LayerCount) return std::string();
  return Names().Display[code];
}

std::string LayerIdentifier(int code) {
  if (code < 0 || code >= LayerCount) return std::string();
  return Names().Identifier[code];
}

// The result 0 is ambiguous: "Any Layer" matches code 0, and a text that matches nothing gives 0
// too.
uint8_t DisplayNameToLayer(std::string_view name) {
  (void)NamesReady;
  const std::string upper = Upper(name);
  const LayerNames& t = Names();
  for (int c = 0; c < LayerCount; ++c) {
    // "BACKGROUND" is tried just before "CONNECT LAYER".
    if (c == ConnectLayer && upper == t.UpperDisplay[BackGroundLayer]) return BackGroundLayer;
    // Already compared in the step for ConnectLayer, one code earlier.
    if (c == BackGroundLayer) continue;
    if (upper == t.UpperDisplay[c]) return static_cast<uint8_t>(c);
  }
  return NoLayer;
}

int32_t MilsToCoord(double mils) {
  const double v = std::nearbyint(mils * CoordsPerMil);
  // Out-of-range lengths saturate instead of wrapping around.
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

double MilsToCoordReal(double mils) { return mils * CoordsPerMil; }

double CoordToMils(double coord) { return coord / CoordsPerMil; }

double CoordToMm(double coord) { return coord * 0.0254 / CoordsPerMil; }

// Splitting off the whole mils first means that just the fraction is scaled and rounded. For
// 123456 the value is 12.3456, the whole part 12 and the fraction rounds to 346 thousandths,
// giving 12.346.
double CoordToMilsRounded(int32_t coord) {
  const double v = static_cast<double>(coord) / CoordsPerMil;
  const int64_t t = static_cast<int64_t>(v);  // toward zero; |v| < 2^31 / 10000
  const double f = v - static_cast<double>(t);
  const double r = std::nearbyint(f * 1000.0);
  return static_cast<double>(t) + r / 1000.0;
}

std::string CoordToText(bool mils, double coord) {
  const double v = mils ? CoordToMils(coord) : CoordToMm(coord);
  const int decimals = mils ? MilDecimals : MmDecimals;
  char buffer[512];
  // Mils get three decimals and millimetres five. 125000 prints as "12.500" and ends as "12.5mil";
  // 100000 prints as "10.000", and the point stops the zero stripping before it can reach the 0 of
  // "10".
  std::snprintf(buffer, sizeof buffer, "%1.*f", decimals, v);
  std::string text(buffer);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  text += mils ? "mil" : "mm";
  return CutTo255(std::move(text));
}

double DegToRad(double degrees) { return static_cast<double>(static_cast<long double>(degrees) * DegToRadFactor); }

double RadToDeg(double radians) { return static_cast<double>(static_cast<long double>(radians) / DegToRadFactor); }

// Exactly 360 is kept and not turned into 0; 450 becomes 90 and -90 becomes 270 before the change
// to radians. Infinities skip the loops, which would not end for them, and go straight to the
// multiplication.
double NormalisedDegToRad(double degrees) {
  double a = degrees;
  if (std::isfinite(a)) {
    // Far out of range the turns are removed at once, so that the loops below
    // stay short; within it the turns are removed one at a time.
    if (std::fabs(a) > 360.0 * 1e6) a = std::fmod(a, 360.0);
    while (a > 360.0) a -= 360.0;
    while (a < 0.0) a += 360.0;
  }
  return static_cast<double>(static_cast<long double>(a) * DegToRadFactor);
}
