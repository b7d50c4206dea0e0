// Saving a document as JSON. The output depends only on the document: ids
// are numbered in the order of writing, objects come in insertion order,
// numbers are integers in host units or shortest round-trip doubles.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdio>
#include <map>

#include "tarsel/types.h"
#pragma GCC visibility push(default)
#include "host/korvex/korvex.h"
#pragma GCC visibility pop
#include "host/korvex/json_writer.h"
#include "host/korvex/model.h"

namespace korvex {

namespace {

using namespace json_text;

// The lowest byte is printed first, so red sits in bits 0 to 7: 0x00FF8000 gives "#0080ff". Bits
// 24 and up are dropped, so the text alone does not give the value back; Layers writes the integer
// beside it for that.
std::string ColourText(int32_t c) {
  // Seven characters and the terminating zero: a '#' and three pairs of hex digits.
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
  return buf;
}

// Appends the objects of the kinds wanted to out, in place order. Each list
// is in place order already (an object joins at its end with the next order),
// so the lists are merged.
void AppendInPlaceOrder(const KindLists& lists, bool (*want)(int), std::vector<Object*>& out) {
  // Left uninitialised: just the first n entries hold a list's next object, and n shrinks as lists
  // run out.
  std::array<Object*, MaxKind + 1> heads;
  size_t n = 0, total = 0;
  for (int k = 0; k <= MaxKind; ++k) {
    const MemberList& list = lists[static_cast<size_t>(k)];
    if (!want(k) || list.empty()) continue;
    heads[n++] = list.front();
    total += list.size();
  }
  // Reserving is for the first use of out only. Number appends one component after another to the
  // same vector, and an exact reserve at each call could force a reallocation per component where
  // push_back would grow it by steps.
  if (out.empty()) out.reserve(total);
  // A merge by smallest placeSeq. With lists 1, 4 and 2, 3 the heads go (1,2), (4,2), (4,3), (4),
  // and out receives 1, 2, 3, 4. On equal numbers the earlier head wins, as the comparison is
  // strict.
  while (n > 0) {
    size_t first = 0;
    for (size_t i = 1; i < n; ++i)
      if (heads[i]->placeSeq < heads[first]->placeSeq) first = i;
    out.push_back(heads[first]);
    heads[first] = heads[first]->placeLinks.next;
    // An exhausted list is replaced by the last head, which keeps the heads dense. When it is the
    // last one itself, the null is copied onto itself and falls outside n.
    if (!heads[first]) heads[first] = heads[--n];
  }
}

// Writes one document in two passes: Number gives the objects their ids, then Run walks the same
// lists in the same order and writes them. Run is meant to be called once per writer, because the
// vectors filled by Number are not cleared. The ids live in the objects and nextSaveKey_ is shared
// by all writers, so two saves must not overlap, and the document must not change during one.
class DocumentWriter {
 public:
  // Without a sink the text is gathered for the string that Run returns; SaveJson passes a sink to
  // have it written out in blocks.
  explicit DocumentWriter(const Document& d, DocumentBlocks* sink = nullptr) : d_(d), w_(sink) {}

  // The order of the sections is part of the numbering: changing it here means changing it in
  // Number too. Nets must come before the unplaced members, since writing the nets is what
  // collects those.
  std::string Run() {
    // Must come before anything is written, because a reference may point forward: a class,
    // component or primitive needs its id before its own section is reached.
    Number();
    w_.Open('{');
    w_.KStr("format", "korvex-document");
    w_.KInt("version", 1);
    w_.KStr("kind", d_.kind == DocumentKind::Library ? "library" : "board");
    w_.KStr("fileName", d_.fileName);
    Board();
    Layers();
    w_.Key("nets"), w_.Open('[');
    for (Object* o : d_.objects[kNet]) {
      // Once the writer has stopped, the long loops end early, but the closing brackets are still
      // issued so that its nesting stays balanced.
      if (w_.Stopped()) break;
      NetObject<6>(static_cast<Net&>(*o));
    }
    w_.Close(']');
    // Number could only reserve a key for every net member; now the real count of unplaced ones is
    // in count_, so the reserve is cut back to what was used.
    nextSaveKey_ = base_ + count_ + 1;  // every object written is numbered now
    w_.Key("classes"), w_.Open('[');
    for (Object* o : d_.objects[kClass]) ClassObj(static_cast<ClassObject&>(*o));
    w_.Close(']');
    w_.Key("rules"), w_.Open('[');
    for (Object* o : d_.objects[kRule]) RuleObj(static_cast<Rule&>(*o));
    w_.Close(']');
    if (d_.kind == DocumentKind::Library) {
      w_.Key("currentComponent");
      // A library without a current component gets a null here; a board has no such key at all.
      Ref(d_.current);
    }
    w_.Key("components"), w_.Open('[');
    // n selects the component's slice of members_, so this loop must visit the components in the
    // order in which Number did.
    size_t n = 0;
    for (Object* o : d_.objects[kComponent]) {
      if (w_.Stopped()) break;
      ComponentObj<6>(static_cast<Component&>(*o), n++);
    }
    w_.Close(']');
    w_.Key("primitives"), w_.Open('[');
    for (Object* o : primitives_) {
      if (w_.Stopped()) break;
      Primitive<6>(*o);
    }
    w_.Close(']');
    w_.Key("unplacedNetMembers"), w_.Open('[');
    // NetMemberId filled this list while the nets were written, and gave out the ids in this same
    // order.
    for (Object* o : unplaced_) {
      if (w_.Stopped()) break;
      Primitive<6>(*o);
    }
    w_.Close(']');
    Logs();
    w_.Close('}');
    w_.Raw("\n");
    return w_.Finish();
  }

