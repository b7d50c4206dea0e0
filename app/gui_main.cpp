// orcad-import --gui: the import as the host runs it, with the importer's
// dialogs, message boxes and file dialog as real windows (the graphical
// presenter of host/gui) in place of the options that stand for them.
#include "app/gui_main.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#ifdef ORCAD_IMPORT_GUI
#include <QApplication>

#include "app/command_line.h"
#include "app/dialog_script.h"
#include "app/import_session.h"
#include "host/client/tarsel_client.h"
#include "host/gui/qt_presenter.h"
#include "platform/presenter.h"
#endif

namespace orcad_import {

bool WantsGui(const std::vector<std::string>& args) {
  return std::find(args.begin(), args.end(), "--gui") != args.end();
}

#ifndef ORCAD_IMPORT_GUI

int RunGui(int, char**) {
  std::fprintf(stderr, "orcad-import: --gui: this build has no graphical presenter (Qt 6 Widgets was not found)\n");
  return 2;
}

#else

namespace {

// The graphical presenter, noting what the import needs to know afterwards:
// the result dialog's status line (printed as it appears) and the file the
// person chose.
class GuiPresenter : public tarsel_gui::QtPresenter {
 public:
  int ShowModal(platform::Form& form) override {
    if (form.Caption == ResultDialogCaption)
      if (const platform::Control* status = form.FindControl("LabelStatus")) {
        Status = status->Caption;
        std::printf("%s\n", Status.c_str());
        std::fflush(stdout);
      }
    return QtPresenter::ShowModal(form);
  }
  bool ChooseFile(const platform::FileDialogRequest& request, std::string& path) override {
    if (!QtPresenter::ChooseFile(request, path)) return false;
    if (OnChosen) OnChosen(path);
    return true;
  }
  std::string Status;
  std::function<void(const std::string&)> OnChosen;
};

}  // namespace

int RunGui(int argc, char** argv) {
  // Qt takes its own options (-platform, ...) out of the command line.
  QApplication app(argc, argv);
  Options options;
  std::string error;
  if (!ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error))
    return UsageError(error);
  if (options.Run != Mode::Gui) return UsageError("--gui takes other options");

  // The client object exists before the module binds to it at load; the
  // report it opens is shown in a window.
  tarsel_client::TheClient();
  tarsel_client::SetTextDocumentViewer(tarsel_gui::ShowTextDocument);
  // Without a FILE the command asks for one through the client's file dialog.
  ImportSession session({.File = options.File(),
                         .Output = options.Output,
                         .Pick = options.Files.empty(),
                         .Kicad = options.Kicad,
                         .KicadPath = options.KicadPath});
  if (const int status = session.Prepare(); status != ExitImported) return status;
  GuiPresenter presenter;
  presenter.OnChosen = [&](const std::string& chosen) { session.FileChosen(chosen); };
  return session.Run(presenter, [&] { return DialogOutcome{presenter.Status, {}, {}}; });
}

#endif

}  // namespace orcad_import
