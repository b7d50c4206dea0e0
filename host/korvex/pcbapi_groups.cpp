// PcbApi_*: group objects.
#include "host/korvex/pcbapi_internal.h"

using namespace korvex;
using namespace korvex::api;

// Reads and writes the objects that group or link others: components, nets, classes, connections,
// coordinates and dimensions. Each call resolves its handle with FindAs, which is given the kind
// expected, and returns kFail before changing anything if the object, mode or index is refused.
// The Ex made from the mode then carries each argument to or from its field. Some writes need a
// last step once the fields are stored: a component may move its members, and connections,
// coordinates and dimensions are passed to Reindex. Lists, such as class members and dimension
// references, have calls of their own that work by index.
extern "C" int32_t PcbApi_QueryComponentChannelOffset(uint8_t mode, Handle h, int32_t* off) {
  Component* c = FindAs<Component>(h, kComponent);
  if (!c || !ModeOk(mode)) return kFail;
  ExFor(mode)(off, c->channelOffset);
  return kOk;
}

extern "C" int32_t PcbApi_QueryComponentKind(uint8_t mode, Handle h, uint8_t* kind) {
  Component* c = FindAs<Component>(h, kComponent);
  if (!c || !ModeOk(mode)) return kFail;
  ExFor(mode)(kind, c->componentKind);
  return kOk;
}

extern "C" int32_t PcbApi_QueryComponent(uint8_t mode, Handle h, uint16_t* flags, uint16_t* stateWord, uint8_t* layer,
                                         uint8_t* stateByte, Handle* nameText, Handle* commentText,
                                         ShortString* pattern, uint8_t* optionByte1, uint8_t* optionByte2, int32_t* x,
                                         int32_t* y, int32_t* componentValue, double* rotation, uint8_t* extraByte1) {
  Component* c = FindAs<Component>(h, kComponent);
  if (!c || !ModeOk(mode)) return kFail;
  Ex ex = ExFor(mode);
  // Taken before the exchange, which may overwrite all three; afterwards the old placement could
  // not be recovered for MoveComponentMembers.
  const int32_t oldX = c->x, oldY = c->y;
  const double oldRotation = c->rotation;
  ex(flags, c->flags);
  ex(stateWord, c->stateWord);
  ex(layer, c->layer);
  ex(stateByte, c->stateByte);
  if (ex.read) {  // the two texts belong to the component and cannot be replaced
    if (nameText) *nameText = HandleOf(c->nameText);
    if (commentText) *commentText = HandleOf(c->commentText);
  }
  ex.Str(pattern, c->pattern, 250);
  ex(optionByte1, c->optionByte1);
  ex(optionByte2, c->optionByte2);
  ex(x, c->x);
  ex(y, c->y);
  ex(componentValue, c->componentValue);
  ex(rotation, c->rotation);
  ex(extraByte1, c->extraByte1);
  // By now the component holds its new placement and the locals the old one: if x went from 1000
  // to 1500, the members have 500 to follow. Only SyncWriteAll asks for this; in another mode the
  // fields change and this call leaves the members where they are.
  if (mode == tarsel::SyncWriteAll) MoveComponentMembers(c, oldX, oldY, oldRotation);
  return kOk;
}

extern "C" int32_t PcbApi_QueryComponentEx(uint8_t mode, Handle h, int32_t* extraValue3, uint8_t* extraByte2,
                                           uint8_t* extraByte3, int32_t* extraValue4) {
  Component* c = FindAs<Component>(h, kComponent);
  if (!c || !ModeOk(mode)) return kFail;
  Ex ex = ExFor(mode);
  ex(extraValue3, c->extraValue3);
  ex(extraByte2, c->extraByte2);
  ex(extraByte3, c->extraByte3);
  ex(extraValue4, c->extraValue4);
  return kOk;
}

// The seven texts lie in one array that is allocated only when a text that is not empty is first
// written, so a component without links carries just a null pointer.
extern "C" int32_t PcbApi_QueryComponentSourceLinks(uint8_t mode, Handle h, ShortString* link1, ShortString* link2,
                                                    ShortString* link3, ShortString* link4, ShortString* link5,
                                                    ShortString* link6, ShortString* link7) {
  Component* c = FindAs<Component>(h, kComponent);
  if (!c || !ModeOk(mode)) return kFail;
  Ex ex = ExFor(mode);
  // The order here fixes which argument belongs to which stored text: link1 is element 0 and link7
  // element 6. A null argument is skipped, so a caller may read or write a few links and leave the
  // rest alone.
  ShortString* links[] = {link1, link2, link3, link4, link5, link6, link7};
  for (size_t i = 0; i < 7; ++i) {
    if (!links[i]) continue;
    if (ex.read) {
      // Reads go through SourceLink and not the array, which may not have been allocated.
      links[i]->Assign(c->SourceLink(i), 255);
      continue;
    }
    // Writing seven empty texts to a component without links therefore allocates nothing. Once the
    // array exists, an empty text takes the path below like any other, so that it can clear an
    // earlier one.
    if (!c->sourceLinks && links[i]->Length == 0) continue;  // stays empty
    if (!c->sourceLinks) c->sourceLinks = std::make_unique<std::array<std::string, 7>>();
    ex.Str(links[i], (*c->sourceLinks)[i]);
  }
  return kOk;
}

