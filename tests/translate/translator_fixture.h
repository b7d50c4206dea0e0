// A translator on a real board of the embedded editor, for the pass tests.
//
//   fixture::MaxFileBuilder b;
//   b.Header().Db({.inchFactor = 1.0 / 1200}) ... .EndOfFile();
//   Load(b);                     // loads the design through TOrcadLoader
//   MakeTranslator();            // a new board document, the translator on it
//   translator->LayerMap[1] = 1; // bind OrCAD layer 1 to "Top Layer"
//   translator->TranslateNets();
//   EXPECT_EQ(Count(NetObject), 2);
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/korvex/inspect.h"
#include "host/korvex/korvex.h"
#include "maxwriter/max_builder.h"
#include "orcad/orcad_pcb.h"
#include "report/report_manager.h"
#include "tarsel/types.h"
#include "translate/translator.h"

// A square pad shape of the given half width in file units.
inline fixture::PadShapeFields Square(int32_t half, uint8_t shape = 1) {
  return {.left = half, .below = half, .right = half, .above = half, .shape = shape};
}

// A wrapper of type W on the host object, its fields read from the host.
template <typename W>
std::unique_ptr<W> Read(tarsel::Handle h) {
  auto w = std::make_unique<W>(h);
  w->Synchronise(tarsel::SyncRead);
  return w;
}

class TranslatorTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the design to BOARD.MAX in a temporary folder and loads it.
  void Load(fixture::MaxFileBuilder& builder, const std::string& fileName = "BOARD.MAX");
  // A new board (or library) document made current, and a translator on it
  // with the report attached and the design's inch factor taken over.
  void MakeTranslator(korvex::DocumentKind kind = korvex::DocumentKind::Board);
  // Ends the design, loads it from BOARD.MAX and makes the board translator.
  void LoadDesign(fixture::MaxFileBuilder& builder);

  tarsel::Handle Board() const;
  // A host net of the name on the board, bound to OrCAD net number.
  tarsel::Handle MakeNet(int number, const std::string& name);
  // The board's objects of one kind (host iterator over the board).
  std::vector<tarsel::Handle> Objects(uint8_t kind) const;
  size_t Count(uint8_t kind) const { return Objects(kind).size(); }
  // The texts of the report's import event, warning and error lists.
  std::vector<std::string> ImportEvents() const;
  std::vector<std::string> ImportWarnings() const;

  std::unique_ptr<fixture::TempDir> dir;
  std::string path;
  std::unique_ptr<TOrcadPCB> design;
  korvex::Document* document = nullptr;
  std::unique_ptr<TOrcadTranslator> translator;
  TReportManager report;
};
