/*
 * Labels record kinds for reports and judges whether a record body has the size its kind calls
 * for. ExpectedBodySize answers with a constant, or works the size out from a count stored in the
 * body. BodySizeMatches compares that with the real size, after settling the kinds with two sizes,
 * with free size or with a negative count. No state is kept between calls.
 */
#include "orcad/orcad_format.h"

#include "orcad/orcad_records.h"

namespace {

// Indexed directly by the rk codes 0 to 26, so the order must follow theirs.
const char* const KindNames[] = {
    "IO Error Kind",     "Header Kind",          "DB Kind",
    "Net Class Kind",    "Parameter Kind",       "Name Kind",
    "Layer Kind",        "Thru Code Kind",       "Footprint Kind",
    "Package Kind",      "Component Kind",       "Net Kind",
    "Connection Kind",   "Obstacle Kind",        "Text Kind",
    "Note Kind",         "Color Kind",           "Attribute Kind",
    "Host Kind",         "Error Kind",           "End Of File Kind",
    "No Attribute Kind", "Count Attribute Kind", "Pin Attribute Kind",
    "Pin Kind",          "Spare Via Kind",       "Obstacle Instance Kind",
};

// A footprint with 3 pads gives 52 + 20 * 3 = 112.
int32_t Computed(const uint8_t* body, int32_t size, int32_t fixed, int32_t entry, int32_t countOffset) {
  return fixed + entry * TOrcadBody(body, size).I16(countOffset);
}

// The count field of the kinds whose size it gives; 0 for the other kinds.
int32_t CountField(int32_t kind, const uint8_t* body, int32_t size) {
  const TOrcadBody b(body, size);
  switch (kind) {
    case rkFootprint:
      return b.I16(FootprintPadCountOffset);
    case rkPackage:
      return b.I16(PackagePinCountOffset);
    case rkConnection:
      return b.I16(ConnectionVertexCountOffset);
    case rkObstacle:
      return b.I16(ObstaclePointCountOffset);
    default:
      return 0;
  }
}

}  // namespace

const char* OrcadKindName(int32_t kind) {
  // The pseudo kind rkLoadFailure, 392000, would otherwise index far past the table.
  if (kind < 0 || kind > rkLastKind) return "";
  return KindNames[kind];
}

int32_t ExpectedBodySize(int32_t kind, const uint8_t* body, int32_t size) {
  switch (kind) {
    case rkHeader:
      return HeaderBodySize;
    case rkDb:
      return 1054;
    case rkNetClass:
      return 228;
    case rkParameter:
      return 148;
    case rkLayer:
      return 52;
    case rkThruCode:
      return 756;
    case rkFootprint:
      return Computed(body, size, FootprintFixedSize, FootprintPadSize, FootprintPadCountOffset);
    case rkPackage:
      return Computed(body, size, PackageFixedSize, PackagePinSize, PackagePinCountOffset);
    case rkComponent:
      return 60;
    case rkNet:
      return 44;
    case rkConnection:
      return Computed(body, size, ConnectionFixedSize, ConnectionVertexSize, ConnectionVertexCountOffset);
    case rkObstacle:
      return Computed(body, size, ObstacleFixedSize, ObstaclePointSize, ObstaclePointCountOffset);
    case rkText:
      return 156;
    case rkColor:
      return 12;
    case rkAttribute:
      return 52;
    case rkHost:
      return 848;
    case rkError:
      return ErrorBodySize;
    case rkPin:
      return 16;
    case rkSpareVia:
      return 4;
    case rkObstacleInstance:
      return 12;
    default:
      return -1;
  }
}

bool BodySizeMatches(int32_t kind, const uint8_t* body, int32_t size) {
  // ExpectedBodySize can give only one size, so the 52-byte form has to be accepted before the
  // general comparison.
  if (kind == rkError) return size == ErrorBodySize || size == ErrorBodySizeLong;
  // Kinds of any size answer -1 whatever the body; a computed size never
  // does without a count.
  if (ExpectedBodySize(kind, nullptr, 0) < 0) return true;
  // A negative count never describes a body, whatever size it computes.
  if (CountField(kind, body, size) < 0) return false;
  // Without the test above, a 32-byte footprint body with a pad count of -1 would match here, as
  // 52 - 20 is 32.
  return ExpectedBodySize(kind, body, size) == size;
}
