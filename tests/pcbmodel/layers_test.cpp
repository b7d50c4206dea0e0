/*
 * Checks the plain functions that need no host: layer codes to names and back, lengths between
 * mils, millimetres and coordinate units, angles, the copper layer set and the object kind masks.
 * Layer codes run from 0 to 82, and 0 doubles as the answer for an unknown name. One mil is 10000
 * coordinate units, which the expected numbers below build on. The cases gather at the edges, such
 * as ends of code runs, exact halves, and values that are out of range or not finite.
 */
#include "pcbmodel/layers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

struct NameCase {
  const char* Text;
  uint8_t Code;
};

class DisplayNameToLayerTest : public testing::TestWithParam<NameCase> {};

TEST_P(DisplayNameToLayerTest, FindsTheCode) {
  EXPECT_EQ(DisplayNameToLayer(GetParam().Text), GetParam().Code) << GetParam().Text;
}

// Case is ignored, but spaces and punctuation must match exactly: "Multi-Layer" and " Top Layer"
// are unknown. "Any Layer" is the display name of code 0, so its 0 cannot be told from a miss.
INSTANTIATE_TEST_SUITE_P(Names, DisplayNameToLayerTest,
                         testing::Values(NameCase{"multi layer", 74}, NameCase{"Multi-Layer", 0}, NameCase{"", 0},
                                         NameCase{"BACKGROUND", 76}, NameCase{"CONNECT LAYER", 75},
                                         NameCase{"Top Solder Mask", 37}, NameCase{"TopSolder", 0},
                                         NameCase{" Top Layer", 0}, NameCase{"Top Layer ", 0},
                                         NameCase{"mid layer 30", 31}, NameCase{"Mid Layer 31", 0},
                                         NameCase{"internal plane 16", 54}, NameCase{"MECHANICAL LAYER 16", 72},
                                         NameCase{"drc errors", 77}, NameCase{"Grid Color 10", 80},
                                         NameCase{"Any Layer", 0}, NameCase{"Via Hole Layer", 82}));

// The loop starts at 1 because code 0 gives the same answer as an unknown name; it is checked on
// its own at the end.
TEST(LayerNames, EveryDisplayNameGivesItsCodeBack) {
  for (int code = 1; code <= 82; ++code) {
    const std::string name = LayerToDisplayName(code);
    ASSERT_FALSE(name.empty()) << code;
    EXPECT_EQ(DisplayNameToLayer(name), code) << name;
  }
  EXPECT_EQ(DisplayNameToLayer(LayerToDisplayName(0)), 0);
}

