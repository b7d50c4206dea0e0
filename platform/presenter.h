// The presenter: whatever shows forms and message boxes to a person.
//
// The host installs one at start-up. The batch presenter (batch_presenter.h)
// plays a list of user actions through the controls' events; a graphical
// presenter draws real windows. Dialog code never knows which one runs.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

class Form;

struct FileDialogRequest {
  std::string Prompt;                // "Orcad Layout File"
  std::vector<std::string> Filters;  // "Orcad Max Layout File (*.max)", "All Files (*.*)"
  std::string Path;                  // the proposed file name
  bool Save = false;
};

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Shows the form modally until its modal result is set; returns that result.
  virtual int ShowModal(Form& form) = 0;
  virtual void ShowMessage(const std::string& caption, const std::string& text, MessageKind kind) = 0;
  // A common open/save dialog; false when the person cancels.
  virtual bool ChooseFile(const FileDialogRequest& request, std::string& path) = 0;
};

// The installed presenter. Without one, forms close at once with the cancel
// result, messages go to standard error and file dialogs are cancelled.
void SetPresenter(Presenter* presenter);
Presenter& CurrentPresenter();

// A message as one text "caption: text", each "\r" (or "\r\n") of the text a
// line break.
std::string MessageLine(const std::string& caption, const std::string& text);

}  // namespace platform
