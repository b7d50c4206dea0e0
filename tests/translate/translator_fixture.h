// A translator on a real board of the embedded editor, for the pass tests.
//
//   fixture::MaxFileBuilder b;
//   b.Header().Db({.inchFactor = 1.0 / 1200}) ... .EndOfFile();
//   Load(b);                     // loads the design through TOrcadLoader
//   MakeTranslator();            // a new board document, the translator on it
//   MapLayer(1, TopLayer);       // the user's choice for OrCAD layer 1
//   Translator()->TranslateNets();
//   EXPECT_EQ(Count(NetObject), 2);
//
// The translator takes its options as one value (TTranslateOptions): the
// values the translate dialog derives from the design, every layer "Not
// Imported" but those chosen with MapLayer, and whatever a test sets in
// options before the first Translator() call.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/korvex/inspect.h"
#include "host/korvex/korvex.h"
#include "mapping/translate_options.h"
#include "maxwriter/max_builder.h"
#include "orcad/orcad_pcb.h"
#include "platform/batch_presenter.h"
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

// The translator of the pass tests: one pass at a time, on options given
// directly. Nothing of its state is reachable from here.
class TPassTranslator : public TOrcadTranslator {
 public:
  using TOrcadTranslator::AddLegend;
  using TOrcadTranslator::AddLibraryTexts;
  using TOrcadTranslator::AppendArcToOutline;
  using TOrcadTranslator::ApplyColours;
  using TOrcadTranslator::ArcStartsAtFirst;
  using TOrcadTranslator::BeginModify;
  using TOrcadTranslator::BuildConnectionArc;
  using TOrcadTranslator::BuildLibraryComponent;
  using TOrcadTranslator::BuildObstacleArc;
  using TOrcadTranslator::BuildObstacleTrack;
  using TOrcadTranslator::BuildPad;
  using TOrcadTranslator::BuildPolygon;
  using TOrcadTranslator::BuildText;
  using TOrcadTranslator::ClassifyPadStack;
  using TOrcadTranslator::EndModify;
  using TOrcadTranslator::FillText;
  using TOrcadTranslator::FindAllRule;
  using TOrcadTranslator::FindNetByName;
  using TOrcadTranslator::IsPlaneNet;
  using TOrcadTranslator::MiddleLayerOf;
  using TOrcadTranslator::ObstaclesOwnedBy;
  using TOrcadTranslator::PadNet;
  using TOrcadTranslator::PlaneNetName;
  using TOrcadTranslator::SetupBoard;
  using TOrcadTranslator::SetupRules;
  using TOrcadTranslator::TextsOwnedBy;
  using TOrcadTranslator::TOrcadTranslator;
  using TOrcadTranslator::TranslateComponents;
  using TOrcadTranslator::TranslateConnections;
  using TOrcadTranslator::TranslateFreeTexts;
  using TOrcadTranslator::TranslateLayers;
  using TOrcadTranslator::TranslateNets;
  using TOrcadTranslator::TranslateObstacles;
};

class TranslatorTest : public ::testing::Test {
 protected:
  ~TranslatorTest() override;
  void SetUp() override;
  void TearDown() override;

  // Writes the design to BOARD.MAX in a temporary folder and loads it.
  void Load(fixture::MaxFileBuilder& builder, const std::string& fileName = "BOARD.MAX");
  // A new board (or library) document made current; the translator on it,
  // with the report attached, is made at the first Translator() call.
  void MakeTranslator(korvex::DocumentKind kind = korvex::DocumentKind::Board);
  // The user's choice of host layer for an OrCAD layer position (0: not imported).
  void MapLayer(int orcadLayer, uint8_t hostLayer);
  // The same for every layer of the loaded design whose full name is a key.
  void MapLayersByName(const std::map<std::string, uint8_t>& byName);
  // The translator, made on the first call with the options.
  TPassTranslator* Translator();
  // Ends the design, loads it from BOARD.MAX and makes the board translator.
  void LoadDesign(fixture::MaxFileBuilder& builder);

  tarsel::Handle Board() const;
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
  // The options the translator is given; the rule values, units and boxes
  // as the dialog proposes them for the design are filled in by Load.
  TTranslateOptions options;
  std::unique_ptr<TPassTranslator> translator;
  TReportManager report;
  platform::BatchPresenter presenter_;

 private:
  std::optional<std::string> oldConfig_;
  bool configSaved_ = false;
};
