// Objects placed in their containers (a board, a component, a net), moved
// between them, taken out and destroyed, the spatial index kept in step.
#include <algorithm>

#include "host/korvex/model.h"

namespace korvex {

namespace {
static_assert(MaxKind < SpatialIndex::kKinds, "every kind has its marks in an index");

// Reindex, where o was placed on document was before the change (or on
// none): an indexed or marked object is so in the index of that document.
// A change only marks the object in the index of the document it lies on;
// the index takes its box when a query asks for its kind. A marked object
// that stays where it is keeps its mark, and so its place in the order of
// the marks; an indexed one whose box is the same stays where it is.
void ReindexFrom(Object* o, Document* was) {
  if (o->kind == kComponent) {
    auto* c = static_cast<Component*>(o);
    for (auto& list : c->members)
      for (Object* m : list) ReindexFrom(m, was);
    return;
  }
  if (!IsPrimitiveKind(o->kind)) return;
  Document* d = PlacedOn(o);
  if (d) NoteLayerUse(d, o->layer);
  if (o->indexedBox.IsMarked()) {
    if (was == d) return;
    was->index.Unmark(o, o->id, o->kind);
  } else if (!(o->indexedBox == IndexedBox{})) {
    // A wide box is always indexed again: the side list keeps its whole box.
    if (was == d && !o->indexedBox.IsWide() && o->indexedBox == IndexedBox::Of(BoundsOf(*o))) return;
    was->index.Remove(o, o->id, o->indexedBox.Unpacked());
    o->indexedBox = IndexedBox{};
  }
  if (d) d->index.Mark(o, o->id, o->kind);
}
}  // namespace

void Reindex(Object* o) { ReindexFrom(o, PlacedOn(o)); }

void Unplace(Object* o) {
  Document* was = PlacedOn(o);
  if (o->board) {
    Document* d = o->board;
    d->objects[o->kind].erase(o);
    o->board = nullptr;
    if (d->current == o) {
      auto& comps = d->objects[kComponent];
      d->current = comps.empty() ? nullptr : static_cast<Component*>(comps.front());
    }
  } else if (o->component) {
    o->component->members[o->kind].erase(o);
    o->component = nullptr;
  } else {
    return;
  }
  ReindexFrom(o, was);
}

void LeaveNet(Object* o) {
  if (!o->net) return;
  o->net->members.erase(o);
  o->net = nullptr;
}

namespace {
// The next place order. Orders are 32-bit; when they run out, the placed
// objects are numbered again from 1 in the order they had, which keeps the
// order of every list.
uint32_t NextPlaceSeq() {
  Editor& e = TheEditor();
  if (e.nextPlaceSeq == UINT32_MAX) {
    std::vector<Object*> placed;
    e.objects.ForEach([&](Object* o) {
      if (o->board || o->component) placed.push_back(o);
    });
    std::sort(placed.begin(), placed.end(), [](Object* a, Object* b) { return a->placeSeq < b->placeSeq; });
    uint32_t seq = 1;
    for (Object* o : placed) o->placeSeq = seq++;
    e.nextPlaceSeq = seq;
  }
  return e.nextPlaceSeq++;
}
}  // namespace

bool AddToBoard(Document* d, Object* o) {
  if (TextOwnerOf(o) || o->kind > MaxKind) return false;
  if (d->kind == DocumentKind::Library && IsPrimitiveKind(o->kind)) {
    if (!d->current) return false;
    return AddToComponent(d->current, o);
  }
  if (o->board == d) return true;
  Unplace(o);
  d->objects[o->kind].push_back(o);
  o->board = d;
  o->placeSeq = NextPlaceSeq();
  Reindex(o);
  return true;
}

bool AddToComponent(Component* c, Object* o) {
  if (TextOwnerOf(o) || !IsPrimitiveKind(o->kind)) return false;
  if (o->component == c) return true;
  Unplace(o);
  c->members[o->kind].push_back(o);
  o->component = c;
  o->placeSeq = NextPlaceSeq();
  Reindex(o);
  return true;
}

bool AddToNet(Net* n, Object* o) {
  if (!IsPrimitiveKind(o->kind)) return false;
  if (o->net == n) return true;
  LeaveNet(o);
  n->members.push_back(o);
  o->net = n;
  return true;
}

bool RemoveFrom(Object* container, Document* board, Object* o) {
  if (board) {
    if (board->kind == DocumentKind::Library && o->component && o->component->board == board) {
      Unplace(o);
      return true;
    }
    if (o->board != board) return false;
    Unplace(o);
    return true;
  }
  if (!container) return false;
  if (container->kind == kNet) {
    if (o->net != container) return false;
    LeaveNet(o);
    return true;
  }
  if (container->kind == kComponent) {
    if (o->component != container) return false;
    Unplace(o);
    return true;
  }
  return false;
}

bool DestroyObject(Object* o) {
  if (TextOwnerOf(o)) return false;
  Editor& e = TheEditor();
  Unplace(o);
  LeaveNet(o);
  if (o->kind == kNet) {
    // The net frees the members that live nowhere else.
    auto* n = static_cast<Net*>(o);
    while (!n->members.empty()) {
      Object* m = n->members.front();
      LeaveNet(m);
      if (!m->board && !m->component && !TextOwnerOf(m)) DestroyObject(m);
    }
  }
  if (o->kind == kComponent) {
    auto* c = static_cast<Component*>(o);
    for (auto& list : c->members)
      while (!list.empty()) DestroyObject(list.front());
    for (Text* t : {c->nameText, c->commentText}) {
      t->textOwner = nullptr;
      DestroyObject(t);
    }
  }
  e.objects.Erase(o->id);
  return true;
}

}  // namespace korvex
