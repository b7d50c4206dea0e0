// PcbApi_*: objects, containers and iterators.
#include "host/korvex/pcbapi_internal.h"

using namespace korvex;
using namespace korvex::api;

// Creates, destroys, groups and walks the editor's objects for callers that hold only handles.
// Each object or container handle is looked up on entry, and a failed look-up comes back as 1, nil
// or 0. Iterators are owned by maps in the editor, take their ids from its nextId counter, and
// keep object ids instead of pointers, so a step looks its object up again and passes over one
// destroyed meanwhile. A first call builds the list anew and rewinds, and next calls carry on from
// the stored position.
extern "C" Handle PcbApi_CreateObject(uint8_t kind) { return HandleOf(NewObject(kind)); }

// ruleKind is set before SetRuleDefaults because the default values depend on the kind.
extern "C" Handle PcbApi_CreateRuleObject(uint8_t ruleKind) {
  if (ruleKind > MaxRuleKind) return nullptr;
  auto* r = static_cast<Rule*>(NewObject(kRule));
  r->ruleKind = ruleKind;
  SetRuleDefaults(*r);
  return HandleOf(r);
}

extern "C" Handle PcbApi_CreateClassObjectEx(uint8_t memberKind) {
  auto* c = static_cast<ClassObject*>(NewObject(kClass));
  c->memberKind = memberKind;
  return HandleOf(c);
}

extern "C" int32_t PcbApi_DestroyObject(Handle object) {
  Object* o = FindObject(object);
  return o && DestroyObject(o) ? kOk : kFail;
}

extern "C" int32_t PcbApi_AddObjectToContainer(Handle container, Handle object) {
  Object* o = FindObject(object);
  if (!o) return kFail;
  // Boards and objects take their handles from one count: a container that
  // is an object is no board (the look-up of an object is the cheaper one).
  Object* c = FindObject(container);
  if (!c) {
    Document* d = FindBoard(container);
    return d && AddToBoard(d, o) ? kOk : kFail;
  }
  // Without this test a component or net could be offered to itself as a member.
  if (c == o) return kFail;
  if (c->kind == kComponent) return AddToComponent(static_cast<Component*>(c), o) ? kOk : kFail;
  if (c->kind == kNet) return AddToNet(static_cast<Net*>(c), o) ? kOk : kFail;
  return kFail;
}

// The first handle may also name an object such as a component. RemoveFrom gets either the object
// or the board, with nil for the other.
extern "C" int32_t PcbApi_DeleteObjectFromContainer(Handle board, Handle object) {
  Object* o = FindObject(object);
  if (!o) return kFail;
  if (Document* d = FindBoard(board)) return RemoveFrom(nullptr, d, o) ? kOk : kFail;
  Object* c = FindObject(board);
  return c && RemoveFrom(c, nullptr, o) ? kOk : kFail;
}

extern "C" uint8_t PcbApi_GetObjectIdFromObjectHandle(Handle object) {
  Object* o = FindObject(object);
  return o ? o->kind : 0;
}

extern "C" int32_t PcbApi_QueryObjectBoundingRectangle(Handle object, int32_t* v1, int32_t* v2, int32_t* v3,
                                                       int32_t* v4) {
  Object* o = FindObject(object);
  if (!o || !(IsPrimitiveKind(o->kind) || o->kind == kComponent)) return kFail;
  Box b = BoundsOf(*o);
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

extern "C" int32_t PcbApi_QueryObjectGraphicallyInvalidate(Handle object) { return FindObject(object) ? kOk : kFail; }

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
  // Filling the list now lets PcbApi_GetNextObject work without a first call.
  it->items = CollectMembers(it->container, kind);
  Id id = e.nextId++;
  e.iterators.emplace(id, std::move(it));
  return ToHandle(id);
}

extern "C" Handle PcbApi_GetFirstObject(Handle iterator) {
  auto& its = TheEditor().iterators;
  auto found = its.find(ToId(iterator));
  if (found == its.end()) return nullptr;
  Iterator& it = *found->second;
  // Collecting again picks up members added since the iterator was made or last restarted.
  it.items = CollectMembers(it.container, it.kind);
  it.pos = 0;
  return HandleOf(NextLive(it));
}

extern "C" Handle PcbApi_GetNextObject(Handle iterator) {
  auto& its = TheEditor().iterators;
  auto found = its.find(ToId(iterator));
  return found == its.end() ? nullptr : HandleOf(NextLive(*found->second));
}

extern "C" void PcbApi_DestroyIterator(Handle iterator) { TheEditor().iterators.erase(ToId(iterator)); }

extern "C" Handle PcbApi_CreateSpatialIterator(Handle board, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                               tarsel::LayerSet layers, uint32_t kindMask) {
  if (!FindBoard(board)) return nullptr;
  Editor& e = TheEditor();
  auto it = std::make_unique<SpatialIterator>();
  it->board = ToId(board);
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

// kind works both ways: on entry a nonzero value narrows the search to that kind, and on return it
// holds the kind found. A caller that restarts with the same variable must reset it, or the search
// is limited to the last kind found.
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
  // Only a next call without a preceding search uses *kind as a filter; later ones just overwrite
  // it with the kind found.
  if (!found->second->queried) RunSpatialQuery(*found->second, kind ? *kind : 0);
  return HandleOf(NextSpatial(*found->second, kind));
}

extern "C" void PcbApi_DestroySpatialIterator(Handle iterator) { TheEditor().spatialIterators.erase(ToId(iterator)); }
