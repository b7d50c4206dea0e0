// The editor's own vocabularies: layer codes with their identifiers, display
// names and default colours, object kinds and rule kinds.
#pragma once

#include <cstdint>
#include <string>

namespace korvex {

constexpr int MaxLayer = 82;  // layer codes 1..82; 0 is "no layer"
constexpr int TopLayer = 1;
constexpr int BottomLayer = 32;
constexpr int TopOverlay = 33;
constexpr int FirstPlane = 39;
constexpr int LastPlane = 54;
constexpr int KeepOutLayer = 56;
constexpr int MultiLayer = 74;
constexpr int PadHoleLayer = 81;
constexpr int ViaHoleLayer = 82;

constexpr int32_t Mil = 10000;  // host units per mil

// Object kinds.
enum : uint8_t {
  kArc = 1,
  kPad = 2,
  kVia = 3,
  kTrack = 4,
  kText = 5,
  kFill = 6,
  kConnection = 7,
  kNet = 8,
  kComponent = 9,
  kPolygon = 10,
  kDimension = 11,
  kCoordinate = 12,
  kClass = 13,
  kRule = 14,
  kManualConnection = 15,
  kBoardOutline = 21,
};
constexpr int MaxKind = 21;
constexpr int MaxRuleKind = 41;

bool IsKnownKind(int kind);
// Kinds that have a place on a layer and sit on a board or in a component.
bool IsPrimitiveKind(int kind);
const char* KindName(int kind);  // "Track", "Pad", ...; "" when unknown

std::string LayerIdentifier(int layer);   // "TopLayer" ...; "" above 82
std::string LayerDisplayName(int layer);  // "Top Layer" ...; "" above 82
int32_t DefaultLayerColour(int layer);    // 0x00BBGGRR
bool IsSignalLayer(int layer);            // 1..32
bool IsPlaneLayer(int layer);             // 39..54

const char* RuleKindName(int ruleKind);  // "Clearance" ...; "" when unknown

}  // namespace korvex
