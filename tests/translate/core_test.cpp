// The translator's core: coordinate conversion, layer look-ups, the net table.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "translator_fixture.h"

namespace {

fixture::MaxFileBuilder SmallDesign(double inchFactor) {
  fixture::MaxFileBuilder b;
  b.Header().Db({.inchFactor = inchFactor, .xMax = 12000, .yMax = 6000});
  for (const char* name : {"Conn", "TOP", "BOTTOM"}) b.Names({name, name, name}).Layer({.type = 1});
  b.EndOfFile();
  return b;
}

class CoreTest : public TranslatorTest {};

TEST_F(CoreTest, ConvertCoordTurnsFileUnitsIntoHostUnits) {
  auto b = SmallDesign(1.0 / 1200);
  Load(b);
  MakeTranslator();
  EXPECT_EQ(Translator()->ConvertCoord(12), 100000);  // 10 mil
  EXPECT_EQ(Translator()->ConvertCoord(-12), -100000);
  EXPECT_EQ(Translator()->ConvertCoord(0), 0);
}

TEST_F(CoreTest, ConvertCoordRoundsHalvesToEven) {
  auto b = SmallDesign(1.0 / 256);  // one file unit is exactly 39062.5 host units
  Load(b);
  MakeTranslator();
  EXPECT_EQ(Translator()->ConvertCoord(1), 39062);   // .5 down to even
  EXPECT_EQ(Translator()->ConvertCoord(3), 117188);  // .5 up to even
  EXPECT_EQ(Translator()->ConvertCoord(5), 195312);
  EXPECT_EQ(Translator()->ConvertCoord(-1), -39062);
  EXPECT_EQ(Translator()->ConvertCoord(2), 78125);
}

TEST_F(CoreTest, ConvertCoordKeepsTheLow32BitsOfHugeValues) {
  auto b = SmallDesign(1.0);  // one file unit is 10,000,000 host units
  Load(b);
  MakeTranslator();
  EXPECT_EQ(Translator()->ConvertCoord(1000),
            static_cast<int32_t>(static_cast<uint32_t>(10000000000LL % 4294967296LL)));
}

TEST_F(CoreTest, ConvertCoordOfAnInchFactorThatIsNoNumberIsZero) {
  auto b = SmallDesign(std::nan(""));
  Load(b);
  MakeTranslator();
  EXPECT_EQ(Translator()->ConvertCoord(5), 0);
}

TEST_F(CoreTest, LayerLookUpsGoThroughTheMap) {
  auto b = SmallDesign(1.0 / 1200);
  Load(b);
  MakeTranslator();
  MapLayer(1, 1);
  MapLayer(2, 1);  // two OrCAD layers on one host layer
  EXPECT_EQ(Translator()->HostLayerOf(1), 1);
  EXPECT_EQ(Translator()->HostLayerOf(0), 0);
  EXPECT_EQ(Translator()->HostLayerOf(31), 0);  // beyond the map: not imported
  EXPECT_EQ(Translator()->HostLayerOf(-1), 0);
  EXPECT_EQ(Translator()->OrcadLayerOf(1), 1);   // the lower position wins
  EXPECT_EQ(Translator()->OrcadLayerOf(32), 0);  // none bound
}

// The net table beyond its first 16000 entries: nets_test.cpp.

TEST_F(CoreTest, ModifyNotificationsReachTheDocumentInOrder) {
  auto b = SmallDesign(1.0 / 1200);
  Load(b);
  MakeTranslator();
  Translator()->BeginModify();
  Translator()->EndModify();
  auto log = korvex::EventLogOf(document);
  ASSERT_EQ(log.size(), 6u);
  int codes[] = {14, 12, 7, 8, 10, 11};
  int boards[] = {0, 1, 0, 0, 0, 1};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(log[i].code, codes[i]);
    EXPECT_EQ(log[i].board, boards[i]);
  }
}

}  // namespace
