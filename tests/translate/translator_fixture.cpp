/*
 * Takes a design from a builder to a translator on a fresh board, with the host bound to a fake
 * client. Load writes the file, reads it back through the real loader and copies the derived
 * option values; MakeTranslator then opens a document, and Translator() joins design, document,
 * report and options on first use. Layer choices therefore belong between loading and that first
 * use. The temporary settings folder and the presenter are process-wide settings, put back when
 * the fixture is destroyed.
 */
#include "translator_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "clientapi/client.h"
#include "fake_client.h"
#include "mapping/user_translate.h"
#include "orcad/orcad_loader.h"
#include "pcbmodel/groups.h"
#include "pcbmodel/host_progress.h"
#include "pcbmodel/pcbapi_binding.h"
#include "support/report_texts.h"

void TranslatorTest::SetUp() {
  dir = std::make_unique<fixture::TempDir>();
  // The dialog reads (and may write) the stored layer mapping: a fresh one.
  if (!configSaved_) {
    // Saved only once, since a second SetUp in the same test would otherwise record the temporary
    // folder as the user's own. The optional keeps an unset variable apart from an empty one.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    oldConfig_ = old ? std::optional<std::string>(old) : std::nullopt;
    configSaved_ = true;
  }
  const std::string config = dir->File("config");
  std::filesystem::create_directories(config);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  presenter_.SetMessageStream(nullptr);
  platform::SetPresenter(&presenter_);
  fixture::FakeClient::Reset();
  BindClientApi();
  BindPcbApi();
}

void TranslatorTest::TearDown() {
  // The translator holds a plain pointer to the design and a handle to the board, so it goes
  // before both.
  translator.reset();
  design.reset();
  korvex::CloseAllDocuments();
}

// Tests that run several cases call TearDown between them: the presenter
// and the settings folder stay until the test ends.
TranslatorTest::~TranslatorTest() {
  // The presenter is a member of this fixture, so the global pointer to it is cleared before the
  // member is destroyed.
  platform::SetPresenter(nullptr);
  if (oldConfig_)
    setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

void TranslatorTest::Load(fixture::MaxFileBuilder& builder, const std::string& fileName) {
  // The path is kept because the document and the translator are later created with it.
  path = builder.WriteTo(dir->File(fileName));
  THostProgress bar;
  TOrcadLoader loader(report, bar);
  design.reset(loader.Load(path));
  ASSERT_NE(design, nullptr);
  ASSERT_LT(loader.LoadStatus, 392000) << "the fixture design did not load completely";
  // The values the dialog derives from the design; the layers and the boxes
  // stay as the test chose them.
  const TTranslateOptions proposed = TranslateOptionsOf(TTranslateDialog(nullptr, design.get()));
  // These six fields are overwritten on each load, so a test that wants other values must set them
  // afterwards.
  options.DefaultClearance = proposed.DefaultClearance;
  options.DefaultMinWidth = proposed.DefaultMinWidth;
  options.DefaultMaxWidth = proposed.DefaultMaxWidth;
  options.DefaultSolderMaskExpansion = proposed.DefaultSolderMaskExpansion;
  options.DefaultPasteMaskExpansion = proposed.DefaultPasteMaskExpansion;
  options.BoardUnits = proposed.BoardUnits;
}

void TranslatorTest::LoadDesign(fixture::MaxFileBuilder& builder) {
  // The builder must arrive without its end of file, as it is added here.
  builder.EndOfFile();
  Load(builder);
  MakeTranslator();
}

void TranslatorTest::MakeTranslator(korvex::DocumentKind kind) {
  document = korvex::CreateDocument(kind, path);
  ASSERT_NE(document, nullptr);
  korvex::SetCurrentDocument(document);
  // The old translator is tied to the previous board; dropping it makes the next Translator() call
  // build one with the current options. The design is kept, so one load can serve several boards.
  translator.reset();
}

void TranslatorTest::MapLayer(int orcadLayer, uint8_t hostLayer) {
  if (translator) ADD_FAILURE() << "a layer chosen after the translator took its options";
  // This returns to avoid writing outside the map, whereas a late choice above is only reported.
  if (orcadLayer < 0 || orcadLayer >= LayerMapSize) {
    ADD_FAILURE() << "the layer map has no entry for OrCAD layer " << orcadLayer;
    return;
  }
  options.LayerMap[static_cast<size_t>(orcadLayer)] = hostLayer;
}

void TranslatorTest::MapLayersByName(const std::map<std::string, uint8_t>& byName) {
  // The index is the OrCAD layer position, and layers whose name is not a key keep their earlier
  // choice.
  for (size_t i = 0; i < design->Layers.size() && i < LayerMapSize; ++i) {
    const auto found = byName.find(design->GetName(TOrcadLayerRec(design->Layers[i]->Body()).FullName()));
    if (found != byName.end()) MapLayer(static_cast<int>(i), found->second);
  }
}

TPassTranslator* TranslatorTest::Translator() {
  if (translator) return translator.get();
  // The design and the document must exist by now, so Load and MakeTranslator come first.
  translator = std::make_unique<TPassTranslator>(design.get(), path, korvex::BoardHandleOf(document));
  translator->AttachReport(report);
  translator->SetOptions(options);
  return translator.get();
}

tarsel::Handle TranslatorTest::Board() const { return korvex::BoardHandleOf(document); }

std::vector<tarsel::Handle> TranslatorTest::Objects(uint8_t kind) const {
  std::vector<tarsel::Handle> found;
  ForEachHostObject(Board(), kind, [&](tarsel::Handle h) {
    found.push_back(h);
    return true;
  });
  return found;
}

std::vector<std::string> TranslatorTest::ImportEvents() const { return fixture::Texts(report.ImportEvents); }

std::vector<std::string> TranslatorTest::ImportWarnings() const { return fixture::Texts(report.ImportWarnings); }
