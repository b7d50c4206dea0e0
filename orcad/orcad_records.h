// Typed views over the record bodies of an OrCAD Layout file.
//
// A view is a (pointer, size) pair over a body as the loader keeps it. Every
// accessor reads a little-endian field at its offset; bytes beyond the body
// read as zero, so a short body gives zero fields and nothing is ever read
// past its end. Arrays (thru-code layers, pads, pins, vertices, points) are
// reached by index; an index outside the array, or an entry that lies
// beyond the body, gives an empty view whose fields read zero.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "orcad/orcad_format.h"

class TOrcadRecord;

class TOrcadBody {
 public:
  TOrcadBody() = default;
  TOrcadBody(const uint8_t* data, int32_t size)
      : data_(size > 0 ? data : nullptr), size_(data && size > 0 ? size : 0) {}
  explicit TOrcadBody(const TOrcadRecord* record);

  const uint8_t* Data() const { return data_; }
  int32_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  // True when the whole field [offset, offset + width) lies inside the body.
  bool Holds(int32_t offset, int32_t width) const {
    return offset >= 0 && width >= 0 && static_cast<int64_t>(offset) + width <= size_;
  }

  uint8_t U8(int32_t offset) const { return static_cast<uint8_t>(Field(offset, 1)); }
  int16_t I16(int32_t offset) const { return static_cast<int16_t>(Field(offset, 2)); }
  int32_t I32(int32_t offset) const { return static_cast<int32_t>(Field(offset, 4)); }
  uint32_t U32(int32_t offset) const { return static_cast<uint32_t>(Field(offset, 4)); }
  double F64(int32_t offset) const {
    uint64_t bits = Field(offset, 8);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  // The text of a fixed field of at most max bytes, up to its first zero byte.
  std::string Text(int32_t offset, int32_t max) const;
  // The view of a sub-block (an array entry); empty when it starts outside.
  TOrcadBody Sub(int32_t offset, int32_t width) const {
    if (offset < 0 || width <= 0 || offset >= size_) return {};
    return TOrcadBody(data_ + offset, width < size_ - offset ? width : size_ - offset);
  }
  // How many of count entries of width bytes after a fixed part of fixed
  // bytes the body really holds.
  int32_t EntriesInBody(int32_t count, int32_t fixed, int32_t width) const {
    if (count <= 0 || width <= 0 || size_ < fixed) return 0;
    int32_t room = (size_ - fixed) / width;
    return count < room ? count : room;
  }

 private:
  // Little-endian, missing bytes zero.
  uint64_t Field(int32_t offset, int32_t width) const {
    uint64_t v = 0;
    for (int32_t i = 0; i < width; ++i) {
      int64_t at = static_cast<int64_t>(offset) + i;
      if (at < 0 || at >= size_) continue;
      v |= static_cast<uint64_t>(data_[at]) << (8 * i);
    }
    return v;
  }
  const uint8_t* data_ = nullptr;
  int32_t size_ = 0;
};

// Writes an int32 into a body when the whole field lies inside it; a slot
// beyond a short body is skipped. The loader fills name slots with it.
inline void PutBodyI32(uint8_t* body, int32_t size, int32_t offset, int32_t value) {
  if (!body || offset < 0 || static_cast<int64_t>(offset) + 4 > size) return;
  uint32_t u = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) body[offset + i] = static_cast<uint8_t>(u >> (8 * i));
}
inline void PutBodyI16(uint8_t* body, int32_t size, int32_t offset, int16_t value) {
  if (!body || offset < 0 || static_cast<int64_t>(offset) + 2 > size) return;
  uint16_t u = static_cast<uint16_t>(value);
  body[offset] = static_cast<uint8_t>(u);
  body[offset + 1] = static_cast<uint8_t>(u >> 8);
}

#define ORCAD_VIEW(NAME)        \
  using TOrcadBody::TOrcadBody; \
  NAME() = default;             \
  explicit NAME(const TOrcadBody& b) : TOrcadBody(b) {}

// Kind 1, 44 bytes.
class TOrcadHeaderRec : public TOrcadBody {
 public:
  ORCAD_VIEW(TOrcadHeaderRec)
  std::string HeaderName() const { return Text(0, HeaderNameSize); }
  int16_t MajorVersion() const { return I16(40); }
  int16_t MinorVersion() const { return I16(42); }
};