 private:
  // Ids in the order the objects are written, but for the unplaced net
  // members (see NetMemberId). An object's id is kept in the object as
  // base_ + id; keys of earlier saves lie below base_, so an object this
  // document does not write answers null.
  void Number() {
    // Keys are 32-bit: when the next save's might not fit, every object's
    // key is dropped and numbering starts again from 0.
    const uint64_t room = TheEditor().objects.Size() + 2;
    // A save needs at most one key per live object and one for a missing object; room adds one
    // more. With 10 live objects room is 12, so numbering restarts once nextSaveKey_ exceeds
    // UINT32_MAX - 12.
    if (nextSaveKey_ > UINT32_MAX - room) {
      // Clearing the keys and restarting at 0 belong together. An old key left in an object would
      // lie above the new base_, and add would take the object for one numbered already. This
      // covers objects of all documents, not just this one.
      TheEditor().objects.ForEach([](const Object* o) { o->saveKey = 0; });
      nextSaveKey_ = 0;
    }
    // From here on a key above base_ means numbered in this save, so no object needs its key
    // cleared between saves.
    base_ = nextSaveKey_;
    auto add = [&](const Object* o) {
      if (!o) {  // a missing object takes one number, as any other would
        if (!nullNumbered_) ++count_;
        nullNumbered_ = true;
        return;
      }
      // An object can be reached twice, for instance as a component's text and again among its
      // members; it keeps the number of the first visit.
      if (o->saveKey > base_) return;  // numbered already
      // Ids start at 1: with base_ at 112 the first object gets key 113, and Ref writes 113 - 112
      // = 1.
      o->saveKey = static_cast<uint32_t>(base_ + ++count_);
    };
    quotedNets_.reserve(d_.objects[kNet].size());
    // Nets must stay the first objects numbered, as NetNameText finds a quoted name by id: the
    // third net has id 3 and its name is quotedNets_[2].
    for (Object* n : d_.objects[kNet]) {
      add(n);
      quotedNets_.push_back(Writer::Quoted(static_cast<Net*>(n)->name));
    }
    for (Object* o : d_.objects[kClass]) add(o);
    for (Object* o : d_.objects[kRule]) add(o);
    for (Object* o : d_.objects[kComponent]) {
      auto* c = static_cast<Component*>(o);
      add(c);
      // The two texts are numbered straight after their component and before its members, which is
      // how ComponentObj writes them.
      add(c->nameText);
      add(c->commentText);
      // Component n owns members_ from memberStart_[n] up to, not including, memberStart_[n + 1].
      // Components with 3, 0 and 2 primitives give starts 0, 3, 3 and 5.
      memberStart_.push_back(members_.size());
      AppendInPlaceOrder(c->members, IsPrimitiveKind, members_);
      for (size_t i = memberStart_.back(); i < members_.size(); ++i) add(members_[i]);
    }
    // The closing entry gives the last component an end, so ComponentObj can read n + 1 without a
    // special case.
    memberStart_.push_back(members_.size());
    AppendInPlaceOrder(d_.objects, IsPrimitiveKind, primitives_);
    for (Object* o : primitives_) add(o);
    // The unplaced net members are numbered last, as the nets' lists come
    // to them (NetMemberId): above all that is numbered here, below this.
    size_t netMembers = 0;
    // An upper bound: members that are placed are counted as well, though they have or will have
    // no extra key.
    for (Object* n : d_.objects[kNet]) netMembers += static_cast<Net*>(n)->members.size();
    // With base_ 100, 10 objects numbered and 6 net members this gives 117. If 2 of the 6 prove to
    // be unplaced, Run lowers it to 100 + 12 + 1 = 113 after the nets.
    nextSaveKey_ = base_ + count_ + netMembers + 1;
  }

  // The id of a member of a net, written while the nets are written. A
  // member placed nowhere (neither on a board nor in a component, nor a
  // component's own text) is an unplaced net member: it takes the next
  // number and is written at the end. A member placed in another document
  // has no id here.
  char* NetMemberId(char* p, Object* m) {
    if (!m->board && !m->component && !TextOwnerOf(m)) {
      unplaced_.push_back(m);
      // Raising count_ also raises the upper limit that RefText tests, so the new id is accepted
      // at once. A member met before in this save keeps its number.
      if (m->saveKey <= base_) m->saveKey = static_cast<uint32_t>(base_ + ++count_);
    }
    return RefText(p, m);
  }

