// PcbApi_*: primitives.
#include "host/korvex/pcbapi_internal.h"

using namespace korvex;
using namespace korvex::api;

// Moves the fields of primitives between the editor and the caller, and answers for pads and vias
// layer by layer. The record calls check the handle, mode, net and polygon before touching a
// field, then hand the shared fields to Common and their own to the same Ex, so one list of fields
// serves both reading and writing. Their writes end in ReindexPlaced, which brings the board's
// spatial index in line with the new geometry. The two bit-field calls also write in modes 0 and
// 2, whatever their names say, but do not reindex.
extern "C" int32_t PcbApi_GetObjectBitField2(uint8_t mode, Handle h, uint8_t* bits) {
  Object* o = FindObject(h);
  if (!o || !ModeOk(mode)) return kFail;
  ExFor(mode)(bits, o->bitField2);
  return kOk;
}

extern "C" int32_t PcbApi_GetObjectBitField3(uint8_t mode, Handle h, uint8_t* bits) {
  Object* o = FindObject(h);
  if (!o || !ModeOk(mode)) return kFail;
  ExFor(mode)(bits, o->bitField3);
  return kOk;
}

extern "C" int32_t PcbApi_QueryPrimitive(uint8_t mode, Handle h, uint16_t* flags, uint16_t* stateWord, uint8_t* layer,
                                         Handle* net, Handle* component, uint8_t* stateByte) {
  Object* o = FindObject(h);
  NetArg n;
  if (!o || !ModeOk(mode) || !n.Check(mode, net)) return kFail;
  if (n.given && n.net && !IsPrimitiveKind(o->kind)) return kFail;
  Common(ExFor(mode), o, flags, stateWord, layer, net, stateByte, component, n);
  if (mode != tarsel::SyncRead) ReindexPlaced(o);
  return kOk;
}

extern "C" int32_t PcbApi_QueryTrack(uint8_t mode, Handle h, uint16_t* flags, uint16_t* stateWord, uint8_t* layer,
                                     Handle* net, uint8_t* stateByte, Handle* component, int32_t* x, int32_t* y,
                                     int32_t* x2, int32_t* y2, int32_t* width, Handle* polygon, int32_t* extra1,
                                     int32_t* extra2) {
  Track* t = FindAs<Track>(h, kTrack);
  NetArg n;
  if (!t || !ModeOk(mode) || !n.Check(mode, net) || !PolygonOk(mode, polygon)) return kFail;
  Ex ex = ExFor(mode);
  Common(ex, t, flags, stateWord, layer, net, stateByte, component, n);
  ex(x, t->x);
  ex(y, t->y);
  ex(x2, t->x2);
  ex(y2, t->y2);
  ex(width, t->width);
  ExPolygon(ex, polygon, t->polygon);
  ex(extra1, t->extra1);
  ex(extra2, t->extra2);
  if (!ex.read) ReindexPlaced(t);
  return kOk;
}

extern "C" int32_t PcbApi_QueryArc(uint8_t mode, Handle h, uint16_t* flags, uint16_t* stateWord, uint8_t* layer,
                                   Handle* net, uint8_t* stateByte, Handle* component, int32_t* x, int32_t* y,
                                   int32_t* radius, double* startAngle, double* endAngle, int32_t* width,
                                   Handle* polygon) {
  Arc* a = FindAs<Arc>(h, kArc);
  NetArg n;
  if (!a || !ModeOk(mode) || !n.Check(mode, net) || !PolygonOk(mode, polygon)) return kFail;
  Ex ex = ExFor(mode);
  Common(ex, a, flags, stateWord, layer, net, stateByte, component, n);
  ex(x, a->x);
  ex(y, a->y);
  ex(radius, a->radius);
  ex(startAngle, a->startAngle);
  ex(endAngle, a->endAngle);
  ex(width, a->width);
  ExPolygon(ex, polygon, a->polygon);
  if (!ex.read) ReindexPlaced(a);
  return kOk;
}