// Kind 2, 1054 bytes: the global design record.
class TOrcadDbRec : public TOrcadBody {
 public:
  ORCAD_VIEW(TOrcadDbRec)
  std::string BoardTitle() const { return Text(0, 64); }
  double InchFactor() const { return F64(64); }
  int32_t UserDivisor() const { return I32(72); }
  int32_t ConnectionDivisor() const { return I32(76); }
  // n = 1 to 6; 0 otherwise.
  int32_t GridSetting(int n) const {
    static constexpr int32_t offsets[6] = {80, 84, 88, 96, 100, 104};
    return n >= 1 && n <= 6 ? I32(offsets[n - 1]) : 0;
  }
  int32_t GridSetting1() const { return GridSetting(1); }
  int32_t GridSetting2() const { return GridSetting(2); }
  int32_t GridSetting3() const { return GridSetting(3); }
  int32_t GridSetting4() const { return GridSetting(4); }
  int32_t GridSetting5() const { return GridSetting(5); }
  int32_t GridSetting6() const { return GridSetting(6); }
  int32_t OriginX() const { return I32(112); }
  int32_t OriginY() const { return I32(116); }
  int32_t BoardXMin() const { return I32(156); }
  int32_t BoardYMin() const { return I32(160); }
  int32_t BoardXMax() const { return I32(164); }
  int32_t BoardYMax() const { return I32(168); }
  int32_t BoardXShift() const { return I32(172); }
  int32_t BoardYShift() const { return I32(176); }
  uint8_t UnitCode() const { return U8(260); }
  bool IsMetric() const { return UnitCode() >= 4 && UnitCode() <= 6; }
  int32_t LegendX() const { return I32(272); }
  int32_t LegendY() const { return I32(276); }
  int32_t PlaneRuleValue1() const { return I32(964); }
  int32_t PlaneRuleValue2() const { return I32(968); }
  int32_t PlaneRuleValue3() const { return I32(972); }
};

// Kind 3, 228 bytes: carried, never interpreted.
class TOrcadNetClassRec : public TOrcadBody {
 public:
  ORCAD_VIEW(TOrcadNetClassRec)
};

// Kind 4, 148 bytes.
class TOrcadParameterRec : public TOrcadBody {
 public:
  ORCAD_VIEW(TOrcadParameterRec)
  static constexpr int32_t NameOffset = 52;
  int32_t Name() const { return I32(NameOffset); }
};

// Kind 6, 52 bytes.
class TOrcadLayerRec : public TOrcadBody {
 public:
  ORCAD_VIEW(TOrcadLayerRec)
  static constexpr int32_t FullNameOffset = 0, NickNameOffset = 4, LibraryNameOffset = 8;
  int32_t FullName() const { return I32(0); }
  int32_t NickName() const { return I32(4); }
  int32_t LibraryName() const { return I32(8); }
  // n = 1 to 6; 0 otherwise.
  int32_t RuleValue(int n) const { return n >= 1 && n <= 6 ? I32(16 + 4 * (n - 1)) : 0; }
  int32_t RuleValue1() const { return RuleValue(1); }
  int32_t RuleValue2() const { return RuleValue(2); }
  int32_t RuleValue3() const { return RuleValue(3); }
  int32_t RuleValue4() const { return RuleValue(4); }
  int32_t RuleValue5() const { return RuleValue(5); }
  int32_t RuleValue6() const { return RuleValue(6); }
  int16_t LayerType() const { return I16(48); }
  uint8_t OppositeLayer() const { return U8(50); }
  uint8_t RoutingDirection() const { return U8(51); }
};

// One pad shape of a thru code, 24 bytes.
class TOrcadThruCodeLayer : public TOrcadBody {
 public:
  ORCAD_VIEW(TOrcadThruCodeLayer)
  int32_t Left() const { return I32(0); }
  int32_t Below() const { return I32(4); }
  int32_t Right() const { return I32(8); }
  int32_t Above() const { return I32(12); }
  uint8_t Shape() const { return U8(20); }
  int16_t Rotation() const { return I16(22); }
  // No copper on this layer.
  bool IsEmpty() const { return Left() == 0 && Below() == 0 && Right() == 0 && Above() == 0; }
};

// Left + Below + Right + Above of a thru code's shape, without overflow.
inline int64_t ExtentSum(const TOrcadThruCodeLayer& e) {
  return static_cast<int64_t>(e.Left()) + e.Below() + e.Right() + e.Above();
}