  void Ref(const Object* o) {
    // Valid ids run from 1 to count_. With base_ 112 and count_ 40, key 115 is written as 3, while
    // key 90, left by an earlier save, is written as null.
    if (o && o->saveKey > base_ && o->saveKey <= base_ + count_)
      w_.Int(static_cast<int64_t>(o->saveKey - base_));
    else
      w_.Null();
  }
  // The same test as in Ref, for use inside an open record, where the text goes to p instead of
  // through w_. The two must agree.
  char* RefText(char* p, const Object* o) const {
    if (o && o->saveKey > base_ && o->saveKey <= base_ + count_)
      return Writer::IntText(p, static_cast<int64_t>(o->saveKey - base_));
    return Writer::NullText(p);
  }
  // Tracks, arcs and fills hold their polygon by id, so it is looked up among all objects of the
  // editor first; a polygon that this document does not write still ends as null.
  char* RefIdText(char* p, Id id) const {
    return RefText(p, id == 0 ? nullptr : TheEditor().objects.Find(id));  // no object has id 0
  }

  // Fixed blocks of bytes go out whole as hex, so their content is kept without being interpreted
  // here.
  void Board() {
    w_.Key("board"), w_.Open('{');
    w_.KInt("originX", d_.originX);
    w_.KInt("originY", d_.originY);
    w_.KInt("measurementUnit", d_.measurementUnit);
    w_.KInt("boardValue1", d_.boardValue1);
    w_.KInt("boardValue2", d_.boardValue2);
    w_.KInt("boardByte2", d_.boardByte2);
    w_.Key("tail"), w_.Hex(d_.tail.Data, sizeof d_.tail.Data);
    const Grids& g = d_.grids;
    w_.Key("grids"), w_.Open('{');
    w_.KInt("gridByte1", g.gridByte1);
    w_.KInt("unit1", g.unit1);
    w_.KInt("unit2", g.unit2);
    w_.KInt("unit3", g.unit3);
    // The eight fields are reached through pointers so that one loop can name them: index 0 is v1
    // and becomes "value1". The order of this array is therefore the meaning of the keys.
    const double* values[] = {&g.v1, &g.v2, &g.v3, &g.v4, &g.v5, &g.v6, &g.v7, &g.v8};
    for (int i = 0; i < 8; ++i) w_.KReal("value" + std::to_string(i + 1), *values[i]);
    w_.KInt("value9", g.v9);
    w_.KInt("gridByte2", g.gridByte2);
    w_.Close('}');
    Dielectric("topDielectric", d_.topDielectric);
    Dielectric("bottomDielectric", d_.bottomDielectric);
    w_.Key("options"), w_.Open('{');
    w_.Key("output"), w_.Hex(d_.output.Data, sizeof d_.output.Data);
    // These tables are indexed by a number that starts at 1, so entry 0 is skipped and the first
    // hex byte belongs to entry 1. The layer tables below and the pens follow the same rule.
    w_.Key("plotLayers"), w_.Hex(d_.plotLayers.data() + 1, PlotLayerEntries);
    w_.Key("flipLayers"), w_.Hex(d_.flipLayers.data() + 1, PlotLayerEntries);
    w_.Key("gerber"), w_.Hex(d_.gerber.Data, sizeof d_.gerber.Data);
    w_.Key("printer"), w_.Hex(d_.printer.Data, sizeof d_.printer.Data);
    w_.Key("plotterPens"), w_.Open('[');
    for (int p = 1; p <= PlotterPens; ++p) w_.Hex(d_.pens[p].Data, sizeof d_.pens[p].Data);
    w_.Close(']');
    w_.Key("compositeLayers"), w_.Hex(d_.compositeLayers.data() + 1, MaxLayer);
    w_.Key("placer"), w_.Hex(d_.placer.Data, sizeof d_.placer.Data);
    w_.Key("changeOrder"), w_.Hex(d_.changeOrder.Data, sizeof d_.changeOrder.Data);
    w_.Close('}');
    w_.Key("view"), w_.Open('{');
    w_.KBool("zoomed", d_.zoomed);
    w_.KInt("x1", d_.viewX1);
    w_.KInt("y1", d_.viewY1);
    w_.KInt("x2", d_.viewX2);
    w_.KInt("y2", d_.viewY2);
    w_.KInt("redraws", d_.redraws);
    w_.Close('}');
    w_.Close('}');
  }

  // The type needs its namespace, because inside the class the method's own name hides it.
  void Dielectric(std::string_view key, const korvex::Dielectric& x) {
    w_.Key(key), w_.Open('{');
    w_.KStr("material", x.material);
    w_.KInt("type", x.type);
    w_.KReal("constant", x.constant);
    w_.KInt("height", x.height);
    w_.Close('}');
  }

