// Local mirrors of host PCB objects: the common base TPCBObject with its
// accessor interface and the primitive classes (the factory WrapObject:
// pcbmodel/wrap_object.h).
//
// A wrapper holds a host handle and a plain copy of the object's fields.
// Synchronise copies every field from the host (SyncRead) or into it
// (SyncWrite, SyncWriteAll) through the PcbApi table; in between, callers read
// and assign the public fields directly. A wrapper never owns its host object.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pcbmodel/layers.h"
#include "tarsel/object.h"
#include "tarsel/types.h"

// Field maxima of the short-string fields.
constexpr size_t PadNameMax = 20;
// One less than ShortStringMax, so a text held to this limit leaves the last character place of a
// short string unused. SetText hands it to Assign.
constexpr size_t TextMax = 254;
constexpr size_t PatternMax = 250;
constexpr size_t ShortStringMax = 255;

// Cuts a short string to max characters.
inline void CutShortString(tarsel::ShortString& s, size_t max) {
  // The branch is taken only when max is below Length, so the cast to a byte loses nothing. With
  // max 20 a length of 30 becomes 20, while a length of 12 stays as it is. Just the length
  // changes; the characters beyond it remain in the buffer.
  if (s.Length > max) s.Length = static_cast<uint8_t>(max);
}

// The rotated rectangle of width w and height h about (cx, cy), rotated by
// rotation degrees: corners 1 to 4 as x1, y1, x2, y2, x3, y3, x4, y4.
std::array<int32_t, 8> RotatedCorners(int64_t cx, int64_t cy, int64_t w, int64_t h, double rotation);

// Code holding a TPCBObject can read, change and write back a value without knowing the class. A
// derived class overrides the slots that its own fields can answer, and a slot it leaves alone
// runs the base version. Synchronise is virtual as well, so the write that follows a setter
// exchanges the fields of the actual class. SetObjectPolygon relies on exactly this. Add no
// virtual method between existing ones: it would move the later slots away from their numbers.
class TPCBObject : public tarsel::TObject {
 public:
  // Explicit, so that a bare handle passed by mistake does not silently turn into a temporary
  // wrapper.
  explicit TPCBObject(tarsel::Handle handle = nullptr);
  ~TPCBObject() override = default;

  // The host object that Synchronise exchanges with. The member shares its name with the handle
  // type, so inside these classes the type has to be spelled tarsel::Handle.
  tarsel::Handle Handle = nullptr;
  // Assigning another kind here does not change which fields are exchanged. That follows from the
  // wrapper's class, which WrapObject picks from the host's answer before this object exists.
  uint8_t ObjectKind = 0;
  // With Y, the anchor point: the first point of a track or fill, whose second point is X2, Y2 in
  // the derived class, and the centre of an arc.
  int32_t X = 0;
  int32_t Y = 0;
  uint16_t Flags = 0;
  uint8_t BitField2 = 0;
  uint8_t BitField3 = 0;
  uint16_t StateWord = 0;
  uint8_t Layer = 0;
  uint8_t StateByte = 0;
  // A host handle, not a wrapper. To reach the fields of the net itself, pass the handle to
  // WrapObject; the same goes for Component.
  tarsel::Handle Net = nullptr;
  tarsel::Handle Component = nullptr;