extern "C" int32_t PcbApi_QueryNet(uint8_t mode, Handle h, uint16_t* stateWord, ShortString* name, uint8_t* netByte1,
                                   uint8_t* netByte2) {
  Net* n = FindAs<Net>(h, kNet);
  if (!n || !ModeOk(mode)) return kFail;
  Ex ex = ExFor(mode);
  ex(stateWord, n->stateWord);
  ex.Str(name, n->name);
  ex(netByte1, n->netByte1);
  ex(netByte2, n->netByte2);
  return kOk;
}

// Covers the class's own fields only; its members are read and changed one name at a time, or
// cleared, by the three calls that follow.
extern "C" int32_t PcbApi_QueryClass(uint8_t mode, Handle h, uint16_t* stateWord, uint8_t* memberKind,
                                     uint8_t* classByte, ShortString* name) {
  ClassObject* c = FindAs<ClassObject>(h, kClass);
  if (!c || !ModeOk(mode)) return kFail;
  Ex ex = ExFor(mode);
  ex(stateWord, c->stateWord);
  ex(memberKind, c->memberKind);
  ex(classByte, c->classByte);
  ex.Str(name, c->name);
  return kOk;
}

// The index counts from 0, and one past the end gives kFail, so a caller can walk the members
// until the call fails. With a null member the call only tells whether the index exists.
extern "C" int32_t PcbApi_GetMemberFromClassAt(Handle h, int32_t index, ShortString* member) {
  ClassObject* c = FindAs<ClassObject>(h, kClass);
  if (!c || index < 0 || static_cast<size_t>(index) >= c->members.size()) return kFail;
  if (member) member->Assign(c->members[static_cast<size_t>(index)]);
  return kOk;
}

// The name is copied to the end of the list with no look-up, so members keep the order they were
// added in and a name added twice takes two places.
extern "C" int32_t PcbApi_AddMemberToClass(Handle h, const ShortString* member) {
  ClassObject* c = FindAs<ClassObject>(h, kClass);
  if (!c || !member) return kFail;
  c->members.push_back(member->Str());
  return kOk;
}

extern "C" int32_t PcbApi_RemoveAllMembersFromClass(Handle h) {
  ClassObject* c = FindAs<ClassObject>(h, kClass);
  if (!c) return kFail;
  c->members.clear();
  return kOk;
}

extern "C" int32_t PcbApi_QueryFromTo(uint8_t mode, Handle h, uint16_t* stateWord, int32_t* x, int32_t* y,
                                      uint8_t* fromByte, int32_t* x2, int32_t* y2, uint8_t* toByte, Handle* net) {
  FromTo* f = FindAs<FromTo>(h, kConnection);
  NetArg n;
  // The net is checked together with the object and mode, before the first exchange, so a refused
  // net leaves the connection as it was. Check runs last, once the object and mode have passed.
  if (!f || !ModeOk(mode) || !n.Check(mode, net)) return kFail;
  Ex ex = ExFor(mode);
  ex(stateWord, f->stateWord);
  ex(x, f->x);
  ex(y, f->y);
  ex(fromByte, f->fromByte);
  ex(x2, f->x2);
  ex(y2, f->y2);
  ex(toByte, f->toByte);
  // Of the arguments Common can take, this call has only the net; the others are passed as null.
  // The checked NetArg goes along with it.
  Common(ex, f, nullptr, nullptr, nullptr, net, nullptr, nullptr, n);
  // Comes after the last field, so that the index is brought up to date from the new end points
  // and not the old ones.
  if (!ex.read) Reindex(f);
  return kOk;
}

// Both ends and the net are kept as plain texts, so there is no net handle to check, unlike in
// PcbApi_QueryFromTo.
extern "C" int32_t PcbApi_QueryManualFromTo(uint8_t mode, Handle h, uint16_t* stateWord, ShortString* fromText,
                                            ShortString* toText, ShortString* netText, int32_t* manualValue) {
  ManualFromTo* m = FindAs<ManualFromTo>(h, kManualConnection);
  if (!m || !ModeOk(mode)) return kFail;
  Ex ex = ExFor(mode);
  ex(stateWord, m->stateWord);
  ex.Str(fromText, m->fromText);
  ex.Str(toText, m->toText);
  ex.Str(netText, m->netText);
  ex(manualValue, m->manualValue);
  return kOk;
}

