// The dialog on every real OrCAD design of the shared folder: one row per
// layer record, the defaults proposed by name, the OK check consistent with
// the status line.
#include "support/realdata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "mapping/user_translate.h"
#include "mapping_fixture.h"
#include "orcad/orcad_loader.h"
#include "pcbmodel/host_progress.h"
#include "pcbmodel/layers.h"
#include "report/report_sinks.h"

namespace fs = std::filesystem;
using mapping_test::ConfigFolder;
using mapping_test::DialogCaption;
using mapping_test::Presenter;

TEST(RealDataDialogTest, EveryDesignGetsItsLayersProposed) {
  const auto files = fixture::RealDataFiles();
  if (files.empty()) GTEST_SKIP() << "IMPORTER_REALDATA holds no OrCAD files";
  // One fresh settings folder serves the whole loop. The first dialog writes the built-in table
  // there and no step saves choices, so each design is matched against the same defaults.
  ConfigFolder config;
  Presenter presenter;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    TUnreportedLoadLog log;
    THostProgress bar;
    TOrcadLoader loader(log, bar);
    std::unique_ptr<TOrcadPCB> design(loader.Load(file.string()));
    ASSERT_TRUE(design);
    TTranslateDialog dialog(nullptr, design.get());
    const auto& grid = *dialog.StringGridAssociations;
    ASSERT_EQ(grid.RowCount(), static_cast<int>(design->Layers.size()));

    int unmapped = 0;
    int firstUnmapped = -1;
    std::string names;
    for (int i = 0; i < grid.RowCount(); ++i) {
      const std::string name = DesignLayerName(*design, i);
      EXPECT_EQ(grid.Cell(0, i), name);
      if (name == "TOP" || name == "GND") {
        EXPECT_EQ(grid.Cell(2, i), name == "TOP" ? "Top Layer" : "Internal Plane 1");
      }
      // This works out the status line afresh from the design and the map. A layer counts when its
      // type is not 0 and its entry is 0. The bound is tested first because later rows are shown
      // but have no entry in LayerMap.
      if (i < LayerMapSize && DesignLayerType(*design, i) != 0 && dialog.LayerMap[static_cast<size_t>(i)] == 0) {
        ++unmapped;
        if (firstUnmapped < 0) firstUnmapped = i;
        names += (names.empty() ? "" : ", ") + name + " (" + LayerTypeName(DesignLayerType(*design, i)) + ")";
      }
    }
    EXPECT_EQ(dialog.LabelStatus->Caption, unmapped == 0
                                               ? "All used layers mapped."
                                               : std::to_string(unmapped) + " layers require mapping: " + names);
    EXPECT_EQ(dialog.BoardUnits, BoardUnitsFromUnitCode(TOrcadDbRec(design->GetDb()).UnitCode()));

    // The presenter keeps its messages across the designs, so the box shown for this one is found
    // by counting from here.
    const size_t before = presenter.Messages().size();
    presenter.For(DialogCaption).Click("ButtonOK");
    const int result = dialog.ShowModal();
    if (unmapped == 0) {
      EXPECT_EQ(result, platform::mrOk);
    } else {
      // A refused OK shows a single box that names the first unmapped layer, however many there
      // are.
      ASSERT_EQ(presenter.Messages().size(), before + 1);
      EXPECT_NE(presenter.Messages().back().Text.find(DesignLayerName(*design, firstUnmapped) +
                                                      " is not mapped and is OrCAD layer type: "),
                std::string::npos);
      // The refusal also makes that layer's row current, ready for a choice.
      EXPECT_EQ(grid.Row(), firstUnmapped);
    }
  }
}
