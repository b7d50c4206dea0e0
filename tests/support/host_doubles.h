// Test doubles for what the importer asks of its host while loading and
// reporting: a presenter that records message boxes (ShowError ends there)
// and a recorder of the editor's progress calls. Header only; a test that
// includes it links platform and imp_pcbmodel.
#pragma once

#include <string>
#include <vector>

#include "pcbmodel/pcbapi_binding.h"
#include "platform/presenter.h"

namespace fixture {

struct ShownMessage {
  std::string Caption;
  std::string Text;
};

// Records every message box; forms close with the cancel result (2).
class RecordingPresenter : public platform::Presenter {
 public:
  RecordingPresenter() { platform::SetPresenter(this); }
  ~RecordingPresenter() override { platform::SetPresenter(nullptr); }
  int ShowModal(platform::Form&) override { return 2; }
  void ShowMessage(const std::string& caption, const std::string& text, platform::MessageKind) override {
    Messages.push_back({caption, text});
  }
  bool ChooseFile(const platform::FileDialogRequest&, std::string&) override { return false; }
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const ShownMessage& m : Messages) t.push_back(m.Text);
    return t;
  }
  std::vector<ShownMessage> Messages;
};

// Installs recorders for the three progress entries of PcbApi (the others
// keep their defaults) and restores the defaults when it goes.
class ProgressRecorder {
 public:
  ProgressRecorder() {
    ResetPcbApiToDefaults();
    Current() = this;
    PcbApi.PcbApi_Percent_Init = [](const tarsel::ShortString* caption, int32_t total) {
      Current()->Captions.push_back(caption ? caption->Str() : std::string());
      Current()->Totals.push_back(total);
    };
    PcbApi.PcbApi_Percent_UpdateByNumber = [](int32_t step) { Current()->Steps.push_back(step); };
    PcbApi.PcbApi_Percent_Finish = [] { ++Current()->Finishes; };
  }
  ~ProgressRecorder() {
    ResetPcbApiToDefaults();
    Current() = nullptr;
  }
  long long StepSum() const {
    long long s = 0;
    for (int32_t v : Steps) s += v;
    return s;
  }
  std::vector<std::string> Captions;
  std::vector<int32_t> Totals;
  std::vector<int32_t> Steps;
  int Finishes = 0;

 private:
  static ProgressRecorder*& Current() {
    static ProgressRecorder* current = nullptr;
    return current;
  }
};

}  // namespace fixture