extern "C" int32_t PcbApi_QueryVia(uint8_t mode, Handle h, uint16_t* flags, uint16_t* stateWord, uint8_t* layer,
                                   Handle* net, uint8_t* stateByte, Handle* component, int32_t* x, int32_t* y,
                                   int32_t* size, int32_t* holeSize, uint8_t* viaByte1, uint8_t* viaByte2) {
  Via* v = FindAs<Via>(h, kVia);
  NetArg n;
  if (!v || !ModeOk(mode) || !n.Check(mode, net)) return kFail;
  Ex ex = ExFor(mode);
  Common(ex, v, flags, stateWord, layer, net, stateByte, component, n);
  ex(x, v->x);
  ex(y, v->y);
  ex(size, v->size);
  ex(holeSize, v->holeSize);
  ex(viaByte1, v->viaByte1);
  ex(viaByte2, v->viaByte2);
  if (!ex.read) ReindexPlaced(v);
  return kOk;
}

extern "C" int32_t PcbApi_QueryPad(uint8_t mode, Handle h, uint16_t* flags, uint16_t* stateWord, uint8_t* layer,
                                   Handle* net, uint8_t* stateByte, Handle* component, int32_t* x, int32_t* y,
                                   int32_t* topXSize, int32_t* topYSize, int32_t* midXSize, int32_t* midYSize,
                                   int32_t* botXSize, int32_t* botYSize, int32_t* holeSize, uint8_t* topShape,
                                   uint8_t* midShape, uint8_t* botShape, ShortString* name, uint8_t* pinType,
                                   uint8_t* padFlag, double* rotation) {
  Pad* p = FindAs<Pad>(h, kPad);
  NetArg n;
  if (!p || !ModeOk(mode) || !n.Check(mode, net)) return kFail;
  Ex ex = ExFor(mode);
  Common(ex, p, flags, stateWord, layer, net, stateByte, component, n);
  ex(x, p->x);
  ex(y, p->y);
  ex(topXSize, p->topX);
  ex(topYSize, p->topY);
  ex(midXSize, p->midX);
  ex(midYSize, p->midY);
  ex(botXSize, p->botX);
  ex(botYSize, p->botY);
  ex(holeSize, p->holeSize);
  ex(topShape, p->topShape);
  ex(midShape, p->midShape);
  ex(botShape, p->botShape);
  ex.Str(name, p->name, 20);
  ex(pinType, p->pinType);
  ex(padFlag, p->padFlag);
  ex(rotation, p->rotation);
  if (!ex.read) ReindexPlaced(p);
  return kOk;
}

extern "C" int32_t PcbApi_QueryPadStackMode(uint8_t mode, Handle h, uint8_t* stackMode) {
  Pad* p = FindAs<Pad>(h, kPad);
  if (!p || !ModeOk(mode)) return kFail;
  // Kept because the exchange below may overwrite it, and both the seeding and the reindexing
  // depend on whether the mode really changed.
  uint8_t before = p->stackMode;
  ExFor(mode)(stackMode, p->stackMode);
  // Only the step into mode 2 seeds the table; writing 2 again keeps shapes set layer by layer.
  // Callers should therefore switch the mode first and set single layers afterwards, as the switch
  // overwrites layers 1 to 32. A read never gets in here, since it leaves the mode unchanged.
  if (before != 2 && p->stackMode == 2) {
    // A pad that takes its own shape on every layer starts from its stack.
    Pad::LayerShapes& on = p->OnLayer();
    // With topX 60, midX 50 and botX 70, x[1] becomes 60, x[2] to x[31] become 50 and x[32]
    // becomes 70.
    for (int l = 1; l <= 32; ++l) {
      bool top = l == 1, bottom = l == 32;
      on.x[l] = top ? p->topX : bottom ? p->botX : p->midX;
      on.y[l] = top ? p->topY : bottom ? p->botY : p->midY;
      on.shape[l] = top ? p->topShape : bottom ? p->botShape : p->midShape;
    }
  }
  // Only a change of mode changes the pad's extent; its other fields were
  // indexed by the write that changed them.
  if (mode != tarsel::SyncRead && before != p->stackMode) ReindexPlaced(p);
  return kOk;
}

