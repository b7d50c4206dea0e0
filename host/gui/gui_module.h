// The graphical presenter as a module of its own (OrcadImportGui), which
// orcad-import opens only for --gui: the runs without windows never map Qt.
// The exports are plain C functions; the presenter they hand out is the
// platform's interface, shared with the program through libTarselPlatform.
#pragma once

namespace platform {
class Presenter;
}

extern "C" {
// Makes the application object; Qt takes its own options (-platform, ...)
// out of *argc and argv, which must outlive the module's use.
using OrcadImportGuiStartFn = bool (*)(int* argc, char** argv);
// The graphical presenter, made at the first call (after Start).
using OrcadImportGuiPresenterFn = platform::Presenter* (*)();
// Shows a text file (the report) in a read-only window until it is closed.
using OrcadImportGuiShowTextFn = void (*)(const char* path);
// Destroys the presenter, then the application object.
using OrcadImportGuiEndFn = void (*)();
}

inline constexpr const char OrcadImportGuiModuleName[] = "OrcadImportGui";