// Kind 7, 756 bytes: a pad stack.
class TOrcadThruCodeRec : public TOrcadBody {
 public:
  ORCAD_VIEW(TOrcadThruCodeRec)
  static constexpr int32_t NameOffset = 0;
  static constexpr int32_t LayerOffset = 12, LayerSize = 24;
  int32_t Name() const { return I32(0); }
  uint8_t Flags() const { return U8(8); }
  // Flags bit 0x02: the stack's hole is drilled, not plated (a mounting or
  // locating hole; Layout leaves it off its plated-hole tape).
  bool Unplated() const { return (Flags() & 0x02) != 0; }
  // i = 0 to 30.
  TOrcadThruCodeLayer Layer(int32_t i) const {
    if (i < 0 || i >= LayerMapSize) return {};
    return TOrcadThruCodeLayer(Sub(LayerOffset + LayerSize * i, LayerSize));
  }
};

// One pad entry of a footprint, 20 bytes.
class TOrcadPadEntry : public TOrcadBody {
 public:
  ORCAD_VIEW(TOrcadPadEntry)
  int32_t Name() const { return I32(0); }
  int32_t X() const { return I32(4); }
  int32_t Y() const { return I32(8); }
  int16_t ThruCode() const { return I16(12); }
  uint8_t Flags() const { return U8(15); }
};

// Kind 8, 52 + 20 x PadCount bytes.
class TOrcadFootprintRec : public TOrcadBody {
 public:
  ORCAD_VIEW(TOrcadFootprintRec)
  static constexpr int32_t NameOffset = 0;
  int32_t Name() const { return I32(0); }
  int16_t PadCount() const { return I16(FootprintPadCountOffset); }
  int16_t BaseFootprint() const { return I16(14); }
  // The number of pad entries that the body really holds (at most PadCount).
  int32_t PadsInBody() const { return EntriesInBody(PadCount(), FootprintFixedSize, FootprintPadSize); }
  // k = 0 to PadCount - 1.
  TOrcadPadEntry Pad(int32_t k) const {
    if (k < 0 || k >= PadCount()) return {};
    return TOrcadPadEntry(Sub(FootprintFixedSize + FootprintPadSize * k, FootprintPadSize));
  }
  static int32_t PadNameOffset(int32_t k) { return FootprintFixedSize + FootprintPadSize * k; }
};

// One pin entry of a package, 16 bytes.
class TOrcadPinEntry : public TOrcadBody {
 public:
  ORCAD_VIEW(TOrcadPinEntry)
  int32_t PinName1() const { return I32(0); }
  int32_t PinName2() const { return I32(4); }
  uint8_t PinType() const { return U8(11); }
};

// Kind 9, 32 + 16 x PinCount bytes.
class TOrcadPackageRec : public TOrcadBody {
 public:
  ORCAD_VIEW(TOrcadPackageRec)
  static constexpr int32_t NameOffset = 0;
  int32_t Name() const { return I32(0); }
  int16_t PinCount() const { return I16(PackagePinCountOffset); }
  int32_t PinsInBody() const { return EntriesInBody(PinCount(), PackageFixedSize, PackagePinSize); }
  // k = 0 to PinCount - 1 (the entry of footprint pad k + 1).
  TOrcadPinEntry Pin(int32_t k) const {
    if (k < 0 || k >= PinCount()) return {};
    return TOrcadPinEntry(Sub(PackageFixedSize + PackagePinSize * k, PackagePinSize));
  }
  static int32_t PinNameOffset(int32_t k) { return PackageFixedSize + PackagePinSize * k; }
};

// Kind 10, 60 bytes.
class TOrcadComponentRec : public TOrcadBody {
 public:
  ORCAD_VIEW(TOrcadComponentRec)
  static constexpr int32_t NameOffset = 0, CommentOffset = 52, FlagsOffset = 36;
  static constexpr int16_t BottomSideFlag = 0x200;  // the int16 at 36; SideFlags bit 0x02
  int32_t Name() const { return I32(0); }
  int32_t X() const { return I32(24); }
  int32_t Y() const { return I32(28); }
  uint8_t PlaceFlags() const { return U8(36); }
  uint8_t SideFlags() const { return U8(37); }
  int16_t Flags() const { return I16(36); }
  bool IsBottom() const { return (SideFlags() & 0x02) != 0; }
  int16_t Footprint() const { return I16(38); }
  int16_t Group() const { return I16(40); }
  int16_t Cluster() const { return I16(42); }
  int16_t Rotation() const { return I16(44); }
  int16_t Package() const { return I16(48); }
  int32_t Comment() const { return I32(52); }
};

