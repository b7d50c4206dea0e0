// The editor's exported PcbApi_* functions. Every call validates its handles
// against the registries and answers a stale or foreign handle with failure
// (1, or nil) instead of touching memory. Mode 1 reads into the caller's
// fields; modes 0 and 2 take them; a nil field pointer is skipped.
#include <algorithm>
#include <cctype>

#include "host/korvex/model.h"
#include "tarsel/pcbapi.h"

#pragma GCC visibility push(default)
// Exposes the document model as C functions that pass handles, nullable pointers and small
// integers. The Query functions share one path: find the object or document, check the mode and
// any net or polygon handle, then pass field pointers through Ex, which copies in the direction
// the mode picks. Common does this for the fields primitives share and also changes net
// membership, while writes of geometry end in Reindex so that spatial queries find the new box.
// Iterators live in the editor state as lists of ids that are looked up again at each step, so
// objects may be destroyed during a walk.
TARSEL_PCBAPI_FUNCTIONS(TARSEL_PCBAPI_DECLARE)
#pragma GCC visibility pop

using tarsel::Handle;
using tarsel::ShortString;
using namespace korvex;

namespace {

constexpr int32_t kOk = 0;
constexpr int32_t kFail = 1;

// Moves one field between the caller and the model. The direction is fixed once per call, so a
// Query function lists its fields a single time and the same list serves reads and writes.
struct Ex {
  bool read;
  // The pointer and the field must have the same type, because T is deduced from both. Values are
  // copied as they are with no range check, so a caller that needs a limit has to test it before
  // this runs.
  template <class T>
  void operator()(T* p, T& field) const {
    if (!p) return;
    if (read) *p = field;
    else field = *p;
  }
  // At most max characters pass in either direction. On a write the count is the smaller of the
  // string's own Length and max: a Length of 30 with a max of 20 stores the first 20 characters.
  void Str(ShortString* p, std::string& field, size_t max = 255) const {
    if (!p) return;
    if (read) p->Assign(field, max);
    else field = std::string(p->View().substr(0, std::min<size_t>(p->Length, max)));
  }
};

// Must be tested before ExFor, which treats anything that is not SyncRead as a write: an unknown
// mode that slipped past this test would overwrite the object.
bool ModeOk(uint8_t mode) { return mode <= tarsel::SyncWriteAll; }
Ex ExFor(uint8_t mode) { return Ex{mode == tarsel::SyncRead}; }

// Turns a missing object into a nil handle, so the results of look-ups and of NextLive can be
// passed straight through.
Handle HandleOf(const Object* o) { return o ? ToHandle(o->id) : nullptr; }
// For references stored as ids, whose target may have been destroyed since: such an id reads back
// as nil instead of a stale handle.
Handle LiveHandle(Id id) { return IsLive(id) ? ToHandle(id) : nullptr; }
// A designator or comment text is owned through textOwner and is not placed in the component, so
// its component pointer is null and the second look-up finds the owner. Null for an object that
// belongs to no component.
Object* OwnerOf(Object* o) { return o->component ? static_cast<Object*>(o->component) : TextOwnerOf(o); }

// A net handle in a write: absent pointer = unchanged, nil = no net.
struct NetArg {
  // Tells apart the two cases in which net is null: false means leave the membership alone, true
  // with a null net means take the object out of its net.
  bool given = false;
  Net* net = nullptr;
  // Run before any field is written, so that a bad handle refuses the whole call. On a read the
  // pointer is an output whose content may not be set yet, which is why it is not looked at.
  // Returns false just when a handle that is not nil does not name a live net.
  bool Check(uint8_t mode, Handle* p) {
    if (mode == tarsel::SyncRead || !p) return true;
    given = true;
    if (!*p) return true;
    net = FindAs<Net>(*p, kNet);
    return net != nullptr;
  }
};

// A polygon handle in a write: nil or a live polygon or board outline.
bool PolygonOk(uint8_t mode, Handle* p) {
  // The pointer is an output on a read, so its content is not examined then. The test comes before
  // *p for that reason.
  if (mode == tarsel::SyncRead || !p || !*p) return true;
  Object* o = FindObject(*p);
  return o && (o->kind == kPolygon || o->kind == kBoardOutline);
}
// The field holds an id and not a pointer, so destroying the polygon needs no visit to the tracks,
// arcs and fills that refer to it. A write expects PolygonOk to have accepted the handle; nil is
// stored as id 0.
void ExPolygon(const Ex& ex, Handle* p, Id& field) {
  if (!p) return;
  if (ex.read) *p = LiveHandle(field);
  else field = ToId(*p);
}

// Exchanges the fields that the kinds of primitive have in common. The caller must already have
// checked the mode and run netArg.Check on the same net pointer, because nothing is validated
// here. Owner and net are read from the live links, and a component handle passed in a write is
// ignored: placement changes through the container functions.
void Common(const Ex& ex, Object* o, uint16_t* flags, uint16_t* stateWord, uint8_t* layer,
            Handle* net, uint8_t* stateByte, Handle* component, const NetArg& netArg) {
  ex(flags, o->flags);
  ex(stateWord, o->stateWord);
  ex(layer, o->layer);
  ex(stateByte, o->stateByte);
  if (ex.read) {
    if (net) *net = HandleOf(o->net);
    if (component) *component = HandleOf(OwnerOf(o));
  } else if (netArg.given) {
    // Membership goes through AddToNet and LeaveNet instead of an assignment to o->net, because
    // the net's member list is linked through the object itself and has to change together with
    // that pointer.
    if (netArg.net) AddToNet(netArg.net, o);
    else LeaveNet(o);
  }
}

// Compares byte by byte, so a multi-byte character matches only its identical bytes or what
// tolower makes of them in the current C locale. The size test must come first: std::equal reads
// as many characters of b as a has.
bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative values other than EOF, which a plain char above 127
           // can be, hence the cast to unsigned char.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Finds a rule only when it is of the kind the caller works on, so that, for example, the
// clearance function answers failure for a width rule instead of changing a field that means
// nothing to it.
Rule* RuleOf(Handle h, uint8_t ruleKind) {
  Rule* r = FindAs<Rule>(h, kRule);
  return r && r->ruleKind == ruleKind ? r : nullptr;
}

// Two kinds share the Polygon struct, so FindAs with its single kind does not fit. The cast is
// valid for exactly the two kinds tested.
Polygon* PolygonOf(Handle h) {
  Object* o = FindObject(h);
  return o && (o->kind == kPolygon || o->kind == kBoardOutline) ? static_cast<Polygon*>(o) : nullptr;
}

// Steps through the ids collected earlier and skips those that no longer qualify. With items {A,
// B, C}, if B is destroyed or taken out of the container after A was returned, the next call
// returns C. Objects added since the list was made are not seen until it is collected again.
Object* NextLive(Iterator& it) {
  while (it.pos < it.items.size()) {
    // The position moves on before the object is tested, so a skipped id is not looked at again
    // and the loop ends when the list is used up.
    Object* o = TheEditor().objects.Find(it.items[it.pos++]);
    if (!o) continue;
    // An object can be alive and yet have moved to another container since the list was made.
    if (StillIn(it.container, o)) return o;
  }
  return nullptr;
}

// Skips objects destroyed since the query but does not test the box or layers again, so an object
// moved in between is still returned. The kind is written just when an object is found; at the end
// the caller's variable keeps its last value.
Object* NextSpatial(SpatialIterator& it, uint8_t* kind) {
  while (it.pos < it.items.size()) {
    Object* o = TheEditor().objects.Find(it.items[it.pos++]);
    if (!o) continue;
    if (kind) *kind = o->kind;
    return o;
  }
  return nullptr;
}

// Fills the iterator with the ids of matching objects and puts it back at the start. A sought kind
// of 0 means no further narrowing.
void RunSpatialQuery(SpatialIterator& it, uint8_t sought) {
  it.items.clear();
  it.pos = 0;
  // Set even when the board turns out to be gone, so that later Next calls walk an empty list
  // instead of trying the query again.
  it.queried = true;
  Document* d = FindBoard(ToHandle(it.board));
  if (!d) return;
  const bool library = d->kind == DocumentKind::Library;
  uint32_t mask = it.kindMask ? it.kindMask : ~0u;  // no kinds named: every kind
  // Narrows the iterator's own mask to one kind. With a kindMask of 0 and a sought kind of 4, the
  // mask becomes 1 << 4 = 16; a sought kind the iterator was not made for leaves no bits. Shifting
  // a 32-bit value by 32 or more is undefined, so such kinds give 0.
  if (sought) mask &= sought < 32 ? 1u << sought : 0u;
  d->index.Query(it.box, mask, [&](Object* o) {
    // The index is asked by box and kind; layers are filtered here.
    if (!it.layers.Contains(o->layer)) return;
    // A library holds many components on the same coordinates, and a query on it sees the members
    // of the current one. The component objects themselves drop out while there is a current
    // component, as they are not members of one.
    if (library && o->component != d->current) return;
    // Ids are kept instead of pointers so that an object destroyed between two steps is noticed at
    // the next look-up.
    it.items.push_back(o->id);
  });
  // Ids are handed out in rising order, so sorting gives the order of creation, whatever order the
  // index reports its matches in.
  std::sort(it.items.begin(), it.items.end());
}

// Bounds are computed in 64 bits because a position plus a size can pass the 32-bit range. Values
// outside it stick to the nearest limit: 2147483650 becomes 2147483647 instead of wrapping to a
// negative number.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// ---- documents and progress ----

extern "C" Handle PcbApi_GetCurrentBoardHandle() {
  Document* d = TheEditor().current;
  return d ? ToHandle(d->boardId) : nullptr;
}

// When several open documents match, the one created first is returned. Case is ignored, but the
// path is otherwise compared as text, so another spelling of the same path is not found.
extern "C" Handle PcbApi_GetBoardHandleFromFullFileName(const ShortString* path) {
  if (!path) return nullptr;
  for (auto& d : TheEditor().documents)
    if (EqualNoCase(d->fileName, path->View())) return ToHandle(d->boardId);
  return nullptr;
}

// Starts the progress bar with its total; a nil caption gives an empty one. The two update calls
// then add to the position, one step or a given number at a time.
extern "C" void PcbApi_Percent_Init(const ShortString* caption, int32_t total) {
  ProgressInit(caption ? caption->Str() : std::string(), total);
}
extern "C" void PcbApi_Percent_Update() { ProgressStep(1); }
extern "C" void PcbApi_Percent_UpdateByNumber(int32_t step) { ProgressStep(step); }
extern "C" void PcbApi_Percent_Finish() { ProgressFinish(); }

// Records the message on a document and delivers it to nobody else.
extern "C" void PcbApi_EventRouter_SendMessage(int32_t source, int32_t target, int16_t code,
                                               Handle board) {
  Document* d = FindBoard(board);
  // Kept with the entry because the next line may replace d: with a stale board handle the message
  // lands on the current document and carries 2, which tells it apart from one sent with a nil
  // handle, marked 0.
  int which = board ? (d ? 1 : 2) : 0;
  if (!d) d = TheEditor().current;
  // Without a current document a message whose board is nil or unknown is dropped.
  if (d) d->events.push_back({source, target, code, which});
}

// ---- objects and containers ----

extern "C" Handle PcbApi_CreateObject(uint8_t kind) { return HandleOf(NewObject(kind)); }

// A new rule needs its kind before its values, so this takes the kind as an argument, where
// PcbApi_CreateObject has no way to pass it.
extern "C" Handle PcbApi_CreateRuleObject(uint8_t ruleKind) {
  // Tested before NewObject, so that a refused call leaves no unused rule behind in the object
  // table.
  if (ruleKind > MaxRuleKind) return nullptr;
  auto* r = static_cast<Rule*>(NewObject(kRule));
  // Must precede SetRuleDefaults, which chooses the values by this kind.
  r->ruleKind = ruleKind;
  SetRuleDefaults(*r);
  return HandleOf(r);
}

// The member kind is stored as given; the members themselves are added later as plain names.
extern "C" Handle PcbApi_CreateClassObjectEx(uint8_t memberKind) {
  auto* c = static_cast<ClassObject*>(NewObject(kClass));
  c->memberKind = memberKind;
  return HandleOf(c);
}

// Fails for an unknown handle and also when DestroyObject refuses, as it does for a component's
// designator or comment text.
extern "C" int32_t PcbApi_DestroyObject(Handle object) {
  Object* o = FindObject(object);
  return o && DestroyObject(o) ? kOk : kFail;
}

// The container's handle decides what adding means: placement for a board or a component,
// membership for a net. The two are independent, so one object can be added to a component and
// then to a net and stay in both.
extern "C" int32_t PcbApi_AddObjectToContainer(Handle container, Handle object) {
  Object* o = FindObject(object);
  if (!o) return kFail;
  // Documents are not in the object table, so the board registry is asked first and the object
  // look-up follows when that finds nothing.
  if (Document* d = FindBoard(container)) return AddToBoard(d, o) ? kOk : kFail;
  Object* c = FindObject(container);
  // A container cannot be put into itself.
  if (!c || c == o) return kFail;
  if (c->kind == kComponent) return AddToComponent(static_cast<Component*>(c), o) ? kOk : kFail;
  if (c->kind == kNet) return AddToNet(static_cast<Net*>(c), o) ? kOk : kFail;
  return kFail;
}

// Despite its parameter name, board may be any container handle. RemoveFrom is given either the
// document or the container object, with the other left null, so that it knows which of the two
// links to undo.
extern "C" int32_t PcbApi_DeleteObjectFromContainer(Handle board, Handle object) {
  Object* o = FindObject(object);
  if (!o) return kFail;
  if (Document* d = FindBoard(board)) return RemoveFrom(nullptr, d, o) ? kOk : kFail;
  Object* c = FindObject(board);
  return c && RemoveFrom(c, nullptr, o) ? kOk : kFail;
}

// Returns the object's kind, not its id; 0 stands for a handle that was not found.
extern "C" uint8_t PcbApi_GetObjectIdFromObjectHandle(Handle object) {
  Object* o = FindObject(object);
  return o ? o->kind : 0;
}

// Answers just for primitives and components; nets, rules and classes fail. The corners come back
// in the order x1, y1, x2, y2.
extern "C" int32_t PcbApi_QueryObjectBoundingRectangle(Handle object, int32_t* v1, int32_t* v2,
                                                       int32_t* v3, int32_t* v4) {
  Object* o = FindObject(object);
  if (!o || !(IsPrimitiveKind(o->kind) || o->kind == kComponent)) return kFail;
  Box b = BoundsOf(*o);
  // Nothing has been written yet at this point, so on failure the caller's four variables keep
  // their values.
  if (b.Empty()) return kFail;
  if (v1) *v1 = Clamp32(b.x1);
  if (v2) *v2 = Clamp32(b.y1);
  if (v3) *v3 = Clamp32(b.x2);
  if (v4) *v4 = Clamp32(b.y2);
  return kOk;
}

extern "C" int32_t PcbApi_QueryObjectImport_FromUser(Handle object) {
  (void)object;
  return kFail;  // objects reach the editor through its API, never from the user
}

// Does no drawing: the result says whether the handle names a live object.
extern "C" int32_t PcbApi_QueryObjectGraphicallyInvalidate(Handle object) {
  return FindObject(object) ? kOk : kFail;
}

// ---- iterators ----

extern "C" Handle PcbApi_CreateIterator(Handle container, uint8_t kind, int32_t, int32_t) {
  if (!IsKnownKind(kind)) return nullptr;
  if (!FindBoard(container)) {
    Object* c = FindObject(container);
    if (!c || (c->kind != kComponent && c->kind != kNet)) return nullptr;
  }
  Editor& e = TheEditor();
  auto it = std::make_unique<Iterator>();
  it->container = ToId(container);
  it->kind = kind;
  // Collected here as well as in PcbApi_GetFirstObject, so that a caller who goes straight to
  // PcbApi_GetNextObject gets the first object.
  it->items = CollectMembers(it->container, kind);
  // Iterators draw their ids from the editor's shared counter, so an iterator's handle does not
  // coincide with that of another iterator of either sort, even though the two sorts are kept in
  // separate maps.
  Id id = e.nextId++;
  e.iterators.emplace(id, std::move(it));
  return ToHandle(id);
}

// Starts the walk afresh from a new list, so objects added since the iterator was made, or since
// the last walk, are included.
extern "C" Handle PcbApi_GetFirstObject(Handle iterator) {
  auto& its = TheEditor().iterators;
  auto found = its.find(ToId(iterator));
  if (found == its.end()) return nullptr;
  Iterator& it = *found->second;
  it.items = CollectMembers(it.container, it.kind);
  it.pos = 0;
  return HandleOf(NextLive(it));
}

// Nil marks the end, and further calls keep returning nil until PcbApi_GetFirstObject starts
// again. An unknown iterator gives the same answer.
extern "C" Handle PcbApi_GetNextObject(Handle iterator) {
  auto& its = TheEditor().iterators;
  auto found = its.find(ToId(iterator));
  return found == its.end() ? nullptr : HandleOf(NextLive(*found->second));
}

// Erasing an id that is not in the map does nothing, so a second call with the same handle has no
// effect.
extern "C" void PcbApi_DestroyIterator(Handle iterator) {
  TheEditor().iterators.erase(ToId(iterator));
}

// Stores what to look for and runs no query yet: the objects are gathered by the first Get call,
// against the board as it is then.
extern "C" Handle PcbApi_CreateSpatialIterator(Handle board, int32_t x1, int32_t y1, int32_t x2,
                                               int32_t y2, tarsel::LayerSet layers,
                                               uint32_t kindMask) {
  if (!FindBoard(board)) return nullptr;
  Editor& e = TheEditor();
  auto it = std::make_unique<SpatialIterator>();
  it->board = ToId(board);
  // The two corners may be given in any order: x1 = 500 and x2 = 100 become the range 100 to 500.
  it->box.x1 = std::min(x1, x2);
  it->box.x2 = std::max(x1, x2);
  it->box.y1 = std::min(y1, y2);
  it->box.y2 = std::max(y1, y2);
  it->layers = layers;
  it->kindMask = kindMask;
  Id id = e.nextId++;
  e.spatialIterators.emplace(id, std::move(it));
  return ToHandle(id);
}

// Runs the query anew. The kind pointer works both ways: on entry a value other than 0 limits the
// search to that kind, on return it holds the kind of the object found. A caller that reuses the
// variable for another first call must set it again, or the last kind found becomes the filter.
extern "C" Handle PcbApi_GetFirstSpatialObject(Handle iterator, uint8_t* kind) {
  auto& its = TheEditor().spatialIterators;
  auto found = its.find(ToId(iterator));
  if (found == its.end()) return nullptr;
  RunSpatialQuery(*found->second, kind ? *kind : 0);
  return HandleOf(NextSpatial(*found->second, kind));
}

extern "C" Handle PcbApi_GetNextSpatialObject(Handle iterator, uint8_t* kind) {
  auto& its = TheEditor().spatialIterators;
  auto found = its.find(ToId(iterator));
  if (found == its.end()) return nullptr;
  // The incoming kind counts as a filter just when this call is the one that starts the walk.
  // After that it is purely an output, since the filter was applied when the list was made.
  if (!found->second->queried) RunSpatialQuery(*found->second, kind ? *kind : 0);
  return HandleOf(NextSpatial(*found->second, kind));
}

extern "C" void PcbApi_DestroySpatialIterator(Handle iterator) {
  TheEditor().spatialIterators.erase(ToId(iterator));
}

// ---- primitives ----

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

// Works on an object of any kind through the fields of the base struct, for callers that do not
// know or care which primitive they hold.
extern "C" int32_t PcbApi_QueryPrimitive(uint8_t mode, Handle h, uint16_t* flags,
                                         uint16_t* stateWord, uint8_t* layer, Handle* net,
                                         Handle* component, uint8_t* stateByte) {
  Object* o = FindObject(h);
  NetArg n;
  if (!o || !ModeOk(mode) || !n.Check(mode, net)) return kFail;
  // Any object can be told to leave its net, but joining one is limited to primitives. The typed
  // functions need no such test, because their look-up has already fixed the kind.
  if (n.given && n.net && !IsPrimitiveKind(o->kind)) return kFail;
  Common(ExFor(mode), o, flags, stateWord, layer, net, stateByte, component, n);
  if (mode != tarsel::SyncRead) Reindex(o);
  return kOk;
}

extern "C" int32_t PcbApi_QueryTrack(uint8_t mode, Handle h, uint16_t* flags, uint16_t* stateWord,
                                     uint8_t* layer, Handle* net, uint8_t* stateByte,
                                     Handle* component, int32_t* x, int32_t* y, int32_t* x2,
                                     int32_t* y2, int32_t* width, Handle* polygon,
                                     int32_t* extra1, int32_t* extra2) {
  Track* t = FindAs<Track>(h, kTrack);
  NetArg n;
  // The mode, net and polygon are all checked before the first field is touched, so a refused
  // write leaves the track exactly as it was. The other functions for primitives keep the same
  // order.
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
  // One call after the last field, so that the index takes the final ends and width together
  // instead of a half-moved track.
  if (!ex.read) Reindex(t);
  return kOk;
}

extern "C" int32_t PcbApi_QueryArc(uint8_t mode, Handle h, uint16_t* flags, uint16_t* stateWord,
                                   uint8_t* layer, Handle* net, uint8_t* stateByte,
                                   Handle* component, int32_t* x, int32_t* y, int32_t* radius,
                                   double* startAngle, double* endAngle, int32_t* width,
                                   Handle* polygon) {
  Arc* a = FindAs<Arc>(h, kArc);
  NetArg n;
  // As with tracks, the polygon handle is checked up front because ExPolygon stores what it is
  // given without looking it up.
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
  // A write can change centre, radius, angles and width at once, so the index is brought in step
  // after them.
  if (!ex.read) Reindex(a);
  return kOk;
}

extern "C" int32_t PcbApi_QueryVia(uint8_t mode, Handle h, uint16_t* flags, uint16_t* stateWord,
                                   uint8_t* layer, Handle* net, uint8_t* stateByte,
                                   Handle* component, int32_t* x, int32_t* y, int32_t* size,
                                   int32_t* holeSize, uint8_t* viaByte1, uint8_t* viaByte2) {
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
  if (!ex.read) Reindex(v);
  return kOk;
}

extern "C" int32_t PcbApi_QueryPad(uint8_t mode, Handle h, uint16_t* flags, uint16_t* stateWord,
                                   uint8_t* layer, Handle* net, uint8_t* stateByte,
                                   Handle* component, int32_t* x, int32_t* y, int32_t* topXSize,
                                   int32_t* topYSize, int32_t* midXSize, int32_t* midYSize,
                                   int32_t* botXSize, int32_t* botYSize, int32_t* holeSize,
                                   uint8_t* topShape, uint8_t* midShape, uint8_t* botShape,
                                   ShortString* name, uint8_t* pinType, uint8_t* padFlag,
                                   double* rotation) {
  Pad* p = FindAs<Pad>(h, kPad);
  NetArg n;
  if (!p || !ModeOk(mode) || !n.Check(mode, net)) return kFail;
  Ex ex = ExFor(mode);
  Common(ex, p, flags, stateWord, layer, net, stateByte, component, n);
  ex(x, p->x);
  ex(y, p->y);
  // These are the sizes of the pad's top, middle and bottom. In stack mode 2 the signal layers
  // take their sizes from the per-layer table instead, and a write here does not alter that table.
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
  if (!ex.read) Reindex(p);
  return kOk;
}

// Switching to mode 2 changes where a pad's sizes on signal layers come from, so the table they
// are then read from is filled at that moment.
extern "C" int32_t PcbApi_QueryPadStackMode(uint8_t mode, Handle h, uint8_t* stackMode) {
  Pad* p = FindAs<Pad>(h, kPad);
  if (!p || !ModeOk(mode)) return kFail;
  // The old mode is needed to recognise the switch. On a read, or when 2 is written over 2,
  // nothing changes and the shapes already set for single layers are kept.
  uint8_t before = p->stackMode;
  ExFor(mode)(stackMode, p->stackMode);
  if (before != 2 && p->stackMode == 2) {
    // A pad that takes its own shape on every layer starts from its stack.
    Pad::LayerShapes& on = p->OnLayer();
    // Layer 1 takes the top, layer 32 the bottom and 2 to 31 the middle. With widths of 60, 50 and
    // 70, on.x[1] is 60, on.x[2] to on.x[31] are 50 and on.x[32] is 70. Values set for these
    // layers before the switch are overwritten, so single layers have to be changed after it.
    for (int l = 1; l <= 32; ++l) {
      bool top = l == 1, bottom = l == 32;
      on.x[l] = top ? p->topX : bottom ? p->botX : p->midX;
      on.y[l] = top ? p->topY : bottom ? p->botY : p->midY;
      on.shape[l] = top ? p->topShape : bottom ? p->botShape : p->midShape;
    }
  }
  if (mode != tarsel::SyncRead) Reindex(p);
  return kOk;
}

namespace {
// Size and shape of a pad or via on a layer; false for a layer above 82.
bool OnLayer(Object* o, uint8_t layer, int32_t& xs, int32_t& ys, uint8_t& shape) {
  if (layer > MaxLayer) return false;
  // Zeros are the answer for a layer the pad or via does not reach. That still counts as success;
  // the return value speaks about the layer number alone.
  xs = ys = 0;
  shape = 0;
  if (o->kind == kVia) {
    auto* v = static_cast<Via*>(o);
    // A via shows its full size, as a round shape, on signal layers, on the multi-layer and on the
    // layer it is itself set to.
    if (IsSignalLayer(layer) || layer == MultiLayer || layer == v->layer) {
      xs = ys = v->size;
      shape = 1;
    }
    return true;
  }
  // The caller must have made sure that o is a pad or a via, as PadOrVia does; whatever is not a
  // via is taken for a pad.
  auto* p = static_cast<Pad*>(o);
  // The per-layer table is used for signal layers alone. In mode 2 the multi-layer and the planes
  // still go on to the cases below and get the top and middle sizes.
  if (p->stackMode == 2 && IsSignalLayer(layer)) {
    xs = p->XOnLayer(layer);
    ys = p->YOnLayer(layer);
    shape = p->ShapeOnLayer(layer);
    return true;
  }
  // A pad set to a single layer exists there alone and uses its top size, whichever layer that is.
  if (p->layer != MultiLayer) {
    if (layer == p->layer) {
      xs = p->topX;
      ys = p->topY;
      shape = p->topShape;
    }
    return true;
  }
  // From here the pad goes through the board. With widths of 60 at the top, 50 in the middle and
  // 70 at the bottom, the multi-layer reports 60, an inner signal layer or plane 50 and the bottom
  // layer 70.
  if (layer == TopLayer || layer == MultiLayer) {
    xs = p->topX, ys = p->topY, shape = p->topShape;
  } else if (layer == BottomLayer) {
    xs = p->botX, ys = p->botY, shape = p->botShape;
  } else if (IsSignalLayer(layer) || IsPlaneLayer(layer)) {
    xs = p->midX, ys = p->midY, shape = p->midShape;
  }
  return true;
}

// The guard for OnLayer, which casts without looking: null for any other kind as well as for an
// unknown handle.
Object* PadOrVia(Handle h) {
  Object* o = FindObject(h);
  return o && (o->kind == kPad || o->kind == kVia) ? o : nullptr;
}
}  // namespace

// A zero size with a result of 0 means the pad or via has nothing on that layer, while a result of
// 1 means a bad handle or layer number.
extern "C" int32_t PcbApi_QueryPadOrViaSizeOnLayer(Handle h, uint8_t layer, int32_t* xSize,
                                                   int32_t* ySize) {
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

// Valid in any stack mode, but PcbApi_QueryPadOrViaShapeOnLayer looks at the value just for signal
// layers of a pad in mode 2.
extern "C" int32_t PcbApi_SetPadShapeOnLayer(Handle h, uint8_t layer, uint8_t shape) {
  Pad* p = FindAs<Pad>(h, kPad);
  if (!p || layer < 1 || layer > MaxLayer) return kFail;
  // OnLayer() makes the whole table, filled with zeros, on first use. A layer that has been given
  // a shape and no size therefore has size 0 in it.
  p->OnLayer().shape[layer] = shape;
  return kOk;
}

extern "C" int32_t PcbApi_SetPadSizeOnLayer(Handle h, uint8_t layer, int32_t xSize,
                                            int32_t ySize) {
  Pad* p = FindAs<Pad>(h, kPad);
  if (!p || layer < 1 || layer > MaxLayer) return kFail;
  p->OnLayer().x[layer] = xSize;
  p->OnLayer().y[layer] = ySize;
  // A larger size on one layer can widen the pad's box, so the index has to be told.
  Reindex(p);
  return kOk;
}

extern "C" int32_t PcbApi_QueryFill(uint8_t mode, Handle h, uint16_t* flags, uint16_t* stateWord,
                                    uint8_t* layer, Handle* net, uint8_t* stateByte,
                                    Handle* component, int32_t* x, int32_t* y, int32_t* x2,
                                    int32_t* y2, Handle* polygon, double* rotation) {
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
  if (!ex.read) Reindex(f);
  return kOk;
}

extern "C" int32_t PcbApi_QueryText(uint8_t mode, Handle h, uint16_t* flags, uint16_t* stateWord,
                                    uint8_t* layer, Handle* net, uint8_t* stateByte,
                                    Handle* component, int32_t* x, int32_t* y, int32_t* height,
                                    int32_t* textValue, double* rotation, uint8_t* textFlag,
                                    ShortString* text, int32_t* width, int32_t* extra1,
                                    int32_t* extra2) {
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
  if (!ex.read) Reindex(t);
  return kOk;
}

// Serves polygons and board outlines alike. It takes no component handle, so Common is given nil
// there and the owner is not reported.
extern "C" int32_t PcbApi_QueryPolygon(uint8_t mode, Handle h, uint16_t* flags,
                                       uint16_t* stateWord, uint8_t* layer, Handle* net,
                                       uint8_t* stateByte, uint8_t* option2, uint8_t* option3,
                                       uint8_t* typeFlag, int32_t* hatchDimension1,
                                       int32_t* hatchDimension2, uint8_t* hatchStyle,
                                       uint8_t* option5, int32_t* value3, uint8_t* option1,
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
  // On a read the incoming count is not taken as the room available: the whole outline is copied,
  // so the array must be large enough for it. Calling first with nil segments yields the count to
  // allocate; an outline written through this function has no more than MaxPolygonSegments
  // entries.
  if (ex.read) {
    if (segmentCount) *segmentCount = static_cast<int32_t>(p->segments.size());
    if (segments && !p->segments.empty())
      std::copy(p->segments.begin(), p->segments.end(), segments);
  } else if (segmentCount) {
    // The outline holds at most 501 vertices; a count outside 0..501 keeps
    // what fits and reports the write as failed.
    int32_t count = *segmentCount;
    // A count of 600 stores the first 501 vertices and returns failure, and -3 empties the outline
    // and returns failure. The other fields have already been written by then and stay written.
    if (count < 0 || count > tarsel::MaxPolygonSegments) result = kFail;
    count = std::clamp<int32_t>(count, 0, tarsel::MaxPolygonSegments);
    // A count without an array clears the outline, whatever the count says. To leave the outline
    // alone, the count pointer has to be nil.
    if (!segments) count = 0;
    p->segments.assign(segments, segments + count);
  }
  if (!ex.read) Reindex(p);
  return result;
}

// ---- group objects ----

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

// Reads or writes a component as a whole. Unlike the primitives it does not go through Common, as
// it takes no net or owner.
extern "C" int32_t PcbApi_QueryComponent(uint8_t mode, Handle h, uint16_t* flags,
                                         uint16_t* stateWord, uint8_t* layer, uint8_t* stateByte,
                                         Handle* nameText, Handle* commentText,
                                         ShortString* pattern, uint8_t* optionByte1,
                                         uint8_t* optionByte2, int32_t* x, int32_t* y,
                                         int32_t* componentValue, double* rotation,
                                         uint8_t* extraByte1) {
  Component* c = FindAs<Component>(h, kComponent);
  if (!c || !ModeOk(mode)) return kFail;
  Ex ex = ExFor(mode);
  // Taken before the exchange below overwrites them: the members are moved by the difference
  // between the old and the new placement, which could not be worked out afterwards.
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
  // SyncWriteAll alone carries the members along. The other write mode changes the component's
  // reference point and rotation and leaves its primitives where they are, which suits a caller
  // that positions them itself.
  if (mode == tarsel::SyncWriteAll) MoveComponentMembers(c, oldX, oldY, oldRotation);
  return kOk;
}

extern "C" int32_t PcbApi_QueryComponentEx(uint8_t mode, Handle h, int32_t* extraValue3,
                                           uint8_t* extraByte2, uint8_t* extraByte3,
                                           int32_t* extraValue4) {
  Component* c = FindAs<Component>(h, kComponent);
  if (!c || !ModeOk(mode)) return kFail;
  Ex ex = ExFor(mode);
  ex(extraValue3, c->extraValue3);
  ex(extraByte2, c->extraByte2);
  ex(extraByte3, c->extraByte3);
  ex(extraValue4, c->extraValue4);
  return kOk;
}

extern "C" int32_t PcbApi_QueryComponentSourceLinks(uint8_t mode, Handle h, ShortString* link1,
                                                    ShortString* link2, ShortString* link3,
                                                    ShortString* link4, ShortString* link5,
                                                    ShortString* link6, ShortString* link7) {
  Component* c = FindAs<Component>(h, kComponent);
  if (!c || !ModeOk(mode)) return kFail;
  Ex ex = ExFor(mode);
  ShortString* links[] = {link1, link2, link3, link4, link5, link6, link7};
  for (int i = 0; i < 7; ++i) ex.Str(links[i], c->sourceLinks[i]);
  return kOk;
}

extern "C" int32_t PcbApi_QueryNet(uint8_t mode, Handle h, uint16_t* stateWord, ShortString* name,
                                   uint8_t* netByte1, uint8_t* netByte2) {
  Net* n = FindAs<Net>(h, kNet);
  if (!n || !ModeOk(mode)) return kFail;
  Ex ex = ExFor(mode);
  ex(stateWord, n->stateWord);
  ex.Str(name, n->name);
  ex(netByte1, n->netByte1);
  ex(netByte2, n->netByte2);
  return kOk;
}

// Covers the class's own fields. The members are a list of names with functions of their own
// below.
extern "C" int32_t PcbApi_QueryClass(uint8_t mode, Handle h, uint16_t* stateWord,
                                     uint8_t* memberKind, uint8_t* classByte, ShortString* name) {
  ClassObject* c = FindAs<ClassObject>(h, kClass);
  if (!c || !ModeOk(mode)) return kFail;
  Ex ex = ExFor(mode);
  ex(stateWord, c->stateWord);
  ex(memberKind, c->memberKind);
  ex(classByte, c->classByte);
  ex.Str(name, c->name);
  return kOk;
}

// Indexes start at 0: with three members, 0 to 2 succeed and 3 fails, so a caller can count up
// until failure. A nil member pointer still tests whether the index exists.
extern "C" int32_t PcbApi_GetMemberFromClassAt(Handle h, int32_t index, ShortString* member) {
  ClassObject* c = FindAs<ClassObject>(h, kClass);
  if (!c || index < 0 || static_cast<size_t>(index) >= c->members.size()) return kFail;
  if (member) member->Assign(c->members[static_cast<size_t>(index)]);
  return kOk;
}

// Appends the name without comparing it with those already there, so adding a name twice stores it
// twice. Nor is the name looked up: it need not belong to an existing object.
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

// Its state word sits apart from the other common fields and is exchanged directly.
extern "C" int32_t PcbApi_QueryFromTo(uint8_t mode, Handle h, uint16_t* stateWord, int32_t* x,
                                      int32_t* y, uint8_t* fromByte, int32_t* x2, int32_t* y2,
                                      uint8_t* toByte, Handle* net) {
  FromTo* f = FindAs<FromTo>(h, kConnection);
  NetArg n;
  if (!f || !ModeOk(mode) || !n.Check(mode, net)) return kFail;
  Ex ex = ExFor(mode);
  ex(stateWord, f->stateWord);
  ex(x, f->x);
  ex(y, f->y);
  ex(fromByte, f->fromByte);
  ex(x2, f->x2);
  ex(y2, f->y2);
  ex(toByte, f->toByte);
  // Called for the net alone; the nil pointers make Common skip the rest, including the state word
  // already handled above.
  Common(ex, f, nullptr, nullptr, nullptr, net, nullptr, nullptr, n);
  if (!ex.read) Reindex(f);
  return kOk;
}

// Ends and net are kept as text, so there is no handle to check and the net named here need not
// exist.
extern "C" int32_t PcbApi_QueryManualFromTo(uint8_t mode, Handle h, uint16_t* stateWord,
                                            ShortString* fromText, ShortString* toText,
                                            ShortString* netText, int32_t* manualValue) {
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

extern "C" int32_t PcbApi_QueryCoordinate(uint8_t mode, Handle h, uint16_t* flags,
                                          uint16_t* stateWord, uint8_t* stateByte, int32_t* x,
                                          int32_t* y, uint8_t* layer, int32_t* v1, int32_t* v2,
                                          int32_t* v3, int32_t* v4, int32_t* v5, int32_t* v6) {
  Coordinate* c = FindAs<Coordinate>(h, kCoordinate);
  if (!c || !ModeOk(mode)) return kFail;
  Ex ex = ExFor(mode);
  ex(flags, c->flags);
  ex(stateWord, c->stateWord);
  ex(stateByte, c->stateByte);
  ex(x, c->x);
  ex(y, c->y);
  ex(layer, c->layer);
  // Puts the six separate arguments into an array to match the stored one: v1 goes with values[0]
  // and v6 with values[5].
  int32_t* v[] = {v1, v2, v3, v4, v5, v6};
  for (int i = 0; i < 6; ++i) ex(v[i], c->values[i]);
  if (!ex.read) Reindex(c);
  return kOk;
}

extern "C" int32_t PcbApi_QueryDimension(uint8_t mode, Handle h, uint16_t* flags,
                                         uint16_t* stateWord, uint8_t* stateByte, int32_t* x,
                                         int32_t* y, int32_t* a1, int32_t* a2, uint8_t* layer,
                                         int32_t* b1, int32_t* b2, int32_t* b3, int32_t* b4,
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

// Covers the dimension's remaining fields. The ones that place it belong to PcbApi_QueryDimension,
// and this function does not touch the index.
extern "C" int32_t PcbApi_QueryExtDimension(uint8_t mode, Handle h, uint8_t* dimensionKind,
                                            int32_t* d1, int32_t* d2, int32_t* d3, uint8_t* d4,
                                            int32_t* d5, ShortString* s1, uint8_t* d6,
                                            int32_t* d7, ShortString* s2, ShortString* s3,
                                            double* d8, int32_t* d9, int32_t* d10, int32_t* d11,
                                            uint8_t* d12, int32_t* d13, int32_t* d14,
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

// The count pointer is required here, since the number is all the call has to give.
extern "C" int32_t PcbApi_References_Count(Handle h, int32_t* count) {
  Dimension* d = FindAs<Dimension>(h, kDimension);
  if (!d || !count) return kFail;
  *count = static_cast<int32_t>(d->references.size());
  return kOk;
}

// Reads and writes accept different indexes. With 3 references stored, a read takes 0 to 2, while
// a write also takes 3, which makes a fourth; 4 fails because it would leave a gap. With 200
// stored, a write at 200 fails.
extern "C" int32_t PcbApi_References_At(uint8_t mode, Handle h, int32_t index, int32_t* r1,
                                        int32_t* r2, int32_t* r3, int32_t* r4) {
  Dimension* d = FindAs<Dimension>(h, kDimension);
  if (!d || !ModeOk(mode) || index < 0) return kFail;
  auto i = static_cast<size_t>(index);
  if (mode == tarsel::SyncRead) {
    if (i >= d->references.size()) return kFail;
  } else {
    // A write at the end appends; a dimension keeps at most 200 references.
    if (i > d->references.size() || i >= MaxDimensionReferences) return kFail;
    // The new entry starts as four zeros, so a value whose pointer is nil stays 0.
    if (i == d->references.size()) d->references.push_back({});
  }
  Ex ex = ExFor(mode);
  // The reference is taken after the append, because push_back may move the whole vector to new
  // memory.
  auto& r = d->references[i];
  ex(r1, r[0]);
  ex(r2, r[1]);
  ex(r3, r[2]);
  ex(r4, r[3]);
  return kOk;
}

// ---- rules ----

extern "C" int32_t PcbApi_QueryRule(uint8_t mode, Handle h, uint8_t* b1, uint8_t* b2, uint8_t* b3,
                                    uint8_t* b4, uint8_t* b5, uint8_t* b6, uint8_t* b7,
                                    ShortString* s1, ShortString* s2, ShortString* s3,
                                    ShortString* s4, uint8_t* b8, uint8_t* b9, int32_t* i1,
                                    int32_t* i2, int32_t* i3, int32_t* i4, ShortString* s5,
                                    ShortString* s6, ShortString* s7, ShortString* s8,
                                    ShortString* s9, ShortString* s10) {
  Rule* r = FindAs<Rule>(h, kRule);
  if (!r || !ModeOk(mode)) return kFail;
  // The new kind is tested before anything is written, so a refused record changes nothing.
  if (mode != tarsel::SyncRead && b1 && *b1 > MaxRuleKind) return kFail;
  Ex ex = ExFor(mode);
  // The kind passes through a local copy, so that the rule still holds its old kind when the two
  // are compared at the end.
  uint8_t kind = r->ruleKind;
  ex(b1, kind);
  ex(b2, r->ruleByte1);
  ex(b3, r->ruleByte2);
  ex(b4, r->ruleExtra);
  ex(b5, r->recordBytes[0]);
  ex(b6, r->recordBytes[1]);
  ex(b7, r->recordBytes[2]);
  ex.Str(s1, r->scope1);
  ex.Str(s2, r->scope2);
  ex.Str(s3, r->recordTexts[0]);
  ex.Str(s4, r->recordTexts[1]);
  ex(b8, r->recordBytes[3]);
  ex(b9, r->recordBytes[4]);
  ex(i1, r->ruleValue);
  ex(i2, r->recordInts[0]);
  ex(i3, r->recordInts[1]);
  ex(i4, r->recordInts[2]);
  ShortString* rest[] = {s5, s6, s7, s8, s9, s10};
  for (int i = 0; i < 6; ++i) ex.Str(rest[i], r->recordTexts[2 + i]);
  // True just after a write that changes the kind: the values of the old kind do not apply to the
  // new one, so that kind's defaults are loaded. Writing the same kind again leaves the rule's
  // values alone.
  if (kind != r->ruleKind) {
    r->ruleKind = kind;
    SetRuleDefaults(*r);
  }
  return kOk;
}

// A shorter form of PcbApi_QueryRule on the same fields; what one writes the other reads.
extern "C" int32_t PcbApi_QueryRuleEx(uint8_t mode, Handle h, uint8_t* ruleKind,
                                      uint8_t* ruleByte1, int32_t* ruleValue, uint8_t* ruleByte2,
                                      ShortString* scope1, ShortString* scope2) {
  Rule* r = FindAs<Rule>(h, kRule);
  if (!r || !ModeOk(mode)) return kFail;
  if (mode != tarsel::SyncRead && ruleKind && *ruleKind > MaxRuleKind) return kFail;
  Ex ex = ExFor(mode);
  // Held apart from the rule for the same reason as in PcbApi_QueryRule: the comparison below
  // needs the old kind.
  uint8_t kind = r->ruleKind;
  ex(ruleKind, kind);
  ex(ruleByte1, r->ruleByte1);
  ex(ruleValue, r->ruleValue);
  ex(ruleByte2, r->ruleByte2);
  ex.Str(scope1, r->scope1);
  ex.Str(scope2, r->scope2);
  if (kind != r->ruleKind) {  // a rule of another kind starts from that kind's values
    r->ruleKind = kind;
    SetRuleDefaults(*r);
  }
  return kOk;
}

extern "C" int32_t PcbApi_QueryRuleExtEx(uint8_t mode, Handle h, uint8_t* ruleExtra) {
  Rule* r = FindAs<Rule>(h, kRule);
  if (!r || !ModeOk(mode)) return kFail;
  ExFor(mode)(ruleExtra, r->ruleExtra);
  return kOk;
}

// The functions from here on each accept a single rule kind, given by the number passed to RuleOf,
// and fail for a rule of another kind. After a change of kind, the matching function has to be
// used.
extern "C" int32_t PcbApi_QueryRuleClearanceConstraint(uint8_t mode, Handle rule,
                                                       int32_t* clearance) {
  Rule* r = RuleOf(rule, 0);
  if (!r || !ModeOk(mode)) return kFail;
  ExFor(mode)(clearance, r->clearance);
  return kOk;
}

extern "C" int32_t PcbApi_QueryRuleMaxMinWidthConstraint(uint8_t mode, Handle rule,
                                                         int32_t* minWidth, int32_t* maxWidth) {
  Rule* r = RuleOf(rule, 2);
  if (!r || !ModeOk(mode)) return kFail;
  Ex ex = ExFor(mode);
  ex(minWidth, r->minWidth);
  ex(maxWidth, r->maxWidth);
  return kOk;
}

extern "C" int32_t PcbApi_QueryRuleRoutingLayersRule(uint8_t mode, Handle rule,
                                                     uint8_t* settings) {
  Rule* r = RuleOf(rule, 9);
  // The array is required here, unlike the optional field pointers elsewhere, and must have room
  // for 32 bytes in both directions.
  if (!r || !ModeOk(mode) || !settings) return kFail;
  if (mode == tarsel::SyncRead) std::copy(r->routingLayers.begin(), r->routingLayers.end(), settings);
  else std::copy(settings, settings + 32, r->routingLayers.begin());
  return kOk;
}

extern "C" int32_t PcbApi_QueryRuleRoutingTopologyRule(uint8_t mode, Handle rule,
                                                       uint8_t* topology) {
  Rule* r = RuleOf(rule, 7);
  if (!r || !ModeOk(mode)) return kFail;
  ExFor(mode)(topology, r->topology);
  return kOk;
}

extern "C" int32_t PcbApi_QueryRulePowerPlaneConnectStyleRule(uint8_t mode, Handle rule,
                                                              uint8_t* style,
                                                              int32_t* reliefExpansion,
                                                              int32_t* conductorCount,
                                                              int32_t* conductorWidth,
                                                              int32_t* airGap) {
  Rule* r = RuleOf(rule, 6);
  if (!r || !ModeOk(mode)) return kFail;
  Ex ex = ExFor(mode);
  ex(style, r->planeStyle);
  ex(reliefExpansion, r->reliefExpansion);
  ex(conductorCount, r->conductorCount);
  ex(conductorWidth, r->conductorWidth);
  ex(airGap, r->airGap);
  return kOk;
}

extern "C" int32_t PcbApi_QueryRulePasteMaskExpansionRule(uint8_t mode, Handle rule,
                                                          int32_t* expansion) {
  // Paste and solder mask rules share the expansion field; the kind, 14 here and 13 in the next
  // function, decides which of the two a value belongs to.
  Rule* r = RuleOf(rule, 14);
  if (!r || !ModeOk(mode)) return kFail;
  ExFor(mode)(expansion, r->expansion);
  return kOk;
}

extern "C" int32_t PcbApi_QueryRuleSolderMaskExpansionRule(uint8_t mode, Handle rule,
                                                           int32_t* expansion) {
  Rule* r = RuleOf(rule, 13);
  if (!r || !ModeOk(mode)) return kFail;
  ExFor(mode)(expansion, r->expansion);
  return kOk;
}

// ---- the board ----

extern "C" int32_t PcbApi_QueryBoard(uint8_t mode, Handle h, Handle* windowHandle,
                                     ShortString* fileName, uint8_t* isLibrary, int32_t* originX,
                                     int32_t* originY, int32_t* boardValue1, int32_t* boardValue2,
                                     uint8_t* measurementUnit, uint8_t* boardByte2,
                                     tarsel::BoardTailBlock* tail) {
  Document* d = FindBoard(h);
  if (!d || !ModeOk(mode)) return kFail;
  Ex ex = ExFor(mode);
  // In a write these three arguments are ignored without an error, so a caller can read the
  // record, change some fields and write it back. The window handle reads as nil.
  if (ex.read) {  // window, document name and kind belong to the editor
    if (windowHandle) *windowHandle = nullptr;
    if (fileName) fileName->Assign(d->fileName);
    if (isLibrary) *isLibrary = d->kind == DocumentKind::Library ? 1 : 0;
  }
  ex(originX, d->originX);
  ex(originY, d->originY);
  ex(boardValue1, d->boardValue1);
  ex(boardValue2, d->boardValue2);
  ex(measurementUnit, d->measurementUnit);
  ex(boardByte2, d->boardByte2);
  ex(tail, d->tail);
  return kOk;
}

// A short view of a layer whose two byte outputs can be read but not written; the colour goes both
// ways.
extern "C" int32_t PcbApi_QueryBoardLayerInfo(uint8_t mode, Handle h, uint8_t layer,
                                              uint8_t* scratch1, uint8_t* scratch2,
                                              int32_t* colour) {
  Document* d = FindBoard(h);
  if (!d || !ModeOk(mode) || layer < 1 || layer > MaxLayer) return kFail;
  LayerInfo& l = d->layers[layer];
  if (mode == tarsel::SyncRead) {
    if (scratch1) *scratch1 = l.displayed;
    // Tells whether the layer is in the stack. The layers are linked by number with 0 for none,
    // and the top layer, at the head of the chain, has no previous layer to show for it, so it is
    // tested by itself.
    if (scratch2) *scratch2 = (layer == TopLayer || l.prev != 0) ? 1 : 0;
  }
  ExFor(mode)(colour, l.colour);
  return kOk;
}

extern "C" int32_t PcbApi_QueryLayer(uint8_t mode, uint8_t layer, Handle board, ShortString* name,
                                     int32_t* copperThickness, uint8_t* layerOption,
                                     uint8_t* isDisplayed, uint8_t* prevLayer, uint8_t* nextLayer,
                                     uint8_t* layerExtra) {
  Document* d = FindBoard(board);
  if (!d || !ModeOk(mode) || layer < 1 || layer > MaxLayer) return kFail;
  Ex ex = ExFor(mode);
  LayerInfo& l = d->layers[layer];
  ex.Str(name, l.name);
  ex(copperThickness, l.copperThickness);
  ex(layerOption, l.option);
  ex(isDisplayed, l.displayed);
  ex(prevLayer, l.prev);
  ex(nextLayer, l.next);
  ex(layerExtra, l.extra);
  // The caller may have rewritten the previous and next links so that a layer in use is no longer
  // reached; this links such layers in again. The links read back afterwards can therefore differ
  // from those written.
  if (mode != tarsel::SyncRead) RepairStack(d);
  return kOk;
}

extern "C" int32_t PcbApi_QueryInternalPlane(uint8_t mode, uint8_t layer, Handle board,
                                             ShortString* name, int32_t* copperThickness,
                                             uint8_t* layerOption, uint8_t* isDisplayed,
                                             uint8_t* prevLayer, uint8_t* nextLayer,
                                             ShortString* netName) {
  Document* d = FindBoard(board);
  // Stricter than PcbApi_QueryLayer: the net name belongs to internal planes, so other layers are
  // refused.
  if (!d || !ModeOk(mode) || !IsPlaneLayer(layer)) return kFail;
  Ex ex = ExFor(mode);
  LayerInfo& l = d->layers[layer];
  ex.Str(name, l.name);
  ex(copperThickness, l.copperThickness);
  ex(layerOption, l.option);
  ex(isDisplayed, l.displayed);
  ex(prevLayer, l.prev);
  ex(nextLayer, l.next);
  ex.Str(netName, l.netName);
  // Runs after the net name has been stored, because binding a plane to a net is one of the things
  // that put it in the stack.
  if (mode != tarsel::SyncRead) RepairStack(d);
  return kOk;
}

// Leaves the links between layers alone, so the stack needs no repair after a write.
extern "C" int32_t PcbApi_QueryLayerDielectric(uint8_t mode, uint8_t layer, Handle board,
                                               ShortString* material, uint8_t* type,
                                               double* constant, int32_t* height) {
  Document* d = FindBoard(board);
  if (!d || !ModeOk(mode) || layer < 1 || layer > MaxLayer) return kFail;
  Ex ex = ExFor(mode);
  LayerInfo& l = d->layers[layer];
  ex.Str(material, l.material);
  ex(type, l.dielectricType);
  ex(constant, l.dielectricConstant);
  ex(height, l.dielectricHeight);
  return kOk;
}

// The arguments do not follow the numbering of the values: number 9, an integer, and the second
// byte come between values 4 and 5. The calls below match them by name.
extern "C" int32_t PcbApi_QueryBoardGridsEx(uint8_t mode, Handle h, uint8_t* gridByte1,
                                            uint8_t* gridUnit1, uint8_t* gridUnit2,
                                            uint8_t* gridUnit3, double* gridValue1,
                                            double* gridValue2, double* gridValue3,
                                            double* gridValue4, int32_t* gridValue9,
                                            uint8_t* gridByte2, double* gridValue5,
                                            double* gridValue6, double* gridValue7,
                                            double* gridValue8) {
  Document* d = FindBoard(h);
  if (!d || !ModeOk(mode)) return kFail;
  Ex ex = ExFor(mode);
  Grids& g = d->grids;
  ex(gridByte1, g.gridByte1);
  ex(gridUnit1, g.unit1);
  ex(gridUnit2, g.unit2);
  ex(gridUnit3, g.unit3);
  ex(gridValue1, g.v1);
  ex(gridValue2, g.v2);
  ex(gridValue3, g.v3);
  ex(gridValue4, g.v4);
  ex(gridValue9, g.v9);
  ex(gridByte2, g.gridByte2);
  ex(gridValue5, g.v5);
  ex(gridValue6, g.v6);
  ex(gridValue7, g.v7);
  ex(gridValue8, g.v8);
  return kOk;
}

namespace {
// One body for the option blocks a document stores whole: the member pointer picks the block, and
// its type must be that of the caller's. The block is copied in one piece, so to change one option
// a caller reads it, alters it and writes it back.
template <class Block>
int32_t ExBlock(uint8_t mode, Handle h, Block* block, Block Document::*member) {
  Document* d = FindBoard(h);
  if (!d || !ModeOk(mode)) return kFail;
  ExFor(mode)(block, d->*member);
  return kOk;
}
// One body for the byte tables counted from 1. Slot 0 is unused and N includes it: plotLayers has
// N = 110, so entries 1 to 109 are accepted while 0 and 110 fail.
template <size_t N>
int32_t ExEntry(uint8_t mode, Handle h, int32_t entry, uint8_t* value,
                std::array<uint8_t, N> Document::*member) {
  Document* d = FindBoard(h);
  if (!d || !ModeOk(mode) || entry < 1 || static_cast<size_t>(entry) >= N) return kFail;
  ExFor(mode)(value, (d->*member)[static_cast<size_t>(entry)]);
  return kOk;
}
}  // namespace

extern "C" int32_t PcbApi_QueryBoardOutputOptions(uint8_t mode, Handle h,
                                                  tarsel::OutputOptionsBlock* block) {
  return ExBlock(mode, h, block, &Document::output);
}
extern "C" int32_t PcbApi_QueryBoardOutputOptionsPlotLayers(uint8_t mode, Handle h, int32_t entry,
                                                            uint8_t* value) {
  return ExEntry(mode, h, entry, value, &Document::plotLayers);
}
extern "C" int32_t PcbApi_QueryBoardOutputOptionsFlipLayers(uint8_t mode, Handle h, int32_t entry,
                                                            uint8_t* value) {
  return ExEntry(mode, h, entry, value, &Document::flipLayers);
}
extern "C" int32_t PcbApi_QueryBoardGerberOptions(uint8_t mode, Handle h,
                                                  tarsel::GerberOptionsBlock* block) {
  return ExBlock(mode, h, block, &Document::gerber);
}
extern "C" int32_t PcbApi_QueryBoardPrinterOptions(uint8_t mode, Handle h,
                                                   tarsel::PrinterOptionsBlock* block) {
  return ExBlock(mode, h, block, &Document::printer);
}
extern "C" int32_t PcbApi_QueryBoardPrinterOptionsPlotterPen(uint8_t mode, Handle h, int32_t pen,
                                                             tarsel::PlotterPenBlock* block) {
  // Pens are counted from 1 like the byte tables, but an entry is a block instead of a byte, so
  // ExEntry does not fit and the range is checked here.
  Document* d = FindBoard(h);
  if (!d || !ModeOk(mode) || pen < 1 || pen > PlotterPens) return kFail;
  ExFor(mode)(block, d->pens[static_cast<size_t>(pen)]);
  return kOk;
}
extern "C" int32_t PcbApi_QueryBoardPrinterOptionsCompositeLayer(uint8_t mode, Handle h,
                                                                 int32_t layer, uint8_t* value) {
  return ExEntry(mode, h, layer, value, &Document::compositeLayers);
}
extern "C" int32_t PcbApi_QueryBoardAdvancedPlacerOptions(uint8_t mode, Handle h,
                                                          tarsel::PlacerOptionsBlock* block) {
  return ExBlock(mode, h, block, &Document::placer);
}
extern "C" int32_t PcbApi_QueryBoardEngineeringChangeOrderOptions(
    uint8_t mode, Handle h, tarsel::ChangeOrderOptionsBlock* block) {
  return ExBlock(mode, h, block, &Document::changeOrder);
}

extern "C" int32_t PcbApi_QueryBoardLayerPairsCount(Handle h, int32_t* count) {
  Document* d = FindBoard(h);
  if (!d || !count) return kFail;
  *count = static_cast<int32_t>(d->pairs.size());
  return kOk;
}

// Indexes start at 0 and must name an existing pair; a write replaces fields of that pair and
// cannot append one. Note the order of the last two arguments: byte2 comes before byte1.
extern "C" int32_t PcbApi_QueryBoardLayerPairAt(uint8_t mode, Handle h, int32_t index,
                                                uint8_t* layer1, uint8_t* layer2,
                                                uint8_t* pairByte2, uint8_t* pairByte1) {
  Document* d = FindBoard(h);
  if (!d || !ModeOk(mode) || index < 0 || static_cast<size_t>(index) >= d->pairs.size())
    return kFail;
  Ex ex = ExFor(mode);
  LayerPair& p = d->pairs[static_cast<size_t>(index)];
  ex(layer1, p.layer1);
  ex(layer2, p.layer2);
  ex(pairByte2, p.byte2);
  ex(pairByte1, p.byte1);
  return kOk;
}

// The dielectrics outside the layer stack, above and below the board, belong to the document
// itself. Those of single layers go through PcbApi_QueryLayerDielectric.
extern "C" int32_t PcbApi_QueryBoardExternalDielectrics(uint8_t mode, Handle h,
                                                        ShortString* topMaterial, uint8_t* topType,
                                                        double* topConstant, int32_t* topHeight,
                                                        ShortString* bottomMaterial,
                                                        uint8_t* bottomType,
                                                        double* bottomConstant,
                                                        int32_t* bottomHeight) {
  Document* d = FindBoard(h);
  if (!d || !ModeOk(mode)) return kFail;
  Ex ex = ExFor(mode);
  ex.Str(topMaterial, d->topDielectric.material);
  ex(topType, d->topDielectric.type);
  ex(topConstant, d->topDielectric.constant);
  ex(topHeight, d->topDielectric.height);
  ex.Str(bottomMaterial, d->bottomDielectric.material);
  ex(bottomType, d->bottomDielectric.type);
  ex(bottomConstant, d->bottomDielectric.constant);
  ex(bottomHeight, d->bottomDielectric.height);
  return kOk;
}