  void Layers() {
    w_.Key("layers"), w_.Open('[');
    // Every code gets an entry, used or not, so a layer's place in the array is its code less one.
    for (int code = 1; code <= MaxLayer; ++code) {
      const LayerInfo& l = d_.layers[code];
      w_.Open('{');
      w_.KInt("code", code);
      w_.KStr("name", l.name);
      w_.KStr("displayName", LayerDisplayName(code));
      w_.KInt("displayed", l.displayed);
      w_.KStr("colour", ColourText(l.colour));
      w_.KInt("colourValue", l.colour);
      w_.KInt("prev", l.prev);
      w_.KInt("next", l.next);
      w_.KInt("copperThickness", l.copperThickness);
      w_.KInt("option", l.option);
      w_.KInt("extra", l.extra);
      // The key is absent on other layers, not empty.
      if (IsPlaneLayer(code)) w_.KStr("planeNet", l.netName);
      w_.KStr("dielectricMaterial", l.material);
      w_.KInt("dielectricType", l.dielectricType);
      w_.KReal("dielectricConstant", l.dielectricConstant);
      w_.KInt("dielectricHeight", l.dielectricHeight);
      w_.Close('}');
    }
    w_.Close(']');
    // The stack, from the first layer without a layer above it that links on.
    std::vector<int> stack;
    // The loop ends with the first chain found, so one stack at most is written. A layer with
    // neither prev nor next stands alone and cannot start it; if no layer qualifies the array is
    // empty.
    for (int code = 1; code <= MaxLayer && stack.empty(); ++code) {
      if (d_.layers[code].prev != 0 || d_.layers[code].next == 0) continue;
      std::vector<bool> seen(MaxLayer + 1);
      // The range test comes before the lookup in seen, so a link of 0 or beyond MaxLayer ends the
      // walk. If layer 1 links to 2 and 2 back to 1, seen stops it at [1, 2].
      for (int l = code; l >= 1 && l <= MaxLayer && !seen[l]; l = d_.layers[l].next) {
        seen[l] = true;
        stack.push_back(l);
      }
    }
    w_.Key("layerStack"), w_.IntArray(stack);
    w_.Key("layerPairs"), w_.Open('[');
    for (auto& p : d_.pairs) {
      w_.Open('{');
      w_.KInt("layer1", p.layer1);
      w_.KInt("layer2", p.layer2);
      w_.KInt("pairByte1", p.byte1);
      w_.KInt("pairByte2", p.byte2);
      w_.Close('}');
    }
    w_.Close(']');
  }

  // For objects written key by key. HeadText writes the same three fields for records, so a change
  // to one is needed in the other.
  void Head(const Object& o) {
    w_.Key("id"), Ref(&o);
    w_.KStr("kind", KindName(o.kind));
    w_.KInt("kindCode", o.kind);
  }
  // The same fields written in records whose keys are at indent I.
  template <size_t I>
  char* HeadText(char* p, const Object& o) {
    // The id has to be first: FirstK is for a record's opening key, K for those that follow
    // another.
    p = FirstK<I, "id">(p), p = RefText(p, &o);
    p = K<I, "kind">(p), p = Writer::QuotedText(p, QuotedKind(o.kind));
    p = K<I, "kindCode">(p), p = Writer::IntText(p, o.kind);
    return p;
  }
  template <size_t I>
  static char* StateText(char* p, const Object& o) {
    // Shared by components and primitives. Like the other functions that take p, it cannot check
    // for space, so the caller's record must have been opened with enough room.
    p = K<I, "flags">(p), p = Writer::IntText(p, o.flags);
    p = K<I, "stateWord">(p), p = Writer::IntText(p, o.stateWord);
    p = K<I, "stateByte">(p), p = Writer::IntText(p, o.stateByte);
    p = K<I, "bitField2">(p), p = Writer::IntText(p, o.bitField2);
    p = K<I, "bitField3">(p), p = Writer::IntText(p, o.bitField3);
    return p;
  }
  // [a, b, c] on one line.
  static char* TripleText(char* p, int64_t a, int64_t b, int64_t c) {
    *p++ = '[';
    // Takes three integers and six more characters: the brackets and two pairs of comma and blank.
    p = Writer::IntText(p, a);
    *p++ = ',', *p++ = ' ';
    p = Writer::IntText(p, b);
    *p++ = ',', *p++ = ' ';
    p = Writer::IntText(p, c);
    *p++ = ']';
    return p;
  }

  // The keys of a net are at indent I, its members' ids at I + 2.
  template <size_t I>
  void NetObject(const Net& n) {
    // Indents are fixed at compile time, two blanks a level, and must match the real nesting. In
    // the "nets" array the depth is 2 before the record opens, so its keys stand at 2 * (2 + 1) =
    // 6.
    assert(2 * (w_.Depth() + 1) == I);
    // The name's length is unknown, so its room is added; the member list has no bound and asks
    // for more as it goes.
    char* p = w_.OpenRecord(kRecordRoom + Writer::StrRoom(n.name));
    p = HeadText<I>(p, n);
    p = K<I, "name">(p), p = Writer::StrText(p, n.name);
    p = K<I, "stateWord">(p), p = Writer::IntText(p, n.stateWord);
    p = K<I, "netByte1">(p), p = Writer::IntText(p, n.netByte1);
    p = K<I, "netByte2">(p), p = Writer::IntText(p, n.netByte2);
    p = K<I, "members">(p);
    *p++ = '[';
    if (n.members.empty()) {
      *p++ = ']';
    } else {
      // The longest item: comma, line break, indent and number. For I = 6 that is 2 + 8 +
      // kIntChars.
      constexpr size_t kItem = 2 + I + 2 + Writer::kIntChars;
      bool first = true;
      for (Object* m : n.members) {
        // p must be taken from the result, as asking for more room may move the text to another
        // buffer.
        p = w_.More(p, kItem);
        p = first ? Line<"", I + 2>(p) : Line<",", I + 2>(p);
        first = false;
        // More than formatting: this call may number the member and queue it for
        // "unplacedNetMembers".
        p = NetMemberId(p, m);
      }
      // Covers both closing lines. For I = 6 the bracket's line takes 8 characters and the brace's
      // 6, within the 16 asked for.
      p = w_.More(p, 2 * (I + 2));
      p = Line<"", I, "]">(p);
    }
    w_.EndRecord(Line<"", I - 2, "}">(p));
  }

