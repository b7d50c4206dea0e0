// orcad-import --gui: the import as the host runs it, with the importer's
// dialogs, message boxes and file dialog as real windows (the graphical
// presenter of host/gui, in its module OrcadImportGui) in place of the
// options that stand for them.
#include "app/gui_main.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#ifdef ORCAD_IMPORT_GUI
#include <dlfcn.h>

#include "app/command_line.h"
#include "app/dialog_script.h"
#include "app/import_session.h"
#include "app/importer_module.h"
#include "host/client/tarsel_client.h"
#include "host/gui/gui_module.h"
#include "platform/forms.h"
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

// The exports of the graphical presenter's module, opened only for --gui so
// that the other runs never load Qt. It stays open until the process ends.
struct GuiModule {
  OrcadImportGuiStartFn Start = nullptr;
  OrcadImportGuiPresenterFn Presenter = nullptr;
  OrcadImportGuiShowTextFn ShowText = nullptr;
  OrcadImportGuiEndFn End = nullptr;
};

bool LoadGuiModule(GuiModule& gui, std::string& error) {
  const std::string path = ModulePath(OrcadImportGuiModuleName);
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = "cannot load the graphical presenter " + path + (why ? ": " + std::string(why) : "");
    return false;
  }
  auto find = [&](auto& fn, const char* name) {
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)> >(dlsym(handle, name));
    if (!fn && error.empty()) error = "the graphical presenter " + path + " does not export " + name;
  };
  find(gui.Start, "OrcadImportGuiStart");
  find(gui.Presenter, "OrcadImportGuiPresenter");
  find(gui.ShowText, "OrcadImportGuiShowText");
  find(gui.End, "OrcadImportGuiEnd");
  if (!error.empty()) {
    dlclose(handle);
    gui = GuiModule{};
    return false;
  }
  return true;
}

// The module's presenter, noting what the import needs to know afterwards:
// the result dialog's status line (printed as it appears) and the file the
// person chose.
class GuiPresenter : public platform::Presenter {
 public:
  GuiPresenter(platform::Presenter& windows, DialogChoices choices) : windows_(windows), choices_(std::move(choices)) {}
  int ShowModal(platform::Form& form) override {
    // The layer options are the grid's starting choices; the person goes on from there.
    if (form.Caption == TranslateDialogCaption) {
      const LayerPlan plan = PlanLayers(form, choices_);
      for (const std::string& line : plan.Faults) std::fprintf(stderr, "orcad-import: %s\n", line.c_str());
      for (const std::string& line : plan.Notes) std::fprintf(stderr, "orcad-import: %s\n", line.c_str());
      ApplyLayerPlan(form, plan);
    }
    if (form.Caption == ResultDialogCaption)
      if (const platform::Control* status = form.FindControl("LabelStatus")) {
        Status = status->Caption;
        std::printf("%s\n", Status.c_str());
        std::fflush(stdout);
      }
    return windows_.ShowModal(form);
  }
  void ShowMessage(const std::string& caption, const std::string& text, platform::MessageKind kind) override {
    windows_.ShowMessage(caption, text, kind);
  }
  bool ChooseFile(const platform::FileDialogRequest& request, std::string& path) override {
    if (!windows_.ChooseFile(request, path)) return false;
    if (OnChosen) OnChosen(path);
    return true;
  }
  std::string Status;
  std::function<void(const std::string&)> OnChosen;

 private:
  platform::Presenter& windows_;
  DialogChoices choices_;
};

}  // namespace

int RunGui(int argc, char** argv) {
  GuiModule gui;
  std::string error;
  if (!LoadGuiModule(gui, error)) {
    std::fprintf(stderr, "orcad-import: --gui: %s\n", error.c_str());
    return ExitModule;
  }
  // Qt takes its own options (-platform, ...) out of the command line. The
  // application object goes last, after everything that shows windows.
  gui.Start(&argc, argv);
  struct Ending {
    OrcadImportGuiEndFn End;
    ~Ending() { End(); }
  } ending{gui.End};
  Options options;
  if (!ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) return UsageError(error);
  if (options.Run != Mode::Gui) return UsageError("--gui takes other options");

  // The client object exists before the module binds to it at load; the
  // report it opens is shown in a window.
  tarsel_client::TheClient();
  tarsel_client::SetTextDocumentViewer([show = gui.ShowText](const std::string& path) { show(path.c_str()); });
  // Without a FILE the command asks for one through the client's file dialog.
  ImportSession session({.File = options.File(),
                         .Output = options.Output,
                         .Pick = options.Files.empty(),
                         .Kicad = options.Kicad,
                         .KicadPath = options.KicadPath});
  if (const int status = session.Prepare(); status != ExitImported) return status;
  GuiPresenter presenter(*gui.Presenter(), options.Choices);
  presenter.OnChosen = [&](const std::string& chosen) { session.FileChosen(chosen); };
  return session.Run(presenter, [&] { return DialogOutcome{presenter.Status, {}, {}}; });
}

#endif

}  // namespace orcad_import