  // The accessor interface, in slot order.
  virtual int32_t Synchronise(uint8_t mode);                                   // 0
  virtual int32_t GetBoundingRectangle(int32_t* v1, int32_t* v2, int32_t* v3,  // 1
                                       int32_t* v4);
  virtual bool ImportFromUser();                       // 2
  virtual int32_t GraphicallyInvalidate();             // 3
  virtual bool GetFlagsBit4();                         // 4
  virtual bool GetBitField2Bit4();                     // 5
  virtual bool GetBitField2Bit0();                     // 6
  virtual bool GetBitField2Bit1();                     // 7
  virtual bool GetBitField2Bit3();                     // 8
  virtual bool GetBitField2Bit5();                     // 9
  virtual bool GetBitField2Bit6();                     // 10
  virtual void SetFlagsBit4(bool value);               // 11
  virtual bool GetFlagsBit3();                         // 12
  virtual void SetFlagsBit3AndWrite(bool value);       // 13
  virtual bool GetFlagsBit8Clear();                    // 14
  virtual void SetFlagsBit8ClearAndWrite(bool value);  // 15
  virtual bool GetBitField3Bit1Or2();                  // 16
  virtual void SetBitField3Bits1And2(bool value);      // 17
  virtual bool GetBitField3Bit1();                     // 18
  virtual void SetBitField3Bit1(bool value);           // 19
  virtual bool GetBitField3Bit2();                     // 20
  virtual void SetBitField3Bit2(bool value);           // 21
  virtual bool GetFlagsBit11();                        // 22
  virtual void SetFlagsBit11(bool value);              // 23
  virtual bool GetFlagsBit13();                        // 24
  virtual void SetFlagsBit13(bool value);              // 25
  virtual bool GetFlagsBit12();                        // 26
  virtual void SetFlagsBit12(bool value);              // 27
  virtual bool GetFlagsBit14();                        // 28
  virtual void SetFlagsBit14(bool value);              // 29
  virtual bool GetFlagsBit15();                        // 30
  virtual void SetFlagsBit15(bool value);              // 31

  virtual tarsel::Handle GetHandle();     // 32
  virtual uint8_t GetKind();              // 33
  virtual int32_t GetX();                 // 34
  virtual int32_t GetY();                 // 35
  // In this header just TPcbTrack and TPcbFill back the second point with fields. An arc works out
  // its ends in methods of its own, outside the slots.
  virtual int32_t GetX2();                // 36
  virtual int32_t GetY2();                // 37
  virtual uint16_t GetFlags();            // 38
  virtual uint16_t GetStateWord();        // 39
  virtual uint8_t GetLayer();             // 40
  virtual uint8_t GetStateByte();         // 41
  virtual tarsel::Handle GetNet();        // 42
  virtual tarsel::Handle GetComponent();  // 43

  // Answered from a field by tracks, arcs and fills. Calling slot 116 on another class of this
  // header compiles too, but lands in the base version.
  virtual tarsel::Handle GetPolygon();  // 44
  virtual int32_t GetExtraValue1();     // 45
  virtual int32_t GetExtraValue2();     // 46
  virtual int32_t GetTopXSize();        // 47
  virtual int32_t GetTopYSize();        // 48
  virtual int32_t GetMidXSize();        // 49
  virtual int32_t GetMidYSize();        // 50
  virtual int32_t GetBotXSize();        // 51
  virtual int32_t GetBotYSize();        // 52
  virtual int32_t GetHoleSize();        // 53
  virtual uint8_t GetTopShape();        // 54
  virtual uint8_t GetMidShape();        // 55
  virtual uint8_t GetBotShape();        // 56
  virtual std::string GetName();        // 57
  virtual double GetRotation();         // 58
  // The width has two slots, and the classes differ in which they answer. A track overrides this
  // one, an arc overrides slot 69 (GetLineWidth), and a text overrides both with the same field.
  // Check the class before picking one in generic code.
  virtual int32_t GetWidth();           // 59
  virtual uint8_t GetShape();           // 60
  // A via answers with its Size and a text with its Height, so the meaning depends on the class
  // behind the pointer.
  virtual int32_t GetSize();            // 61
  virtual int32_t GetXSize();           // 62
  virtual int32_t GetYSize();           // 63
  virtual uint8_t GetViaByte1();        // 64
  virtual uint8_t GetViaByte2();        // 65
  virtual int32_t GetRadius();          // 66
  virtual double GetStartAngle();       // 67
  virtual double GetEndAngle();         // 68
  virtual int32_t GetLineWidth();       // 69
  virtual int32_t GetBoundingValue1();  // 70
  virtual int32_t GetBoundingValue2();  // 71
  virtual int32_t GetBoundingValue3();  // 72
  virtual int32_t GetBoundingValue4();  // 73
  virtual int32_t GetTextValue();       // 74
  virtual uint8_t GetTextFlag();        // 75
  virtual std::string GetText();        // 76
  virtual uint8_t GetFromByte();        // 77
  virtual uint8_t GetToByte();          // 78