  void ClassObj(const ClassObject& c) {
    w_.Open('{');
    Head(c);
    w_.KStr("name", c.name);
    w_.KInt("memberKind", c.memberKind);
    w_.KInt("classByte", c.classByte);
    w_.KInt("stateWord", c.stateWord);
    w_.Key("members"), w_.Open('[');
    // Class members are stored as names, so they are written as text and need no ids.
    for (auto& m : c.members) w_.Str(m);
    w_.Close(']');
    w_.Close('}');
  }

  void RuleObj(const Rule& r) {
    w_.Open('{');
    Head(r);
    w_.KInt("ruleKind", r.ruleKind);
    w_.KStr("ruleName", RuleKindName(r.ruleKind));
    w_.KStr("scope1", r.scope1);
    w_.KStr("scope2", r.scope2);
    w_.KInt("ruleByte1", r.ruleByte1);
    w_.KInt("ruleValue", r.ruleValue);
    w_.KInt("ruleByte2", r.ruleByte2);
    w_.KInt("ruleExtra", r.ruleExtra);
    w_.Key("values"), w_.Open('{');
    // Only the fields that belong to the rule's kind are written. A kind without a case gets an
    // empty "values" object, and its data is still found in "record", which is written for all
    // kinds.
    switch (r.ruleKind) {
      case 0:
        w_.KInt("clearance", r.clearance);
        break;
      case 2:
        w_.KInt("minWidth", r.minWidth);
        w_.KInt("maxWidth", r.maxWidth);
        break;
      case 6:
        w_.KInt("style", r.planeStyle);
        w_.KInt("reliefExpansion", r.reliefExpansion);
        w_.KInt("conductorCount", r.conductorCount);
        w_.KInt("conductorWidth", r.conductorWidth);
        w_.KInt("airGap", r.airGap);
        break;
      case 7:
        w_.KInt("topology", r.topology);
        break;
      case 9:
        w_.Key("layers"), w_.IntArray(r.routingLayers);
        break;
      case 11:
        w_.KInt("viaWidth", r.viaWidth);
        w_.KInt("viaHole", r.viaHole);
        break;
      case 13:
      case 14:
        w_.KInt("expansion", r.expansion);
        break;
      default:
        break;
    }
    w_.Close('}');
    w_.Key("record"), w_.Open('{');
    w_.Key("bytes"), w_.IntArray(r.recordBytes);
    w_.Key("integers"), w_.IntArray(r.recordInts);
    w_.Key("texts"), w_.Open('[');
    for (auto& t : r.recordTexts) w_.Str(t);
    w_.Close(']');
    w_.Close('}');
    w_.Close('}');
  }

  // c is the n-th component: its members in place order are those
  // numbered. Its keys are at indent I.
  template <size_t I>
  void ComponentObj(const Component& c, size_t n) {
    assert(2 * (w_.Depth() + 1) == I);
    // A component must have both texts: they are read here and again below without a test for
    // null.
    const std::string& designator = c.nameText->text.str();
    const std::string& comment = c.commentText->text.str();
    const std::string& layerName = QuotedLayer(c.layer);
    // Each string written into the record has to be counted here. A new string field needs its
    // StrRoom added, while numbers come out of kRecordRoom.
    size_t room = kRecordRoom + Writer::StrRoom(designator) + Writer::StrRoom(comment) + Writer::StrRoom(c.pattern) +
                  layerName.size();
    // Each link also needs its comma, line break and indent, for I = 6 another 12 characters. The
    // count of 7 must match the loop that writes them.
    for (size_t i = 0; i < 7; ++i) room += 2 + I + 2 + Writer::StrRoom(c.SourceLink(i));
    char* p = w_.OpenRecord(room);
    p = HeadText<I>(p, c);
    p = K<I, "designator">(p), p = Writer::StrText(p, designator);
    p = K<I, "comment">(p), p = Writer::StrText(p, comment);
    p = K<I, "pattern">(p), p = Writer::StrText(p, c.pattern);
    p = K<I, "x">(p), p = Writer::IntText(p, c.x);
    p = K<I, "y">(p), p = Writer::IntText(p, c.y);
    p = K<I, "rotation">(p), p = Writer::RealText(p, c.rotation);
    p = K<I, "layer">(p), p = Writer::IntText(p, c.layer);
    p = K<I, "layerName">(p), p = Writer::QuotedText(p, layerName);
    p = StateText<I>(p, c);
    p = K<I, "channelOffset">(p), p = Writer::IntText(p, c.channelOffset);
    p = K<I, "componentKind">(p), p = Writer::IntText(p, c.componentKind);
    p = K<I, "optionByte1">(p), p = Writer::IntText(p, c.optionByte1);
    p = K<I, "optionByte2">(p), p = Writer::IntText(p, c.optionByte2);
    p = K<I, "componentValue">(p), p = Writer::IntText(p, c.componentValue);
    p = K<I, "extraByte1">(p), p = Writer::IntText(p, c.extraByte1);
    p = K<I, "extraValue3">(p), p = Writer::IntText(p, c.extraValue3);
    p = K<I, "extraByte2">(p), p = Writer::IntText(p, c.extraByte2);
    p = K<I, "extraByte3">(p), p = Writer::IntText(p, c.extraByte3);
    p = K<I, "extraValue4">(p), p = Writer::IntText(p, c.extraValue4);
    p = K<I, "sourceLinks">(p);
    *p++ = '[';
    for (size_t i = 0; i < 7; ++i) {
      p = i == 0 ? Line<"", I + 2>(p) : Line<",", I + 2>(p);
      p = Writer::StrText(p, c.SourceLink(i));
    }
    p = Line<"", I, "]">(p);
    // Hands the text up to p back to the writer but leaves the object open. Nothing may go through
    // w_ before this, as w_ does not yet know where the record ends.
    w_.Done(p);
    // As the value of a key, the text's own keys lie one level deeper, at I + 2. The primitives
    // below sit in an array as well, hence I + 4: 8 and 10 for a component at 6.
    w_.Key("nameText"), Primitive<I + 2>(*c.nameText);
    w_.Key("commentText"), Primitive<I + 2>(*c.commentText);
    w_.Key("primitives"), w_.Open('[');
    for (size_t i = memberStart_[n]; i < memberStart_[n + 1]; ++i) Primitive<I + 4>(*members_[i]);
    w_.Close(']');
    w_.Close('}');
  }

