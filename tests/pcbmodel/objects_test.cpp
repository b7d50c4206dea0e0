/*
 * Checks the primitive objects: their exchange with the host, their accessors, the geometry
 * derived from their fields, and the functions that wrap a bare handle in an object of the right
 * class. The simple primitives share one table of cases, in which each field must hold the number
 * of its place in the host's argument list and go out again in the same place. The pad has its own
 * tests, since its read goes on to a stack mode and, in mode 2, to 32 layers. Tests that need
 * particular host answers replace single entries of the global PcbApi table, and the fixture puts
 * the defaults back afterwards.
 */
#include "pcbmodel/objects.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "pcbmodel/groups.h"
#include "pcbmodel/pcbapi_binding.h"
#include "pcbmodel/recording_host.h"
#include "pcbmodel/wrap_object.h"

namespace {

using recording::H;
using recording::TheHost;
using Strings = std::vector<std::string>;

// The base of the fixtures here that talk to the host. PrimitiveObjects and PadSync are aliases of
// it, so they give their tests a suite name of their own but share this setup unchanged.
class RecordingHostTest : public testing::Test {
 protected:
  void SetUp() override { recording::Install(); }
  // Also undoes the lambdas and functions that single tests put into the table.
  void TearDown() override { ResetPcbApiToDefaults(); }
  recording::Host& host = TheHost();
};

// --- Synchronise of each primitive -------------------------------------------------------

using PrimitiveObjects = RecordingHostTest;

TEST_F(PrimitiveObjects, BaseReadsBitFieldsThenPrimitive) {
  TPCBObject o(H(7));
  host.Filling = true;
  host.Answers["PcbApi_QueryPrimitive"] = 5;
  EXPECT_EQ(o.Synchronise(SyncRead), 5);
  EXPECT_EQ(host.Names(), (Strings{"PcbApi_GetObjectBitField2", "PcbApi_GetObjectBitField3", "PcbApi_QueryPrimitive"}));
  // The host records an argument as it arrives and fills it afterwards: *0 is the field before the
  // read, although BitField2 holds 1 once the call is over.
  EXPECT_EQ(host.Calls[0].Args, (Strings{"1", "h7", "*0"}));
  EXPECT_EQ(o.BitField2, 1);
  EXPECT_EQ(o.BitField3, 2);
  EXPECT_EQ(o.Flags, 3);
  EXPECT_EQ(o.StateWord, 4);
  EXPECT_EQ(o.Layer, 5);
  EXPECT_EQ(o.Net, H(6));
  // The base exchange has the component before the state byte. The primitives listed through
  // Common have these two the other way round, so the orders cannot be shared.
  EXPECT_EQ(o.Component, H(7));
  EXPECT_EQ(o.StateByte, 8);
}

// Every primitive exchanges its fields with the host in one call whose argument order is
// the host's. The recording host fills the out-arguments with 3, 4, 5 ... in order (1 and 2
// go to the bit fields), so each field must hold the number of its position; writing back
// sends the same numbers in the same order, in the case's write mode.
struct Field {
  const char* Name;
  // Takes the base class so that fields of different classes fit into one list, and returns text
  // so that numbers, handles and strings compare alike.
  std::function<std::string(TPCBObject&)> Value;
  std::string Expected;
};

// Builds a Field from a member pointer. The static_cast is unchecked, so a field may only be
// listed in a case whose Make creates a T or a class derived from it.
template <typename T, typename V>
Field F(const char* name, V T::*member, std::string expected) {
  return {name, [member](TPCBObject& o) { return recording::Render(static_cast<T&>(o).*member); }, std::move(expected)};
}

// One primitive's round trip. Make is a factory and not an object, because the table is built
// once, before the fixture has installed the host, and each run needs an object of its own.
struct ExchangeCase {
  const char* Name;
  std::function<std::unique_ptr<TPCBObject>()> Make;
  const char* Exchange;
  // What the fields must hold after the read.
  std::vector<Field> Read;
  // 0 for SyncWrite or 2 for SyncWriteAll; it must agree with the first entry of WriteArgs.
  uint8_t WriteMode;
  // The full argument list of the write: mode, handle, then the fields in order. The second entry
  // also serves as the handle expected in the bit field calls.
  Strings WriteArgs;
  // Runs between the read and the write; left empty by the cases that send back just what they
  // read.
  std::function<void(TPCBObject&)> BeforeWrite = nullptr;
};

// The handle is captured by value, since the returned function outlives this call.
template <typename T>
std::function<std::unique_ptr<TPCBObject>()> Make(uintptr_t handle) {
  return [handle] { return std::make_unique<T>(H(handle)); };
}

// The fields of TPCBObject every primitive but the polygon exchanges first.
std::vector<Field> Common(std::vector<Field> rest) {
  // Eight fields after the two bit fields, so they take 3 to 10 and the fields of the class itself
  // start at 11.
  std::vector<Field> fields{F("Flags", &TPCBObject::Flags, "3"),
                            F("StateWord", &TPCBObject::StateWord, "4"),
                            F("Layer", &TPCBObject::Layer, "5"),
                            F("Net", &TPCBObject::Net, "h6"),
                            F("StateByte", &TPCBObject::StateByte, "7"),
                            F("Component", &TPCBObject::Component, "h8"),
                            F("X", &TPCBObject::X, "9"),
                            F("Y", &TPCBObject::Y, "10")};
  fields.insert(fields.end(), rest.begin(), rest.end());
  return fields;
}

// The real-valued fields show up with a half, as 12.5 and 13.5 in the arc. The arc is also the one
// case written with SyncWriteAll, which shows that the mode is passed through and not fixed at 0.
const ExchangeCase kExchanges[] = {
    {"Track",
     Make<TPcbTrack>(9),
     "PcbApi_QueryTrack",
     Common({F("X2", &TPcbTrack::X2, "11"), F("Y2", &TPcbTrack::Y2, "12"), F("Width", &TPcbTrack::Width, "13"),
             F("Polygon", &TPcbTrack::Polygon, "h14"), F("ExtraValue1", &TPcbTrack::ExtraValue1, "15"),
             F("ExtraValue2", &TPcbTrack::ExtraValue2, "16")}),
     SyncWrite,
     {"0", "h9", "*3", "*4", "*5", "*h6", "*7", "*h8", "*9", "*10", "*11", "*12", "*13", "*h14", "*15", "*16"}},
    {"Arc",
     Make<TPcbArc>(3),
     "PcbApi_QueryArc",
     Common({F("Radius", &TPcbArc::Radius, "11"), F("StartAngle", &TPcbArc::StartAngle, "12.5"),
             F("EndAngle", &TPcbArc::EndAngle, "13.5"), F("Width", &TPcbArc::Width, "14"),
             F("Polygon", &TPcbArc::Polygon, "h15")}),
     SyncWriteAll,
     {"2", "h3", "*3", "*4", "*5", "*h6", "*7", "*h8", "*9", "*10", "*11", "*12.5", "*13.5", "*14", "*h15"}},
    {"Via",
     Make<TPcbVia>(4),
     "PcbApi_QueryVia",
     Common({F("Size", &TPcbVia::Size, "11"), F("HoleSize", &TPcbVia::HoleSize, "12"),
             F("ViaByte1", &TPcbVia::ViaByte1, "13"), F("ViaByte2", &TPcbVia::ViaByte2, "14")}),
     SyncWrite,
     {"0", "h4", "*3", "*4", "*5", "*h6", "*7", "*h8", "*9", "*10", "*11", "*12", "*13", "*14"}},
    {"Fill",
     Make<TPcbFill>(5),
     "PcbApi_QueryFill",
     Common({F("X2", &TPcbFill::X2, "11"), F("Y2", &TPcbFill::Y2, "12"), F("Polygon", &TPcbFill::Polygon, "h13"),
             F("Rotation", &TPcbFill::Rotation, "14.5")}),
     SyncWrite,
     {"0", "h5", "*3", "*4", "*5", "*h6", "*7", "*h8", "*9", "*10", "*11", "*12", "*h13", "*14.5"}},
    {"Text",
     Make<TPcbText>(6),
     "PcbApi_QueryText",
     Common({F("Height", &TPcbText::Height, "11"), F("TextValue", &TPcbText::TextValue, "12"),
             F("Rotation", &TPcbText::Rotation, "13.5"), F("TextFlag", &TPcbText::TextFlag, "14"),
             F("Text", &TPcbText::Text, "'s15'"), F("Width", &TPcbText::Width, "16"),
             F("ExtraValue1", &TPcbText::ExtraValue1, "17"), F("ExtraValue2", &TPcbText::ExtraValue2, "18")}),
     SyncWrite,
     {"0", "h6", "*3", "*4", "*5", "*h6", "*7", "*h8", "*9", "*10", "*11", "*12", "*13.5", "*14", "*'s15'", "*16",
      "*17", "*18"}},
    // The polygon has no component and no position of its own; its first segment is the
    // last out-argument.
    {"PolygonWithoutComponent",
     Make<TPcbPolygon>(8),
     "PcbApi_QueryPolygon",
     {F("Flags", &TPcbPolygon::Flags, "3"),
      F("StateWord", &TPcbPolygon::StateWord, "4"),
      F("Layer", &TPcbPolygon::Layer, "5"),
      F("Net", &TPcbPolygon::Net, "h6"),
      F("StateByte", &TPcbPolygon::StateByte, "7"),
      F("Option2", &TPcbPolygon::Option2, "8"),
      F("Option3", &TPcbPolygon::Option3, "9"),
      F("TypeFlag", &TPcbPolygon::TypeFlag, "10"),
      F("HatchDimension1", &TPcbPolygon::HatchDimension1, "11"),
      F("HatchDimension2", &TPcbPolygon::HatchDimension2, "12"),
      F("HatchStyle", &TPcbPolygon::HatchStyle, "13"),
      F("Option5", &TPcbPolygon::Option5, "14"),
      F("Value3", &TPcbPolygon::Value3, "15"),
      F("Option1", &TPcbPolygon::Option1, "16"),
      F("SegmentCount", &TPcbPolygon::SegmentCount, "17"),
      {"Segments[0].X",
       [](TPCBObject& o) {
         // packed: copied before rendering
         return std::to_string(int32_t{static_cast<TPcbPolygon&>(o).Segments[0].X});
       },
       "18"},
      F("Component", &TPcbPolygon::Component, "h0")},
     SyncWrite,
     {"0", "h8", "*3", "*4", "*5", "*h6", "*7", "*8", "*9", "*10", "*11", "*12", "*13", "*14", "*15", "*16", "*17",
      "*seg(0,100,200)"},
     [](TPCBObject& o) {
       // Gives the segment known contents, so that the write can be compared with seg(0,100,200)
       // and not with whatever the read left in it.
       static_cast<TPcbPolygon&>(o).Segments[0] = {0, 100, 200, {}};
     }},
};

// GoogleTest finds this by argument-dependent lookup and prints the name where it would otherwise
// dump the bytes of the case.
void PrintTo(const ExchangeCase& c, std::ostream* os) { *os << c.Name; }

// Takes the parameter through WithParamInterface because RecordingHostTest is already a
// testing::Test; TestWithParam would bring in a second one.
class PrimitiveExchanges : public RecordingHostTest, public testing::WithParamInterface<ExchangeCase> {};

// Reads with a filling host, then writes with a silent one. Two fields swapped in the read alone,
// or in the write alone, would break the match with the numbers.
TEST_P(PrimitiveExchanges, ReadAndWriteInTheHostsOrder) {
  const ExchangeCase& c = GetParam();
  std::unique_ptr<TPCBObject> o = c.Make();
  host.Filling = true;
  o->Synchronise(SyncRead);
  // The whole list is compared, so an additional or repeated call fails as well.
  EXPECT_EQ(host.Names(), (Strings{"PcbApi_GetObjectBitField2", "PcbApi_GetObjectBitField3", c.Exchange}));
  EXPECT_EQ(o->BitField2, 1);
  EXPECT_EQ(o->BitField3, 2);
  for (const Field& f : c.Read) EXPECT_EQ(f.Value(*o), f.Expected) << f.Name;

  host.Calls.clear();
  // Must be off before the write, or the host would replace the fields it is being sent.
  host.Filling = false;
  // Calling an empty std::function throws, so cases without a hook have to be skipped.
  if (c.BeforeWrite) c.BeforeWrite(*o);
  o->Synchronise(c.WriteMode);
  EXPECT_EQ(host.ArgsOf(c.Exchange), c.WriteArgs);
  const std::string mode = std::to_string(c.WriteMode);
  const std::string handle = c.WriteArgs[1];
  // The bit fields go out in the same mode and under the same handle as the main exchange.
  EXPECT_EQ(host.ArgsOf("PcbApi_GetObjectBitField2"), (Strings{mode, handle, "*1"}));
  EXPECT_EQ(host.ArgsOf("PcbApi_GetObjectBitField3"), (Strings{mode, handle, "*2"}));
}

// The names become part of the test names, so they have to be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Primitives, PrimitiveExchanges, testing::ValuesIn(kExchanges),
                         [](const auto& info) { return std::string(info.param.Name); });

