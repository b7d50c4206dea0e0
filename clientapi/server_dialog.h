// The host runtime's dialog base: a modal form owned by the client's window
// for dialogs, shown through the installed presenter.
#pragma once

#include <string>

#include "platform/forms.h"

// Context help and theming of the host runtime are left out.
class TServerDialog : public platform::Form {
 public:
  explicit TServerDialog(const std::string& name = "") : platform::Form(name) {}

  // Shows the dialog modally, owned by the client's parent window for
  // dialogs (none without a client), and returns its modal result.
  virtual int ShowModal();
};