  // The rectangle between (X, Y) and the second point, grown by margin on
  // every side and rotated by GetRotation() about its centre.
  virtual int32_t GetCorner1X(int32_t margin);  // 79
  virtual int32_t GetCorner1Y(int32_t margin);  // 80
  virtual int32_t GetCorner2X(int32_t margin);  // 81
  virtual int32_t GetCorner2Y(int32_t margin);  // 82
  virtual int32_t GetCorner3X(int32_t margin);  // 83
  virtual int32_t GetCorner3Y(int32_t margin);  // 84
  virtual int32_t GetCorner4X(int32_t margin);  // 85
  virtual int32_t GetCorner4Y(int32_t margin);  // 86

  // Layer-bound getters: the value for the given layer, 0 for another layer.
  virtual int32_t GetSizeOnLayer(uint8_t layer);                      // 87
  virtual int32_t GetXSizeOnLayer(uint8_t layer);                     // 88
  virtual int32_t GetYSizeOnLayer(uint8_t layer);                     // 89
  virtual uint8_t GetShapeOnLayer(uint8_t layer);                     // 90
  virtual int32_t GetWidthOnLayer(uint8_t layer);                     // 91
  virtual int32_t GetCorner1XOnLayer(uint8_t layer, int32_t margin);  // 92
  virtual int32_t GetCorner1YOnLayer(uint8_t layer, int32_t margin);  // 93
  virtual int32_t GetCorner2XOnLayer(uint8_t layer, int32_t margin);  // 94
  virtual int32_t GetCorner2YOnLayer(uint8_t layer, int32_t margin);  // 95
  virtual int32_t GetCorner3XOnLayer(uint8_t layer, int32_t margin);  // 96
  virtual int32_t GetCorner3YOnLayer(uint8_t layer, int32_t margin);  // 97
  virtual int32_t GetCorner4XOnLayer(uint8_t layer, int32_t margin);  // 98
  virtual int32_t GetCorner4YOnLayer(uint8_t layer, int32_t margin);  // 99
  // Not a per-layer copy of GetX for a pad: its override answers with an end of the pad's centre
  // line on that layer.
  virtual int32_t GetXOnLayer(uint8_t layer);                         // 100
  virtual int32_t GetYOnLayer(uint8_t layer);                         // 101
  virtual int32_t GetX2OnLayer(uint8_t layer);                        // 102
  virtual int32_t GetY2OnLayer(uint8_t layer);                        // 103

  virtual void SetHandle(tarsel::Handle value);     // 104
  virtual void SetKind(uint8_t value);              // 105
  virtual void SetX(int32_t value);                 // 106
  virtual void SetY(int32_t value);                 // 107
  virtual void SetX2(int32_t value);                // 108
  virtual void SetY2(int32_t value);                // 109
  virtual void SetFlags(uint16_t value);            // 110
  virtual void SetStateWord(uint16_t value);        // 111
  virtual void SetLayer(uint8_t value);             // 112
  virtual void SetStateByte(uint8_t value);         // 113
  virtual void SetNet(tarsel::Handle value);        // 114
  virtual void SetComponent(tarsel::Handle value);  // 115

  virtual void SetPolygon(tarsel::Handle value);  // 116
  virtual void SetExtraValue1(int32_t value);     // 117
  virtual void SetExtraValue2(int32_t value);     // 118
  virtual void SetTopXSize(int32_t value);        // 119
  virtual void SetTopYSize(int32_t value);        // 120
  virtual void SetMidXSize(int32_t value);        // 121
  virtual void SetMidYSize(int32_t value);        // 122
  virtual void SetBotXSize(int32_t value);        // 123
  virtual void SetBotYSize(int32_t value);        // 124
  virtual void SetHoleSize(int32_t value);        // 125
  virtual void SetTopShape(uint8_t value);        // 126
  virtual void SetMidShape(uint8_t value);        // 127
  virtual void SetBotShape(uint8_t value);        // 128
  virtual void SetName(std::string_view value);   // 129
  virtual void SetRotation(double value);         // 130
  virtual void SetWidth(int32_t value);           // 131
  virtual void SetShape(uint8_t value);           // 132
  virtual void SetSize(int32_t value);            // 133
  virtual void SetXSize(int32_t value);           // 134
  virtual void SetYSize(int32_t value);           // 135
  virtual void SetViaByte1(uint8_t value);        // 136
  virtual void SetViaByte2(uint8_t value);        // 137
  virtual void SetRadius(int32_t value);          // 138
  virtual void SetStartAngle(double value);       // 139
  virtual void SetEndAngle(double value);         // 140
  virtual void SetLineWidth(int32_t value);       // 141
  virtual void SetTextValue(int32_t value);       // 142
  virtual void SetTextFlag(uint8_t value);        // 143
  virtual void SetText(std::string_view value);   // 144
  virtual void SetFromByte(uint8_t value);        // 145
  virtual void SetToByte(uint8_t value);          // 146