namespace {
// Size and shape of a pad or via on a layer; false for a layer above 82.
bool OnLayer(Object* o, uint8_t layer, int32_t& xs, int32_t& ys, uint8_t& shape) {
  if (layer > MaxLayer) return false;
  xs = ys = 0;
  shape = 0;
  if (o->kind == kVia) {
    auto* v = static_cast<Via*>(o);
    if (IsSignalLayer(layer) || layer == MultiLayer || layer == v->layer) {
      xs = ys = v->size;
      shape = 1;
    }
    return true;
  }
  auto* p = static_cast<Pad*>(o);
  if (p->stackMode == 2 && IsSignalLayer(layer)) {
    xs = p->XOnLayer(layer);
    ys = p->YOnLayer(layer);
    shape = p->ShapeOnLayer(layer);
    return true;
  }
  if (!IsSignalLayer(layer) && (p->XOnLayer(layer) != 0 || p->YOnLayer(layer) != 0)) {
    // A size of its own off the copper (a surface pad's paste of its stack).
    xs = p->XOnLayer(layer);
    ys = p->YOnLayer(layer);
    shape = p->ShapeOnLayer(layer);
    return true;
  }
  if (p->layer != MultiLayer) {
    if (layer == p->layer) {
      xs = p->topX;
      ys = p->topY;
      shape = p->topShape;
    }
    return true;
  }
  if (layer == TopLayer || layer == MultiLayer) {
    xs = p->topX, ys = p->topY, shape = p->topShape;
  } else if (layer == BottomLayer) {
    xs = p->botX, ys = p->botY, shape = p->botShape;
  } else if (IsSignalLayer(layer) || IsPlaneLayer(layer)) {
    xs = p->midX, ys = p->midY, shape = p->midShape;
  }
  return true;
}

// OnLayer casts whatever is not a via to Pad, so its callers must pass objects through this filter
// first.
Object* PadOrVia(Handle h) {
  Object* o = FindObject(h);
  return o && (o->kind == kPad || o->kind == kVia) ? o : nullptr;
}
}  // namespace

extern "C" int32_t PcbApi_QueryPadOrViaSizeOnLayer(Handle h, uint8_t layer, int32_t* xSize, int32_t* ySize) {
  Object* o = PadOrVia(h);
  int32_t xs, ys;
  uint8_t shape;
  if (!o || !OnLayer(o, layer, xs, ys, shape)) return kFail;
  if (xSize) *xSize = xs;
  if (ySize) *ySize = ys;
  return kOk;
}

extern "C" int32_t PcbApi_QueryPadOrViaShapeOnLayer(Handle h, uint8_t layer, uint8_t* shape) {
  Object* o = PadOrVia(h);
  int32_t xs, ys;
  uint8_t s;
  if (!o || !OnLayer(o, layer, xs, ys, s)) return kFail;
  if (shape) *shape = s;
  return kOk;
}

extern "C" int32_t PcbApi_QueryPadPlated(uint8_t mode, Handle h, uint8_t* plated) {
  Pad* p = FindAs<Pad>(h, kPad);
  if (!p || !ModeOk(mode)) return kFail;
  ExFor(mode)(plated, p->plated);
  if (mode != tarsel::SyncRead) p->plated = p->plated ? 1 : 0;
  return kOk;
}

namespace {

// The sides (1 top, 2 bottom) a pad opens on one kind of layer: two bits of
// its openings, from bit shift (the solder mask 0, the paste 2).
int32_t ExchangePadOpening(uint8_t mode, Handle h, uint8_t* sides, int shift) {
  Pad* p = FindAs<Pad>(h, kPad);
  if (!p || !ModeOk(mode)) return kFail;
  uint8_t value = (p->openings >> shift) & 3;
  ExFor(mode)(sides, value);
  if (mode != tarsel::SyncRead)
    p->openings = static_cast<uint8_t>((p->openings & ~(3 << shift)) | (value & 3) << shift);
  return kOk;
}

}  // namespace

extern "C" int32_t PcbApi_QueryPadMaskOpening(uint8_t mode, Handle h, uint8_t* sides) {
  return ExchangePadOpening(mode, h, sides, 0);
}

extern "C" int32_t PcbApi_QueryPadPasteOpening(uint8_t mode, Handle h, uint8_t* sides) {
  return ExchangePadOpening(mode, h, sides, 2);
}

extern "C" int32_t PcbApi_SetPadShapeOnLayer(Handle h, uint8_t layer, uint8_t shape) {
  Pad* p = FindAs<Pad>(h, kPad);
  // Layer 0 is refused here, although OnLayer accepts it and answers with zeros for a pad that is
  // not on it.
  if (!p || layer < 1 || layer > MaxLayer) return kFail;
  p->OnLayer().shape[layer] = shape;
  return kOk;
}