extern "C" int32_t PcbApi_QueryCoordinate(uint8_t mode, Handle h, uint16_t* flags, uint16_t* stateWord,
                                          uint8_t* stateByte, int32_t* x, int32_t* y, uint8_t* layer, int32_t* v1,
                                          int32_t* v2, int32_t* v3, int32_t* v4, int32_t* v5, int32_t* v6) {
  Coordinate* c = FindAs<Coordinate>(h, kCoordinate);
  if (!c || !ModeOk(mode)) return kFail;
  Ex ex = ExFor(mode);
  ex(flags, c->flags);
  ex(stateWord, c->stateWord);
  ex(stateByte, c->stateByte);
  ex(x, c->x);
  ex(y, c->y);
  ex(layer, c->layer);
  // Lines the arguments up with the stored array, v1 with values[0] through v6 with values[5].
  int32_t* v[] = {v1, v2, v3, v4, v5, v6};
  for (int i = 0; i < 6; ++i) ex(v[i], c->values[i]);
  if (!ex.read) Reindex(c);
  return kOk;
}

extern "C" int32_t PcbApi_QueryDimension(uint8_t mode, Handle h, uint16_t* flags, uint16_t* stateWord,
                                         uint8_t* stateByte, int32_t* x, int32_t* y, int32_t* a1, int32_t* a2,
                                         uint8_t* layer, int32_t* b1, int32_t* b2, int32_t* b3, int32_t* b4,
                                         int32_t* b5, uint8_t* c1) {
  Dimension* d = FindAs<Dimension>(h, kDimension);
  if (!d || !ModeOk(mode)) return kFail;
  Ex ex = ExFor(mode);
  ex(flags, d->flags);
  ex(stateWord, d->stateWord);
  ex(stateByte, d->stateByte);
  ex(x, d->x);
  ex(y, d->y);
  ex(a1, d->a1);
  ex(a2, d->a2);
  ex(layer, d->layer);
  ex(b1, d->b1);
  ex(b2, d->b2);
  ex(b3, d->b3);
  ex(b4, d->b4);
  ex(b5, d->b5);
  ex(c1, d->c1);
  if (!ex.read) Reindex(d);
  return kOk;
}

// Works on the same Dimension object as PcbApi_QueryDimension but on a separate set of its fields,
// so a caller that wants the whole dimension makes both calls.
extern "C" int32_t PcbApi_QueryExtDimension(uint8_t mode, Handle h, uint8_t* dimensionKind, int32_t* d1, int32_t* d2,
                                            int32_t* d3, uint8_t* d4, int32_t* d5, ShortString* s1, uint8_t* d6,
                                            int32_t* d7, ShortString* s2, ShortString* s3, double* d8, int32_t* d9,
                                            int32_t* d10, int32_t* d11, uint8_t* d12, int32_t* d13, int32_t* d14,
                                            int32_t* d15) {
  Dimension* d = FindAs<Dimension>(h, kDimension);
  if (!d || !ModeOk(mode)) return kFail;
  Ex ex = ExFor(mode);
  ex(dimensionKind, d->dimensionKind);
  ex(d1, d->d1);
  ex(d2, d->d2);
  ex(d3, d->d3);
  ex(d4, d->d4);
  ex(d5, d->d5);
  ex.Str(s1, d->s1);
  ex(d6, d->d6);
  ex(d7, d->d7);
  ex.Str(s2, d->s2);
  ex.Str(s3, d->s3);
  ex(d8, d->d8);
  ex(d9, d->d9);
  ex(d10, d->d10);
  ex(d11, d->d11);
  ex(d12, d->d12);
  ex(d13, d->d13);
  ex(d14, d->d14);
  ex(d15, d->d15);
  return kOk;
}

// The count is also the index at which a write through PcbApi_References_At appends.
extern "C" int32_t PcbApi_References_Count(Handle h, int32_t* count) {
  Dimension* d = FindAs<Dimension>(h, kDimension);
  if (!d || !count) return kFail;
  *count = static_cast<int32_t>(d->references.size());
  return kOk;
}

extern "C" int32_t PcbApi_References_At(uint8_t mode, Handle h, int32_t index, int32_t* r1, int32_t* r2, int32_t* r3,
                                        int32_t* r4) {
  Dimension* d = FindAs<Dimension>(h, kDimension);
  if (!d || !ModeOk(mode) || index < 0) return kFail;
  auto i = static_cast<size_t>(index);
  if (mode == tarsel::SyncRead) {
    if (i >= d->references.size()) return kFail;
  } else {
    // A write at the end appends; a dimension keeps at most 200 references.
    if (i > d->references.size() || i >= MaxDimensionReferences) return kFail;
    // With 3 references, a write at 3 adds a fourth and one at 4 fails, so the list never has
    // gaps. At 200 the list is full: index 199 can still be rewritten, but 200 is refused above.
    // The new entry starts out value-initialised, and the exchange below then works on it.
    if (i == d->references.size()) d->references.push_back({});
  }
  Ex ex = ExFor(mode);
  // Bound only after the append, since before it the element may not exist.
  auto& r = d->references[i];
  ex(r1, r[0]);
  ex(r2, r[1]);
  ex(r3, r[2]);
  ex(r4, r[3]);
  return kOk;
}
