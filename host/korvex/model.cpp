// The editor: its object table, the objects it makes, and the iteration
// over containers. Names kept once are in names.cpp, the objects' blocks in
// object_pools.cpp, placing in placement.cpp, geometry in geometry.cpp,
// documents in documents.cpp, the save's file in document_file.cpp.
#include "host/korvex/model.h"

#include <atomic>
#include <memory>
#include <new>

#include "host/korvex/object_pools.h"

namespace korvex {

// Made once and never destroyed: the process's end gives its memory back at
// once, instead of freeing every object of every open document one by one.
std::atomic<Editor*> madeEditor{nullptr};

// The static's own guard lets one caller build the editor. The release store pairs with the
// acquire load in TheEditor, so a caller that sees the pointer also sees the finished Editor
// behind it.
Editor& MakeEditor() {
  static Editor* editor = new Editor;
  madeEditor.store(editor, std::memory_order_release);
  return *editor;
}

namespace {
// The size of the block of an object of a kind (the kind it was made as).
size_t BlockSize(uint8_t kind);
}  // namespace

// Frees what MakeAs made: the destructor and the return of the block are separate steps, as the
// block came from a pool and not from new.
void ObjectDelete::operator()(Object* o) const {
  if (!o) return;
  // The size is read first: once the destructor has run, kind may no longer be read. It must still
  // be a kind with the struct the object was made as, or the block goes back under the wrong size.
  const size_t size = BlockSize(o->kind);
  o->~Object();
  GiveBlock(o, size);
}

// Takes ownership and puts the object at the slot its id names. An id below kFirstId has no slot,
// so the object is freed on return.
void ObjectTable::Add(ObjectPtr o) {
  const Id id = o->id;
  if (id < kFirstId) return;
  // Chunks are added until the slot exists. For slot 70000 in an empty table that makes two
  // chunks, and the object lands in chunk 1 at index 70000 - 65536 = 4464.
  while (id - kFirstId >= slotCount_) {
    chunks_.push_back(std::make_unique<ObjectPtr[]>(kChunkSlots));
    slotCount_ += kChunkSlots;
  }
  const auto slot = static_cast<size_t>(id - kFirstId);
  ObjectPtr& place = chunks_[slot >> kChunkShift][slot & (kChunkSlots - 1)];
  // An object put where another sits replaces and frees it, so the live count rises just for an
  // empty slot.
  if (!place) ++live_;
  place = std::move(o);
}

// Frees the object and leaves its slot empty; the chunk stays. Pointers to the object held in
// lists are not touched here, so it must be out of its containers first.
void ObjectTable::Erase(Id id) {
  if (id < kFirstId || id - kFirstId >= slotCount_) return;
  const auto slot = static_cast<size_t>(id - kFirstId);
  ObjectPtr& place = chunks_[slot >> kChunkShift][slot & (kChunkSlots - 1)];
  if (!place) return;
  --live_;
  place.reset();
}

Document* FindBoard(tarsel::Handle h) {
  if (!h) return nullptr;
  auto& boards = TheEditor().boards;
  auto it = boards.find(ToId(h));
  return it == boards.end() ? nullptr : it->second;
}

// Register gives each object a fresh id, so an id noted earlier cannot come to mean a later
// object.
bool IsLive(Id id) { return TheEditor().objects.Find(id) != nullptr; }
Object* IndexedObject(uint64_t id) { return TheEditor().objects.Find(id); }
IndexedBox& IndexedBoxOf(Object* o) { return o->indexedBox; }
Box CurrentBoxOf(const Object* o) { return BoundsOf(*o); }

// ---- rules ----

void SetRuleDefaults(Rule& r) {
  r.clearance = 10 * Mil;
  r.minWidth = 10 * Mil;
  r.maxWidth = 10 * Mil;
  r.routingLayers.fill(0);
  r.routingLayers[0] = 1;   // top: horizontal
  r.routingLayers[31] = 2;  // bottom: vertical
  r.topology = 0;
  r.planeStyle = 0;
  r.reliefExpansion = 20 * Mil;
  r.conductorCount = 4;
  r.conductorWidth = 10 * Mil;
  r.airGap = 10 * Mil;
  // Depends on ruleKind at the time of the call. NewObject calls this while ruleKind is still 0,
  // which gives an expansion of 0.
  r.expansion = r.ruleKind == 13 ? 4 * Mil : 0;
  r.viaWidth = 50 * Mil;
  r.viaHole = 28 * Mil;
}

// ---- objects ----

namespace {

template <class T>
std::unique_ptr<T, ObjectDelete> MakeAs(uint8_t kind) {
  static_assert(alignof(T) <= kPoolBlockAlignment, "pools hand out blocks aligned to 8 bytes");
  void* block = TakeBlock(sizeof(T));
  T* o;
  try {
    o = new (block) T();
  } catch (...) {
    // No unique_ptr owns the block yet, so a throwing constructor would leak it without this.
    GiveBlock(block, sizeof(T));
    throw;
  }
  o->kind = kind;  // tells the size of its block when it is freed
  return std::unique_ptr<T, ObjectDelete>(o);
}

// Must name the same struct for each kind as Make does: a new kind needs a case in both, or its
// block is returned with the size of a plain Object.
size_t BlockSize(uint8_t kind) {
  switch (kind) {
    case kArc:
      return sizeof(Arc);
    case kPad:
      return sizeof(Pad);
    case kVia:
      return sizeof(Via);
    case kTrack:
      return sizeof(Track);
    case kText:
      return sizeof(Text);
    case kFill:
      return sizeof(Fill);
    case kConnection:
      return sizeof(FromTo);
    case kNet:
      return sizeof(Net);
    case kComponent:
      return sizeof(Component);
    case kPolygon:
    case kBoardOutline:
      return sizeof(Polygon);
    case kDimension:
      return sizeof(Dimension);
    case kCoordinate:
      return sizeof(Coordinate);
    case kClass:
      return sizeof(ClassObject);
    case kRule:
      return sizeof(Rule);
    case kManualConnection:
      return sizeof(ManualFromTo);
    default:
      return sizeof(Object);
  }
}

// A new object of a kind (null for an unknown kind); BlockSize gives the
// size of its block from the same kind.
ObjectPtr Make(uint8_t kind) {
  switch (kind) {
    case kArc:
      return MakeAs<Arc>(kind);
    case kPad: {
      auto p = MakeAs<Pad>(kind);
      p->layer = MultiLayer;
      return p;
    }
    case kVia: {
      auto v = MakeAs<Via>(kind);
      v->layer = MultiLayer;
      return v;
    }
    case kTrack:
      return MakeAs<Track>(kind);
    case kText: {
      auto t = MakeAs<Text>(kind);
      t->layer = TopOverlay;
      return t;
    }
    case kFill:
      return MakeAs<Fill>(kind);
    case kConnection:
      return MakeAs<FromTo>(kind);
    case kNet:
      return MakeAs<Net>(kind);
    case kComponent:
      return MakeAs<Component>(kind);
    case kPolygon:
    case kBoardOutline:
      return MakeAs<Polygon>(kind);
    case kDimension:
      return MakeAs<Dimension>(kind);
    case kCoordinate:
      return MakeAs<Coordinate>(kind);
    case kClass:
      return MakeAs<ClassObject>(kind);
    case kRule:
      return MakeAs<Rule>(kind);
    case kManualConnection:
      return MakeAs<ManualFromTo>(kind);
    default:
      return nullptr;
  }
}

// Gives the object the next id and hands it to the table, which owns it from then on. The raw
// pointer is taken before the move, which empties o.
Object* Register(ObjectPtr o, uint8_t kind) {
  Editor& e = TheEditor();
  o->id = e.nextId++;
  o->kind = kind;
  // Fills in a layer still at 0, so the layers Make chose for pads, vias and texts stay.
  if (o->layer == 0 && IsPrimitiveKind(kind)) o->layer = TopLayer;
  Object* raw = o.get();
  e.objects.Add(std::move(o));
  return raw;
}

}  // namespace

// Registers the object before finishing it. A component makes two more objects by calling this
// again, so with id N its designator is N + 1 and its comment N + 2. The table may grow meanwhile,
// but c stays valid because the table holds pointers and the objects do not move.
Object* NewObject(uint8_t kind) {
  auto made = Make(kind);
  if (!made) return nullptr;
  Object* o = Register(std::move(made), kind);
  if (kind == kComponent) {
    auto* c = static_cast<Component*>(o);
    c->layer = TopLayer;
    c->nameText = static_cast<Text*>(NewObject(kText));
    c->commentText = static_cast<Text*>(NewObject(kText));
    // The back links mark both texts as owned, which is how TextOwnerOf tells them from free
    // texts.
    c->nameText->textOwner = c;
    c->commentText->textOwner = c;
  }
  if (kind == kRule) SetRuleDefaults(*static_cast<Rule*>(o));
  return o;
}

// Looks at the object's own board, then at its component's. The result is null for an unplaced
// object, and also for a member of a component that is itself unplaced.
Document* PlacedOn(const Object* o) {
  if (o->board) return o->board;
  if (o->component) return o->component->board;
  if (TextOwnerOf(o)) return nullptr;
  return nullptr;
}

// ---- iteration ----

std::vector<Id> CollectMembers(Id container, uint8_t kind) {
  std::vector<Id> out;
  // The lists are arrays of MaxKind + 1 entries, so a larger kind would index past their end.
  if (kind > MaxKind) return out;
  auto take = [&](const MemberList& list) {
    for (Object* o : list) out.push_back(o->id);
  };
  Editor& e = TheEditor();
  if (auto b = e.boards.find(container); b != e.boards.end()) {
    Document* d = b->second;
    // A library's primitives are taken from its current component alone, and there are none
    // without one. Other kinds, such as the components themselves, fall through to the document's
    // own lists.
    if (d->kind == DocumentKind::Library && IsPrimitiveKind(kind)) {
      if (d->current) take(d->current->members[kind]);
      return out;
    }
    take(d->objects[kind]);
    // Objects placed directly on the board come first, then those of each component in the order
    // of the component list.
    if (IsPrimitiveKind(kind))
      for (Object* c : d->objects[kComponent]) take(static_cast<Component*>(c)->members[kind]);
    return out;
  }
  Object* c = e.objects.Find(container);
  if (!c) return out;
  if (c->kind == kComponent) {
    take(static_cast<Component*>(c)->members[kind]);
  } else if (c->kind == kNet) {
    // A net keeps one list for all kinds, so it is filtered here, where boards and components have
    // a list per kind.
    for (Object* o : static_cast<Net*>(c)->members)
      if (o->kind == kind) out.push_back(o->id);
  }
  return out;
}

// Tests an object's present links against the container's id, so an object moved away since its id
// was collected gives false. A board counts what sits in its components too, through PlacedOn.
bool StillIn(Id container, const Object* o) {
  Editor& e = TheEditor();
  if (auto b = e.boards.find(container); b != e.boards.end()) return PlacedOn(o) == b->second;
  if (o->component && o->component->id == container) return true;
  if (o->net && o->net->id == container) return true;
  return false;
}

}  // namespace korvex
