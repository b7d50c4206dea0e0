// Shared set-up for the editor tests: the PcbApi functions as the editor
// exports them, a fresh editor for every test, and small helpers that make
// objects through the C functions the way the importer does.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "host/korvex/inspect.h"
#include "host/korvex/korvex.h"
#include "tarsel/pcbapi.h"

// Declares the C entry points, then gives tests a fixture and helpers that drive the editor
// through them. Each data struct holds one kind of object's fields, and its Exchange function
// passes all their addresses in a single call, so one struct serves both reading and writing. Most
// Make helpers create an object, read it, change a few fields, write it back and only then add it
// to a container. The fixture closes all documents around each test, so handles must not be
// carried from one test to the next.
TARSEL_PCBAPI_FUNCTIONS(TARSEL_PCBAPI_DECLARE)

namespace korvex_test {

using tarsel::Handle;
using tarsel::ShortString;
constexpr uint8_t kRead = tarsel::SyncRead;
constexpr uint8_t kWrite = tarsel::SyncWrite;
// BuildSample uses this mode to place its component. Writing x = 500 mil this way also shifts the
// members: the pad made at 100 mil is expected at 600 mil in the JSON.
constexpr uint8_t kWriteAll = tarsel::SyncWriteAll;
// Coordinates are 32-bit counts of 1/10000 mil, so 500 * kMil is 5,000,000. The product overflows
// int32_t above 214,748 mil.
constexpr int32_t kMil = 10000;

class EditorTest : public ::testing::Test {
 protected:
  // Closing before the test as well as after it means a test starts with no open document,
  // whatever ran earlier.
  void SetUp() override { korvex::CloseAllDocuments(); }
  void TearDown() override { korvex::CloseAllDocuments(); }

  // A new board, made current.
  Handle NewBoard(const std::string& name = "C:\\Designs\\Board.PcbDoc") {
    doc_ = korvex::CreateDocument(korvex::DocumentKind::Board, name);
    korvex::SetCurrentDocument(doc_);
    return korvex::BoardHandleOf(doc_);
  }

