// The defaults the dialog derives from the design when it is created: the
// clearance, the widths, the mask and paste expansions with their rule
// counts, the via-under-pad count and the board units.
#include <gtest/gtest.h>

#include "mapping/user_translate.h"
#include "mapping_fixture.h"
#include "pcbmodel/layers.h"

using mapping_test::ConfigFolder;
using mapping_test::DesignBuilder;

namespace {

// One file unit is one mil.
const fixture::DbFields kMilDb{.inchFactor = 0.001};

fixture::PadShapeFields Square(int32_t extent) { return {extent, extent, extent, extent}; }

// A thru code with a shape of the given extent on each listed layer position.
fixture::ThruCodeFields Stack(std::initializer_list<std::pair<int, int32_t>> layers) {
  fixture::ThruCodeFields f;
  for (auto [layer, extent] : layers) f.layers[layer] = Square(extent);
  return f;
}

// Conn (0), TOP (1), SMTOP (2), SPTOP (3): the layers the expansion counts need.
DesignBuilder& MaskLayers(DesignBuilder& b) {
  return b.Layer("Conn", 0).Layer("TOP").Layer("SMTOP", 4).Layer("SPTOP", 4);
}

std::unique_ptr<TTranslateDialog> Dialog(TOrcadPCB& design) {
  return std::make_unique<TTranslateDialog>(nullptr, &design);
}

}  // namespace

TEST(ValueCountListTest, CountsInFirstSeenOrderAndTiesGoToTheFirst) {
  TValueCountList values;
  EXPECT_EQ(values.MostFrequent(), 0);
  EXPECT_EQ(values.MaxCount(), 0);
  EXPECT_EQ(values.TotalCount(), 0);
  for (int32_t v : {7, 3, 3, 7, -2}) values.CountValue(v);
  EXPECT_EQ(values.MostFrequent(), 7);
  EXPECT_EQ(values.MaxCount(), 2);
  EXPECT_EQ(values.TotalCount(), 5);
  values.CountValue(3);
  EXPECT_EQ(values.MostFrequent(), 3);

  TValuesCount2List pairs;
  EXPECT_EQ(pairs.MostFrequent(), 0);
  EXPECT_EQ(pairs.MostFrequentSecond(), 0);
  for (auto [a, b] : std::vector<std::pair<int, int>>{{5, 10}, {6, 12}, {5, 12}, {6, 12}, {5, 10}})
    pairs.CountPair(a, b);
  EXPECT_EQ(pairs.MostFrequent(), 5);  // (5, 10) and (6, 12) twice each: the first met wins
  EXPECT_EQ(pairs.MostFrequentSecond(), 10);
  ASSERT_EQ(pairs.Entries().size(), 3u);  // (5, 12) is a pair of its own
}