 protected:
  // The two bit-field calls that open every Synchronise.
  void SynchroniseBitFields(uint8_t mode);
  // Gives the eight coordinates in one call, as many as slots 79 to 86 hand out singly. For the
  // points (0, 0) and (100, 40) with margin 5, the rectangle is centred on (50, 20) and measures
  // 110 by 50 before rotation. The margin counts twice in each dimension.
  std::array<int32_t, 8> Corners(int32_t margin);
  std::array<int32_t, 4> BoundingValues();
};

// Adds the second point, the width and the polygon link to the base. GetRotation is not
// overridden, so the corner slots take the base answer for the rotation and the track's direction
// comes solely from its two points.
class TPcbTrack : public TPCBObject {
 public:
  explicit TPcbTrack(tarsel::Handle handle = nullptr);
  int32_t X2 = 0;
  int32_t Y2 = 0;
  int32_t Width = 0;
  // The polygon this track is a part of, as a host handle. SetObjectPolygon changes it through
  // slot 116 and then writes the wrapper back.
  tarsel::Handle Polygon = nullptr;
  int32_t ExtraValue1 = 0;
  int32_t ExtraValue2 = 0;

  // A field added to this class reaches the host only if this override exchanges it as well;
  // nothing registers fields automatically. The same holds for the Synchronise of the other
  // wrappers.
  int32_t Synchronise(uint8_t mode) override;
  int32_t GetX2() override { return X2; }
  int32_t GetY2() override { return Y2; }
  // Changes the local copy alone, like the other inline setters in this header. The host sees the
  // value after a Synchronise in a write mode.
  void SetX2(int32_t value) override { X2 = value; }
  void SetY2(int32_t value) override { Y2 = value; }
  tarsel::Handle GetPolygon() override { return Polygon; }
  void SetPolygon(tarsel::Handle value) override { Polygon = value; }
  int32_t GetExtraValue1() override { return ExtraValue1; }
  int32_t GetExtraValue2() override { return ExtraValue2; }
  void SetExtraValue1(int32_t value) override { ExtraValue1 = value; }
  void SetExtraValue2(int32_t value) override { ExtraValue2 = value; }
  int32_t GetWidth() override { return Width; }
  void SetWidth(int32_t value) override { Width = value; }
};

// Stores the centre, the radius and two angles, but no end points. Those are computed from the
// current fields on request, so they follow a change of X, Y, Radius or an angle at once, before
// anything is written to the host.
class TPcbArc : public TPCBObject {
 public:
  explicit TPcbArc(tarsel::Handle handle = nullptr);
  int32_t Radius = 0;
  double StartAngle = 0.0;
  double EndAngle = 0.0;
  int32_t Width = 0;
  tarsel::Handle Polygon = nullptr;

  int32_t Synchronise(uint8_t mode) override;
  tarsel::Handle GetPolygon() override { return Polygon; }
  void SetPolygon(tarsel::Handle value) override { Polygon = value; }
  int32_t GetRadius() override { return Radius; }
  void SetRadius(int32_t value) override { Radius = value; }
  double GetStartAngle() override { return StartAngle; }
  void SetStartAngle(double value) override { StartAngle = value; }
  double GetEndAngle() override { return EndAngle; }
  void SetEndAngle(double value) override { EndAngle = value; }
  // The arc's Width is reached through this slot, not through GetWidth, which the arc leaves to
  // the base.
  int32_t GetLineWidth() override { return Width; }
  void SetLineWidth(int32_t value) override { Width = value; }