  // Stays null until NewBoard or the test sets it. CloseAllDocuments does not reset it, so a test
  // that closes documents midway must assign it again before using it.
  korvex::Document* doc_ = nullptr;
};

struct TrackData {
  uint16_t flags = 0, stateWord = 0;
  uint8_t layer = 1;
  Handle net = nullptr;
  uint8_t stateByte = 0;
  Handle component = nullptr;
  int32_t x = 0, y = 0, x2 = 0, y2 = 0, width = 10 * kMil;
  Handle polygon = nullptr;
  int32_t extra1 = 0, extra2 = 0;
};

inline int32_t ExchangeTrack(uint8_t mode, Handle h, TrackData& t) {
  return PcbApi_QueryTrack(mode, h, &t.flags, &t.stateWord, &t.layer, &t.net, &t.stateByte, &t.component, &t.x, &t.y,
                           &t.x2, &t.y2, &t.width, &t.polygon, &t.extra1, &t.extra2);
}

// A track made, written and (when board is given) added.
inline Handle MakeTrack(Handle board, uint8_t layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                        int32_t width = 10 * kMil) {
  Handle h = PcbApi_CreateObject(4);
  TrackData t;
  // Reading first lets the write below send back the object's own values for the fields this
  // helper leaves alone, rather than the struct's initial ones.
  ExchangeTrack(kRead, h, t);
  t.layer = layer, t.x = x1, t.y = y1, t.x2 = x2, t.y2 = y2, t.width = width;
  ExchangeTrack(kWrite, h, t);
  // With a null board the object exists but has no container. SameDocumentSameBytes uses that to
  // shift later handles without changing the saved document.
  if (board) PcbApi_AddObjectToContainer(board, h);
  return h;
}

struct ViaData {
  uint16_t flags = 0, stateWord = 0;
  uint8_t layer = 74;
  Handle net = nullptr;
  uint8_t stateByte = 0;
  Handle component = nullptr;
  int32_t x = 0, y = 0, size = 50 * kMil, hole = 28 * kMil;
  uint8_t b1 = 0, b2 = 0;
};

inline int32_t ExchangeVia(uint8_t mode, Handle h, ViaData& v) {
  return PcbApi_QueryVia(mode, h, &v.flags, &v.stateWord, &v.layer, &v.net, &v.stateByte, &v.component, &v.x, &v.y,
                         &v.size, &v.hole, &v.b1, &v.b2);
}

inline Handle MakeVia(Handle board, int32_t x, int32_t y, int32_t size = 50 * kMil) {
  Handle h = PcbApi_CreateObject(3);
  ViaData v;
  ExchangeVia(kRead, h, v);
  // The hole is not a parameter: it goes back as the read left it, even when the size is smaller
  // than usual.
  v.x = x, v.y = y, v.size = size;
  ExchangeVia(kWrite, h, v);
  if (board) PcbApi_AddObjectToContainer(board, h);
  return h;
}

struct PadData {
  uint16_t flags = 0, stateWord = 0;
  uint8_t layer = 74;
  Handle net = nullptr;
  uint8_t stateByte = 0;
  Handle component = nullptr;
  int32_t x = 0, y = 0, tx = 0, ty = 0, mx = 0, my = 0, bx = 0, by = 0, hole = 0;
  uint8_t ts = 0, ms = 0, bs = 0;
  ShortString name;
  uint8_t pinType = 0, padFlag = 0;
  double rotation = 0;
};

inline int32_t ExchangePad(uint8_t mode, Handle h, PadData& p) {
  return PcbApi_QueryPad(mode, h, &p.flags, &p.stateWord, &p.layer, &p.net, &p.stateByte, &p.component, &p.x, &p.y,
                         &p.tx, &p.ty, &p.mx, &p.my, &p.bx, &p.by, &p.hole, &p.ts, &p.ms, &p.bs, &p.name, &p.pinType,
                         &p.padFlag, &p.rotation);
}

inline Handle MakePad(Handle container, int32_t x, int32_t y, const std::string& name = "1", uint8_t layer = 74,
                      uint8_t shape = 1, int32_t size = 60 * kMil) {
  Handle h = PcbApi_CreateObject(2);
  PadData p;
  ExchangePad(kRead, h, p);
  p.x = x, p.y = y, p.layer = layer, p.ts = p.ms = p.bs = shape;
  p.tx = p.ty = p.mx = p.my = p.bx = p.by = size;
  p.name.Assign(name);
  ExchangePad(kWrite, h, p);
  if (container) PcbApi_AddObjectToContainer(container, h);
  return h;
}

struct ArcData {
  uint16_t flags = 0, stateWord = 0;
  uint8_t layer = 1;
  Handle net = nullptr;
  uint8_t stateByte = 0;
  Handle component = nullptr;
  int32_t x = 0, y = 0, radius = 0;
  double start = 0, end = 0;
  int32_t width = 0;
  Handle polygon = nullptr;
};

inline int32_t ExchangeArc(uint8_t mode, Handle h, ArcData& a) {
  return PcbApi_QueryArc(mode, h, &a.flags, &a.stateWord, &a.layer, &a.net, &a.stateByte, &a.component, &a.x, &a.y,
                         &a.radius, &a.start, &a.end, &a.width, &a.polygon);
}

inline Handle MakeArc(Handle board, uint8_t layer, int32_t x, int32_t y, int32_t r, double start, double end,
                      int32_t width = 10 * kMil) {
  Handle h = PcbApi_CreateObject(1);
  ArcData a;
  ExchangeArc(kRead, h, a);
  a.layer = layer, a.x = x, a.y = y, a.radius = r, a.start = start, a.end = end, a.width = width;
  ExchangeArc(kWrite, h, a);
  if (board) PcbApi_AddObjectToContainer(board, h);
  return h;
}

struct TextData {
  uint16_t flags = 0, stateWord = 0;
  uint8_t layer = 33;
  Handle net = nullptr;
  uint8_t stateByte = 0;
  Handle component = nullptr;
  int32_t x = 0, y = 0, height = 0, textValue = 0;
  double rotation = 0;
  uint8_t textFlag = 0;
  ShortString text;
  int32_t width = 0, extra1 = 0, extra2 = 0;
};

inline int32_t ExchangeText(uint8_t mode, Handle h, TextData& t) {
  return PcbApi_QueryText(mode, h, &t.flags, &t.stateWord, &t.layer, &t.net, &t.stateByte, &t.component, &t.x, &t.y,
                          &t.height, &t.textValue, &t.rotation, &t.textFlag, &t.text, &t.width, &t.extra1, &t.extra2);
}

struct ComponentData {
  uint16_t flags = 0, stateWord = 0;
  uint8_t layer = 1, stateByte = 0;
  // These are handles of separate text objects. To change the designator, read the component, then
  // read and write the text behind nameText with ExchangeText.
  Handle nameText = nullptr, commentText = nullptr;
  ShortString pattern;
  // Nonzero option1 draws the designator in the SVG and nonzero option2 the comment, each
  // independently of the other.
  uint8_t option1 = 0, option2 = 0;
  int32_t x = 0, y = 0, value = 0;
  double rotation = 0;
  uint8_t extraByte1 = 0;
};

inline int32_t ExchangeComponent(uint8_t mode, Handle h, ComponentData& c) {
  return PcbApi_QueryComponent(mode, h, &c.flags, &c.stateWord, &c.layer, &c.stateByte, &c.nameText, &c.commentText,
                               &c.pattern, &c.option1, &c.option2, &c.x, &c.y, &c.value, &c.rotation, &c.extraByte1);
}

inline Handle MakeNet(Handle board, const std::string& name) {
  Handle h = PcbApi_CreateObject(8);
  uint16_t sw = 0;
  ShortString n(name);
  uint8_t b1 = 0, b2 = 0;
  // Unlike the other helpers this writes without reading first, so the state word and both bytes
  // are sent as zero.
  PcbApi_QueryNet(kWrite, h, &sw, &n, &b1, &b2);
  if (board) PcbApi_AddObjectToContainer(board, h);
  return h;
}

inline std::string NetName(Handle net) {
  uint16_t sw = 0;
  ShortString n;
  uint8_t b1 = 0, b2 = 0;
  PcbApi_QueryNet(kRead, net, &sw, &n, &b1, &b2);
  return n.Str();
}

// Every object an iterator over (container, kind) gives, in order.
inline std::vector<Handle> Iterate(Handle container, uint8_t kind) {
  std::vector<Handle> out;
  Handle it = PcbApi_CreateIterator(container, kind, 0, 0);
  // A null handle ends the walk, so an empty container gives an empty vector. Collecting first
  // lets callers change the container with no iterator open.
  for (Handle o = PcbApi_GetFirstObject(it); o; o = PcbApi_GetNextObject(it)) out.push_back(o);
  PcbApi_DestroyIterator(it);
  return out;
}

// Builds a set from layer codes: Layers({1, 32}) includes codes 1 and 32, and an empty list
// returns the set as constructed.
inline tarsel::LayerSet Layers(std::initializer_list<int> codes) {
  tarsel::LayerSet s;
  for (int c : codes) s.Include(c);
  return s;
}

}  // namespace korvex_test
