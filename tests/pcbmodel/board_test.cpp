#include "pcbmodel/board.h"

#include <gtest/gtest.h>

#include "pcbmodel/pcbapi_binding.h"
#include "pcbmodel/recording_host.h"

namespace {

using recording::H;
using recording::TheHost;
using Strings = std::vector<std::string>;

// Install points the shared table at the recording host and TearDown undoes it. A test that
// replaces single entries need not restore them itself.
class BoardTest : public testing::Test {
 protected:
  void SetUp() override { recording::Install(); }
  void TearDown() override { ResetPcbApiToDefaults(); }
  recording::Host& host = TheHost();
};

// Making a board asks the host nothing: the values come from the constructors. Codes run from 1 to
// 82, so slot 0 of Layers stays null and a lookup of 0 or 83 answers null.
TEST_F(BoardTest, FreshBoardHasDefaultLayersAndNoPairs) {
  TPcbBoard board(H(1));
  EXPECT_TRUE(host.Calls.empty());
  EXPECT_EQ(board.Handle, H(1));
  EXPECT_EQ(board.Layers[0], nullptr);
  for (int code = 1; code <= 82; ++code) {
    TLayerObject* layer = board.LayerObject(code);
    ASSERT_NE(layer, nullptr) << code;
    EXPECT_EQ(layer->Name.Str(), LayerIdentifier(code));
    EXPECT_EQ(layer->LayerCode, code);
    EXPECT_EQ(layer->Board, H(1));
    EXPECT_EQ(layer->CopperThickness, 14000);
    EXPECT_EQ(layer->DielectricMaterial.Str(), "FR-4");
    EXPECT_EQ(layer->DielectricType, 1);
    EXPECT_EQ(layer->DielectricConstant, 4.8);
    EXPECT_EQ(layer->DielectricHeight, 126000);
    EXPECT_EQ(layer->IsDisplayed, 0);
    EXPECT_EQ(layer->PrevLayer, 0);
    EXPECT_EQ(layer->NextLayer, 0);
    auto* plane = dynamic_cast<TInternalPlane*>(layer);
    // Codes 39 to 54 are the sixteen internal planes, the only layers with a net name, and so the
    // only ones of the derived type.
    EXPECT_EQ(plane != nullptr, code >= 39 && code <= 54) << code;
    if (plane) {
      EXPECT_EQ(plane->NetName.Str(), "(No Net)");
    }
  }
  EXPECT_EQ(board.LayerObject(1)->Name.Str(), "TopLayer");
  EXPECT_EQ(board.LayerObject(82)->Name.Str(), "ViaHoleLayer");
  EXPECT_EQ(board.LayerObject(39)->Name.Str(), "InternalPlane1");
  EXPECT_EQ(board.LayerObject(54)->Name.Str(), "InternalPlane16");
  EXPECT_TRUE(board.LayerPairs.empty());
  EXPECT_EQ(board.TopDielectric.Material.Str(), "FR-4");
  EXPECT_EQ(board.BottomDielectric.Height, 126000);
  EXPECT_EQ(board.LayerObject(0), nullptr);
  EXPECT_EQ(board.LayerObject(83), nullptr);
}

TEST_F(BoardTest, SynchroniseCallsInOrder) {
  TPcbBoard board(H(1));
  // The board's result is that of this first call: 7 comes back although later calls answer
  // something else.
  host.Answers["PcbApi_QueryBoard"] = 7;
  host.Answers["PcbApi_QueryBoardLayerPairsCount"] = 1;  // no pairs
  EXPECT_EQ(board.Synchronise(SyncRead), 7);
  Strings expected{"PcbApi_QueryBoard"};
  // The whole list has 563 calls: 1 for the board, 82 layer infos, 2 for each of 82 layers, 2 for
  // grids and output options, 218 for plot and flip layers, 2 for Gerber and printer, 8 pens, 82
  // composite layers, and 4 at the end. Moving one exchange in Synchronise fails the comparison.
  for (int i = 1; i <= 82; ++i) expected.push_back("PcbApi_QueryBoardLayerInfo");
  for (int i = 1; i <= 82; ++i) {
    // A layer's own query depends on its type, while the dielectric query that follows is the same
    // for both.
    expected.push_back(i >= 39 && i <= 54 ? "PcbApi_QueryInternalPlane" : "PcbApi_QueryLayer");
    expected.push_back("PcbApi_QueryLayerDielectric");
  }
  // The pair count must come after the layer queries, as pair names are made from the stack links
  // those queries read.
  expected.push_back("PcbApi_QueryBoardGridsEx");
  expected.push_back("PcbApi_QueryBoardOutputOptions");
  for (int i = 1; i <= 109; ++i) {
    expected.push_back("PcbApi_QueryBoardOutputOptionsPlotLayers");
    expected.push_back("PcbApi_QueryBoardOutputOptionsFlipLayers");
  }
  expected.push_back("PcbApi_QueryBoardGerberOptions");
  expected.push_back("PcbApi_QueryBoardPrinterOptions");
  for (int i = 1; i <= 8; ++i) expected.push_back("PcbApi_QueryBoardPrinterOptionsPlotterPen");
  for (int i = 1; i <= 82; ++i) expected.push_back("PcbApi_QueryBoardPrinterOptionsCompositeLayer");
  expected.push_back("PcbApi_QueryBoardAdvancedPlacerOptions");
  expected.push_back("PcbApi_QueryBoardEngineeringChangeOrderOptions");
  expected.push_back("PcbApi_QueryBoardLayerPairsCount");
  expected.push_back("PcbApi_QueryBoardExternalDielectrics");
  EXPECT_EQ(host.Names(), expected);

  // Per-entry calls carry their index in order.
  const auto info = host.CallsOf("PcbApi_QueryBoardLayerInfo");
  // Board calls carry the mode, the board handle and then the index, so it is argument 2. Layer
  // calls put the code before the handle, so there it is argument 1.
  EXPECT_EQ(info.front().Args[2], "1");
  EXPECT_EQ(info.back().Args[2], "82");
  EXPECT_EQ(host.CallsOf("PcbApi_QueryBoardOutputOptionsFlipLayers").back().Args[2], "109");
  EXPECT_EQ(host.CallsOf("PcbApi_QueryBoardPrinterOptionsPlotterPen").back().Args[2], "8");
  EXPECT_EQ(host.CallsOf("PcbApi_QueryBoardPrinterOptionsCompositeLayer").front().Args[2], "1");
  EXPECT_EQ(host.CallsOf("PcbApi_QueryLayer").front().Args[1], "1");
  EXPECT_EQ(host.CallsOf("PcbApi_QueryInternalPlane").front().Args[1], "39");
}

TEST_F(BoardTest, ReadFillsBoardFieldsInOrder) {
  TPcbBoard board(H(1));
  host.Filling = true;
  host.Answers["PcbApi_QueryBoardLayerPairsCount"] = 1;
  board.Synchronise(SyncRead);
  EXPECT_EQ(board.WindowHandle, H(1));
  EXPECT_EQ(board.FileName.Str(), "s2");
  EXPECT_EQ(board.IsLibrary, 3);
  EXPECT_EQ(board.OriginX, 4);
  EXPECT_EQ(board.OriginY, 5);
  EXPECT_EQ(board.BoardValue1, 6);
  EXPECT_EQ(board.BoardValue2, 7);
  EXPECT_EQ(board.MeasurementUnit, 8);
  EXPECT_EQ(board.BoardByte2, 9);
  EXPECT_EQ(board.BoardTail.Data[0], 10);
  // Layer info: scratch, scratch, colour for each code.
  EXPECT_EQ(board.LayerColours[1], 13);
  EXPECT_EQ(board.LayerColours[2], 16);
  EXPECT_EQ(board.LayerColours[82], 10 + 82 * 3);
  // Per-entry option values land in the entry of their index (bytes, so mod 256).
  auto next = [](uint8_t v, int step) { return static_cast<uint8_t>(v + step); };
  EXPECT_EQ(board.FlipLayers[1], next(board.PlotLayers[1], 1));
  EXPECT_EQ(board.PlotLayers[2], next(board.PlotLayers[1], 2));
  EXPECT_EQ(board.FlipLayers[109], next(board.PlotLayers[1], 217));
  EXPECT_EQ(board.GerberOptions.Data[0], next(board.FlipLayers[109], 1));
  EXPECT_EQ(board.PrinterOptions.Data[0], next(board.FlipLayers[109], 2));
  EXPECT_EQ(board.PlotterPens[1].Data[0], next(board.FlipLayers[109], 3));
  EXPECT_EQ(board.PlotterPens[8].Data[0], next(board.FlipLayers[109], 10));
  EXPECT_EQ(board.CompositeLayers[1], next(board.FlipLayers[109], 11));
  EXPECT_EQ(board.CompositeLayers[82], next(board.FlipLayers[109], 92));
  EXPECT_EQ(board.PlacerOptions.Data[0], next(board.FlipLayers[109], 93));
  EXPECT_EQ(board.ChangeOrderOptions.Data[0], next(board.FlipLayers[109], 94));
  EXPECT_EQ(board.PlotLayers[0], 0);
  EXPECT_EQ(board.CompositeLayers[0], 0);
  // The external dielectrics come last: top material, type, constant, height, then bottom.
  EXPECT_EQ(board.TopDielectric.Type, static_cast<uint8_t>(board.TopDielectric.Height - 2));
  EXPECT_EQ(board.TopDielectric.Constant, board.TopDielectric.Height - 0.5);
  EXPECT_EQ(board.TopDielectric.Material.Str(), "s" + std::to_string(board.TopDielectric.Height - 3));
  EXPECT_EQ(board.BottomDielectric.Height, board.TopDielectric.Height + 4);
  EXPECT_EQ(board.BottomDielectric.Material.Str(), "s" + std::to_string(board.TopDielectric.Height + 1));
}

TEST_F(BoardTest, LayerObjectsExchangeInOrder) {
  TLayerObject layer(H(1), 5);
  host.Filling = true;
  host.Answers["PcbApi_QueryLayer"] = 3;
  host.Answers["PcbApi_QueryLayerDielectric"] = 4;
  EXPECT_EQ(layer.Synchronise(SyncRead), 3);
  EXPECT_EQ(host.Calls[0].Args[0], "1");
  EXPECT_EQ(host.Calls[0].Args[1], "5");
  EXPECT_EQ(host.Calls[0].Args[2], "h1");
  EXPECT_EQ(layer.Name.Str(), "s1");
  EXPECT_EQ(layer.CopperThickness, 2);
  EXPECT_EQ(layer.LayerOption, 3);
  EXPECT_EQ(layer.IsDisplayed, 4);
  EXPECT_EQ(layer.PrevLayer, 5);
  EXPECT_EQ(layer.NextLayer, 6);
  EXPECT_EQ(layer.LayerExtra, 7);
  EXPECT_EQ(layer.DielectricMaterial.Str(), "s8");
  EXPECT_EQ(layer.DielectricType, 9);
  EXPECT_EQ(layer.DielectricConstant, 10.5);
  EXPECT_EQ(layer.DielectricHeight, 11);

  TInternalPlane plane(H(1), 40);
  host.Calls.clear();
  host.Filling = false;
  plane.Synchronise(SyncWrite);
  EXPECT_EQ(host.ArgsOf("PcbApi_QueryInternalPlane"),
            (Strings{"0", "40", "h1", "*'InternalPlane2'", "*14000", "*0", "*0", "*0", "*0", "*'(No Net)'"}));
  EXPECT_EQ(host.ArgsOf("PcbApi_QueryLayerDielectric"),
            (Strings{"0", "40", "h1", "*'FR-4'", "*1", "*4.7999999999999998", "*126000"}));
}

TEST_F(BoardTest, WriteSendsWhatWasAssigned) {
  TPcbBoard board(H(1));
  board.OriginX = 1000;
  board.MeasurementUnit = 1;
  board.LayerColours[37] = 0xFF00;
  board.GridValue1 = 2.5;
  board.GridValue5 = 7.0;
  board.GridValue3Copy = 99;  // never sent, replaced by the copy
  board.GridValue3 = 3.0;
  board.GridValue9 = 12;
  board.GridByte1 = 4;
  board.TopDielectric.Height = 5;
  board.Synchronise(SyncWrite);
  const Strings boardArgs = host.ArgsOf("PcbApi_QueryBoard");
  EXPECT_EQ(boardArgs[0], "0");
  EXPECT_EQ(boardArgs[5], "*1000");
  EXPECT_EQ(boardArgs[9], "*1");
  EXPECT_EQ(host.CallsOf("PcbApi_QueryBoardLayerInfo")[36].Args, (Strings{"0", "h1", "37", "*0", "*0", "*65280"}));
  EXPECT_EQ(host.ArgsOf("PcbApi_QueryBoardGridsEx"), (Strings{"0", "h1", "*4", "*0", "*0", "*0", "*2.5", "*0", "*3",
                                                              "*0", "*12", "*0", "*7", "*0", "*0", "*0"}));
  EXPECT_EQ(board.GridValue3Copy, 3.0);
  EXPECT_EQ(host.ArgsOf("PcbApi_QueryBoardExternalDielectrics")[5], "*5");
  // The write modes never ask for the pair count.
  EXPECT_TRUE(host.CallsOf("PcbApi_QueryBoardLayerPairsCount").empty());
}

TEST_F(BoardTest, GridCopiesFollowEveryExchange) {
  TPcbBoard board(H(1));
  host.Filling = true;
  host.Answers["PcbApi_QueryBoardLayerPairsCount"] = 1;
  board.Synchronise(SyncRead);
  EXPECT_EQ(board.GridValue3Copy, board.GridValue3);
  EXPECT_EQ(board.GridValue7Copy, board.GridValue7);
  // Without this, both copies could be taken from the same field and the checks above would still
  // pass.
  EXPECT_NE(board.GridValue3, board.GridValue7);
}

// --- layer pairs --------------------------------------------------------------------------

struct PairHost {
  std::vector<std::pair<uint8_t, uint8_t>> Pairs;
  int32_t CountResult = 0;
};
// A global, because the table holds plain function pointers, which cannot carry state of their
// own.
PairHost g_pairs;

int32_t PairCountHost(tarsel::Handle, int32_t* count) {
  *count = static_cast<int32_t>(g_pairs.Pairs.size());
  return g_pairs.CountResult;
}
int32_t PairAtHost(uint8_t mode, tarsel::Handle, int32_t index, uint8_t* l1, uint8_t* l2, uint8_t* b2, uint8_t* b1) {
  TheHost().Calls.push_back({"PairAt",
                             {std::to_string(mode), std::to_string(index), std::to_string(*l1), std::to_string(*l2),
                              std::to_string(*b2), std::to_string(*b1)}});
  if (mode == SyncRead) {
    *l1 = g_pairs.Pairs[index].first;
    *l2 = g_pairs.Pairs[index].second;
    *b2 = 20;
    *b1 = 10;
  }
  return 0;
}

// The stack the host reports: 1 above mid layer 1 above 32; planes off the stack.
int32_t StackLayerHost(uint8_t mode, uint8_t layer, tarsel::Handle, tarsel::ShortString* name, int32_t*, uint8_t*,
                       uint8_t*, uint8_t* prev, uint8_t* next, uint8_t*) {
  if (mode != SyncRead) return 0;
  name->Assign(LayerIdentifier(layer));
  *prev = 0;
  *next = 0;
  if (layer == 1) *next = 2;
  if (layer == 2) *prev = 1, *next = 32;
  if (layer == 32) *prev = 2;
  if (layer != 1 && layer != 2 && layer != 32) *prev = 255;  // off the stack
  return 0;
}

class LayerPairs : public BoardTest {
 protected:
  void SetUp() override {
    // The base goes first: Install sets the table, and the two entries below must be replaced
    // after it. g_pairs is reset too, or pairs would leak in from the test before.
    BoardTest::SetUp();
    g_pairs = PairHost{};
    PcbApi.PcbApi_QueryBoardLayerPairsCount = &PairCountHost;
    PcbApi.PcbApi_QueryBoardLayerPairAt = &PairAtHost;
  }
};

TEST_F(LayerPairs, NamedUpperLayerFirst) {
  TPcbBoard board(H(1));
  // A stack from layer 1 down to layer 32.
  board.LayerObject(1)->NextLayer = 32;
  board.LayerObject(32)->PrevLayer = 1;
  // A fresh layer has PrevLayer 0, which marks a top layer. Setting the others leaves layer 1 as
  // the only start of the stack. The recording host does not fill here, so these links survive the
  // read.
  for (int code = 2; code <= 82; ++code)
    if (code != 32) board.LayerObject(code)->PrevLayer = 1;  // not the top
  // The same pair in both orders. The name puts the upper layer first either way, while Layer1 and
  // Layer2 keep the host's order.
  g_pairs.Pairs = {{32, 1}, {1, 32}};
  board.Synchronise(SyncRead);
  ASSERT_EQ(board.LayerPairs.size(), 2u);
  EXPECT_EQ(board.LayerPairs[0]->Name.Str(), "TopLayer - BottomLayer");
  EXPECT_EQ(board.LayerPairs[0]->Layer1, 32);
  EXPECT_EQ(board.LayerPairs[0]->Layer2, 1);
  EXPECT_EQ(board.LayerPairs[0]->PairByte1, 10);
  EXPECT_EQ(board.LayerPairs[0]->PairByte2, 20);
  EXPECT_EQ(board.LayerPairs[1]->Name.Str(), "TopLayer - BottomLayer");
}

TEST_F(LayerPairs, NamesFollowTheStackTheHostReports) {
  PcbApi.PcbApi_QueryLayer = &StackLayerHost;
  TPcbBoard board(H(1));
  // The stack 1, 2, 32 gives positions 1, 2 and 3, so {32, 2} is named from layer 2 down and {2,
  // 1} from layer 1 down.
  g_pairs.Pairs = {{32, 2}, {2, 1}, {39, 1}};
  board.Synchronise(SyncRead);
  ASSERT_EQ(board.LayerPairs.size(), 3u);
  EXPECT_EQ(board.LayerPairs[0]->Name.Str(), "MidLayer1 - BottomLayer");
  EXPECT_EQ(board.LayerPairs[1]->Name.Str(), "TopLayer - MidLayer1");
  // A plane not on the stack walks off the end: it counts all three, so it comes last.
  EXPECT_EQ(board.LayerPairs[2]->Name.Str(), "TopLayer - InternalPlane1");
}

TEST_F(LayerPairs, ReadReplacesOldPairs) {
  TPcbBoard board(H(1));
  g_pairs.Pairs = {{1, 32}, {1, 2}};
  board.Synchronise(SyncRead);
  // One pair after two: appending would leave three, and overwriting in place would leave a stale
  // second one.
  g_pairs.Pairs = {{1, 3}};
  board.Synchronise(SyncRead);
  ASSERT_EQ(board.LayerPairs.size(), 1u);
  EXPECT_EQ(board.LayerPairs[0]->Layer2, 3);
}

TEST_F(LayerPairs, FailingCountMeansNoPairs) {
  TPcbBoard board(H(1));
  g_pairs.Pairs = {{1, 32}};
  board.Synchronise(SyncRead);
  ASSERT_EQ(board.LayerPairs.size(), 1u);
  // A good read comes first, so the list has something to lose. The host still reports one pair,
  // and only the nonzero result empties the list.
  g_pairs.CountResult = 1;
  board.Synchronise(SyncRead);
  EXPECT_TRUE(board.LayerPairs.empty());
}

TEST_F(LayerPairs, CodesOutsideTheLayerRangeKeepAnEmptyName) {
  TPcbBoard board(H(1));
  // One code out of range is enough: 0 and 83 lie just outside 1 to 82, each beside a valid code.
  // The pairs are kept with their codes and only the name stays empty.
  g_pairs.Pairs = {{0, 32}, {1, 83}, {200, 255}};
  board.Synchronise(SyncRead);
  ASSERT_EQ(board.LayerPairs.size(), 3u);
  for (const auto& pair : board.LayerPairs) EXPECT_EQ(pair->Name.Str(), "");
  EXPECT_EQ(board.LayerPairs[2]->Layer1, 200);
}

TEST_F(LayerPairs, WriteSendsEachPairWithItsIndex) {
  TPcbBoard board(H(1));
  g_pairs.Pairs = {{1, 32}, {1, 2}};
  board.Synchronise(SyncRead);
  // Changed on the board alone. The 5 in the second write shows that the board sends its own list,
  // not the host's.
  board.LayerPairs[1]->Layer2 = 5;
  host.Calls.clear();
  board.Synchronise(SyncWriteAll);
  const auto writes = host.CallsOf("PairAt");
  ASSERT_EQ(writes.size(), 2u);
  // The arguments are mode, index, both layers, then the second and the first pair byte. Mode 2 is
  // SyncWriteAll.
  EXPECT_EQ(writes[0].Args, (Strings{"2", "0", "1", "32", "20", "10"}));
  EXPECT_EQ(writes[1].Args, (Strings{"2", "1", "1", "5", "20", "10"}));
  EXPECT_EQ(board.LayerPairs.size(), 2u);
}

// --- the stack -----------------------------------------------------------------------------

TEST(BoardStack, FirstStackLayerTakesTheFirstWithoutALayerAbove) {
  TPcbBoard board(nullptr);
  // On a fresh board no layer has one above it, so the lowest code wins.
  EXPECT_EQ(board.FirstStackLayer(), board.LayerObject(1));
  // Any nonzero link rules a layer out, even though layer 5 does not link back.
  board.LayerObject(1)->PrevLayer = 5;
  EXPECT_EQ(board.FirstStackLayer(), board.LayerObject(2));
  for (int code = 1; code <= 82; ++code) board.LayerObject(code)->PrevLayer = 1;
  EXPECT_EQ(board.FirstStackLayer(), nullptr);
}

TEST(BoardStack, NextStackLayer) {
  TPcbBoard board(nullptr);
  board.LayerObject(1)->NextLayer = 39;
  EXPECT_EQ(board.NextStackLayer(board.LayerObject(1)), board.LayerObject(39));
  // A NextLayer of 0 ends the stack, and so does a code past 82 or a null layer. A loop over the
  // stack can thus simply run until null.
  EXPECT_EQ(board.NextStackLayer(board.LayerObject(39)), nullptr);
  board.LayerObject(39)->NextLayer = 90;  // not a layer
  EXPECT_EQ(board.NextStackLayer(board.LayerObject(39)), nullptr);
  EXPECT_EQ(board.NextStackLayer(nullptr), nullptr);
}

TEST(BoardStack, StackPositionCountsLayersOfTheSet) {
  TPcbBoard board(nullptr);
  // 1 -> 39 -> 2 -> 32
  board.LayerObject(1)->NextLayer = 39;
  board.LayerObject(39)->PrevLayer = 1;
  board.LayerObject(39)->NextLayer = 2;
  board.LayerObject(2)->PrevLayer = 39;
  board.LayerObject(2)->NextLayer = 32;
  board.LayerObject(32)->PrevLayer = 2;
  const tarsel::LayerSet copper = CopperLayerSet();
  EXPECT_EQ(board.StackPosition(copper, 1), 1);
  EXPECT_EQ(board.StackPosition(copper, 39), 2);
  EXPECT_EQ(board.StackPosition(copper, 2), 3);
  EXPECT_EQ(board.StackPosition(copper, 32), 4);
  EXPECT_EQ(board.StackPosition(copper, 33), 0);  // not in the set
  tarsel::LayerSet signal;
  for (int c = 1; c <= 32; ++c) signal.Include(c);
  // Layer 39 is walked through but not counted, as it is not in the signal set: layer 2 is third
  // among the copper layers and second here.
  EXPECT_EQ(board.StackPosition(signal, 2), 2);
  EXPECT_EQ(board.StackPosition(signal, 39), 0);
}

TEST(BoardStack, StackPositionEndsOnACircularStack) {
  TPcbBoard board(nullptr);
  // The walk starts at layer 1, goes 1, 2, 1, 2 and never meets layer 32, so only a bound on the
  // steps can end it. The answer may not exceed the number of layers.
  board.LayerObject(1)->NextLayer = 2;
  board.LayerObject(2)->NextLayer = 1;
  board.LayerObject(2)->PrevLayer = 1;
  EXPECT_LE(board.StackPosition(CopperLayerSet(), 32), 82);
}

// --- planes and display ---------------------------------------------------------------------

TEST_F(BoardTest, PlaneNetNames) {
  TPcbBoard board(H(1));
  // Plane n is layer 38 + n, so 1 is layer 39 and 4 is layer 42.
  board.SetPlaneNetName(1, "GND");
  board.SetPlaneNetName(4, "VCC");
  EXPECT_EQ(board.GetPlaneNetName(1), "GND");
  EXPECT_EQ(board.GetPlaneNetName(4), "VCC");
  EXPECT_EQ(board.GetPlaneNetName(2), "(No Net)");
  EXPECT_EQ(static_cast<TInternalPlane*>(board.LayerObject(39))->NetName.Str(), "GND");
  EXPECT_EQ(static_cast<TInternalPlane*>(board.LayerObject(42))->NetName.Str(), "VCC");
  // These names reach planes 1 to 4 only, though the board has sixteen. Outside that range a set
  // is ignored and a get answers an empty string, so layer 43, which would be plane 5, keeps its
  // default.
  board.SetPlaneNetName(5, "X");
  board.SetPlaneNetName(0, "X");
  EXPECT_EQ(board.GetPlaneNetName(5), "");
  EXPECT_EQ(board.GetPlaneNetName(0), "");
  EXPECT_EQ(static_cast<TInternalPlane*>(board.LayerObject(43))->NetName.Str(), "(No Net)");
  EXPECT_TRUE(host.Calls.empty());
}

int32_t PlaneHost(uint8_t, uint8_t layer, tarsel::Handle, tarsel::ShortString*, int32_t*, uint8_t*, uint8_t*, uint8_t*,
                  uint8_t*, tarsel::ShortString*) {
  TheHost().Calls.push_back({"plane", {std::to_string(layer)}});
  return layer == 45 ? 1 : 0;
}

TEST_F(BoardTest, SynchronisePlanesCoversTheSixteenPlanes) {
  TPcbBoard board(H(1));
  // False means that no plane's call answered nonzero; the recording host answers 0 unless told
  // otherwise.
  EXPECT_FALSE(board.SynchronisePlanes(SyncRead));
  const auto planes = host.CallsOf("PcbApi_QueryInternalPlane");
  ASSERT_EQ(planes.size(), 16u);
  EXPECT_EQ(planes.front().Args[1], "39");
  EXPECT_EQ(planes.back().Args[1], "54");
  EXPECT_TRUE(host.CallsOf("PcbApi_QueryLayer").empty());
  PcbApi.PcbApi_QueryInternalPlane = &PlaneHost;
  EXPECT_TRUE(board.SynchronisePlanes(SyncWrite));
}

TEST_F(BoardTest, SetLayerDisplayed) {
  TPcbBoard board(H(1));
  board.SetLayerDisplayed(37, 1);
  EXPECT_EQ(board.LayerObject(37)->IsDisplayed, 1);
  board.SetLayerDisplayed(0, 1);
  board.SetLayerDisplayed(83, 1);
  board.SetLayerDisplayed(-1, 1);
  for (int code = 1; code <= 82; ++code) EXPECT_EQ(board.LayerObject(code)->IsDisplayed, code == 37 ? 1 : 0) << code;
}

TEST_F(BoardTest, AddAndRemoveObjects) {
  TPcbBoard board(H(1));
  // A null handle is answered with 1 by the board itself, without a call to the host. With a real
  // handle the host's result comes back unchanged, here 0 and 3.
  EXPECT_EQ(board.AddObject(nullptr), 1);
  EXPECT_EQ(board.RemoveObject(nullptr), 1);
  EXPECT_TRUE(host.Calls.empty());
  host.Answers["PcbApi_AddObjectToContainer"] = 0;
  host.Answers["PcbApi_DeleteObjectFromContainer"] = 3;
  EXPECT_EQ(board.AddObject(H(5)), 0);
  EXPECT_EQ(board.RemoveObject(H(5)), 3);
  // The container, the board's own handle, goes first and the object second.
  EXPECT_EQ(host.ArgsOf("PcbApi_AddObjectToContainer"), (Strings{"h1", "h5"}));
  EXPECT_EQ(host.ArgsOf("PcbApi_DeleteObjectFromContainer"), (Strings{"h1", "h5"}));
}

}  // namespace