  // The end points: the centre plus the radius at the normalised angle, the
  // offset rounded to nearest before the centre is added.
  int32_t ArcStartX() const;
  // Since the offset is rounded by itself, the centre has no influence on the rounding: an offset
  // of 21.65 counts as 22 wherever the arc lies. Shifting the centre by a whole amount therefore
  // shifts both ends by exactly that amount.
  int32_t ArcStartY() const;
  int32_t ArcEndX() const;
  int32_t ArcEndY() const;
};

// Holds one Size for the whole via, while the questions about a single layer go to the host. After
// SetSize, GetSize answers the new value at once, but GetSizeOnLayer still reports what the host
// has until the wrapper is written back.
class TPcbVia : public TPCBObject {
 public:
  explicit TPcbVia(tarsel::Handle handle = nullptr);
  int32_t Size = 0;
  int32_t HoleSize = 0;
  uint8_t ViaByte1 = 0;
  uint8_t ViaByte2 = 0;

  int32_t Synchronise(uint8_t mode) override;
  int32_t GetHoleSize() override { return HoleSize; }
  void SetHoleSize(int32_t value) override { HoleSize = value; }
  int32_t GetSize() override { return Size; }
  void SetSize(int32_t value) override { Size = value; }
  uint8_t GetViaByte1() override { return ViaByte1; }
  uint8_t GetViaByte2() override { return ViaByte2; }
  void SetViaByte1(uint8_t value) override { ViaByte1 = value; }
  void SetViaByte2(uint8_t value) override { ViaByte2 = value; }
  // Asked of the host.
  int32_t GetSizeOnLayer(uint8_t layer) override;
  // The wrapper has no shape field, so the host is the sole source, and the wrapper needs a handle
  // for the question.
  uint8_t GetShapeOnLayer(uint8_t layer) override;
};

// The host's pad types (TPcbPad::PinType).
enum TPadPinType : uint8_t {
  // These numbers are the host's own and are stored unchanged in PinType, so they must not be
  // renumbered.
  ptLoad = 0,
  ptSource = 1,
  ptTerminator = 2,
};

// Describes its copper in two ways: as top, mid and bottom sizes and shapes, and as arrays with a
// value per layer. The getters that take a layer use neither of them but ask the host, so local
// edits show up there only after a write.
class TPcbPad : public TPCBObject {
 public:
  explicit TPcbPad(tarsel::Handle handle = nullptr);
  int32_t TopXSize = 0;
  int32_t TopYSize = 0;
  int32_t MidXSize = 0;
  int32_t MidYSize = 0;
  int32_t BotXSize = 0;
  int32_t BotYSize = 0;
  int32_t HoleSize = 0;
  uint8_t TopShape = 0;
  uint8_t MidShape = 0;
  uint8_t BotShape = 0;
  // SetName applies the limit of 20. Code that assigns the field directly bypasses it and has to
  // cut the string itself, for instance with CutShortString.
  tarsel::ShortString Name;  // at most 20 characters
  // A plain byte instead of TPadPinType, so a host value outside the enumeration can be held and
  // written back unchanged. There is no accessor slot for it; callers need a TPcbPad to reach it.
  uint8_t PinType = 0;
  double Rotation = 0.0;
  uint8_t PadFlag = 0;
  // Filled and written back in stack mode 2 only; in other modes Synchronise leaves the three
  // arrays alone, and their contents say nothing about the host's pad. Do not confuse them with
  // GetXSizeOnLayer and its siblings, which do not read them.
  std::array<int32_t, LayerCount> XSizeOnLayer{};
  std::array<int32_t, LayerCount> YSizeOnLayer{};
  std::array<uint8_t, LayerCount> ShapeOnLayer{};
  // Decides whether Synchronise goes on to the arrays above. The general exchange has to come
  // first on a read, because it brings the mode that this decision depends on.
  uint8_t PadStackMode = 0;

  // The pad exchange, then in stack mode 2 the shape and size of layers 1 to 32.
  int32_t Synchronise(uint8_t mode) override;

