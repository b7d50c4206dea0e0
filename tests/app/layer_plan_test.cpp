// The layer choices of the command line on the translate dialog itself: what
// --gui makes the grid's starting choices, and what the batch run plays.
#include <gtest/gtest.h>

#include "app/dialog_script.h"
#include "mapping/user_translate.h"
#include "mapping_fixture.h"
#include "pcbmodel/layers.h"

namespace {

using mapping_test::ConfigFolder;
using mapping_test::DesignBuilder;

// Checks how layer choices given on the command line reach the rows of the translate dialog. SetUp
// builds a six-layer design and makes a dialog on it; Apply turns a set of choices into a plan,
// writes that plan to the dialog and returns it. The tests then read both sides: the dialog's map
// and status label, and the plan's notes and unmapped list.
class LayerPlanTest : public ::testing::Test {
 protected:
  // TOP, a renamed plane, two documentation layers the mapping does not
  // know and an unused one.
  void SetUp() override {
    DesignBuilder b;
    // A layer's place in this chain is its index in LayerMap: MASA is 2, FABDWG 3, NOTES 4 and
    // SPARE 5.
    b.Layer("Conn", 0).Layer("TOP").Layer("MASA", 2).Layer("FABDWG", 4).Layer("NOTES", 4).Layer("SPARE", 0);
    design = b.Build();
    dialog = std::make_unique<TTranslateDialog>(nullptr, design.get());
  }
  orcad_import::LayerPlan Apply(const orcad_import::DialogChoices& choices) {
    const orcad_import::LayerPlan plan = orcad_import::PlanLayers(*dialog, choices);
    orcad_import::ApplyLayerPlan(*dialog, plan);
    return plan;
  }

  ConfigFolder config;
  mapping_test::Presenter presenter;
  // Declared before the dialog, which holds a bare pointer to it: members are destroyed in reverse
  // order, so the dialog goes first.
  std::unique_ptr<TOrcadPCB> design;
  std::unique_ptr<TTranslateDialog> dialog;
};

TEST_F(LayerPlanTest, TheAutomaticMappingFillsTheGridByType) {
  ASSERT_EQ(dialog->LabelStatus->Caption,
            "3 layers require mapping: MASA (Plane), FABDWG (Documentation), NOTES (Documentation)");
  // The choice is written in lower case but must still find NOTES. It is settled before the
  // mapping by type, so FABDWG gets the second mechanical layer although its row comes first.
  const orcad_import::LayerPlan plan = Apply({.Layers = {{"notes", "Mechanical Layer 1"}}, .AutoMap = true});
  EXPECT_EQ(dialog->LayerMap[2], InternalPlane1) << "no row holds it";
  EXPECT_EQ(dialog->LayerMap[3], Mechanical1 + 1) << "Mechanical Layer 1 is NOTES's, by name";
  EXPECT_EQ(dialog->LayerMap[4], Mechanical1);
  EXPECT_EQ(dialog->LayerMap[5], 0) << "an unused layer is left as it is";
  EXPECT_EQ(dialog->LabelStatus->Caption, "All used layers mapped.");
  EXPECT_EQ(plan.Notes, (std::vector<std::string>{"MASA (Plane) mapped by its type to Internal Plane 1",
                                                  "FABDWG (Documentation) mapped by its type to Mechanical Layer 2"}));
  EXPECT_TRUE(plan.Unmapped.empty());
  EXPECT_FALSE(dialog->ComboBoxTarselLayers->Visible) << "the in-place list goes with the cell";
}

TEST_F(LayerPlanTest, StrictLeavesTheUnknownLayersAndNamesThem) {
  const orcad_import::LayerPlan plan =
      Apply({.Layers = {{"FABDWG", "Not Imported"}, {"SILK", "Top Overlay"}}, .StrictMap = true});
  EXPECT_EQ(dialog->LayerMap[2], 0);
  EXPECT_EQ(dialog->LayerMap[4], 0);
  // FABDWG is missing here because "Not Imported" counts as an answer; only layers without any
  // choice are listed.
  EXPECT_EQ(plan.Unmapped, (std::vector<std::string>{"MASA (Plane)", "NOTES (Documentation)"}));
  EXPECT_TRUE(plan.SkipsChosen) << "FABDWG is left out by choice";
  EXPECT_EQ(plan.Notes, std::vector<std::string>{"--map SILK=Top Overlay: the design has no OrCAD layer of that name"});
  EXPECT_EQ(dialog->LabelStatus->Caption,
            "3 layers require mapping: MASA (Plane), FABDWG (Documentation), NOTES (Documentation)");
}

}  // namespace
