// orcad-import --gui: the import as the host runs it, with the importer's
// dialogs, message boxes and file dialog as real windows (the graphical
// presenter of host/gui) in place of the options that stand for them.
#include "app/gui_main.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>

#ifdef ORCAD_IMPORT_GUI
#include <QApplication>
#include <filesystem>

#include "app/importer_module.h"
#include "host/client/tarsel_client.h"
#include "host/gui/qt_presenter.h"
#include "host/kicad/kicad_export.h"
#include "host/korvex/korvex.h"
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

constexpr int ExitImported = 0, ExitFailed = 1, ExitUsage = 2, ExitModule = 3;

const char GuiUsage[] = "usage: orcad-import --gui [--output PATH] [--kicad [PATH]] [FILE]\n";

bool IsLibraryFile(const std::string& file) {
  std::string extension = std::filesystem::path(file).extension().string();
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension == ".LLB";
}

std::string Beside(const std::string& file, const std::string& ending) {
  const std::filesystem::path path(file);
  return (path.parent_path() / path.stem()).string() + ending;
}

// The graphical presenter, noting what the import needs to know afterwards:
// the file the person chose and the result dialog's status line.
class GuiPresenter : public tarsel_gui::QtPresenter {
 public:
  int ShowModal(platform::Form& form) override {
    const int result = QtPresenter::ShowModal(form);
    if (form.Caption == "Orcad Translator")
      if (const platform::Control* status = form.FindControl("LabelStatus")) Status = status->Caption;
    return result;
  }
  bool ChooseFile(const platform::FileDialogRequest& request, std::string& path) override {
    if (!QtPresenter::ChooseFile(request, path)) return false;
    Chosen = path;
    if (OnChosen) OnChosen(path);
    return true;
  }
  std::string Status;
  std::string Chosen;
  std::function<void(const std::string&)> OnChosen;
};

// The newest open document of a kind ("PCB" or "PCBLIB"); nil when none.
tarsel::IServerDocument* NewestDocument(const std::string& kind) {
  tarsel::IServerDocument* found = nullptr;
  for (tarsel::IServerDocument* d : tarsel_client::OpenDocuments())
    if (d->GetKind() == kind && tarsel_client::EditorDocumentOf(d)) found = d;
  return found;
}

}  // namespace

int RunGui(int argc, char** argv) {
  // Qt takes its own options (-platform, ...) out of the command line.
  QApplication app(argc, argv);
  std::string file, output, kicadPath;
  bool kicadExport = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--gui") continue;
    if (arg == "--kicad") {
      kicadExport = true;
      if (i + 1 < argc && kicad::IsExportPath(argv[i + 1])) kicadPath = argv[++i];
      continue;
    }
    if (arg == "--output" || arg == "-o") {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "orcad-import: %s needs a value\n%s", arg.c_str(), GuiUsage);
        return ExitUsage;
      }
      output = argv[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "orcad-import: --gui takes no option %s\n%s", arg.c_str(), GuiUsage);
      return ExitUsage;
    } else if (!file.empty()) {
      std::fprintf(stderr, "orcad-import: unexpected argument %s\n%s", arg.c_str(), GuiUsage);
      return ExitUsage;
    } else {
      file = arg;
    }
  }
  std::error_code ec;
  if (!file.empty() && !std::filesystem::is_regular_file(file, ec)) {
    // The system's reason: no such file, a folder, a name inside a file ...
    const std::string reason = ec                                    ? ec.message()
                               : std::filesystem::is_directory(file, ec) ? std::string("Is a directory")
                                                                     : std::string("not a regular file");
    std::fprintf(stderr, "orcad-import: %s: %s\n", file.c_str(), reason.c_str());
    return ExitUsage;
  }
  if (file.find('|') != std::string::npos) {
    std::fprintf(stderr, "orcad-import: %s: a path holding \"|\" cannot be handed to the importer's command\n",
                 file.c_str());
    return ExitUsage;
  }

  // The client object exists before the module binds to it at load; the
  // report it opens is shown in a window.
  tarsel_client::TheClient();
  tarsel_client::SetTextDocumentViewer(tarsel_gui::ShowTextDocument);
  ImporterModule module;
  std::string error;
  if (!LoadImporterModule(ImporterModulePath(), module, error)) {
    std::fprintf(stderr, "orcad-import: %s\n", error.c_str());
    return ExitModule;
  }

  const bool outputGiven = !output.empty();
  const bool library = !file.empty() && IsLibraryFile(file);
  const std::string ending = library ? ".PcbLib.json" : ".PcbDoc.json";
  if (output.empty() && !file.empty()) output = Beside(file, ending);
  if (!output.empty()) tarsel_client::SetOutputDocumentPath(output);

  GuiPresenter presenter;
  presenter.OnChosen = [&](const std::string& chosen) {
    file = chosen;
    if (!outputGiven) {
      output = Beside(chosen, ending);
      tarsel_client::SetOutputDocumentPath(output);
    }
  };
  platform::SetPresenter(&presenter);
  struct PresenterGuard {
    ~PresenterGuard() { platform::SetPresenter(nullptr); }
  } guard;

  tarsel::IServerModule* server = nullptr;
  module.ServerFactory(&server, tarsel_client::TheClient());
  if (!server) {
    std::fprintf(stderr, "orcad-import: the importer offers no server module\n");
    return ExitModule;
  }
  struct ServerGuard {
    tarsel::IServerModule* Server;
    ~ServerGuard() { Server->Release(); }
  } serverGuard{server};
  // Without a FILE the command asks for one through the client's file dialog.
  const std::string parameters = file.empty() ? std::string() : "FileName=" + file;
  const char* command = library ? "LoadOrcadPCBLibrary" : "LoadOrCadPCBLayoutFile";
  if (!server->GetCommandLauncher()->LaunchCommand(command, parameters.c_str(), nullptr)) {
    std::fprintf(stderr, "orcad-import: the importer has no command %s\n", command);
    return ExitModule;
  }

  tarsel::IServerDocument* document = NewestDocument(library ? "PCBLIB" : "PCB");
  if (!document || presenter.Status.empty()) {
    std::fprintf(stderr, "orcad-import: nothing was imported\n");
    return ExitFailed;
  }
  std::printf("%s\n", presenter.Status.c_str());
  if (presenter.Status == "Status: Translation Failed") return ExitFailed;
  if (!korvex::SaveJson(tarsel_client::EditorDocumentOf(document), output, &error)) {
    std::fprintf(stderr, "orcad-import: cannot write %s: %s\n", output.c_str(), error.c_str());
    return ExitFailed;
  }
  std::printf("Document: %s\n", output.c_str());
  if (kicadExport) {
    const std::string path =
        kicad::ExportBeside(*tarsel_client::EditorDocumentOf(document), output, kicadPath, &error);
    if (path.empty()) {
      std::fprintf(stderr, "orcad-import: %s\n", error.c_str());
      return ExitFailed;
    }
    std::printf("KiCad: %s\n", path.c_str());
  }
  return ExitImported;
}

#endif

}  // namespace orcad_import