  int32_t GetTopXSize() override { return TopXSize; }
  int32_t GetTopYSize() override { return TopYSize; }
  int32_t GetMidXSize() override { return MidXSize; }
  int32_t GetMidYSize() override { return MidYSize; }
  int32_t GetBotXSize() override { return BotXSize; }
  int32_t GetBotYSize() override { return BotYSize; }
  void SetTopXSize(int32_t value) override { TopXSize = value; }
  void SetTopYSize(int32_t value) override { TopYSize = value; }
  void SetMidXSize(int32_t value) override { MidXSize = value; }
  void SetMidYSize(int32_t value) override { MidYSize = value; }
  void SetBotXSize(int32_t value) override { BotXSize = value; }
  void SetBotYSize(int32_t value) override { BotYSize = value; }
  int32_t GetHoleSize() override { return HoleSize; }
  void SetHoleSize(int32_t value) override { HoleSize = value; }
  uint8_t GetTopShape() override { return TopShape; }
  uint8_t GetMidShape() override { return MidShape; }
  uint8_t GetBotShape() override { return BotShape; }
  void SetTopShape(uint8_t value) override { TopShape = value; }
  void SetMidShape(uint8_t value) override { MidShape = value; }
  void SetBotShape(uint8_t value) override { BotShape = value; }
  std::string GetName() override { return Name.Str(); }
  void SetName(std::string_view value) override { Name.Assign(value, PadNameMax); }
  // The base calls this slot when it works out corners, which is how a rotation stored in a
  // derived class gets into a calculation of the base.
  double GetRotation() override { return Rotation; }
  void SetRotation(double value) override { Rotation = value; }

  // Asked of the host for the given layer.
  int32_t GetXSizeOnLayer(uint8_t layer) override;
  // Shows the host's state, not TopYSize, MidYSize or BotYSize. To see a size assigned here,
  // synchronise in a write mode first.
  int32_t GetYSizeOnLayer(uint8_t layer) override;
  uint8_t GetShapeOnLayer(uint8_t layer) override;
  int32_t GetWidthOnLayer(uint8_t layer) override;
  // The pad's rectangle on the given layer, grown by margin.
  int32_t GetCorner1XOnLayer(uint8_t layer, int32_t margin) override;
  // Two overrides make up one corner. Pass the same layer and margin to both, or the pair will not
  // describe a point of one rectangle.
  int32_t GetCorner1YOnLayer(uint8_t layer, int32_t margin) override;
  int32_t GetCorner2XOnLayer(uint8_t layer, int32_t margin) override;
  int32_t GetCorner2YOnLayer(uint8_t layer, int32_t margin) override;
  int32_t GetCorner3XOnLayer(uint8_t layer, int32_t margin) override;
  int32_t GetCorner3YOnLayer(uint8_t layer, int32_t margin) override;
  int32_t GetCorner4XOnLayer(uint8_t layer, int32_t margin) override;
  int32_t GetCorner4YOnLayer(uint8_t layer, int32_t margin) override;
  // The ends of the pad's centre line on the given layer.
  int32_t GetXOnLayer(uint8_t layer) override;
  // Paired with GetXOnLayer as one end of the line; GetX2OnLayer and GetY2OnLayer give the other
  // end.
  int32_t GetYOnLayer(uint8_t layer) override;
  int32_t GetX2OnLayer(uint8_t layer) override;
  int32_t GetY2OnLayer(uint8_t layer) override;

 private:
  // The layer counterpart of the base's Corners: eight values, an x and a y for each of four
  // corners.
  std::array<int32_t, 8> CornersOnLayer(uint8_t layer, int32_t margin);
  // Four values, an x and a y for each of two ends. It takes no margin, unlike CornersOnLayer.
  std::array<int32_t, 4> CentreLineOnLayer(uint8_t layer);
};

// A rectangle given by two opposite corners and a rotation about its centre. X, Y, X2 and Y2
// describe it before the turn: from (0, 0) to (100, 40) with a rotation of 90 degrees, it covers x
// from 30 to 70 and y from -30 to 70. Code that needs the real outline must use the corner slots,
// not the stored points.
class TPcbFill : public TPCBObject {
 public:
  explicit TPcbFill(tarsel::Handle handle = nullptr);
  int32_t X2 = 0;
  int32_t Y2 = 0;
  tarsel::Handle Polygon = nullptr;
  double Rotation = 0.0;

  int32_t Synchronise(uint8_t mode) override;
  int32_t GetX2() override { return X2; }
  int32_t GetY2() override { return Y2; }
  void SetX2(int32_t value) override { X2 = value; }
  void SetY2(int32_t value) override { Y2 = value; }
  tarsel::Handle GetPolygon() override { return Polygon; }
  void SetPolygon(tarsel::Handle value) override { Polygon = value; }
  double GetRotation() override { return Rotation; }
  void SetRotation(double value) override { Rotation = value; }
};

