// The importer plug-in as the host program loads it: the module file beside
// the executable (or in the installed tree's module folder), opened with
// dlopen, its exports found with dlsym.
#pragma once

#include <string>

#include "tarsel/importer.h"

namespace orcad_import {

struct ImporterModule {
#define ORCAD_IMPORT_EXPORT_ENTRY(NAME) tarsel::NAME##Fn NAME = nullptr;
  TARSEL_IMPORTER_EXPORTS(ORCAD_IMPORT_EXPORT_ENTRY)
#undef ORCAD_IMPORT_EXPORT_ENTRY
  void* Handle = nullptr;
};

// The folder of the running executable, with a trailing separator.
std::string ExecutableFolder();

// The file name extension of the module on this system (".so", ".dll").
extern const char* const ModuleExtension;

// The file of the module NAME (no extension): beside the executable when it
// is there (the build tree; always on Windows), else in the module folder of
// the installed tree, relative to the executable's folder
// (bin/../lib/orcad-import).
std::string ModulePath(const std::string& name);
// The plug-in module file.
std::string ImporterModulePath();

// Loads the module file and finds every export; false with a reason when the
// file cannot be loaded or an export is missing.
bool LoadImporterModule(const std::string& path, ImporterModule& module, std::string& error);

}  // namespace orcad_import