// Positive and negative answers pass through unchanged, and an exchange with no answer set gives
// 0.
TEST_F(PrimitiveObjects, SynchronisePassesTheHostResultBack) {
  host.Answers["PcbApi_QueryTrack"] = 3;
  host.Answers["PcbApi_QueryText"] = -1;
  EXPECT_EQ(TPcbTrack(H(1)).Synchronise(SyncRead), 3);
  EXPECT_EQ(TPcbText(H(1)).Synchronise(SyncRead), -1);
  EXPECT_EQ(TPcbArc(H(1)).Synchronise(SyncRead), 0);
}

// An object without a handle does not stop the exchange: all three calls are made, and it is left
// to the host to deal with the null handle.
TEST_F(PrimitiveObjects, NilHandleReachesTheHost) {
  TPcbVia v;
  v.Synchronise(SyncRead);
  ASSERT_EQ(host.Calls.size(), 3u);
  for (const auto& c : host.Calls) EXPECT_EQ(c.Args[1], "h0") << c.Name;
}

// --- the pad ------------------------------------------------------------------------------

using PadSync = RecordingHostTest;

// X and Y close the common fields at 9 and 10. The pad's own run from 11 to 24 in QueryPad, and
// the separate stack mode call takes the next number, 25.
TEST_F(PadSync, ReadsPadFieldsInOrder) {
  TPcbPad p(H(2));
  host.Filling = true;
  p.Synchronise(SyncRead);
  EXPECT_EQ(p.X, 9);
  EXPECT_EQ(p.Y, 10);
  EXPECT_EQ(p.TopXSize, 11);
  EXPECT_EQ(p.TopYSize, 12);
  EXPECT_EQ(p.MidXSize, 13);
  EXPECT_EQ(p.MidYSize, 14);
  EXPECT_EQ(p.BotXSize, 15);
  EXPECT_EQ(p.BotYSize, 16);
  EXPECT_EQ(p.HoleSize, 17);
  EXPECT_EQ(p.TopShape, 18);
  EXPECT_EQ(p.MidShape, 19);
  EXPECT_EQ(p.BotShape, 20);
  EXPECT_EQ(p.Name.Str(), "s21");
  EXPECT_EQ(p.PinType, 22);
  EXPECT_EQ(p.PadFlag, 23);
  EXPECT_EQ(p.Rotation, 24.5);
  EXPECT_EQ(p.PadStackMode, 25);  // not 2: no per-layer data
  EXPECT_EQ(host.Names().back(), "PcbApi_QueryPadStackMode");
}

