// The importer plug-in as the host program loads it on Windows: the DLL
// beside the executable, loaded with LoadLibraryA, its exports found by their
// plain names with GetProcAddress.
#include <windows.h>

#include <string>

#include "app/importer_module.h"

namespace orcad_import {

const char* const ModuleExtension = ".dll";

std::string ExecutableFolder() {
  char path[MAX_PATH * 4];
  DWORD n = ::GetModuleFileNameA(nullptr, path, sizeof path);
  // A full buffer means the path was cut short, so it is treated like a failure: both fall back to
  // the current folder.
  if (n == 0 || n >= sizeof path) return ".\\";
  std::string exe(path, n);
  size_t slash = exe.find_last_of("\\/");
  // The separator stays on, because ModulePath appends the name directly: "C:\app\host.exe" gives
  // "C:\app\".
  return slash == std::string::npos ? ".\\" : exe.substr(0, slash + 1);
}

// The installed tree keeps the DLLs beside the program too.
std::string ModulePath(const std::string& name) { return ExecutableFolder() + name + ModuleExtension; }

std::string ImporterModulePath() { return ModulePath(tarsel::ImporterModuleName); }

namespace {
std::string LastErrorText() {
  char* text = nullptr;
  DWORD code = ::GetLastError();
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through the cast
  // pointer. IGNORE_INSERTS leaves placeholders such as %1 alone, as no arguments are passed for
  // them.
  DWORD n =
      ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  // Copies the text before LocalFree releases it; a code without a system text, say 126, becomes
  // "error 126".
  std::string message = n && text ? std::string(text, n) : "error " + std::to_string(code);
  if (text) ::LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return message;
}
}  // namespace

// Clears module first, so a failed load leaves no export pointers from an earlier one.
bool LoadImporterModule(const std::string& path, ImporterModule& module, std::string& error) {
  module = ImporterModule{};
  HMODULE handle = ::LoadLibraryA(path.c_str());
  if (!handle) {
    error = "cannot load the importer module " + path + ": " + LastErrorText();
    return false;
  }
// Expanded once for each name in the export list; the first one missing unloads the DLL and clears
// the pointers already found, which would otherwise point into unmapped code.
#define ORCAD_IMPORT_FIND_EXPORT(NAME)                                                                        \
  module.NAME = reinterpret_cast<tarsel::NAME##Fn>(reinterpret_cast<void*>(::GetProcAddress(handle, #NAME))); \
  if (!module.NAME) {                                                                                         \
    error = "the importer module " + path + " does not export " #NAME;                                        \
    ::FreeLibrary(handle);                                                                                    \
    module = ImporterModule{};                                                                                \
    return false;                                                                                             \
  }
  TARSEL_IMPORTER_EXPORTS(ORCAD_IMPORT_FIND_EXPORT)
#undef ORCAD_IMPORT_FIND_EXPORT
  module.Handle = handle;
  // The DLL stays loaded on success, since the export pointers are valid only while it is.
  return true;
}

}  // namespace orcad_import