// The height answers to the name Size in the slots and the stroke to both GetWidth and
// GetLineWidth, but its only overridden setter is SetLineWidth.
class TPcbText : public TPCBObject {
 public:
  explicit TPcbText(tarsel::Handle handle = nullptr);
  int32_t Height = 0;
  int32_t TextValue = 0;
  double Rotation = 0.0;
  uint8_t TextFlag = 0;
  // SetText applies the limit; a direct assignment to the field has to respect it by itself.
  tarsel::ShortString Text;  // at most 254 characters
  int32_t Width = 0;
  int32_t ExtraValue1 = 0;
  int32_t ExtraValue2 = 0;

  int32_t Synchronise(uint8_t mode) override;
  int32_t GetExtraValue1() override { return ExtraValue1; }
  int32_t GetExtraValue2() override { return ExtraValue2; }
  void SetExtraValue1(int32_t value) override { ExtraValue1 = value; }
  void SetExtraValue2(int32_t value) override { ExtraValue2 = value; }
  double GetRotation() override { return Rotation; }
  void SetRotation(double value) override { Rotation = value; }
  int32_t GetWidth() override { return Width; }
  int32_t GetSize() override { return Height; }
  // There is no slot named for the height, so generic code changes it here.
  void SetSize(int32_t value) override { Height = value; }
  int32_t GetLineWidth() override { return Width; }
  void SetLineWidth(int32_t value) override { Width = value; }
  int32_t GetTextValue() override { return TextValue; }
  void SetTextValue(int32_t value) override { TextValue = value; }
  uint8_t GetTextFlag() override { return TextFlag; }
  void SetTextFlag(uint8_t value) override { TextFlag = value; }
  std::string GetText() override { return Text.Str(); }
  void SetText(std::string_view value) override { Text.Assign(value, TextMax); }
};

// Adds no field and no override, so it behaves like TPCBObject until a class below it, such as
// TPcbPolygon, supplies its own Synchronise.
class TPcbGroupObject : public TPCBObject {
 public:
  explicit TPcbGroupObject(tarsel::Handle handle = nullptr) : TPCBObject(handle) {}
};

// Does not override the polygon slots: a polygon is what the Polygon handle of a track, arc or
// fill refers to.
class TPcbPolygon : public TPcbGroupObject {
 public:
  explicit TPcbPolygon(tarsel::Handle handle = nullptr);
  uint8_t Option1 = 0;
  uint8_t Option2 = 0;
  uint8_t Option3 = 0;
  uint8_t TypeFlag = 0;
  int32_t HatchDimension1 = 0;
  int32_t HatchDimension2 = 0;
  int32_t Value3 = 0;
  // How many entries of Segments are in use. Loops over the outline must stop here and not at the
  // array's size, and the count has to stay between 0 and tarsel::MaxPolygonSegments.
  int32_t SegmentCount = 0;
  // Stored inside the object at full capacity, however few segments are used, so creating or
  // copying a polygon wrapper costs the same for a small outline as for a large one.
  std::array<tarsel::PolygonSegment, tarsel::MaxPolygonSegments> Segments{};
  uint8_t HatchStyle = 0;
  uint8_t Option5 = 0;

  int32_t Synchronise(uint8_t mode) override;
};

// Uses the polygon's fields and its Synchronise unchanged. The separate class lets WrapObject give
// board outlines a type of their own, and code that accepts a TPcbPolygon accepts them too.
class TPcbBoardOutline : public TPcbPolygon {
 public:
  explicit TPcbBoardOutline(tarsel::Handle handle = nullptr);
};

// The host's kind byte (all eight bits); 0 for nil.
uint8_t GetObjectKind(tarsel::Handle handle);
// The object's text (slot 76) through the wrapper of its class; empty for
// nil. Made with the factory (pcbmodel/wrap_object.cpp), which knows every
// wrapper class.
void GetObjectText(tarsel::Handle handle, std::string& out);
// Same rules as the overload above, with the result returned. The other form suits loops, where
// one string can be reused.
std::string GetObjectText(tarsel::Handle handle);
