// The translator's core: coordinate conversion, layer look-ups, the net table.
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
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
  EXPECT_EQ(Translator()->ConvertCoord(12), 100000);   // 10 mil
  EXPECT_EQ(Translator()->ConvertCoord(-12), -100000);
  EXPECT_EQ(Translator()->ConvertCoord(0), 0);
}

TEST_F(CoreTest, ConvertCoordRoundsHalvesToEven) {
  auto b = SmallDesign(1.0 / 256);  // one file unit is exactly 39062.5 host units
  Load(b);
  MakeTranslator();
  EXPECT_EQ(Translator()->ConvertCoord(1), 39062);    // .5 down to even
  EXPECT_EQ(Translator()->ConvertCoord(3), 117188);   // .5 up to even
  EXPECT_EQ(Translator()->ConvertCoord(5), 195312);
  EXPECT_EQ(Translator()->ConvertCoord(-1), -39062);
  EXPECT_EQ(Translator()->ConvertCoord(2), 78125);
}

TEST_F(CoreTest, ConvertCoordKeepsTheLow32BitsOfHugeValues) {
  auto b = SmallDesign(1.0);  // one file unit is 10,000,000 host units
  Load(b);
  MakeTranslator();
  EXPECT_EQ(Translator()->ConvertCoord(1000), static_cast<int32_t>(static_cast<uint32_t>(
                                                  10000000000LL % 4294967296LL)));
}

TEST_F(CoreTest, ConvertCoordOfAnInchFactorThatIsNoNumberIsZero) {
  auto b = SmallDesign(std::nan(""));
  Load(b);
  MakeTranslator();
  EXPECT_EQ(Translator()->ConvertCoord(5), 0);
}

// The conversion as first written: every step in extended precision, the
// rounding by nearbyint and the low 32 bits by fmod.
int32_t ExtendedConvertCoord(int32_t value, double inchFactor) {
  long double mils = static_cast<long double>(value) * static_cast<long double>(inchFactor) * 1000.0L;
  long double units = static_cast<long double>(static_cast<double>(mils)) * 10000.0L;
  const double integral = std::nearbyint(static_cast<double>(units));
  if (!std::isfinite(integral)) return 0;
  double m = std::fmod(integral, 4294967296.0);
  if (m < 0) m += 4294967296.0;
  return static_cast<int32_t>(static_cast<uint32_t>(m));
}

// The inch factors of the real designs and libraries (bit for bit), of the
// generated boards, and odd ones: each gives the same integer as the
// extended route for the edge values, a window around 2^52 host units (where
// the short way ends), and two million random values, small and of any size.
TEST(ConvertCoordBy, GivesWhatTheExtendedRouteGivesForEveryFactorInUse) {
  const double inf = std::numeric_limits<double>::infinity();
  const double factors[] = {
      0x1.179ec9cbd821ep-16, 0x1.179ec9cbd821fp-16, 0x1.179ec9cbd821fp-17, 0x1.179ec9cbd821fp-18,
      0x1.522fb7fe330ccp-25, 0x1.a36e2eb1c432dp-14, 0x1.a6bba5fdbfb23p-22, 0x1.a6bba5fdbfcffp-22,
      0.001, 1.0 / 1200, 1.0 / 1000, 1.0 / 256, 1.0, -1.0 / 1200, 0.0, -0.0, 3.0, 1e-9, 1e300,
      0x1p-1070, inf, -inf, std::nan("")};
  std::vector<int32_t> edges = {0, 1, -1, 2, -2, 3, 12, -12, 1000, INT32_MAX, INT32_MIN, INT32_MIN + 1,
                                INT32_MAX - 1, 1 << 30, -(1 << 30)};
  std::mt19937_64 random(19);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX), small(-(1 << 20), 1 << 20);
  for (double f : factors) {
    std::vector<int32_t> values = edges;
    const double boundary = 0x1p52 / (std::fabs(f) * 1e7);  // the value giving 2^52 host units
    if (std::isfinite(boundary) && boundary < 2e9) {
      const auto b = static_cast<int32_t>(boundary);
      for (int32_t d = -2000; d <= 2000; ++d) {
        values.push_back(b + d);
        values.push_back(-(b + d));
      }
    }
    for (int i = 0; i < 1000000; ++i) {
      values.push_back(any(random));
      values.push_back(small(random));
    }
    size_t differing = 0;
    int32_t first = 0;
    for (int32_t v : values) {
      if (TOrcadTranslator::ConvertCoordBy(v, f) != ExtendedConvertCoord(v, f)) {
        if (differing++ == 0) first = v;
      }
    }
    EXPECT_EQ(differing, 0u) << "factor " << std::hexfloat << f << std::defaultfloat << ", first at " << first;
  }
}

TEST(DetailLevel, TextsGiveTheirLevelsAndAnythingElseNormal) {
  struct Case { const char* text; int level; } cases[] = {
      {"None", 0}, {"Brief", 1}, {"Normal", 2}, {"Full", 3}, {"Detailed", 4},
      {"", 2},     {"full", 2},  {"Verbose", 2}};
  for (const auto& c : cases) EXPECT_EQ(TOrcadTranslator::DetailLevelOf(c.text), c.level) << c.text;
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
  EXPECT_EQ(Translator()->OrcadLayerOf(1), 1);  // the lower position wins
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