// Kind 11, 44 bytes.
class TOrcadNetRec : public TOrcadBody {
 public:
  ORCAD_VIEW(TOrcadNetRec)
  static constexpr int32_t NameOffset = 0;
  int32_t Name() const { return I32(0); }
  int32_t TotalLength() const { return I32(8); }
  int32_t EnabledLayers() const { return I32(12); }
  int32_t MinWidth() const { return I32(16); }
  int32_t StdWidth() const { return I32(20); }
  int32_t MaxWidth() const { return I32(24); }
  uint8_t RouteFlags() const { return U8(31); }
  uint8_t NetFlags() const { return U8(41); }
};

// One vertex of a connection, 20 bytes.
class TOrcadVertex : public TOrcadBody {
 public:
  ORCAD_VIEW(TOrcadVertex)
  int32_t X() const { return I32(0); }
  int32_t Y() const { return I32(4); }
  // The segment width in file units; 0 = the default width.
  int32_t Width() const { return I32(8); }
  uint8_t Via() const { return U8(12); }
  uint8_t Layer() const { return U8(13); }
  int16_t VertexKind() const { return I16(14); }
  bool IsArcCentre() const { return VertexKind() == vkArcCentre; }
};

// Kind 12, 36 + 20 x VertexCount bytes.
class TOrcadConnectionRec : public TOrcadBody {
 public:
  ORCAD_VIEW(TOrcadConnectionRec)
  int16_t Component1() const { return I16(20); }
  int16_t Component2() const { return I16(22); }
  int16_t Pin1() const { return I16(24); }
  int16_t Pin2() const { return I16(26); }
  int16_t Net() const { return I16(28); }
  int16_t VertexCount() const { return I16(ConnectionVertexCountOffset); }
  // k = 0 to VertexCount - 1.
  TOrcadVertex Vertex(int32_t k) const {
    if (k < 0 || k >= VertexCount()) return {};
    return TOrcadVertex(Sub(ConnectionFixedSize + ConnectionVertexSize * k, ConnectionVertexSize));
  }
};

// One outline point of an obstacle, 20 bytes.
class TOrcadObstaclePoint : public TOrcadBody {
 public:
  ORCAD_VIEW(TOrcadObstaclePoint)
  int32_t X() const { return I32(0); }
  int32_t Y() const { return I32(4); }
  // The width of the segment at this point in file units; 0 = the shape's
  // width. TOrcadObstacleRec::WidthAt tells when the value is taken.
  int32_t Width() const { return I32(8); }
  int16_t PointKind() const { return I16(14); }
  bool IsArcCentre() const { return PointKind() == pkArcCentreFromEnd || PointKind() == pkArcCentreFromStart; }
};

// Kind 13, 52 + 20 x PointCount bytes.
class TOrcadObstacleRec : public TOrcadBody {
 public:
  ORCAD_VIEW(TOrcadObstacleRec)
  static constexpr int32_t NameOffset = 0;
  int32_t Name() const { return I32(0); }
  int32_t BoundX1() const { return I32(8); }
  int32_t BoundY1() const { return I32(12); }
  int32_t BoundX2() const { return I32(16); }
  int32_t BoundY2() const { return I32(20); }
  int32_t Width() const { return I32(24); }
  int32_t FillWidth() const { return I32(28); }
  uint8_t Layer() const { return U8(32); }
  uint8_t ObstacleType() const { return U8(33); }
  uint8_t FillStyle() const { return U8(34); }
  uint8_t HatchAngle() const { return U8(35); }
  uint8_t ObstacleFlags() const { return U8(36); }
  uint8_t PourFlags() const { return U8(37); }
  int16_t Net() const { return I16(38); }
  int16_t OwnerComponent() const { return I16(40); }
  int16_t PointCount() const { return I16(ObstaclePointCountOffset); }
  // A copper pour's own clearance from other nets; 0: the spacing rules'.
  int32_t PourClearance() const { return I32(48); }
  // k = 0 to PointCount - 1.
  TOrcadObstaclePoint Point(int32_t k) const {
    if (k < 0 || k >= PointCount()) return {};
    return TOrcadObstaclePoint(Sub(ObstacleFixedSize + ObstaclePointSize * k, ObstaclePointSize));
  }
  // The width a segment drawn from this point takes: the point's own width
  // when it is positive and no wider than the larger side of the shape's
  // bounding rectangle (any positive width when the rectangle is empty),
  // else the shape's Width. Layout leaves stale bytes in the points of a few
  // shapes (two inches wide on a part a few tenths of an inch long); those
  // are not widths.
  int32_t WidthAt(const TOrcadObstaclePoint& point) const {
    const int32_t w = point.Width();
    const int64_t dx = static_cast<int64_t>(BoundX2()) - BoundX1();
    const int64_t dy = static_cast<int64_t>(BoundY2()) - BoundY1();
    const int64_t side = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    return w > 0 && (side == 0 || w <= side) ? w : Width();
  }
};