// The read serves only to give each field a number of its own before the write.
TEST_F(PadSync, WritesPadFieldsInOrder) {
  TPcbPad p(H(2));
  host.Filling = true;
  p.Synchronise(SyncRead);
  host.Calls.clear();
  host.Filling = false;
  p.Synchronise(SyncWrite);
  EXPECT_EQ(host.ArgsOf("PcbApi_QueryPad"),
            (Strings{"0",   "h2",  "*3",  "*4",  "*5",  "*h6", "*7",  "*h8", "*9",     "*10", "*11", "*12",
                     "*13", "*14", "*15", "*16", "*17", "*18", "*19", "*20", "*'s21'", "*22", "*23", "*24.5"}));
  // The stack mode goes out in its own call, in the same write mode.
  EXPECT_EQ(host.ArgsOf("PcbApi_QueryPadStackMode"), (Strings{"0", "h2", "*25"}));
}

// The stack-mode answer the host gives: only 2 brings per-layer exchanges.
class PadStackModes : public RecordingHostTest, public testing::WithParamInterface<int> {};

// The table holds plain function pointers, which cannot capture, so the answer has to travel in a
// global.
uint8_t g_stackMode = 0;
// Gives the same mode for reads and writes, so in a write too the host's answer, not the value the
// pad sent, decides about the layers. It records itself because it replaces the recording entry,
// and it takes no fill number.
int32_t StackModeHost(uint8_t, tarsel::Handle, uint8_t* mode) {
  TheHost().Calls.push_back({"PcbApi_QueryPadStackMode", {}});
  *mode = g_stackMode;
  return 0;
}

// In mode 2 the read must ask for a shape and a size on each of the layers 1 to 32. In the other
// modes it must ask for none.
TEST_P(PadStackModes, ReadExchangesLayers1To32OnlyInMode2) {
  g_stackMode = static_cast<uint8_t>(GetParam());
  PcbApi.PcbApi_QueryPadStackMode = &StackModeHost;
  TPcbPad p(H(2));
  host.Filling = true;
  EXPECT_EQ(p.Synchronise(SyncRead), 0);
  const auto shapes = host.CallsOf("PcbApi_QueryPadOrViaShapeOnLayer");
  const auto sizes = host.CallsOf("PcbApi_QueryPadOrViaSizeOnLayer");
  if (GetParam() != 2) {
    EXPECT_TRUE(shapes.empty());
    EXPECT_TRUE(sizes.empty());
    return;
  }
  ASSERT_EQ(shapes.size(), 32u);
  ASSERT_EQ(sizes.size(), 32u);
  // Shape then size for each layer, layers in order.
  const Strings names = host.Names();
  // From the first shape call on, the names must be 64 alternating entries.
  auto first = std::find(names.begin(), names.end(), "PcbApi_QueryPadOrViaShapeOnLayer");
  for (int layer = 1; layer <= 32; ++layer) {
    EXPECT_EQ(*first++, "PcbApi_QueryPadOrViaShapeOnLayer");
    EXPECT_EQ(*first++, "PcbApi_QueryPadOrViaSizeOnLayer");
    // The handle is argument 0 and the layer argument 1.
    EXPECT_EQ(shapes[layer - 1].Args[1], std::to_string(layer));
    EXPECT_EQ(sizes[layer - 1].Args[1], std::to_string(layer));
  }
  // The size of layer 32 is the last call of the whole read.
  EXPECT_EQ(first, names.end());
  // The values land in the entries of their layer; 0 and 33 to 82 stay untouched.
  for (int layer = 1; layer <= 32; ++layer) {
    // The first shape gets 25 and the last 25 + 31 * 3 = 118, so a uint8_t does not wrap round to
    // 0 here.
    EXPECT_NE(p.ShapeOnLayer[layer], 0) << layer;
    EXPECT_EQ(p.YSizeOnLayer[layer], p.XSizeOnLayer[layer] + 1) << layer;
  }
  // With x of layer 1 at n, its y is n + 1, the shape of layer 2 is n + 2 and its x is n + 3, so
  // both sides come to n + 2.
  EXPECT_EQ(p.XSizeOnLayer[1] + 2, p.XSizeOnLayer[2] - 1);  // shape, x, y per layer
  for (int layer : {0, 33, 54, 82}) {
    EXPECT_EQ(p.ShapeOnLayer[layer], 0);
    EXPECT_EQ(p.XSizeOnLayer[layer], 0);
    EXPECT_EQ(p.YSizeOnLayer[layer], 0);
  }
}