  // A primitive whose keys are at indent I. The kinds a board holds by the
  // thousand are written as records; the others go on key by key.
  template <size_t I>
  void Primitive(const Object& o) {
    // Met at three depths: 6 in the document's own lists, 8 for a component's texts and 10 for its
    // primitives.
    assert(2 * (w_.Depth() + 1) == I);
    const std::string& layerName = QuotedLayer(o.layer);
    // The net's name is counted from its raw text whichever way NetNameText then writes it. Texts
    // and pads add their own string; strings of the rarer kinds are written after the record is
    // handed back.
    size_t room = kRecordRoom + layerName.size() + (o.net ? Writer::StrRoom(o.net->name) : 0);
    if (o.kind == kText)
      room += Writer::StrRoom(static_cast<const Text&>(o).text.str());
    else if (o.kind == kPad)
      room += Writer::StrRoom(static_cast<const Pad&>(o).name.str());
    char* p = w_.OpenRecord(room);
    p = HeadText<I>(p, o);
    p = K<I, "layer">(p), p = Writer::IntText(p, o.layer);
    p = K<I, "layerName">(p), p = Writer::QuotedText(p, layerName);
    // For a net of another document the id is null while the name is still given.
    p = K<I, "net">(p), p = RefText(p, o.net);
    p = K<I, "netName">(p), p = NetNameText(p, o.net);
    p = StateText<I>(p, o);
    switch (o.kind) {
      case kTrack: {
        auto& t = static_cast<const Track&>(o);
        p = K<I, "x1">(p), p = Writer::IntText(p, t.x);
        p = K<I, "y1">(p), p = Writer::IntText(p, t.y);
        p = K<I, "x2">(p), p = Writer::IntText(p, t.x2);
        p = K<I, "y2">(p), p = Writer::IntText(p, t.y2);
        p = K<I, "width">(p), p = Writer::IntText(p, t.width);
        p = K<I, "polygon">(p), p = RefIdText(p, t.polygon);
        p = K<I, "extraValue1">(p), p = Writer::IntText(p, t.extra1);
        p = K<I, "extraValue2">(p), p = Writer::IntText(p, t.extra2);
        break;
      }
      case kArc: {
        auto& a = static_cast<const Arc&>(o);
        p = K<I, "x">(p), p = Writer::IntText(p, a.x);
        p = K<I, "y">(p), p = Writer::IntText(p, a.y);
        p = K<I, "radius">(p), p = Writer::IntText(p, a.radius);
        p = K<I, "startAngle">(p), p = Writer::RealText(p, a.startAngle);
        p = K<I, "endAngle">(p), p = Writer::RealText(p, a.endAngle);
        p = K<I, "width">(p), p = Writer::IntText(p, a.width);
        p = K<I, "polygon">(p), p = RefIdText(p, a.polygon);
        break;
      }
      case kVia: {
        auto& v = static_cast<const Via&>(o);
        p = K<I, "x">(p), p = Writer::IntText(p, v.x);
        p = K<I, "y">(p), p = Writer::IntText(p, v.y);
        p = K<I, "size">(p), p = Writer::IntText(p, v.size);
        p = K<I, "holeSize">(p), p = Writer::IntText(p, v.holeSize);
        p = K<I, "viaByte1">(p), p = Writer::IntText(p, v.viaByte1);
        p = K<I, "viaByte2">(p), p = Writer::IntText(p, v.viaByte2);
        break;
      }
      case kPad: {
        auto& d = static_cast<const Pad&>(o);
        p = K<I, "name">(p), p = Writer::StrText(p, d.name.str());
        p = K<I, "x">(p), p = Writer::IntText(p, d.x);
        p = K<I, "y">(p), p = Writer::IntText(p, d.y);
        p = K<I, "top">(p), p = TripleText(p, d.topX, d.topY, d.topShape);
        p = K<I, "mid">(p), p = TripleText(p, d.midX, d.midY, d.midShape);
        p = K<I, "bottom">(p), p = TripleText(p, d.botX, d.botY, d.botShape);
        p = K<I, "holeSize">(p), p = Writer::IntText(p, d.holeSize);
        p = K<I, "rotation">(p), p = Writer::RealText(p, d.rotation);
        p = K<I, "pinType">(p), p = Writer::IntText(p, d.pinType);
        p = K<I, "padFlag">(p), p = Writer::IntText(p, d.padFlag);
        p = K<I, "stackMode">(p), p = Writer::IntText(p, d.stackMode);
        if (!d.plated) p = K<I, "plated">(p), p = Writer::IntText(p, 0);  // only a hole that is not
        // The value 3 is left out, here and for the paste, so a reader must take a missing key as
        // 3.
        if (d.MaskOpening() != 3) p = K<I, "maskOpening">(p), p = Writer::IntText(p, d.MaskOpening());
        if (d.PasteOpening() != 3) p = K<I, "pasteOpening">(p), p = Writer::IntText(p, d.PasteOpening());
        for (int l : {35, 36})  // a paste of the stack's own size, on its side's paste layer
          if (d.XOnLayer(l) != 0 || d.YOnLayer(l) != 0)
            p = K<I, "pasteSize">(p), p = TripleText(p, l, d.XOnLayer(l), d.YOnLayer(l));
        // The table of 32 layers goes through w_, so the record is handed back first and the
        // object closed here; falling through to EndRecord would close it twice. Each row is
        // [layer, x, y, shape].
        if (d.stackMode == 2) {
          w_.Done(p);
          w_.Key("perLayer"), w_.Open('[');
          for (int l = 1; l <= 32; ++l)
            w_.IntArray(std::array<int64_t, 4>{l, d.XOnLayer(l), d.YOnLayer(l), d.ShapeOnLayer(l)});
          w_.Close(']');
          w_.Close('}');
          return;
        }
        break;
      }
      case kFill: {
        auto& f = static_cast<const Fill&>(o);
        p = K<I, "x1">(p), p = Writer::IntText(p, f.x);
        p = K<I, "y1">(p), p = Writer::IntText(p, f.y);
        p = K<I, "x2">(p), p = Writer::IntText(p, f.x2);
        p = K<I, "y2">(p), p = Writer::IntText(p, f.y2);
        p = K<I, "rotation">(p), p = Writer::RealText(p, f.rotation);
        p = K<I, "polygon">(p), p = RefIdText(p, f.polygon);
        break;
      }
      case kText: {
        auto& t = static_cast<const Text&>(o);
        p = K<I, "text">(p), p = Writer::StrText(p, t.text.str());
        p = K<I, "x">(p), p = Writer::IntText(p, t.x);
        p = K<I, "y">(p), p = Writer::IntText(p, t.y);
        p = K<I, "height">(p), p = Writer::IntText(p, t.height);
        p = K<I, "width">(p), p = Writer::IntText(p, t.width);
        p = K<I, "rotation">(p), p = Writer::RealText(p, t.rotation);
        p = K<I, "textFlag">(p), p = Writer::IntText(p, t.textFlag);
        p = K<I, "textValue">(p), p = Writer::IntText(p, t.textValue);
        p = K<I, "extraValue1">(p), p = Writer::IntText(p, t.extra1);
        p = K<I, "extraValue2">(p), p = Writer::IntText(p, t.extra2);
        break;
      }
      case kConnection: {
        auto& c = static_cast<const FromTo&>(o);
        p = K<I, "x1">(p), p = Writer::IntText(p, c.x);
        p = K<I, "y1">(p), p = Writer::IntText(p, c.y);
        p = K<I, "x2">(p), p = Writer::IntText(p, c.x2);
        p = K<I, "y2">(p), p = Writer::IntText(p, c.y2);
        p = K<I, "fromByte">(p), p = Writer::IntText(p, c.fromByte);
        p = K<I, "toByte">(p), p = Writer::IntText(p, c.toByte);
        break;
      }
      default:
        // The remaining kinds have the common fields in the record and their own through w_, so
        // they close the object themselves and must not reach EndRecord.
        w_.Done(p);
        OtherFields(o);
        w_.Close('}');
        return;
    }
    // The common end for the kinds written wholly as a record; the brace stands one level out from
    // the keys, at I - 2.
    w_.EndRecord(Line<"", I - 2, "}">(p));
  }

