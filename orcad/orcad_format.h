// The framing of OrCAD Layout 9 design and library files (.MAX, .LLB): record
// kinds, their report names, expected body sizes and name counts, and the
// header and version rules.
#pragma once

#include <cstdint>

// Record kind codes. rkIoError never occurs in a file; rkLoadFailure is the
// pseudo kind that a failed read reports.
enum : int32_t {
  rkIoError = 0,
  rkHeader = 1,
  rkDb = 2,
  rkNetClass = 3,
  rkParameter = 4,
  rkName = 5,
  rkLayer = 6,
  rkThruCode = 7,
  rkFootprint = 8,
  rkPackage = 9,
  rkComponent = 10,
  rkNet = 11,
  rkConnection = 12,
  rkObstacle = 13,
  rkText = 14,
  rkNote = 15,
  rkColor = 16,
  rkAttribute = 17,
  rkHost = 18,
  rkError = 19,
  rkEndOfFile = 20,
  rkNoAttribute = 21,
  rkCountAttribute = 22,
  rkPinAttribute = 23,
  rkPin = 24,
  rkSpareVia = 25,
  rkObstacleInstance = 26,
  rkLoadFailure = 392000,
};

constexpr int32_t rkLastKind = rkObstacleInstance;

// Attribute kinds (AttributeKind of an attribute record). Kinds 12, 14, 15,
// 17 and 20 have no report name; akFirstUnknown to akLastUnknown are all
// "Unknown Attribute".
enum TOrcadAttributeKind : uint8_t {
  akError = 0,
  akAlternateSymbol = 1,
  akJumper = 2,
  akWas = 3,
  akUser = 4,
  akHeight = 5,
  akGroupRestrict = 6,
  akViaRestrict = 7,
  akGateId = 8,
  akNetMax = 9,
  akNetMin = 10,
  akNetParallel = 11,
  akNetLayer = 12,  // with an rkNet owner and an rkLayer second object: a plane layer's net
  akSourceFile = 13,
  akNetSpace = 16,
  akNetWidthByLayer = 18,
  akNamed = 19,
  akOriginalSymbol = 26,
  akTestPoint = 27,
  akNetPlane = 28,
  akNetClass = 29,
  // Kinds 21 to 25 are known only as unknown attributes.
  akFirstUnknown = 21,
  akLastUnknown = 25,
};

// Text kinds (TextKind of a text record).
enum TOrcadTextKind : uint8_t {
  tkFree = 0,           // a text of the board
  tkComponentName = 1,  // a component's designator
  tkFootprintName = 2,  // a footprint's name: the pattern of its components
  tkComponentText = 5,  // another text of a component
  tkFootprintText = 6,  // another text of a footprint
  tkValue = 7,          // the value text of a library's footprint
};

// VertexKind of a connection's vertex: the centre of an arc between its
// neighbours.
constexpr int16_t vkArcCentre = 4;

// PointKind of an obstacle's outline point that marks an arc centre, by the
// way the arc runs (through the point before the centre to the point after
// it, or the other way round).
enum TOrcadPointKind : int16_t {
  pkArcCentreFromEnd = 16,
  pkArcCentreFromStart = 32,
};

// The pin types of a package's pin entries that the translation maps (any
// other is taken as pnLoad), named after the host pad types they become.
enum TOrcadPinType : uint8_t {
  pnTerminator = 1,
  pnLoad = 2,
  pnSource = 4,
};

// The classes of a pad stack, from its top, bottom, inner and drill entries.
enum TPadStackClass : int {
  pcTopOnly = 0,     // a top-side pad without hole
  pcBottomOnly = 1,  // a bottom-side pad without hole
  pcThrough = 2,     // the same size and shape on every copper layer
  pcFullStack = 3,   // top, middle and bottom differ
};

// The OrCAD layer positions 0 to 30: the entries of a layer map and of a
// thru code's layer table. Positions from 31 on have no map entry and are
// not imported.
constexpr int LayerMapSize = 31;

// Read results at or above this value are failures.
constexpr int32_t LoadFailureLimit = 392000;
constexpr int32_t lsBadVersion = 392025;   // a header whose MajorVersion is not 7
constexpr int32_t lsShortHeader = 392086;  // fewer than 4 bytes left for a record header
constexpr int32_t lsBadHeader = 392088;    // Kind or Size 0 or negative
constexpr int32_t lsShortBody = 392090;    // fewer bytes left than Size

constexpr int32_t RecordHeaderSize = 4;
constexpr int32_t HeaderBodySize = 44;
constexpr int32_t HeaderNameSize = 40;
constexpr int32_t HeaderMajorVersionOffset = 40;  // int16; checked in any header that holds it
constexpr int16_t AcceptedMajorVersion = 7;       // what OrCAD Layout 9 saves
constexpr int16_t Layout7MajorVersion = 501;
constexpr int32_t MaxPadsWithoutNotice = 1750;

// Body sizes of the variable kinds: a fixed part and one entry per count.
constexpr int32_t FootprintFixedSize = 52, FootprintPadSize = 20, FootprintPadCountOffset = 8;
constexpr int32_t PackageFixedSize = 32, PackagePinSize = 16, PackagePinCountOffset = 8;
constexpr int32_t ConnectionFixedSize = 36, ConnectionVertexSize = 20, ConnectionVertexCountOffset = 34;
constexpr int32_t ObstacleFixedSize = 52, ObstaclePointSize = 20, ObstaclePointCountOffset = 46;
// Layout 9 writes 40-byte error markers; the older 52-byte form is accepted too.
constexpr int32_t ErrorBodySize = 40;
constexpr int32_t ErrorBodySizeLong = 52;

// The label under which the report lists a kind ("Layer Kind", ...); empty
// for codes outside 0 to 26.
const char* OrcadKindName(int32_t kind);

// The body size a record of this kind should have: fixed, or computed from
// the count field of the body (a count beyond a short body reads as zero; a
// negative count computes a size below the fixed part, perhaps negative).
// -1 for kinds of any size and for unlisted kinds.
int32_t ExpectedBodySize(int32_t kind, const uint8_t* body, int32_t size);

// True when a body of this size is what the kind expects (always true for
// kinds of any size; never for a negative count). Error markers accept both
// 40 and 52 bytes.
bool BodySizeMatches(int32_t kind, const uint8_t* body, int32_t size);