TEST(DerivedDefaultsTest, ClearanceIsTheMostFrequentEtchRuleValue) {
  ConfigFolder config;
  struct Case {
    const char* what;
    double inchFactor;
    std::vector<std::pair<int16_t, std::array<int32_t, 6>>> layers;
    int32_t clearance;
  };
  const std::vector<Case> cases = {
      {"10 twice, 12 three times",
       0.001,
       {{1, {10, 10, 12, 0, 0, 0}}, {1, {12, 12, 0, 0, 0, 0}}, {2, {10, 10, 10, 10, 10, 10}}},
       MilsToCoord(12)},
      {"only values above 0 count", 0.001, {{1, {-5, -5, -5, 7, 0, 0}}}, MilsToCoord(7)},
      {"any type with bit 0 is etch", 0.001, {{4, {9, 9, 0, 0, 0, 0}}, {3, {8, 0, 0, 0, 0, 0}}}, MilsToCoord(8)},
      {"no etch layer", 0.001, {{2, {10, 0, 0, 0, 0, 0}}}, 0},
      {"62.5 mil rounds to 62", 1.0 / 16, {{1, {1, 0, 0, 0, 0, 0}}}, MilsToCoord(62)},
      {"187.5 mil rounds to 188", 1.0 / 16, {{1, {3, 0, 0, 0, 0, 0}}}, MilsToCoord(188)},
      {"1/60000 inch units", 1.0 / 60000, {{1, {480, 0, 0, 0, 0, 0}}}, MilsToCoord(8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DesignBuilder b(fixture::DbFields{.inchFactor = c.inchFactor});
    for (const auto& [type, rules] : c.layers) b.Layer("L", type, rules);
    auto design = b.Build();
    EXPECT_EQ(Dialog(*design)->DefaultClearance, c.clearance);
  }
}

TEST(DerivedDefaultsTest, WidthsAreTheMostFrequentPairOfNetsWithAMinimum) {
  ConfigFolder config;
  {
    DesignBuilder b(kMilDb);
    b.Net(5, 10).Net(6, 12).Net(0, 99).Net(6, 12).Net(-1, 50).Net(5, 10);
    auto design = b.Build();
    auto dialog = Dialog(*design);
    EXPECT_EQ(dialog->DefaultMinWidth, MilsToCoord(5));  // the tie goes to the pair met first
    EXPECT_EQ(dialog->DefaultMaxWidth, MilsToCoord(10));
  }
  {
    DesignBuilder b(kMilDb);
    b.Net(0, 10).Net(0, 12);
    auto design = b.Build();
    auto dialog = Dialog(*design);
    EXPECT_EQ(dialog->DefaultMinWidth, 0);
    EXPECT_EQ(dialog->DefaultMaxWidth, 0);
  }
}

TEST(DerivedDefaultsTest, MaskExpansionsFourFourFourSixGiveOneRule) {
  ConfigFolder config;
  DesignBuilder b(kMilDb);
  MaskLayers(b);
  b.ThruCode(Stack({{1, 10}, {2, 12}, {3, 10}}))      // mask (48 - 40) / 2 = 4, paste 0
      .ThruCode(Stack({{1, 10}, {2, 13}, {3, 10}}));  // mask 6, paste 0
  b.Footprint({.pads = {{.thruCode = 1, .flags = 1},
                        {.thruCode = 1},
                        {.thruCode = 2, .flags = 3},
                        {.thruCode = 1},
                        {.thruCode = 99, .flags = 1},  // no such thru code: no expansion
                        {.thruCode = 0}}});
  b.Component(1).Component(0).Component(7);  // the last two have no footprint
  auto design = b.Build();
  auto dialog = Dialog(*design);

  EXPECT_EQ(dialog->CheckBoxImportSolderMaskRule->Caption, "Create 1 Solder &Mask Rules");
  EXPECT_TRUE(dialog->CheckBoxImportSolderMaskRule->Enabled);
  EXPECT_EQ(dialog->DefaultSolderMaskExpansion, MilsToCoord(4));

  // Every paste expansion is 0: nothing differs, the box is disabled yet checked.
  EXPECT_EQ(dialog->CheckBoxImportSolderPasteRules->Caption, "Create 0 Solder &Paste Rules");
  EXPECT_FALSE(dialog->CheckBoxImportSolderPasteRules->Enabled);
  EXPECT_TRUE(dialog->CheckBoxImportSolderPasteRules->Checked);
  EXPECT_EQ(dialog->DefaultPasteMaskExpansion, 0);

  // Flag bit 0 on three pads of the one component with a footprint.
  EXPECT_EQ(dialog->CheckBoxAllowViaUnderPad->Caption, "Create 3 Allow Via &Under Pad Rules");
  EXPECT_TRUE(dialog->CheckBoxAllowViaUnderPad->Enabled);
}

TEST(DerivedDefaultsTest, EveryComponentCountsAndHalvesRoundToEven) {
  ConfigFolder config;
  DesignBuilder b(kMilDb);
  MaskLayers(b);
  // Paste sums against a top sum of 40: 49 -> 4.5 -> 4, 51 -> 5.5 -> 6,
  // 39 -> -0.5 -> 0, 38 -> -1 (not counted).
  auto stack = [](int32_t pasteSum) {
    fixture::ThruCodeFields f = Stack({{1, 10}, {2, 10}});
    f.layers[3] = {pasteSum - 30, 10, 10, 10};
    return f;
  };
  b.ThruCode(stack(49)).ThruCode(stack(51)).ThruCode(stack(39)).ThruCode(stack(38));
  b.Footprint({.pads = {{.thruCode = 1}, {.thruCode = 2}}}).Footprint({.pads = {{.thruCode = 3}, {.thruCode = 4}}});
  b.Component(1).Component(2).Component(1);
  auto design = b.Build();
  auto dialog = Dialog(*design);
  // Counted: 4, 6, 0, 4, 6 -> total 5, most 2 (4 first).
  EXPECT_EQ(dialog->CheckBoxImportSolderPasteRules->Caption, "Create 3 Solder &Paste Rules");
  EXPECT_TRUE(dialog->CheckBoxImportSolderPasteRules->Enabled);
  EXPECT_EQ(dialog->DefaultPasteMaskExpansion, MilsToCoord(4));
  // Mask equals top everywhere: 0 for all six pads.
  EXPECT_EQ(dialog->CheckBoxImportSolderMaskRule->Caption, "Create 0 Solder &Mask Rules");
  EXPECT_FALSE(dialog->CheckBoxImportSolderMaskRule->Enabled);
  EXPECT_EQ(dialog->CheckBoxAllowViaUnderPad->Caption, "Create 0 Allow Via &Under Pad Rules");
  EXPECT_FALSE(dialog->CheckBoxAllowViaUnderPad->Enabled);
  EXPECT_TRUE(dialog->CheckBoxAllowViaUnderPad->Checked);
}

TEST(DerivedDefaultsTest, WithoutTheLayersOrPairsTheBoxesKeepTheirFormText) {
  struct Case {
    const char* what;
    std::string settings;  // empty: the built-in defaults
    std::vector<std::string> layers;
  };
  const std::vector<Case> cases = {
      {"no Top Solder Mask, Top Paste or Top Layer pair",
       "[Layer]\r\nGND=Internal Plane 4\r\n",
       {"Conn", "TOP", "SMTOP", "SPTOP"}},
      {"only a Top Layer pair", "[Layer]\r\nTOP=Top Layer\r\n", {"Conn", "TOP", "SMTOP", "SPTOP"}},
      {"letter case counts for the design layer", "", {"Conn", "TOP", "smtop", "sptop"}},
      {"a layer at position 0 counts as missing", "", {"SMTOP", "TOP", "SPTOP"}},
      {"no top layer in the design", "", {"Conn", "SMTOP", "SPTOP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConfigFolder config;
    if (!c.settings.empty()) config.WriteSettings(c.settings);
    DesignBuilder b(kMilDb);
    for (const std::string& name : c.layers) b.Layer(name, 4);
    // Position 0 also heads the list where it matters: SMTOP at 0 is missing
    // while SPTOP at 2 is found, so only the mask box keeps its text there.
    b.ThruCode(Stack({{0, 20}, {1, 10}, {2, 12}, {3, 13}})).Footprint({.pads = {{.thruCode = 1}}}).Component(1);
    auto design = b.Build();
    auto dialog = Dialog(*design);
    EXPECT_EQ(dialog->CheckBoxImportSolderMaskRule->Caption, "Import Solder &Mask Rules");
    EXPECT_TRUE(dialog->CheckBoxImportSolderMaskRule->Enabled);
    EXPECT_EQ(dialog->DefaultSolderMaskExpansion, 0);
    const bool pasteFound = std::string(c.what) == "a layer at position 0 counts as missing";
    EXPECT_EQ(dialog->CheckBoxImportSolderPasteRules->Caption,
              pasteFound ? "Create 0 Solder &Paste Rules" : "Import Solder &Paste Rules");
    EXPECT_EQ(dialog->DefaultPasteMaskExpansion, pasteFound ? MilsToCoord(4) : 0);
  }
}

TEST(DerivedDefaultsTest, BoardUnitsComeFromTheUnitCode) {
  ConfigFolder config;
  for (auto [code, units] : std::vector<std::pair<int, int>>{{5, 0}, {4, 0}, {6, 0}, {3, 1}, {7, 1}, {1, 1}}) {
    DesignBuilder b(fixture::DbFields{.unitCode = static_cast<uint8_t>(code)});
    auto design = b.Build();
    EXPECT_EQ(Dialog(*design)->BoardUnits, units) << code;
  }
}

TEST(DerivedDefaultsTest, ADesignWithoutDbRecordGetsZeroDefaults) {
  ConfigFolder config;
  DesignBuilder b;
  b.NoDb().Layer("TOP", 1, {10, 10, 0, 0, 0, 0}).Net(5, 10);
  auto design = b.Build();
  auto dialog = Dialog(*design);
  EXPECT_EQ(dialog->DefaultClearance, 0);
  EXPECT_EQ(dialog->DefaultMinWidth, 0);
  EXPECT_EQ(dialog->BoardUnits, 1);
}
