// The options of a closed translate dialog as the translator takes them:
// every choice a person makes on the form, and the values derived from the
// design, in one value.
#include "mapping/translate_options.h"

#include <gtest/gtest.h>

#include "mapping/user_translate.h"
#include "mapping_fixture.h"
#include "pcbmodel/layers.h"

using mapping_test::ConfigFolder;
using mapping_test::DesignBuilder;
using mapping_test::DialogCaption;

TEST(DetailLevel, TextsGiveTheirLevelsAndAnythingElseNormal) {
  struct Case {
    const char* text;
    int level;
  } cases[] = {{"None", 0},     {"Brief", 1}, {"Normal", 2}, {"Full", 3},
               {"Detailed", 4}, {"", 2},      {"full", 2},   {"Verbose", 2}};
  for (const auto& c : cases) EXPECT_EQ(DetailLevelOf(c.text), c.level) << c.text;
}

// Each box set against its form state and back, so that no choice is read
// from a neighbouring box: the options follow the boxes, the grid and the
// detail list, and the derived values are the dialog's own.
TEST(TranslateOptions, AreWhatTheClosedDialogHolds) {
  ConfigFolder config;
  mapping_test::Presenter presenter;
  DesignBuilder b({.unitCode = 5});  // metric
  b.Layer("TOP", 1, {480, 0, 0, 0, 0, 0}).Layer("gnd", 2).Layer("FOO", 4);
  b.Net(600, 1200).Net(600, 1200);                     // 10 and 20 mil
  b.Footprint({.pads = {{.flags = 1}}}).Component(1);  // a pad that allows a via: the box enabled
  auto design = b.Build();

  struct Case {
    bool colours, mask, paste, viaUnderPad, errors, warnings, events;
    const char* detail;
    uint8_t level;
  };
  const Case cases[] = {
      {true, false, true, false, false, true, true, "Detailed", 4},
      {false, true, false, true, true, false, false, "Brief", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detail);
    TTranslateDialog dialog(nullptr, design.get());
    presenter.For(DialogCaption)
        .ClickCell("StringGridAssociations", 2, 2)
        .Choose("ComboBoxTarselLayers", "Mechanical Layer 4")
        .SetChecked("CheckBoxColorRules", c.colours)
        .SetChecked("CheckBoxImportSolderMaskRule", c.mask)
        .SetChecked("CheckBoxImportSolderPasteRules", c.paste)
        .SetChecked("CheckBoxAllowViaUnderPad", c.viaUnderPad)
        .SetChecked("CheckBoxViewEvents", true)  // keeps the detail list enabled
        .Choose("ComboBoxDetailLevel", c.detail)
        .SetChecked("CheckBoxViewErrors", c.errors)
        .SetChecked("CheckBoxViewWarnings", c.warnings)
        .SetChecked("CheckBoxViewEvents", c.events)
        .Click("ButtonOK");
    ASSERT_EQ(dialog.ShowModal(), platform::mrOk);

    const TTranslateOptions o = TranslateOptionsOf(dialog);
    EXPECT_EQ(o.UseOrcadColours, c.colours);
    EXPECT_EQ(o.ImportSolderMaskRules, c.mask);
    EXPECT_EQ(o.ImportPasteRules, c.paste);
    EXPECT_EQ(o.AllowViaUnderPad, c.viaUnderPad);
    EXPECT_EQ(o.ViewErrors, c.errors);
    EXPECT_EQ(o.ViewWarnings, c.warnings);
    EXPECT_EQ(o.ViewEvents, c.events);
    EXPECT_EQ(o.DetailLevel, c.level);
    EXPECT_EQ(o.LayerMap[0], TopLayer);  // proposed by the stored mapping
    EXPECT_EQ(o.LayerMap[1], InternalPlane1);
    EXPECT_EQ(o.LayerMap[2], 60);  // chosen in the grid
    EXPECT_EQ(o.LayerMap, dialog.LayerMap);
    EXPECT_EQ(o.BoardUnits, 0);
    ASSERT_NE(dialog.DefaultClearance, 0);
    ASSERT_NE(dialog.DefaultMinWidth, dialog.DefaultMaxWidth);
    EXPECT_EQ(o.DefaultClearance, dialog.DefaultClearance);
    EXPECT_EQ(o.DefaultMinWidth, dialog.DefaultMinWidth);
    EXPECT_EQ(o.DefaultMaxWidth, dialog.DefaultMaxWidth);
    EXPECT_EQ(o.DefaultSolderMaskExpansion, dialog.DefaultSolderMaskExpansion);
    EXPECT_EQ(o.DefaultPasteMaskExpansion, dialog.DefaultPasteMaskExpansion);
  }
}

// A value nobody set is what an untouched dialog gives when it is accepted.
TEST(TranslateOptions, StartAsTheUntouchedFormAccepted) {
  ConfigFolder config;
  mapping_test::Presenter presenter;
  DesignBuilder b;
  b.Layer("TOP", 1);
  auto design = b.Build();
  TTranslateDialog dialog(nullptr, design.get());
  presenter.For(DialogCaption).Click("ButtonOK");
  ASSERT_EQ(dialog.ShowModal(), platform::mrOk);
  const TTranslateOptions shown = TranslateOptionsOf(dialog), fresh;
  EXPECT_EQ(fresh.UseOrcadColours, shown.UseOrcadColours);
  EXPECT_EQ(fresh.ImportSolderMaskRules, shown.ImportSolderMaskRules);
  EXPECT_EQ(fresh.ImportPasteRules, shown.ImportPasteRules);
  EXPECT_EQ(fresh.AllowViaUnderPad, shown.AllowViaUnderPad);
  EXPECT_EQ(fresh.ViewErrors, shown.ViewErrors);
  EXPECT_EQ(fresh.ViewWarnings, shown.ViewWarnings);
  EXPECT_EQ(fresh.ViewEvents, shown.ViewEvents);
  EXPECT_EQ(fresh.DetailLevel, shown.DetailLevel);
  EXPECT_EQ(fresh.BoardUnits, shown.BoardUnits);
}