  // The fields of the kinds a board holds few of.
  void OtherFields(const Object& o) {
    switch (o.kind) {
      case kPolygon:
      // A board outline is held as a Polygon and written with the same fields; "kindCode" tells
      // the two apart.
      case kBoardOutline: {
        auto& p = static_cast<const Polygon&>(o);
        w_.KInt("typeFlag", p.typeFlag), w_.KInt("hatchStyle", p.hatchStyle);
        w_.KInt("hatchDimension1", p.hatch1), w_.KInt("hatchDimension2", p.hatch2);
        // A reader has only the position to go by, so the order must stay: the fourth number is
        // option5 and the fifth value3.
        w_.Key("options"), w_.IntArray(std::array<int64_t, 5>{p.option1, p.option2, p.option3, p.option5, p.value3});
        w_.Key("segments"), w_.Open('[');
        for (auto& s : p.segments) {
          w_.Open('{');
          w_.KInt("kind", s.Kind), w_.KInt("x", s.X), w_.KInt("y", s.Y);
          w_.Key("rest"), w_.Hex(s.Rest, sizeof s.Rest);
          w_.Close('}');
        }
        w_.Close(']');
        break;
      }
      case kManualConnection: {
        auto& m = static_cast<const ManualFromTo&>(o);
        w_.KStr("fromText", m.fromText), w_.KStr("toText", m.toText);
        w_.KStr("netText", m.netText), w_.KInt("manualValue", m.manualValue);
        break;
      }
      case kCoordinate: {
        auto& c = static_cast<const Coordinate&>(o);
        w_.KInt("x", c.x), w_.KInt("y", c.y);
        w_.Key("values"), w_.IntArray(c.values);
        break;
      }
      case kDimension: {
        auto& d = static_cast<const Dimension&>(o);
        w_.KInt("x", d.x), w_.KInt("y", d.y), w_.KInt("dimensionKind", d.dimensionKind);
        // Positional too: the two a values first, then b1 to b5.
        w_.Key("values"), w_.IntArray(std::array<int64_t, 7>{d.a1, d.a2, d.b1, d.b2, d.b3, d.b4, d.b5});
        w_.Key("references"), w_.Open('[');
        for (auto& r : d.references) w_.IntArray(r);
        w_.Close(']');
        break;
      }
      // A kind not listed gets just the fields that Primitive has already written.
      default:
        break;
    }
  }

