// The presenter registry, the built-in presenter used when the host installs
// none, and message boxes.
#include "platform/presenter.h"

#include <atomic>
#include <cstdio>

namespace platform {
namespace {

// Without a presenter nobody can answer: forms close at once with the cancel
// result, file dialogs are cancelled, and messages go to standard error.
class DefaultPresenter final : public Presenter {
 public:
  int ShowModal(Form&) override { return CancelResult; }

  // One line "caption: text"; a "\r" (or "\r\n") in the text is a line break.
  void ShowMessage(const std::string& caption, const std::string& text, MessageKind) override {
    std::string line = MessageLine(caption, text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }

  bool ChooseFile(const FileDialogRequest&, std::string&) override { return false; }

 private:
  static constexpr int CancelResult = 2;
};

DefaultPresenter& BuiltInPresenter() {
  static DefaultPresenter presenter;
  return presenter;
}

std::atomic<Presenter*> installed{nullptr};

}  // namespace

// nullptr puts the built-in presenter back.
void SetPresenter(Presenter* presenter) { installed.store(presenter); }

Presenter& CurrentPresenter() {
  Presenter* presenter = installed.load();
  return presenter ? *presenter : BuiltInPresenter();
}

std::string MessageLine(const std::string& caption, const std::string& text) {
  std::string line = caption + ": ";
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      line += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += text[i];
    }
  }
  return line;
}

void ShowMessageBox(const std::string& caption, const std::string& text, MessageKind kind) {
  CurrentPresenter().ShowMessage(caption, text, kind);
}

}  // namespace platform