// Writing uses separate set functions that take the layer data by value, not the query functions
// with a mode as the rest of the pad does.
TEST_P(PadStackModes, WriteSetsLayers1To32ByValueOnlyInMode2) {
  g_stackMode = static_cast<uint8_t>(GetParam());
  PcbApi.PcbApi_QueryPadStackMode = &StackModeHost;
  TPcbPad p(H(2));
  // Fills the whole arrays, 0 to 82, so that entries outside 1 to 32 would be noticed if they were
  // sent. Layer 7 gets shape 2 and size 700 by 701.
  for (int layer = 0; layer <= 82; ++layer) {
    p.ShapeOnLayer[layer] = static_cast<uint8_t>(layer % 5);
    p.XSizeOnLayer[layer] = layer * 100;
    p.YSizeOnLayer[layer] = layer * 100 + 1;
  }
  for (uint8_t mode : {SyncWrite, SyncWriteAll}) {
    host.Calls.clear();
    EXPECT_EQ(p.Synchronise(mode), 0);
    const auto shapes = host.CallsOf("PcbApi_SetPadShapeOnLayer");
    const auto sizes = host.CallsOf("PcbApi_SetPadSizeOnLayer");
    EXPECT_TRUE(host.CallsOf("PcbApi_QueryPadOrViaShapeOnLayer").empty());
    if (GetParam() != 2) {
      EXPECT_TRUE(shapes.empty());
      EXPECT_TRUE(sizes.empty());
      // Goes on to the second write mode; a return would leave SyncWriteAll unchecked.
      continue;
    }
    ASSERT_EQ(shapes.size(), 32u);
    ASSERT_EQ(sizes.size(), 32u);
    for (int layer = 1; layer <= 32; ++layer) {
      // There is no star before these numbers because they are passed by value and not through
      // pointers.
      EXPECT_EQ(shapes[layer - 1].Args, (Strings{"h2", std::to_string(layer), std::to_string(layer % 5)}));
      EXPECT_EQ(sizes[layer - 1].Args,
                (Strings{"h2", std::to_string(layer), std::to_string(layer * 100), std::to_string(layer * 100 + 1)}));
    }
  }
}

// 2 is the one mode with layer data; its neighbours 1 and 3 would catch a comparison that is too
// wide.
INSTANTIATE_TEST_SUITE_P(Modes, PadStackModes, testing::Values(0, 1, 2, 3));

// The answer of QueryPad comes back at once. Without a stack mode call nothing decides about the
// layers, so the pad makes no further exchange.
TEST_F(PadSync, FailingPadExchangeStopsBeforeTheStackMode) {
  host.Answers["PcbApi_QueryPad"] = 4;
  TPcbPad p(H(2));
  EXPECT_EQ(p.Synchronise(SyncRead), 4);
  EXPECT_TRUE(host.CallsOf("PcbApi_QueryPadStackMode").empty());
}