// The rows sit at the ends of the numbered runs, where an offset slip would show: a mid layer's
// number is its code minus 1, an internal plane's minus 38 and a mechanical layer's minus 56.
// Identifier and display name are separate texts, as code 37 shows.
TEST(LayerNames, TableEntriesThatBreakThePattern) {
  struct Row {
    int Code;
    const char* Identifier;
    const char* Display;
  };
  const Row rows[] = {
      {0, "NoLayer", "Any Layer"},
      {1, "TopLayer", "Top Layer"},
      {2, "MidLayer1", "Mid Layer 1"},
      {31, "MidLayer30", "Mid Layer 30"},
      {32, "BottomLayer", "Bottom Layer"},
      {37, "TopSolder", "Top Solder Mask"},
      {38, "BottomSolder", "Bottom Solder Mask"},
      {39, "InternalPlane1", "Internal Plane 1"},
      {54, "InternalPlane16", "Internal Plane 16"},
      {56, "KeepOutLayer", "Keep Out Layer"},
      {57, "Mechanical1", "Mechanical Layer 1"},
      {72, "Mechanical16", "Mechanical Layer 16"},
      {74, "MultiLayer", "Multi Layer"},
      {76, "BackGroundLayer", "BackGround"},
      {77, "DRCErrorLayer", "DRC Errors"},
      {80, "GridColor10", "Grid Color 10"},
      {82, "ViaHoleLayer", "Via Hole Layer"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(LayerIdentifier(r.Code), r.Identifier);
    EXPECT_EQ(LayerToDisplayName(r.Code), r.Display);
  }
}

TEST(LayerNames, CodesAbove82HaveNoName) {
  // 83 is the first code past the table and 255 the largest a uint8_t holds.
  for (int code : {83, 100, 255}) {
    EXPECT_EQ(LayerToDisplayName(code), "") << code;
    EXPECT_EQ(LayerIdentifier(code), "") << code;
  }
}

TEST(LayerNames, IdentifiersFitTwentyCharacters) {
  for (int code = 0; code <= 82; ++code) EXPECT_LE(LayerIdentifier(code).size(), 20u);
}

// 1/32 and 3/32 are exact in binary, so these are true ties: 312.5 goes down to the even 312 and
// 937.5 up to the even 938. The sign makes no difference.
TEST(Units, MilsToCoordRoundsHalvesToEven) {
  EXPECT_EQ(MilsToCoord(0.03125), 312);
  EXPECT_EQ(MilsToCoord(0.09375), 938);
  EXPECT_EQ(MilsToCoord(-1.5), -15000);
  EXPECT_EQ(MilsToCoord(-0.03125), -312);
  EXPECT_EQ(MilsToCoord(-0.09375), -938);
  EXPECT_EQ(MilsToCoord(12.5), 125000);
}

// 1e9 mils would be 1e13 units, far past int32_t, and converting such a double directly is
// undefined. The result stops at the limit instead, and NaN becomes 0.
TEST(Units, MilsToCoordSaturatesOutsideTheCoordinateRange) {
  EXPECT_EQ(MilsToCoord(1e9), INT32_MAX);
  EXPECT_EQ(MilsToCoord(-1e9), INT32_MIN);
  EXPECT_EQ(MilsToCoord(std::nan("")), 0);
}

TEST(Units, RealConversions) {
  EXPECT_DOUBLE_EQ(MilsToCoordReal(0.03125), 312.5);
  EXPECT_DOUBLE_EQ(CoordToMils(125000), 12.5);
  EXPECT_DOUBLE_EQ(CoordToMm(10000), 0.0254);
  // 1e7 units are 1000 mils, one inch.
  EXPECT_DOUBLE_EQ(CoordToMm(1e7), 25.4);
}

// The whole part is cut off and the rest rounded to three decimals: 123456 gives 12 and 0.3456,
// hence 12.346. For 19999 the rest 0.9999 rounds up to 1 and carries over into 2.
TEST(Units, CoordToMilsRoundedTruncatesTheWholePart) {
  EXPECT_DOUBLE_EQ(CoordToMilsRounded(123456), 12.346);
  EXPECT_DOUBLE_EQ(CoordToMilsRounded(-1234567), -123.457);
  EXPECT_DOUBLE_EQ(CoordToMilsRounded(0), 0.0);
  EXPECT_DOUBLE_EQ(CoordToMilsRounded(10000), 1.0);
  EXPECT_DOUBLE_EQ(CoordToMilsRounded(19999), 2.0);
}

TEST(Units, CoordToText) {
  struct Case {
    bool Mils;
    double Coord;
    const char* Text;
  };
  const Case cases[] = {
      {true, 125000, "12.5mil"},  {true, 100000, "10mil"},   {true, 0, "0mil"},      {true, 10000, "1mil"},
      {true, -5000, "-0.5mil"},   {true, 12346, "1.235mil"}, {true, 1e7, "1000mil"}, {false, 125000, "0.3175mm"},
      {false, 10000, "0.0254mm"}, {false, 0, "0mm"},         {false, 1e7, "25.4mm"},
  };
  for (const Case& c : cases) EXPECT_EQ(CoordToText(c.Mils, c.Coord), c.Text) << c.Coord;
}

TEST(Units, CoordToTextStaysWithin255Characters) {
  EXPECT_LE(CoordToText(true, 1e300).size(), 255u);
  // This is about 2.54e294 mm, which has more digits than fit, so the text is cut at exactly 255.
  EXPECT_EQ(CoordToText(false, 1e300).size(), 255u);
}

TEST(Angles, Conversions) {
  EXPECT_DOUBLE_EQ(DegToRad(180), std::numbers::pi);
  EXPECT_DOUBLE_EQ(RadToDeg(std::numbers::pi / 2), 90.0);
  EXPECT_DOUBLE_EQ(DegToRad(-90), -std::numbers::pi / 2);
}

// Both ends of the turn are kept: 360 and 720 give a full 2 pi, while 0, -360 and -720 give 0. An
// angle already from 0 to 360 is left alone.
TEST(Angles, NormalisedDegToRad) {
  struct Case {
    double Degrees;
    double Radians;
  };
  const double pi = std::numbers::pi;
  const Case cases[] = {{-360, 0.0}, {360, 2 * pi}, {720, 2 * pi},      {-90, 1.5 * pi},    {450, pi / 2},
                        {0, 0.0},    {-720, 0.0},   {361, DegToRad(1)}, {-1, DegToRad(359)}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(NormalisedDegToRad(c.Degrees), c.Radians) << c.Degrees;
}

// Taking off 360 at a time would need some 2.8e15 steps for 1e18 and would never bring infinity
// into range. Infinity and NaN come back as they are.
TEST(Angles, NormalisedDegToRadEndsForHugeAndNonFiniteAngles) {
  const double r = NormalisedDegToRad(1e18);
  EXPECT_GE(r, 0.0);
  EXPECT_LE(r, 2 * std::numbers::pi);
  EXPECT_TRUE(std::isinf(NormalisedDegToRad(INFINITY)));
  EXPECT_TRUE(std::isnan(NormalisedDegToRad(std::nan(""))));
}

// Codes 1 to 32 and 39 to 54, 48 in all. The loop covers each code, so a stray member fails the
// test too.
TEST(LayerSets, CopperSetHoldsSignalLayersAndPlanes) {
  const tarsel::LayerSet copper = CopperLayerSet();
  for (int code = 0; code <= 82; ++code)
    EXPECT_EQ(copper.Contains(code), (code >= 1 && code <= 32) || (code >= 39 && code <= 54)) << code;
}

// The mask is 1 shifted left by the kind itself: arc 1 gives 2, pad 2 gives 4 and via 3 gives 8.
// Bit 0 belongs to kind 0.
TEST(Kinds, SpatialMaskBits) {
  EXPECT_EQ(ObjectKindMask(PadObject), 4u);
  EXPECT_EQ(ObjectKindMask(ArcObject), 2u);
  EXPECT_EQ(ObjectKindMask(ViaObject), 8u);
}

}  // namespace