// Kind 14, 156 bytes.
class TOrcadTextRec : public TOrcadBody {
 public:
  ORCAD_VIEW(TOrcadTextRec)
  static constexpr int32_t NameOffset = 0, StringOffset = 55, StringSize = 101;
  int32_t Name() const { return I32(0); }
  int32_t StrokeWidth() const { return I32(24); }
  int32_t Height() const { return I32(28); }
  int32_t X() const { return I32(32); }
  int32_t Y() const { return I32(36); }
  int16_t Rotation() const { return I16(44); }
  int16_t Owner() const { return I16(46); }
  uint8_t Layer() const { return U8(52); }
  uint8_t TextKind() const { return U8(53); }
  uint8_t TextFlags() const { return U8(54); }
  // The characters' width as a percentage of their height (100 on most texts).
  int16_t AspectRatio() const { return I16(48); }
  std::string String() const { return Text(StringOffset, StringSize); }
};

// Kind 16, 12 bytes.
class TOrcadColorRec : public TOrcadBody {
 public:
  ORCAD_VIEW(TOrcadColorRec)
  int16_t ColorKind() const { return I16(0); }
  int16_t Layer() const { return I16(2); }
  int32_t Value() const { return I32(8); }
};

// Kind 17, 52 bytes.
class TOrcadAttributeRec : public TOrcadBody {
 public:
  ORCAD_VIEW(TOrcadAttributeRec)
  static constexpr int32_t StringIdOffset = 8;
  uint8_t AttributeKind() const { return U8(0); }
  uint8_t MajorKind() const { return U8(1); }
  uint8_t MinorKind() const { return U8(2); }
  int16_t MajorId() const { return I16(4); }
  int16_t MinorId() const { return I16(6); }
  int32_t StringId() const { return I32(8); }
  int32_t Value() const { return I32(16); }
};

// Kind 18, 848 bytes.
class TOrcadHostRec : public TOrcadBody {
 public:
  ORCAD_VIEW(TOrcadHostRec)
  static constexpr int32_t Name1Offset = 4;
  int16_t HostKind() const { return I16(0); }
  int16_t HostSize() const { return I16(2); }
  int32_t Name1() const { return I32(4); }
  int32_t Name2() const { return I32(8); }
  int32_t Name3() const { return I32(12); }
  int32_t Name4() const { return I32(16); }
};

// Kind 19, 40 bytes (52 in the older form): an error marker.
class TOrcadErrorRec : public TOrcadBody {
 public:
  ORCAD_VIEW(TOrcadErrorRec)
  static constexpr int32_t NameOffset = 36;
  int32_t X() const { return I32(0); }
  int32_t Y() const { return I32(4); }
  int32_t Name() const { return I32(36); }
};

// Kind 24, 16 bytes.
class TOrcadPinRec : public TOrcadBody {
 public:
  ORCAD_VIEW(TOrcadPinRec)
  int32_t Component() const { return I32(0); }
  int32_t Net() const { return I32(4); }
};

// Kind 25, 4 bytes.
class TOrcadSpareViaRec : public TOrcadBody {
 public:
  ORCAD_VIEW(TOrcadSpareViaRec)
  int16_t Index() const { return I16(0); }
};

// Kind 26, 12 bytes.
class TOrcadObstacleInstanceRec : public TOrcadBody {
 public:
  ORCAD_VIEW(TOrcadObstacleInstanceRec)
  int32_t Component() const { return I32(0); }
  int32_t Obstacle() const { return I32(4); }
  int32_t Net() const { return I32(8); }
};

#undef ORCAD_VIEW