  void Logs() {
    w_.Key("events"), w_.Open('[');
    for (auto& e : d_.events) {
      w_.Open('{');
      w_.KInt("code", e.code);
      // The number is written as a word; values other than 1 and 2 read as "none".
      w_.KStr("board", e.board == 1 ? "this" : e.board == 2 ? "unknown" : "none");
      w_.KInt("source", e.source), w_.KInt("target", e.target);
      w_.Close('}');
    }
    w_.Close(']');
    w_.Key("processes"), w_.Open('[');
    for (auto& p : d_.processes) {
      w_.Open('{');
      w_.KStr("name", p.name);
      w_.KStr("parameters", p.parameters);
      w_.KBool("ok", p.ok);
      w_.Close('}');
    }
    w_.Close(']');
  }

  const Document& d_;
  Writer w_;
  // Shared by the writers of all documents, so that a key left by saving one document cannot pass
  // for an id when another is saved. It is 64 bits wide, so the reserve made by Number cannot wrap
  // before the next save tests it.
  static inline uint64_t nextSaveKey_ = 0;  // above every key handed out so far
  // An object's id is its key less base_; count_ is the highest id so far, including the number a
  // missing object takes.
  uint64_t base_ = 0;
  uint64_t count_ = 0;
  bool nullNumbered_ = false;
  // The names written over and over, quoted and escaped once per save:
  // kinds and layers by code, this document's nets by id - 1 (nets are
  // numbered first).
  std::array<std::string, 256> quotedKinds_, quotedLayers_;
  std::vector<std::string> quotedNets_;
  // Filled on first use. An empty string can stand for not yet filled, since a quoted name has at
  // least its two quotes. The references returned stay valid, as the array does not move.
  const std::string& QuotedKind(uint8_t kind) {
    std::string& q = quotedKinds_[kind];
    if (q.empty()) q = Writer::Quoted(KindName(kind));
    return q;
  }
  const std::string& QuotedLayer(uint8_t layer) {
    std::string& q = quotedLayers_[layer];
    if (q.empty()) q = Writer::Quoted(LayerDisplayName(layer));
    return q;
  }
  // The quoted name of o's net, or null.
  char* NetNameText(char* p, const Net* net) const {
    if (!net) return Writer::NullText(p);
    // For a key below base_ the subtraction wraps to a huge number, so id counts only together
    // with the test of saveKey on the next line.
    const uint64_t id = net->saveKey - base_;
    if (net->saveKey > base_ && id <= quotedNets_.size()) return Writer::QuotedText(p, quotedNets_[id - 1]);
    return Writer::StrText(p, net->name);  // a net of another document
  }
  std::vector<Object*> unplaced_;
  // The document's primitives and each component's, in place order, as
  // numbered.
  std::vector<Object*> primitives_;
  // One vector for all components, cut into slices by memberStart_.
  std::vector<Object*> members_;
  std::vector<size_t> memberStart_;
};

}  // namespace

// A null document gives an empty string, which no real document does, as its text has at least the
// outer braces.
std::string ToJson(const Document* document) {
  if (!document) return std::string();
  return DocumentWriter(*document).Run();
}

// A null document fails before the path is used. The caller may pass a null error if it does not
// want the reason.
bool SaveJson(const Document* document, const std::string& path, std::string* error) {
  if (!document) {
    if (error) *error = "no document";
    return false;
  }
  // The writer sends its text to blocks, so the string that Run returns is ignored here and
  // success is what WriteDocumentFile reports.
  return WriteDocumentFile(
      path, [&](DocumentBlocks& blocks) { DocumentWriter(*document, &blocks).Run(); }, error);
}

}  // namespace korvex
