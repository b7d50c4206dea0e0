// Shared helpers of the editor's exported PcbApi_* functions (pcbapi_*.cpp).
// Every call validates its handles against the registries and answers a stale
// or foreign handle with failure (1, or nil) instead of touching memory. Mode
// 1 reads into the caller's fields; modes 0 and 2 take them; a nil field
// pointer is skipped.
#pragma once

#include <algorithm>
#include <cctype>

#include "host/korvex/model.h"
#include "tarsel/pcbapi.h"

#pragma GCC visibility push(default)
TARSEL_PCBAPI_FUNCTIONS(TARSEL_PCBAPI_DECLARE)
#pragma GCC visibility pop

namespace korvex::api {

using tarsel::Handle;
using tarsel::ShortString;

inline constexpr int32_t kOk = 0;
inline constexpr int32_t kFail = 1;

struct Ex {
  bool read;
  template <class T>
  void operator()(T* p, T& field) const {
    if (!p) return;
    if (read)
      *p = field;
    else
      field = *p;
  }
  void Str(ShortString* p, std::string& field, size_t max = 255) const {
    if (!p) return;
    if (read)
      p->Assign(field, max);
    else
      field = std::string(p->View().substr(0, std::min<size_t>(p->Length, max)));
  }
  void Str(ShortString* p, SharedName& field, size_t max = 255) const {
    if (!p) return;
    if (read)
      p->Assign(field.str(), max);
    else
      field = p->View().substr(0, std::min<size_t>(p->Length, max));
  }
};

inline bool ModeOk(uint8_t mode) { return mode <= tarsel::SyncWriteAll; }
inline Ex ExFor(uint8_t mode) { return Ex{mode == tarsel::SyncRead}; }

inline Handle HandleOf(const Object* o) { return o ? ToHandle(o->id) : nullptr; }
inline Handle LiveHandle(Id id) { return IsLive(id) ? ToHandle(id) : nullptr; }
inline Object* OwnerOf(Object* o) { return o->component ? static_cast<Object*>(o->component) : TextOwnerOf(o); }

// A net handle in a write: absent pointer = unchanged, nil = no net.
struct NetArg {
  bool given = false;
  Net* net = nullptr;
  bool Check(uint8_t mode, Handle* p) {
    if (mode == tarsel::SyncRead || !p) return true;
    given = true;
    if (!*p) return true;
    net = FindAs<Net>(*p, kNet);
    return net != nullptr;
  }
};

// A polygon handle in a write: nil or a live polygon or board outline.
inline bool PolygonOk(uint8_t mode, Handle* p) {
  if (mode == tarsel::SyncRead || !p || !*p) return true;
  Object* o = FindObject(*p);
  return o && (o->kind == kPolygon || o->kind == kBoardOutline);
}
inline void ExPolygon(const Ex& ex, Handle* p, Id& field) {
  if (!p) return;
  if (ex.read)
    *p = LiveHandle(field);
  else
    field = ToId(*p);
}

inline void Common(const Ex& ex, Object* o, uint16_t* flags, uint16_t* stateWord, uint8_t* layer, Handle* net,
                   uint8_t* stateByte, Handle* component, const NetArg& netArg) {
  ex(flags, o->flags);
  ex(stateWord, o->stateWord);
  ex(layer, o->layer);
  ex(stateByte, o->stateByte);
  if (ex.read) {
    if (net) *net = HandleOf(o->net);
    if (component) *component = HandleOf(OwnerOf(o));
  } else if (netArg.given) {
    if (netArg.net)
      AddToNet(netArg.net, o);
    else
      LeaveNet(o);
  }
}

// Reindex after a write, skipped for an object on no board (one not yet
// added, or a member of a component that is not on one): no index holds it,
// and Reindex would leave it so.
inline void ReindexPlaced(Object* o) {
  if (o->board || (o->component && o->component->board)) Reindex(o);
}

inline bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

inline Rule* RuleOf(Handle h, uint8_t ruleKind) {
  Rule* r = FindAs<Rule>(h, kRule);
  return r && r->ruleKind == ruleKind ? r : nullptr;
}

inline Polygon* PolygonOf(Handle h) {
  Object* o = FindObject(h);
  return o && (o->kind == kPolygon || o->kind == kBoardOutline) ? static_cast<Polygon*>(o) : nullptr;
}

inline Object* NextLive(Iterator& it) {
  while (it.pos < it.items.size()) {
    Object* o = TheEditor().objects.Find(it.items[it.pos++]);
    if (!o) continue;
    if (StillIn(it.container, o)) return o;
  }
  return nullptr;
}

inline Object* NextSpatial(SpatialIterator& it, uint8_t* kind) {
  while (it.pos < it.items.size()) {
    Object* o = TheEditor().objects.Find(it.items[it.pos++]);
    if (!o) continue;
    if (kind) *kind = o->kind;
    return o;
  }
  return nullptr;
}

inline void RunSpatialQuery(SpatialIterator& it, uint8_t sought) {
  it.items.clear();
  it.pos = 0;
  it.queried = true;
  Document* d = FindBoard(ToHandle(it.board));
  if (!d) return;
  const bool library = d->kind == DocumentKind::Library;
  uint32_t mask = it.kindMask ? it.kindMask : ~0u;  // no kinds named: every kind
  if (sought) mask &= sought < 32 ? 1u << sought : 0u;
  d->index.Query(it.box, mask, [&](Object* o) {
    if (!it.layers.Contains(o->layer)) return;
    if (library && o->component != d->current) return;
    it.items.push_back(o->id);
  });
  std::sort(it.items.begin(), it.items.end());
}

inline int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace korvex::api