extern "C" int32_t PcbApi_SetPadSizeOnLayer(Handle h, uint8_t layer, int32_t xSize, int32_t ySize) {
  Pad* p = FindAs<Pad>(h, kPad);
  if (!p || layer < 1 || layer > MaxLayer) return kFail;
  p->OnLayer().x[layer] = xSize;
  p->OnLayer().y[layer] = ySize;
  ReindexPlaced(p);
  return kOk;
}

extern "C" int32_t PcbApi_QueryFill(uint8_t mode, Handle h, uint16_t* flags, uint16_t* stateWord, uint8_t* layer,
                                    Handle* net, uint8_t* stateByte, Handle* component, int32_t* x, int32_t* y,
                                    int32_t* x2, int32_t* y2, Handle* polygon, double* rotation) {
  Fill* f = FindAs<Fill>(h, kFill);
  NetArg n;
  if (!f || !ModeOk(mode) || !n.Check(mode, net) || !PolygonOk(mode, polygon)) return kFail;
  Ex ex = ExFor(mode);
  Common(ex, f, flags, stateWord, layer, net, stateByte, component, n);
  ex(x, f->x);
  ex(y, f->y);
  ex(x2, f->x2);
  ex(y2, f->y2);
  ExPolygon(ex, polygon, f->polygon);
  ex(rotation, f->rotation);
  if (!ex.read) ReindexPlaced(f);
  return kOk;
}

extern "C" int32_t PcbApi_QueryText(uint8_t mode, Handle h, uint16_t* flags, uint16_t* stateWord, uint8_t* layer,
                                    Handle* net, uint8_t* stateByte, Handle* component, int32_t* x, int32_t* y,
                                    int32_t* height, int32_t* textValue, double* rotation, uint8_t* textFlag,
                                    ShortString* text, int32_t* width, int32_t* extra1, int32_t* extra2) {
  Text* t = FindAs<Text>(h, kText);
  NetArg n;
  if (!t || !ModeOk(mode) || !n.Check(mode, net)) return kFail;
  Ex ex = ExFor(mode);
  Common(ex, t, flags, stateWord, layer, net, stateByte, component, n);
  ex(x, t->x);
  ex(y, t->y);
  ex(height, t->height);
  ex(textValue, t->textValue);
  ex(rotation, t->rotation);
  ex(textFlag, t->textFlag);
  ex.Str(text, t->text, 254);
  ex(width, t->width);
  ex(extra1, t->extra1);
  ex(extra2, t->extra2);
  if (!ex.read) ReindexPlaced(t);
  return kOk;
}

extern "C" int32_t PcbApi_QueryPolygon(uint8_t mode, Handle h, uint16_t* flags, uint16_t* stateWord, uint8_t* layer,
                                       Handle* net, uint8_t* stateByte, uint8_t* option2, uint8_t* option3,
                                       uint8_t* typeFlag, int32_t* hatchDimension1, int32_t* hatchDimension2,
                                       uint8_t* hatchStyle, uint8_t* option5, int32_t* value3, uint8_t* option1,
                                       int32_t* segmentCount, tarsel::PolygonSegment* segments) {
  Polygon* p = PolygonOf(h);
  NetArg n;
  if (!p || !ModeOk(mode) || !n.Check(mode, net)) return kFail;
  Ex ex = ExFor(mode);
  Common(ex, p, flags, stateWord, layer, net, stateByte, nullptr, n);
  ex(option2, p->option2);
  ex(option3, p->option3);
  ex(typeFlag, p->typeFlag);
  ex(hatchDimension1, p->hatch1);
  ex(hatchDimension2, p->hatch2);
  ex(hatchStyle, p->hatchStyle);
  ex(option5, p->option5);
  ex(value3, p->value3);
  ex(option1, p->option1);
  int32_t result = kOk;
  if (ex.read) {
    if (segmentCount) *segmentCount = static_cast<int32_t>(p->segments.size());
    if (segments && !p->segments.empty()) std::copy(p->segments.begin(), p->segments.end(), segments);
  } else if (segmentCount) {
    // The outline holds at most 501 vertices; a count outside 0..501 keeps
    // what fits and reports the write as failed.
    int32_t count = *segmentCount;
    if (count < 0 || count > tarsel::MaxPolygonSegments) result = kFail;
    count = std::clamp<int32_t>(count, 0, tarsel::MaxPolygonSegments);
    if (!segments) count = 0;
    p->segments.assign(segments, segments + count);
  }
  if (!ex.read) ReindexPlaced(p);
  return result;
}
