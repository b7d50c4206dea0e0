#include "pcbmodel/objects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "pcbmodel/pcbapi_binding.h"

namespace {

// Rounds to nearest (ties to even); values beyond the coordinate range saturate.
int32_t Round32(double v) {
  v = std::nearbyint(v);
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

constexpr bool Bit(uint32_t value, int bit) { return ((value >> bit) & 1u) != 0; }

// The operators promote a narrow T to a wider type, so the results are cast back to T. With bit 4
// the mask is 0x10, and the other bits of value stay as they were.
template <typename T>
void AssignBit(T& value, int bit, bool on) {
  const T mask = static_cast<T>(1u << bit);
  value = on ? static_cast<T>(value | mask) : static_cast<T>(value & ~mask);
}

}  // namespace

std::array<int32_t, 8> RotatedCorners(int64_t cx, int64_t cy, int64_t w, int64_t h, double rotation) {
  const double x = static_cast<double>(cx);
  const double y = static_cast<double>(cy);
  const double halfW = static_cast<double>(w) / 2.0;
  if (h == 0) {
    const int32_t left = Round32(x - halfW);
    const int32_t right = Round32(x + halfW);
    const int32_t mid = Round32(y);
    return {left, mid, right, mid, left, mid, right, mid};
  }
  const double halfH = static_cast<double>(h) / 2.0;
  const double r = std::sqrt(halfW * halfW + halfH * halfH);
  const double alpha = std::atan(static_cast<double>(w) / static_cast<double>(h));
  const double theta1 = DegToRad(-rotation);
  const double theta2 = DegToRad(90.0 - rotation);
  const double s1 = std::sin(alpha + theta1) * r;
  const double c1 = std::cos(alpha + theta1) * r;
  const double c2 = std::cos(theta2 - alpha) * r;
  const double s2 = std::sin(theta2 - alpha) * r;
  return {Round32(x - s1), Round32(y - c1), Round32(x + c2), Round32(y - s2),
          Round32(x - c2), Round32(y + s2), Round32(x + s1), Round32(y + c1)};
}

// --- TPCBObject --------------------------------------------------------------------

TPCBObject::TPCBObject(tarsel::Handle handle) : Handle(handle) {}

// The two bit fields have host functions of their own, apart from the main exchange. The
// Synchronise methods in this file call this first, with the same mode, and their return value
// does not reflect these two calls.
void TPCBObject::SynchroniseBitFields(uint8_t mode) {
  PcbApi.PcbApi_GetObjectBitField2(mode, Handle, &BitField2);
  PcbApi.PcbApi_GetObjectBitField3(mode, Handle, &BitField3);
}

int32_t TPCBObject::Synchronise(uint8_t mode) {
  SynchroniseBitFields(mode);
  return PcbApi.PcbApi_QueryPrimitive(mode, Handle, &Flags, &StateWord, &Layer, &Net, &Component, &StateByte);
}

int32_t TPCBObject::GetBoundingRectangle(int32_t* v1, int32_t* v2, int32_t* v3, int32_t* v4) {
  return PcbApi.PcbApi_QueryObjectBoundingRectangle(Handle, v1, v2, v3, v4);
}

// A host result of 0 becomes true and any other value false.
bool TPCBObject::ImportFromUser() { return PcbApi.PcbApi_QueryObjectImport_FromUser(Handle) == 0; }

int32_t TPCBObject::GraphicallyInvalidate() { return PcbApi.PcbApi_QueryObjectGraphicallyInvalidate(Handle); }

// The bit accessors work on the local words. A changed bit reaches the host at the next write,
// except through the setters whose names end in AndWrite, which write at once.
bool TPCBObject::GetFlagsBit4() { return Bit(Flags, 4); }
bool TPCBObject::GetBitField2Bit4() { return Bit(BitField2, 4); }
bool TPCBObject::GetBitField2Bit0() { return Bit(BitField2, 0); }
bool TPCBObject::GetBitField2Bit1() { return Bit(BitField2, 1); }
bool TPCBObject::GetBitField2Bit3() { return Bit(BitField2, 3); }
bool TPCBObject::GetBitField2Bit5() { return Bit(BitField2, 5); }
bool TPCBObject::GetBitField2Bit6() { return Bit(BitField2, 6); }
void TPCBObject::SetFlagsBit4(bool value) { AssignBit(Flags, 4, value); }
bool TPCBObject::GetFlagsBit3() { return Bit(Flags, 3); }
// The write goes through the virtual Synchronise, so it sends the object's other fields along with
// the bit. Stale values in the wrapper would overwrite the host's.
void TPCBObject::SetFlagsBit3AndWrite(bool value) {
  AssignBit(Flags, 3, value);
  Synchronise(SyncWrite);
}
bool TPCBObject::GetFlagsBit8Clear() { return !Bit(Flags, 8); }
// The sense is inverted: true clears bit 8 and false sets it, matching GetFlagsBit8Clear.
void TPCBObject::SetFlagsBit8ClearAndWrite(bool value) {
  AssignBit(Flags, 8, !value);
  Synchronise(SyncWrite);
}
// True when either bit is set, whereas the setter below changes both together. Setting false
// therefore also clears a bit that was set alone.
bool TPCBObject::GetBitField3Bit1Or2() { return Bit(BitField3, 1) || Bit(BitField3, 2); }
void TPCBObject::SetBitField3Bits1And2(bool value) {
  AssignBit(BitField3, 1, value);
  AssignBit(BitField3, 2, value);
}
bool TPCBObject::GetBitField3Bit1() { return Bit(BitField3, 1); }
void TPCBObject::SetBitField3Bit1(bool value) { AssignBit(BitField3, 1, value); }
bool TPCBObject::GetBitField3Bit2() { return Bit(BitField3, 2); }
void TPCBObject::SetBitField3Bit2(bool value) { AssignBit(BitField3, 2, value); }
bool TPCBObject::GetFlagsBit11() { return Bit(Flags, 11); }
void TPCBObject::SetFlagsBit11(bool value) { AssignBit(Flags, 11, value); }
bool TPCBObject::GetFlagsBit13() { return Bit(Flags, 13); }
void TPCBObject::SetFlagsBit13(bool value) { AssignBit(Flags, 13, value); }
bool TPCBObject::GetFlagsBit12() { return Bit(Flags, 12); }
void TPCBObject::SetFlagsBit12(bool value) { AssignBit(Flags, 12, value); }
bool TPCBObject::GetFlagsBit14() { return Bit(Flags, 14); }
void TPCBObject::SetFlagsBit14(bool value) { AssignBit(Flags, 14, value); }
bool TPCBObject::GetFlagsBit15() { return Bit(Flags, 15); }
void TPCBObject::SetFlagsBit15(bool value) { AssignBit(Flags, 15, value); }

tarsel::Handle TPCBObject::GetHandle() { return Handle; }
uint8_t TPCBObject::GetKind() { return ObjectKind; }
int32_t TPCBObject::GetX() { return X; }
int32_t TPCBObject::GetY() { return Y; }
// With no second point of its own, an object reports its first one again, which gives Corners a
// box of zero extent before the margin.
int32_t TPCBObject::GetX2() { return X; }
int32_t TPCBObject::GetY2() { return Y; }
uint16_t TPCBObject::GetFlags() { return Flags; }
uint16_t TPCBObject::GetStateWord() { return StateWord; }
uint8_t TPCBObject::GetLayer() { return Layer; }
uint8_t TPCBObject::GetStateByte() { return StateByte; }
tarsel::Handle TPCBObject::GetNet() { return Net; }
tarsel::Handle TPCBObject::GetComponent() { return Component; }

// The base answers zero, null or empty for properties a kind lacks, so callers can ask through
// TPCBObject without knowing the class. A zero here can thus mean that the property does not
// exist.
tarsel::Handle TPCBObject::GetPolygon() { return nullptr; }
int32_t TPCBObject::GetExtraValue1() { return 0; }
int32_t TPCBObject::GetExtraValue2() { return 0; }
int32_t TPCBObject::GetTopXSize() { return 0; }
int32_t TPCBObject::GetTopYSize() { return 0; }
int32_t TPCBObject::GetMidXSize() { return 0; }
int32_t TPCBObject::GetMidYSize() { return 0; }
int32_t TPCBObject::GetBotXSize() { return 0; }
int32_t TPCBObject::GetBotYSize() { return 0; }
int32_t TPCBObject::GetHoleSize() { return 0; }
uint8_t TPCBObject::GetTopShape() { return 0; }
uint8_t TPCBObject::GetMidShape() { return 0; }
uint8_t TPCBObject::GetBotShape() { return 0; }
std::string TPCBObject::GetName() { return std::string(); }
double TPCBObject::GetRotation() { return 0.0; }
int32_t TPCBObject::GetWidth() { return 0; }
uint8_t TPCBObject::GetShape() { return 0; }
int32_t TPCBObject::GetSize() { return 0; }
// A class with one size for both axes can override GetSize alone and have these two follow.
int32_t TPCBObject::GetXSize() { return GetSize(); }
int32_t TPCBObject::GetYSize() { return GetSize(); }
uint8_t TPCBObject::GetViaByte1() { return 0; }
uint8_t TPCBObject::GetViaByte2() { return 0; }
int32_t TPCBObject::GetRadius() { return 0; }
double TPCBObject::GetStartAngle() { return 0.0; }
double TPCBObject::GetEndAngle() { return 0.0; }
int32_t TPCBObject::GetLineWidth() { return 0; }

// One host call fills the four values, which stay 0 if the host does not write them. Each
// GetBoundingValue getter repeats the call, so code that needs several should call
// GetBoundingRectangle once.
std::array<int32_t, 4> TPCBObject::BoundingValues() {
  std::array<int32_t, 4> v{};
  GetBoundingRectangle(&v[0], &v[1], &v[2], &v[3]);
  return v;
}
int32_t TPCBObject::GetBoundingValue1() { return BoundingValues()[0]; }
int32_t TPCBObject::GetBoundingValue2() { return BoundingValues()[1]; }
int32_t TPCBObject::GetBoundingValue3() { return BoundingValues()[2]; }
int32_t TPCBObject::GetBoundingValue4() { return BoundingValues()[3]; }

int32_t TPCBObject::GetTextValue() { return 0; }
uint8_t TPCBObject::GetTextFlag() { return 0; }
std::string TPCBObject::GetText() { return std::string(); }
uint8_t TPCBObject::GetFromByte() { return 0; }
uint8_t TPCBObject::GetToByte() { return 0; }

// Takes the box spanned by the two points and widens it by margin on each side. With x from 10 to
// 30 and a margin of 5, the width is 20 + 10 = 30 and the centre 5 + 15 = 20. The work is done in
// 64 bits because the difference of two int32_t coordinates can exceed 32 bits.
std::array<int32_t, 8> TPCBObject::Corners(int32_t margin) {
  const int64_t x1 = GetX(), y1 = GetY(), x2 = GetX2(), y2 = GetY2();
  const int64_t w = std::llabs(x2 - x1) + 2 * static_cast<int64_t>(margin);
  const int64_t h = std::llabs(y2 - y1) + 2 * static_cast<int64_t>(margin);
  // Each half is taken with integer division toward zero.
  return RotatedCorners(x1 / 2 + x2 / 2, y1 / 2 + y2 / 2, w, h, GetRotation());
}
int32_t TPCBObject::GetCorner1X(int32_t margin) { return Corners(margin)[0]; }
int32_t TPCBObject::GetCorner1Y(int32_t margin) { return Corners(margin)[1]; }
int32_t TPCBObject::GetCorner2X(int32_t margin) { return Corners(margin)[2]; }
int32_t TPCBObject::GetCorner2Y(int32_t margin) { return Corners(margin)[3]; }
int32_t TPCBObject::GetCorner3X(int32_t margin) { return Corners(margin)[4]; }
int32_t TPCBObject::GetCorner3Y(int32_t margin) { return Corners(margin)[5]; }
int32_t TPCBObject::GetCorner4X(int32_t margin) { return Corners(margin)[6]; }
int32_t TPCBObject::GetCorner4Y(int32_t margin) { return Corners(margin)[7]; }

// The base versions of the layer queries treat an object as lying on its one Layer and answer 0
// for any other. For a coordinate 0 is also a real value, so the caller has to check the layer
// itself when the difference matters.
int32_t TPCBObject::GetSizeOnLayer(uint8_t layer) { return layer == Layer ? GetSize() : 0; }
int32_t TPCBObject::GetXSizeOnLayer(uint8_t layer) { return layer == Layer ? GetXSize() : 0; }
int32_t TPCBObject::GetYSizeOnLayer(uint8_t layer) { return layer == Layer ? GetYSize() : 0; }
uint8_t TPCBObject::GetShapeOnLayer(uint8_t layer) { return layer == Layer ? GetShape() : 0; }
int32_t TPCBObject::GetWidthOnLayer(uint8_t layer) { return layer == Layer ? GetWidth() : 0; }
int32_t TPCBObject::GetCorner1XOnLayer(uint8_t layer, int32_t margin) {
  return layer == Layer ? GetCorner1X(margin) : 0;
}
int32_t TPCBObject::GetCorner1YOnLayer(uint8_t layer, int32_t margin) {
  return layer == Layer ? GetCorner1Y(margin) : 0;
}
int32_t TPCBObject::GetCorner2XOnLayer(uint8_t layer, int32_t margin) {
  return layer == Layer ? GetCorner2X(margin) : 0;
}
int32_t TPCBObject::GetCorner2YOnLayer(uint8_t layer, int32_t margin) {
  return layer == Layer ? GetCorner2Y(margin) : 0;
}
int32_t TPCBObject::GetCorner3XOnLayer(uint8_t layer, int32_t margin) {
  return layer == Layer ? GetCorner3X(margin) : 0;
}
int32_t TPCBObject::GetCorner3YOnLayer(uint8_t layer, int32_t margin) {
  return layer == Layer ? GetCorner3Y(margin) : 0;
}
int32_t TPCBObject::GetCorner4XOnLayer(uint8_t layer, int32_t margin) {
  return layer == Layer ? GetCorner4X(margin) : 0;
}
int32_t TPCBObject::GetCorner4YOnLayer(uint8_t layer, int32_t margin) {
  return layer == Layer ? GetCorner4Y(margin) : 0;
}
int32_t TPCBObject::GetXOnLayer(uint8_t layer) { return layer == Layer ? GetX() : 0; }
int32_t TPCBObject::GetYOnLayer(uint8_t layer) { return layer == Layer ? GetY() : 0; }
int32_t TPCBObject::GetX2OnLayer(uint8_t layer) { return layer == Layer ? GetX2() : 0; }
int32_t TPCBObject::GetY2OnLayer(uint8_t layer) { return layer == Layer ? GetY2() : 0; }

void TPCBObject::SetHandle(tarsel::Handle value) { Handle = value; }
void TPCBObject::SetKind(uint8_t value) { ObjectKind = value; }
void TPCBObject::SetX(int32_t value) { X = value; }
void TPCBObject::SetY(int32_t value) { Y = value; }
// The base drops values for properties it does not store, here and in the empty setters below. A
// caller gets no sign that nothing was kept, and reading the property back still gives the
// default.
void TPCBObject::SetX2(int32_t) {}
void TPCBObject::SetY2(int32_t) {}
void TPCBObject::SetFlags(uint16_t value) { Flags = value; }
void TPCBObject::SetStateWord(uint16_t value) { StateWord = value; }
void TPCBObject::SetLayer(uint8_t value) { Layer = value; }
void TPCBObject::SetStateByte(uint8_t value) { StateByte = value; }
void TPCBObject::SetNet(tarsel::Handle value) { Net = value; }
void TPCBObject::SetComponent(tarsel::Handle value) { Component = value; }

void TPCBObject::SetPolygon(tarsel::Handle) {}
void TPCBObject::SetExtraValue1(int32_t) {}
void TPCBObject::SetExtraValue2(int32_t) {}
void TPCBObject::SetTopXSize(int32_t) {}
void TPCBObject::SetTopYSize(int32_t) {}
void TPCBObject::SetMidXSize(int32_t) {}
void TPCBObject::SetMidYSize(int32_t) {}
void TPCBObject::SetBotXSize(int32_t) {}
void TPCBObject::SetBotYSize(int32_t) {}
void TPCBObject::SetHoleSize(int32_t) {}
void TPCBObject::SetTopShape(uint8_t) {}
void TPCBObject::SetMidShape(uint8_t) {}
void TPCBObject::SetBotShape(uint8_t) {}
void TPCBObject::SetName(std::string_view) {}
void TPCBObject::SetRotation(double) {}
void TPCBObject::SetWidth(int32_t) {}
void TPCBObject::SetShape(uint8_t) {}
void TPCBObject::SetSize(int32_t) {}
void TPCBObject::SetXSize(int32_t) {}
void TPCBObject::SetYSize(int32_t) {}
void TPCBObject::SetViaByte1(uint8_t) {}
void TPCBObject::SetViaByte2(uint8_t) {}
void TPCBObject::SetRadius(int32_t) {}
void TPCBObject::SetStartAngle(double) {}
void TPCBObject::SetEndAngle(double) {}
void TPCBObject::SetLineWidth(int32_t) {}
void TPCBObject::SetTextValue(int32_t) {}
void TPCBObject::SetTextFlag(uint8_t) {}
void TPCBObject::SetText(std::string_view) {}
void TPCBObject::SetFromByte(uint8_t) {}
void TPCBObject::SetToByte(uint8_t) {}

// --- primitives ----------------------------------------------------------------------

TPcbTrack::TPcbTrack(tarsel::Handle handle) : TPCBObject(handle) { ObjectKind = TrackObject; }

int32_t TPcbTrack::Synchronise(uint8_t mode) {
  SynchroniseBitFields(mode);
  return PcbApi.PcbApi_QueryTrack(mode, Handle, &Flags, &StateWord, &Layer, &Net, &StateByte, &Component, &X, &Y, &X2,
                                  &Y2, &Width, &Polygon, &ExtraValue1, &ExtraValue2);
}

TPcbArc::TPcbArc(tarsel::Handle handle) : TPCBObject(handle) { ObjectKind = ArcObject; }

int32_t TPcbArc::Synchronise(uint8_t mode) {
  SynchroniseBitFields(mode);
  return PcbApi.PcbApi_QueryArc(mode, Handle, &Flags, &StateWord, &Layer, &Net, &StateByte, &Component, &X, &Y, &Radius,
                                &StartAngle, &EndAngle, &Width, &Polygon);
}

// The offset from the centre is rounded before X is added, and the sum is made in 64 bits so that
// it cannot overflow. With radius 1000, start angle 30 and X 500, the offset is 866 and the result
// 1366. The other three end point methods work the same way.
int32_t TPcbArc::ArcStartX() const {
  return Clamp32(int64_t{Round32(std::cos(NormalisedDegToRad(StartAngle)) * Radius)} + X);
}
int32_t TPcbArc::ArcStartY() const {
  return Clamp32(int64_t{Round32(std::sin(NormalisedDegToRad(StartAngle)) * Radius)} + Y);
}
int32_t TPcbArc::ArcEndX() const {
  return Clamp32(int64_t{Round32(std::cos(NormalisedDegToRad(EndAngle)) * Radius)} + X);
}
int32_t TPcbArc::ArcEndY() const {
  return Clamp32(int64_t{Round32(std::sin(NormalisedDegToRad(EndAngle)) * Radius)} + Y);
}

TPcbVia::TPcbVia(tarsel::Handle handle) : TPCBObject(handle) { ObjectKind = ViaObject; }

int32_t TPcbVia::Synchronise(uint8_t mode) {
  SynchroniseBitFields(mode);
  return PcbApi.PcbApi_QueryVia(mode, Handle, &Flags, &StateWord, &Layer, &Net, &StateByte, &Component, &X, &Y, &Size,
                                &HoleSize, &ViaByte1, &ViaByte2);
}

// Asks the host for the size on this layer instead of using the local Size. The host returns two
// extents, of which the x one is used; a nonzero host result gives 0.
int32_t TPcbVia::GetSizeOnLayer(uint8_t layer) {
  int32_t xSize = 0, ySize = 0;
  if (PcbApi.PcbApi_QueryPadOrViaSizeOnLayer(Handle, layer, &xSize, &ySize) != 0) return 0;
  return xSize;
}

uint8_t TPcbVia::GetShapeOnLayer(uint8_t layer) {
  uint8_t shape = 0;
  if (PcbApi.PcbApi_QueryPadOrViaShapeOnLayer(Handle, layer, &shape) != 0) return 0;
  return shape;
}

TPcbPad::TPcbPad(tarsel::Handle handle) : TPCBObject(handle) { ObjectKind = PadObject; }

int32_t TPcbPad::Synchronise(uint8_t mode) {
  SynchroniseBitFields(mode);
  CutShortString(Name, PadNameMax);
  const int32_t r =
      PcbApi.PcbApi_QueryPad(mode, Handle, &Flags, &StateWord, &Layer, &Net, &StateByte, &Component, &X, &Y, &TopXSize,
                             &TopYSize, &MidXSize, &MidYSize, &BotXSize, &BotYSize, &HoleSize, &TopShape, &MidShape,
                             &BotShape, &Name, &PinType, &PadFlag, &Rotation);
  CutShortString(Name, PadNameMax);
  if (r != 0) return r;
  PcbApi.PcbApi_QueryPadStackMode(mode, Handle, &PadStackMode);
  if (PadStackMode != FullStackPadMode) return 0;
  for (uint8_t layer = TopLayer; layer <= BottomLayer; ++layer) {
    if (IsSyncWriteMode(mode)) {
      PcbApi.PcbApi_SetPadShapeOnLayer(Handle, layer, ShapeOnLayer[layer]);
      PcbApi.PcbApi_SetPadSizeOnLayer(Handle, layer, XSizeOnLayer[layer], YSizeOnLayer[layer]);
    } else {
      PcbApi.PcbApi_QueryPadOrViaShapeOnLayer(Handle, layer, &ShapeOnLayer[layer]);
      PcbApi.PcbApi_QueryPadOrViaSizeOnLayer(Handle, layer, &XSizeOnLayer[layer], &YSizeOnLayer[layer]);
    }
  }
  return 0;
}

// A layer code above 82 is still asked of the host, into scratch values, since
// the per-layer arrays stop at 82.
int32_t TPcbPad::GetXSizeOnLayer(uint8_t layer) {
  int32_t xScratch = 0, yScratch = 0;
  int32_t* x = layer < LayerCount ? &XSizeOnLayer[layer] : &xScratch;
  int32_t* y = layer < LayerCount ? &YSizeOnLayer[layer] : &yScratch;
  // The host fills both array entries for the layer, not just the one returned. Sizes set locally
  // but not yet written can be replaced by this query, so write them before asking.
  if (PcbApi.PcbApi_QueryPadOrViaSizeOnLayer(Handle, layer, x, y) != 0) return 0;
  return *x;
}

int32_t TPcbPad::GetYSizeOnLayer(uint8_t layer) {
  int32_t xScratch = 0, yScratch = 0;
  int32_t* x = layer < LayerCount ? &XSizeOnLayer[layer] : &xScratch;
  int32_t* y = layer < LayerCount ? &YSizeOnLayer[layer] : &yScratch;
  if (PcbApi.PcbApi_QueryPadOrViaSizeOnLayer(Handle, layer, x, y) != 0) return 0;
  return *y;
}

// Works like the size queries: a shape held in the array for this layer can be replaced by the
// host's answer.
uint8_t TPcbPad::GetShapeOnLayer(uint8_t layer) {
  uint8_t scratch = 0;
  uint8_t* shape = layer < LayerCount ? &ShapeOnLayer[layer] : &scratch;
  if (PcbApi.PcbApi_QueryPadOrViaShapeOnLayer(Handle, layer, shape) != 0) return 0;
  return *shape;
}

// The width is the shorter side. Each of the two calls queries the host, and if one fails its 0
// enters the minimum.
int32_t TPcbPad::GetWidthOnLayer(uint8_t layer) {
  const int32_t x = GetXSizeOnLayer(layer);
  const int32_t y = GetYSizeOnLayer(layer);
  return std::min(x, y);
}

std::array<int32_t, 8> TPcbPad::CornersOnLayer(uint8_t layer, int32_t margin) {
  const int64_t w = int64_t{GetXSizeOnLayer(layer)} + 2 * int64_t{margin};
  const int64_t h = int64_t{GetYSizeOnLayer(layer)} + 2 * int64_t{margin};
  return RotatedCorners(X, Y, w, h, Rotation);
}
int32_t TPcbPad::GetCorner1XOnLayer(uint8_t layer, int32_t margin) { return CornersOnLayer(layer, margin)[0]; }
int32_t TPcbPad::GetCorner1YOnLayer(uint8_t layer, int32_t margin) { return CornersOnLayer(layer, margin)[1]; }
int32_t TPcbPad::GetCorner2XOnLayer(uint8_t layer, int32_t margin) { return CornersOnLayer(layer, margin)[2]; }
int32_t TPcbPad::GetCorner2YOnLayer(uint8_t layer, int32_t margin) { return CornersOnLayer(layer, margin)[3]; }
int32_t TPcbPad::GetCorner3XOnLayer(uint8_t layer, int32_t margin) { return CornersOnLayer(layer, margin)[4]; }
int32_t TPcbPad::GetCorner3YOnLayer(uint8_t layer, int32_t margin) { return CornersOnLayer(layer, margin)[5]; }
int32_t TPcbPad::GetCorner4XOnLayer(uint8_t layer, int32_t margin) { return CornersOnLayer(layer, margin)[6]; }
int32_t TPcbPad::GetCorner4YOnLayer(uint8_t layer, int32_t margin) { return CornersOnLayer(layer, margin)[7]; }

// Gives the two ends of the line along the pad's longer axis, each half the shorter side in from
// the pad's edge. Sweeping a circle of that radius along it covers an oblong pad with round ends.
// At rotation 0 a 100 by 40 pad has halves 50 and 20, so the line runs from X - 30 to X + 30 at
// height Y.
std::array<int32_t, 4> TPcbPad::CentreLineOnLayer(uint8_t layer) {
  const int64_t a = GetXSizeOnLayer(layer) / 2;
  const int64_t b = GetYSizeOnLayer(layer) / 2;
  const double x = X, y = Y;
  // Equal halves have no longer axis, so the line shrinks to the centre point.
  if (a == b) return {X, Y, X, Y};
  if (b < a) {
    const double r = DegToRad(Rotation);
    const double dx = std::cos(r) * static_cast<double>(a - b);
    const double dy = std::sin(r) * static_cast<double>(a - b);
    return {Round32(x - dx), Round32(y - dy), Round32(x + dx), Round32(y + dy)};
  }
  // The longer axis is now the pad's y axis, so the angle is measured from there and dy enters
  // with opposite signs. A 40 by 100 pad at rotation 0 gives dx 0 and dy 30: the line runs from Y
  // + 30 down to Y - 30.
  const double r = DegToRad(90.0 - Rotation);
  const double dx = std::cos(r) * static_cast<double>(b - a);
  const double dy = std::sin(r) * static_cast<double>(b - a);
  return {Round32(x - dx), Round32(y + dy), Round32(x + dx), Round32(y - dy)};
}
// For a pad the layer position is an end of the centre line, not the pad's centre, unless the pad
// is square on that layer. These four getters override the base ones, which return the plain
// coordinates.
int32_t TPcbPad::GetXOnLayer(uint8_t layer) { return CentreLineOnLayer(layer)[0]; }
int32_t TPcbPad::GetYOnLayer(uint8_t layer) { return CentreLineOnLayer(layer)[1]; }
int32_t TPcbPad::GetX2OnLayer(uint8_t layer) { return CentreLineOnLayer(layer)[2]; }
int32_t TPcbPad::GetY2OnLayer(uint8_t layer) { return CentreLineOnLayer(layer)[3]; }

TPcbFill::TPcbFill(tarsel::Handle handle) : TPCBObject(handle) { ObjectKind = FillObject; }

int32_t TPcbFill::Synchronise(uint8_t mode) {
  SynchroniseBitFields(mode);
  return PcbApi.PcbApi_QueryFill(mode, Handle, &Flags, &StateWord, &Layer, &Net, &StateByte, &Component, &X, &Y, &X2,
                                 &Y2, &Polygon, &Rotation);
}

TPcbText::TPcbText(tarsel::Handle handle) : TPCBObject(handle) { ObjectKind = TextObject; }

int32_t TPcbText::Synchronise(uint8_t mode) {
  SynchroniseBitFields(mode);
  CutShortString(Text, TextMax);
  const int32_t r =
      PcbApi.PcbApi_QueryText(mode, Handle, &Flags, &StateWord, &Layer, &Net, &StateByte, &Component, &X, &Y, &Height,
                              &TextValue, &Rotation, &TextFlag, &Text, &Width, &ExtraValue1, &ExtraValue2);
  CutShortString(Text, TextMax);
  return r;
}

TPcbPolygon::TPcbPolygon(tarsel::Handle handle) : TPcbGroupObject(handle) { ObjectKind = PolygonObject; }

int32_t TPcbPolygon::Synchronise(uint8_t mode) {
  SynchroniseBitFields(mode);
  return PcbApi.PcbApi_QueryPolygon(mode, Handle, &Flags, &StateWord, &Layer, &Net, &StateByte, &Option2, &Option3,
                                    &TypeFlag, &HatchDimension1, &HatchDimension2, &HatchStyle, &Option5, &Value3,
                                    &Option1, &SegmentCount, Segments.data());
}

TPcbBoardOutline::TPcbBoardOutline(tarsel::Handle handle) : TPcbPolygon(handle) { ObjectKind = BoardOutlineObject; }

// --- helpers ---------------------------------------------------------------

uint8_t GetObjectKind(tarsel::Handle handle) {
  if (handle == nullptr) return 0;
  return PcbApi.PcbApi_GetObjectIdFromObjectHandle(handle);
}