TEST_F(PadSync, NameKeepsTwentyCharacters) {
  TPcbPad p;
  p.SetName("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  // Of the 26 letters the first 20 stay, A to T.
  EXPECT_EQ(p.GetName(), "ABCDEFGHIJKLMNOPQRST");
  // A longer name from the host is cut as well.
  PcbApi.PcbApi_QueryPad = [](uint8_t, tarsel::Handle, uint16_t*, uint16_t*, uint8_t*, tarsel::Handle*, uint8_t*,
                              tarsel::Handle*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*,
                              int32_t*, int32_t*, uint8_t*, uint8_t*, uint8_t*, tarsel::ShortString* name, uint8_t*,
                              uint8_t*, double*) -> int32_t {
    // 40 characters, which the exchange itself does not limit; the cut happens once the host has
    // answered.
    name->Assign(std::string(40, 'x'));
    return 0;
  };
  p.Synchronise(SyncRead);
  EXPECT_EQ(p.GetName(), std::string(20, 'x'));
}

// A pad of 40000 by 20000 on each layer except 99, where the call fails and leaves x and y as they
// were.
int32_t SizeOnLayerHost(tarsel::Handle, uint8_t layer, int32_t* x, int32_t* y) {
  TheHost().Calls.push_back({"size", {std::to_string(layer)}});
  if (layer == 99) return 1;
  *x = 40000;
  *y = 20000;
  return 0;
}

TEST_F(PadSync, SizeOnLayerSlotsAskTheHost) {
  PcbApi.PcbApi_QueryPadOrViaSizeOnLayer = &SizeOnLayerHost;
  TPcbPad p(H(2));
  p.Layer = MultiLayer;
  EXPECT_EQ(p.GetXSizeOnLayer(TopLayer), 40000);
  // The getter also keeps what the host said in the array entry of that layer.
  EXPECT_EQ(p.XSizeOnLayer[TopLayer], 40000);
  EXPECT_EQ(p.GetYSizeOnLayer(BottomLayer), 20000);
  EXPECT_EQ(p.GetWidthOnLayer(BottomLayer), 20000);
  // The host writes nothing on failure, so the 0 is the getter's own answer.
  EXPECT_EQ(p.GetXSizeOnLayer(99), 0);  // the call fails
  // A code above 82 is asked without touching the arrays.
  EXPECT_EQ(p.GetXSizeOnLayer(200), 40000);
}

// The centre line is as long as the difference between the two sizes, lies along the longer side
// and turns with the pad about its centre. (40000 - 20000) / 2 gives 10000 each way.
TEST_F(PadSync, CentreLineOnLayer) {
  PcbApi.PcbApi_QueryPadOrViaSizeOnLayer = &SizeOnLayerHost;  // 40000 x 20000
  TPcbPad p(H(2));
  p.X = 1000;
  p.Y = 2000;
  // Wide pad: the line runs along x, half the difference of the sizes each way.
  EXPECT_EQ(p.GetXOnLayer(1), 1000 - 10000);
  EXPECT_EQ(p.GetYOnLayer(1), 2000);
  EXPECT_EQ(p.GetX2OnLayer(1), 1000 + 10000);
  EXPECT_EQ(p.GetY2OnLayer(1), 2000);
  // A quarter turn moves the end at -10000 in x to -10000 in y, so the first point is now the
  // lower one.
  p.Rotation = 90;
  EXPECT_EQ(p.GetXOnLayer(1), 1000);
  EXPECT_EQ(p.GetYOnLayer(1), 2000 - 10000);
  EXPECT_EQ(p.GetY2OnLayer(1), 2000 + 10000);
  // Tall pad: along y.
  PcbApi.PcbApi_QueryPadOrViaSizeOnLayer = [](tarsel::Handle, uint8_t, int32_t* x, int32_t* y) -> int32_t {
    *x = 20000;
    *y = 50000;
    return 0;
  };
  // Back to 0, so that the direction along y comes from the sizes alone. Half of 50000 - 20000 is
  // 15000, and here the first point is the upper end.
  p.Rotation = 0;
  EXPECT_EQ(p.GetXOnLayer(1), 1000);
  EXPECT_EQ(p.GetYOnLayer(1), 2000 + 15000);
  EXPECT_EQ(p.GetX2OnLayer(1), 1000);
  EXPECT_EQ(p.GetY2OnLayer(1), 2000 - 15000);
  // Round pad: both ends at the centre.
  PcbApi.PcbApi_QueryPadOrViaSizeOnLayer = [](tarsel::Handle, uint8_t, int32_t* x, int32_t* y) -> int32_t {
    *x = 30001;
    *y = 30000;
    return 0;
  };
  // The sizes differ by 1, and half of that is less than one unit, so the line shrinks to the
  // centre point.
  EXPECT_EQ(p.GetXOnLayer(1), 1000);
  EXPECT_EQ(p.GetY2OnLayer(1), 2000);
}

// Half the layer size on each side of the centre, with the margin added outwards: 20000 + 1000 =
// 21000 and 10000 + 1000 = 11000. Corner 1 is the lower left and corner 4 the upper right.
TEST_F(PadSync, CornersOnLayerUseTheLayerSize) {
  PcbApi.PcbApi_QueryPadOrViaSizeOnLayer = &SizeOnLayerHost;  // 40000 x 20000
  TPcbPad p(H(2));
  p.X = 0;
  p.Y = 0;
  EXPECT_EQ(p.GetCorner1XOnLayer(1, 0), -20000);
  EXPECT_EQ(p.GetCorner1YOnLayer(1, 0), -10000);
  EXPECT_EQ(p.GetCorner4XOnLayer(1, 1000), 21000);
  EXPECT_EQ(p.GetCorner4YOnLayer(1, 1000), 11000);
}

TEST_F(PrimitiveObjects, ViaLayerSlotsAskTheHostWithScratchValues) {
  PcbApi.PcbApi_QueryPadOrViaSizeOnLayer = &SizeOnLayerHost;
  PcbApi.PcbApi_QueryPadOrViaShapeOnLayer = [](tarsel::Handle, uint8_t layer, uint8_t* shape) -> int32_t {
    *shape = 3;
    // The shape is written even when layer 5 fails, so the 0 expected below shows that the getter
    // goes by the answer and not by the value left behind.
    return layer == 5 ? 1 : 0;
  };
  TPcbVia v(H(4));
  // A marker value: the layer getters must leave the via's own size alone, which the last check
  // confirms.
  v.Size = 123;
  EXPECT_EQ(v.GetSizeOnLayer(1), 40000);
  EXPECT_EQ(v.GetSizeOnLayer(99), 0);
  EXPECT_EQ(v.GetShapeOnLayer(1), 3);
  EXPECT_EQ(v.GetShapeOnLayer(5), 0);
  EXPECT_EQ(v.Size, 123);
}

// --- accessors -------------------------------------------------------------------------

TEST(Accessors, BaseDefaultsAndSecondPoint) {
  // The base class has no second point of its own, so GetX2 and GetY2 fall back to the first, and
  // SetX2 has nothing to store.
  TPCBObject o;
  o.X = 5;
  o.Y = 6;
  EXPECT_EQ(o.GetX2(), 5);
  EXPECT_EQ(o.GetY2(), 6);
  o.SetX2(99);
  EXPECT_EQ(o.GetX2(), 5);
  EXPECT_EQ(o.GetName(), "");
  EXPECT_EQ(o.GetText(), "");
  EXPECT_EQ(o.GetRotation(), 0.0);
  EXPECT_EQ(o.GetPolygon(), nullptr);
  // The base has no polygon either; the setter is accepted and has no effect.
  o.SetPolygon(H(3));
  EXPECT_EQ(o.GetPolygon(), nullptr);
}

// These getters compare the asked layer with the object's own and answer 0 for another one, so a 0
// can mean "not on this layer" as well as a real coordinate of 0.
TEST(Accessors, LayerBoundGettersAnswerOnlyOnTheirLayer) {
  TPcbTrack t;
  t.Layer = TopLayer;
  t.X = 10;
  t.Y = 20;
  t.X2 = 30;
  t.Y2 = 40;
  t.Width = 7;
  EXPECT_EQ(t.GetWidthOnLayer(TopLayer), 7);
  EXPECT_EQ(t.GetWidthOnLayer(BottomLayer), 0);
  EXPECT_EQ(t.GetXOnLayer(TopLayer), 10);
  EXPECT_EQ(t.GetY2OnLayer(TopLayer), 40);
  EXPECT_EQ(t.GetY2OnLayer(BottomLayer), 0);
  TPcbText text;
  text.Layer = TopOverlay;
  // A text has no size field; its height stands in for it.
  text.Height = 60;
  EXPECT_EQ(text.GetSizeOnLayer(TopOverlay), 60);
  EXPECT_EQ(text.GetXSizeOnLayer(TopOverlay), 60);  // size variants follow slot 61
  EXPECT_EQ(text.GetYSizeOnLayer(TopOverlay), 60);
  EXPECT_EQ(text.GetSizeOnLayer(TopLayer), 0);
}

TEST(Accessors, FlagBits) {
  TPCBObject o;
  o.SetFlagsBit4(true);
  o.SetFlagsBit11(true);
  o.SetFlagsBit15(true);
  EXPECT_EQ(o.Flags, (1u << 4) | (1u << 11) | (1u << 15));
  EXPECT_TRUE(o.GetFlagsBit4());
  EXPECT_FALSE(o.GetFlagsBit12());
  // The getter is inverted: true means that bit 8 is not set.
  EXPECT_TRUE(o.GetFlagsBit8Clear());
  o.SetFlagsBit4(false);
  EXPECT_FALSE(o.GetFlagsBit4());
  o.BitField2 = 1u << 6;
  EXPECT_TRUE(o.GetBitField2Bit6());
  EXPECT_FALSE(o.GetBitField2Bit0());
  // Sets both bits at once, 2 + 4 = 6.
  o.SetBitField3Bits1And2(true);
  EXPECT_EQ(o.BitField3, 6);
  // Leaves bit 2 standing, so the getter for either bit stays true while the one for bit 1 turns
  // false.
  o.SetBitField3Bit1(false);
  EXPECT_TRUE(o.GetBitField3Bit1Or2());
  EXPECT_FALSE(o.GetBitField3Bit1());
}

// These setters change the flag and write the object to the host straight away, in SyncWrite mode.
TEST_F(RecordingHostTest, FlagSettersThatWriteSynchronise) {
  TPcbTrack t(H(1));
  // Inverted like its getter: false means "not clear" and so sets bit 8, which is 256.
  t.SetFlagsBit8ClearAndWrite(false);
  EXPECT_EQ(t.Flags, 1u << 8);
  EXPECT_EQ(host.ArgsOf("PcbApi_QueryTrack")[0], "0");
  EXPECT_EQ(host.ArgsOf("PcbApi_QueryTrack")[2], "*256");
  // Leaves just the second write, so that the lookup below cannot find the first.
  host.Calls.clear();
  t.SetFlagsBit3AndWrite(true);
  // Bit 3 adds 8 to the 256 still held from before, giving 264. Index 2 is the flags word, after
  // mode and handle.
  EXPECT_EQ(host.ArgsOf("PcbApi_QueryTrack")[2], "*264");
}

// The limit is 254, one less than the largest count a length byte can hold.
TEST(Accessors, TextKeeps254Characters) {
  TPcbText t;
  t.SetText(std::string(300, 'a'));
  EXPECT_EQ(t.GetText().size(), 254u);
  EXPECT_EQ(t.Text.Length, 254);
}

// The same accessor names reach different fields from class to class: SetSize changes a via's Size
// but a text's Height, and SetX2, which does nothing in the base, does store in a TPcbFromTo.
TEST(Accessors, ClassSpecificSlots) {
  TPcbArc a;
  a.SetRadius(5);
  a.SetLineWidth(6);
  a.SetStartAngle(10);
  a.SetEndAngle(20);
  EXPECT_EQ(a.Radius, 5);
  EXPECT_EQ(a.Width, 6);
  EXPECT_EQ(a.GetStartAngle(), 10);
  EXPECT_EQ(a.GetEndAngle(), 20);
  TPcbText t;
  t.SetSize(70);
  t.SetLineWidth(8);
  EXPECT_EQ(t.Height, 70);
  EXPECT_EQ(t.GetWidth(), 8);
  t.SetWidth(99);  // getter only for texts
  EXPECT_EQ(t.Width, 8);
  TPcbVia v;
  v.SetSize(33);
  v.SetHoleSize(11);
  EXPECT_EQ(v.GetSize(), 33);
  EXPECT_EQ(v.GetHoleSize(), 11);
  TPcbFill f;
  f.SetRotation(45);
  EXPECT_EQ(f.Rotation, 45);
  TPcbFromTo c;
  c.SetX2(3);
  c.SetToByte(4);
  EXPECT_EQ(c.X2, 3);
  EXPECT_EQ(c.GetToByte(), 4);
}

// Four different answers show that each getter picks its own place in the argument list and that
// the values are neither sorted nor combined.
TEST_F(RecordingHostTest, BoundingRectangleValuesInHostOrder) {
  PcbApi.PcbApi_QueryObjectBoundingRectangle = [](tarsel::Handle, int32_t* a, int32_t* b, int32_t* c,
                                                  int32_t* d) -> int32_t {
    *a = 11;
    *b = 22;
    *c = 33;
    *d = 44;
    return 0;
  };
  TPcbPolygon p(H(3));
  EXPECT_EQ(p.GetBoundingValue1(), 11);
  EXPECT_EQ(p.GetBoundingValue2(), 22);
  EXPECT_EQ(p.GetBoundingValue3(), 33);
  EXPECT_EQ(p.GetBoundingValue4(), 44);
}

// The host's 0 for success is turned into true and 1 into false, while GraphicallyInvalidate hands
// the host's number back as it is.
TEST_F(RecordingHostTest, ImportFromUserIsTrueOnZero) {
  TPCBObject o(H(3));
  EXPECT_TRUE(o.ImportFromUser());
  host.Answers["PcbApi_QueryObjectImport_FromUser"] = 1;
  EXPECT_FALSE(o.ImportFromUser());
  host.Answers["PcbApi_QueryObjectGraphicallyInvalidate"] = 6;
  EXPECT_EQ(o.GraphicallyInvalidate(), 6);
}

// --- rotated corners ------------------------------------------------------------------------

TEST(RotatedCorners, FlatLineGivesItsEnds) {
  // With no height and no margin the rectangle collapses into the line: corners 1 and 3 meet at
  // the left end, 2 and 4 at the right.
  TPcbTrack t;
  t.X = 0;
  t.Y = 500;
  t.X2 = 1000;
  t.Y2 = 500;
  EXPECT_EQ(t.GetCorner1X(0), 0);
  EXPECT_EQ(t.GetCorner1Y(0), 500);
  EXPECT_EQ(t.GetCorner2X(0), 1000);
  EXPECT_EQ(t.GetCorner2Y(0), 500);
  EXPECT_EQ(t.GetCorner3X(0), 0);
  EXPECT_EQ(t.GetCorner3Y(0), 500);
  EXPECT_EQ(t.GetCorner4X(0), 1000);
  EXPECT_EQ(t.GetCorner4Y(0), 500);
}

TEST(RotatedCorners, CentreHalvesTruncateTowardZero) {
  TPcbTrack t;
  t.X = -3;
  t.X2 = 3;
  t.Y = 1;
  t.Y2 = 1;  // H = 0: cx = -1 + 1 = 0, cy = 0 + 0 = 0
  EXPECT_EQ(t.GetCorner1X(0), -3);
  // Each y is halved before the two are added, and 1 / 2 + 1 / 2 is 0 in integers. Halving the sum
  // would give 1, so the order of these steps shows in the result.
  EXPECT_EQ(t.GetCorner1Y(0), 0);
  EXPECT_EQ(t.GetCorner2X(0), 3);
}

// The margin goes on at both sides, which is why it counts twice in W and H: 4000 + 2 * 100 and
// 2000 + 2 * 100.
TEST(RotatedCorners, UnrotatedRectangleWithMargin) {
  TPcbFill f;
  f.X = 0;
  f.Y = 0;
  f.X2 = 4000;
  f.Y2 = 2000;
  // Centre (2000, 1000), W = 4200, H = 2200.
  EXPECT_EQ(f.GetCorner1X(100), -100);
  // Half of 2200 below the centre: 1000 - 1100. The corners run lower left, lower right, upper
  // left, upper right, so going from 1 to 4 in order does not trace the outline.
  EXPECT_EQ(f.GetCorner1Y(100), -100);
  EXPECT_EQ(f.GetCorner2X(100), 4100);
  EXPECT_EQ(f.GetCorner2Y(100), -100);
  EXPECT_EQ(f.GetCorner3X(100), -100);
  EXPECT_EQ(f.GetCorner3Y(100), 2100);
  EXPECT_EQ(f.GetCorner4X(100), 4100);
  EXPECT_EQ(f.GetCorner4Y(100), 2100);
}

// A 4000 by 2000 rectangle about the origin. After a quarter turn the half sizes change places.
TEST(RotatedCorners, RotationTurnsTheRectangle) {
  TPcbFill f;
  f.X = -2000;
  f.Y = -1000;
  f.X2 = 2000;
  f.Y2 = 1000;
  f.Rotation = 90;
  // Corner 1 of the unrotated rectangle (-2000, -1000) turned by -90 degrees... every
  // corner lies on the turned rectangle, 1000 from the centre in x and 2000 in y.
  for (auto [x, y] : {std::pair{f.GetCorner1X(0), f.GetCorner1Y(0)}, std::pair{f.GetCorner2X(0), f.GetCorner2Y(0)},
                      std::pair{f.GetCorner3X(0), f.GetCorner3Y(0)}, std::pair{f.GetCorner4X(0), f.GetCorner4Y(0)}}) {
    // Absolute values, so this check holds for either direction of turning.
    EXPECT_EQ(std::abs(x), 1000);
    EXPECT_EQ(std::abs(y), 2000);
  }
  // Corners 1 and 4 and corners 2 and 3 are opposite.
  EXPECT_EQ(f.GetCorner1X(0), -f.GetCorner4X(0));
  EXPECT_EQ(f.GetCorner2Y(0), -f.GetCorner3Y(0));
  // Corners 1 and 2 share their y before the turn; afterwards they must lie at different heights.
  EXPECT_NE(f.GetCorner1Y(0), f.GetCorner2Y(0));
}

// --- arcs -------------------------------------------------------------------------------

TEST(ArcEnds, NormalisedAngles) {
  struct Case {
    double Angle;
    int32_t X, Y;
  };
  // Angles outside one turn count like their equivalent inside it: -90 like 270, 450 like 90 and
  // -270 like 90. The exact zeros rely on rounding, since cosine and sine of these angles leave
  // tiny remainders in floating point.
  const Case cases[] = {{-90, 0, -1000}, {450, 0, 1000}, {0, 1000, 0},
                        {180, -1000, 0}, {360, 1000, 0}, {-270, 0, 1000}};
  for (const Case& c : cases) {
    TPcbArc a;
    a.Radius = 1000;
    a.StartAngle = c.Angle;
    // Start and end are the same angle, so one expected point checks both pairs of getters.
    a.EndAngle = c.Angle;
    EXPECT_EQ(a.ArcStartX(), c.X) << c.Angle;
    EXPECT_EQ(a.ArcStartY(), c.Y) << c.Angle;
    EXPECT_EQ(a.ArcEndX(), c.X) << c.Angle;
    EXPECT_EQ(a.ArcEndY(), c.Y) << c.Angle;
  }
}

// At 45 degrees both offsets are 3 * 0.7071 = 2.1213, rounded to 2: 100 + 2 and -50 + 2. At 135
// degrees the x offset becomes -2, which gives 98.
TEST(ArcEnds, OffsetRoundedBeforeTheCentreIsAdded) {
  TPcbArc a;
  a.X = 100;
  a.Y = -50;
  a.Radius = 3;
  a.StartAngle = 45;  // 2.1213 -> 2
  a.EndAngle = 135;
  EXPECT_EQ(a.ArcStartX(), 102);
  EXPECT_EQ(a.ArcStartY(), -48);
  EXPECT_EQ(a.ArcEndX(), 98);
  EXPECT_EQ(a.ArcEndY(), -48);
}

// --- the factory ----------------------------------------------------------------------------

uint8_t g_kind = 0;

// Lets a test choose the kind the host reports for any handle by setting g_kind.
class WrapObjectTest : public RecordingHostTest {
 protected:
  void SetUp() override {
    // Has to come first, because it installs the recording functions over the table and would
    // replace an entry set earlier.
    RecordingHostTest::SetUp();
    // Does not record itself, so the kind lookup is not among the calls the tests below count.
    PcbApi.PcbApi_GetObjectIdFromObjectHandle = [](tarsel::Handle) -> uint8_t { return g_kind; };
    // A class read asks for members until the answer is not 0; without this the host would go on
    // offering members.
    host.Answers["PcbApi_GetMemberFromClassAt"] = 1;  // a class without members
  }
};

// The class is chosen by the low seven bits of the kind: 0x82 gives a pad and 0x84 a track, and
// ObjectKind holds the number without the top bit. The new object has already been read once when
// it is returned.
TEST_F(WrapObjectTest, MakesTheClassOfTheKindAndReadsIt) {
  struct Case {
    uint8_t Kind;
    uint8_t ObjectKind;
    const char* Exchange;
  };
  const Case cases[] = {
      {1, 1, "PcbApi_QueryArc"},       {2, 2, "PcbApi_QueryPad"},         {3, 3, "PcbApi_QueryVia"},
      {4, 4, "PcbApi_QueryTrack"},     {5, 5, "PcbApi_QueryText"},        {6, 6, "PcbApi_QueryFill"},
      {7, 7, "PcbApi_QueryFromTo"},    {8, 8, "PcbApi_QueryNet"},         {9, 9, "PcbApi_QueryComponent"},
      {10, 10, "PcbApi_QueryPolygon"}, {11, 11, "PcbApi_QueryDimension"}, {12, 12, "PcbApi_QueryCoordinate"},
      {13, 13, "PcbApi_QueryClass"},   {14, 14, "PcbApi_QueryRule"},      {15, 15, "PcbApi_QueryManualFromTo"},
      {21, 21, "PcbApi_QueryPolygon"}, {0x82, 2, "PcbApi_QueryPad"},      {0x84, 4, "PcbApi_QueryTrack"},
  };
  for (const Case& c : cases) {
    g_kind = c.Kind;
    host.Calls.clear();
    // The caller owns the result, hence the unique_ptr.
    std::unique_ptr<TPCBObject> o(WrapObject(H(77)));
    ASSERT_NE(o, nullptr) << int(c.Kind);
    EXPECT_EQ(o->ObjectKind, c.ObjectKind) << int(c.Kind);
    EXPECT_EQ(o->Handle, H(77));
    const auto exchange = host.CallsOf(c.Exchange);
    ASSERT_FALSE(exchange.empty()) << int(c.Kind);
    EXPECT_EQ(exchange[0].Args[0], "1") << "read mode";
  }
}

// 0x80 and 0x90 lose their top bit and become 0 and 16, which have no class either.
TEST_F(WrapObjectTest, KindsWithoutAClassGiveNil) {
  for (int kind : {0, 16, 17, 18, 19, 20, 22, 127, 0x80, 0x90}) {
    g_kind = static_cast<uint8_t>(kind);
    host.Calls.clear();
    EXPECT_EQ(WrapObject(H(1)), nullptr) << kind;
    EXPECT_EQ(host.Calls.size(), 0u);  // nothing is read
  }
}

// The outline uses the same exchange as a polygon, so the recorded call cannot tell the two apart;
// the dynamic_cast can.
TEST_F(WrapObjectTest, BoardOutlineAndPad) {
  g_kind = 21;
  std::unique_ptr<TPCBObject> outline(WrapObject(H(5)));
  ASSERT_NE(dynamic_cast<TPcbBoardOutline*>(outline.get()), nullptr);
  EXPECT_EQ(outline->ObjectKind, BoardOutlineObject);
  g_kind = 0x82;
  std::unique_ptr<TPCBObject> pad(WrapObject(H(5)));
  EXPECT_NE(dynamic_cast<TPcbPad*>(pad.get()), nullptr);
  g_kind = 16;
  EXPECT_EQ(WrapObject(H(5)), nullptr);
}

// In contrast to WrapObject, the top bit is kept here. Null gives 0 although the host function
// would answer 0x82, so that 0 does not come from the host.
TEST_F(WrapObjectTest, GetObjectKindKeepsAllEightBits) {
  g_kind = 0x82;
  EXPECT_EQ(GetObjectKind(H(1)), 0x82);
  EXPECT_EQ(GetObjectKind(nullptr), 0);
}

// Needs a kind that has a class and a class that has a text. A track falls back on the empty text
// of the base, and kind 16 gives no object at all; both end in an empty string.
TEST_F(WrapObjectTest, GetObjectTextReadsTheTextObject) {
  g_kind = TextObject;
  PcbApi.PcbApi_QueryText = [](uint8_t, tarsel::Handle, uint16_t*, uint16_t*, uint8_t*, tarsel::Handle*, uint8_t*,
                               tarsel::Handle*, int32_t*, int32_t*, int32_t*, int32_t*, double*, uint8_t*,
                               tarsel::ShortString* text, int32_t*, int32_t*, int32_t*) -> int32_t {
    text->Assign("U12");
    return 0;
  };
  EXPECT_EQ(GetObjectText(H(3)), "U12");
  g_kind = TrackObject;  // no text slot
  // A leftover value shows that the result is overwritten and not merely left alone when there is
  // no text.
  std::string out = "old";
  GetObjectText(H(3), out);
  EXPECT_EQ(out, "");
  g_kind = 16;
  EXPECT_EQ(GetObjectText(H(3)), "");
}

// Uses the plain fixture, where the kind lookup is not swapped for the lambda that records
// nothing. The out string is still emptied.
TEST_F(RecordingHostTest, GetObjectTextOfNilCallsNothing) {
  std::string out = "old";
  GetObjectText(nullptr, out);
  EXPECT_EQ(out, "");
  EXPECT_EQ(GetObjectText(nullptr), "");
  EXPECT_TRUE(host.Calls.empty());
}

// Wraps the handle, which reads the object, changes the polygon and writes it back, hence one call
// in mode 1 and one in mode 0. Without the read first, the write would send default values for the
// other fields.
TEST_F(WrapObjectTest, SetObjectPolygonWritesThePolygonBack) {
  g_kind = TrackObject;
  host.Filling = true;
  SetObjectPolygon(H(4), H(900));
  const auto exchanges = host.CallsOf("PcbApi_QueryTrack");
  ASSERT_EQ(exchanges.size(), 2u);
  EXPECT_EQ(exchanges[0].Args[0], "1");
  EXPECT_EQ(exchanges[1].Args[0], "0");
  // Index 13 is the track's polygon, after mode, handle and eleven fields. Filling is still on,
  // but the host records the arguments before it changes them.
  EXPECT_EQ(exchanges[1].Args[13], "*h900");
  EXPECT_EQ(exchanges[1].Args[8], "*9");  // the rest goes back as read
}

// A null object is left alone: there is nothing to read and nothing to write back.
TEST_F(WrapObjectTest, SetObjectPolygonOfNilDoesNothing) {
  SetObjectPolygon(nullptr, H(900));
  EXPECT_TRUE(host.Calls.empty());
}

}  // namespace
