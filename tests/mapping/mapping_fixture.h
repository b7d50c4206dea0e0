// Designs built record by record for the mapping tests, a fresh settings
// folder per test, and the batch presenter installed for the test's span.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "maxwriter/max_builder.h"
#include "orcad/orcad_pcb.h"
#include "platform/batch_presenter.h"
#include "platform/platform.h"

namespace mapping_test {

// A design made directly through TOrcadPCB::AddRecord. Name slots point at
// the names this builder adds, as the loader would bind them.
class DesignBuilder {
 public:
  DesignBuilder() { Db({}); }
  explicit DesignBuilder(const fixture::DbFields& db) { Db(db); }

  DesignBuilder& Db(const fixture::DbFields& f) {
    pcb_->Db.clear();
    Add(fixture::MaxFileBuilder::DbBody(f), 2);
    return *this;
  }
  DesignBuilder& NoDb() {
    pcb_->Db.clear();
    return *this;
  }
  int32_t Name(const std::string& text) {
    Add(fixture::MaxFileBuilder::NameBody(text), 5);
    return pcb_->NameCount() - 1;
  }
  DesignBuilder& Layer(const std::string& name, int16_t type = 1, std::array<int32_t, 6> rules = {}) {
    fixture::LayerFields f;
    f.fullName = Name(name);
    f.type = type;
    f.rules = rules;
    Add(fixture::MaxFileBuilder::LayerBody(f), 6);
    return *this;
  }
  DesignBuilder& ThruCode(const fixture::ThruCodeFields& f) {
    Add(fixture::MaxFileBuilder::ThruCodeBody(f), 7);
    return *this;
  }
  DesignBuilder& Footprint(const fixture::FootprintFields& f) {
    Add(fixture::MaxFileBuilder::FootprintBody(f), 8);
    return *this;
  }
  DesignBuilder& Component(int16_t footprint) {
    fixture::ComponentFields f;
    f.footprint = footprint;
    Add(fixture::MaxFileBuilder::ComponentBody(f), 10);
    return *this;
  }
  DesignBuilder& Net(int32_t minWidth, int32_t maxWidth) {
    fixture::NetFields f;
    f.minWidth = minWidth;
    f.maxWidth = maxWidth;
    Add(fixture::MaxFileBuilder::NetBody(f), 11);
    return *this;
  }
  std::unique_ptr<TOrcadPCB> Build() { return std::move(pcb_); }
  TOrcadPCB& Pcb() { return *pcb_; }

 private:
  void Add(const std::vector<uint8_t>& body, int16_t kind) {
    pcb_->AddRecord(body.data(), static_cast<int32_t>(body.size()), kind);
  }
  std::unique_ptr<TOrcadPCB> pcb_ = std::make_unique<TOrcadPCB>();
};

// XDG_CONFIG_HOME (the application-data folder) set to a fresh folder.
class ConfigFolder {
 public:
  ConfigFolder() : ConfigFolder(std::string()) {}
  explicit ConfigFolder(const std::string& appData) {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
      had_ = true;
      old_ = old;
    }
    appData_ = appData.empty() ? dir_.Path() : appData;
    setenv("XDG_CONFIG_HOME", appData_.c_str(), 1);
  }
  ~ConfigFolder() {
    if (had_)
      setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  ConfigFolder(const ConfigFolder&) = delete;
  ConfigFolder& operator=(const ConfigFolder&) = delete;

  const std::string& AppData() const { return appData_; }
  const std::string& Root() const { return dir_.Path(); }
  std::string Folder() const { return appData_ + "/Quenary"; }
  std::string File() const { return Folder() + "/Kestrune.ini"; }
  // Writes the settings file with this content (CR LF line ends as given).
  void WriteSettings(const std::string& content) const {
    std::filesystem::create_directories(Folder());
    std::FILE* f = std::fopen(File().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
  }
  std::vector<std::string> Keys() const { return platform::ReadProfileKeys(File(), "Layer"); }
  std::string Value(const std::string& key) const {
    return platform::ReadProfileString(File(), "Layer", key, "<missing>");
  }

 private:
  fixture::TempDir dir_;
  std::string appData_;
  std::string old_;
  bool had_ = false;
};

// The batch presenter, installed while the object lives; message boxes are
// kept, not written.
class Presenter : public platform::BatchPresenter {
 public:
  Presenter() {
    SetMessageStream(nullptr);
    platform::SetPresenter(this);
  }
  ~Presenter() override { platform::SetPresenter(nullptr); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& m : Messages()) texts.push_back(m.Text);
    return texts;
  }
};

inline constexpr const char DialogCaption[] = "OrCAD Layout Importer";

}  // namespace mapping_test
