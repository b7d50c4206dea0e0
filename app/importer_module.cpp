/*
 * Finds the plug-in module on disk and binds its exports into an ImporterModule. The path starts
 * from the running executable's folder rather than the working directory, unless that folder
 * cannot be found out. Loading is all or nothing: the caller gets the handle with every listed
 * export set, or an empty struct and a reason.
 */
#include "app/importer_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

// Set by app/CMakeLists.txt from the install layout (cmake/install.cmake).
#ifndef ORCAD_IMPORT_MODULE_DIR
#define ORCAD_IMPORT_MODULE_DIR ""
#endif

namespace orcad_import {

const char* const ModuleExtension = ".so";

std::string ExecutableFolder() {
  std::vector<char> path(4096);
  // readlink writes no terminating zero, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return "./";
  std::string exe(path.data(), static_cast<size_t>(n));
  size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "./" : exe.substr(0, slash + 1);
}

std::string ModulePath(const std::string& name) {
  const std::string folder = ExecutableFolder();
  const std::string file = name + ModuleExtension;
  const std::string installed = ORCAD_IMPORT_MODULE_DIR;
  if (installed.empty() || access((folder + file).c_str(), F_OK) == 0) return folder + file;
  return folder + installed + "/" + file;
}

std::string ImporterModulePath() { return ModulePath(tarsel::ImporterModuleName); }

bool LoadImporterModule(const std::string& path, ImporterModule& module, std::string& error) {
  module = ImporterModule{};
  // RTLD_NOW makes an unresolved function fail here, with a reason to report, instead of at its
  // first call.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror clears the message as it returns it, so it is called once.
    const char* why = dlerror();
    error = "cannot load the importer module " + path + (why ? ": " + std::string(why) : "");
    return false;
  }
#define ORCAD_IMPORT_FIND_EXPORT(NAME)                                    \
  module.NAME = reinterpret_cast<tarsel::NAME##Fn>(dlsym(handle, #NAME)); \
  if (!module.NAME) {                                                     \
    error = "the importer module " + path + " does not export " #NAME;    \
    dlclose(handle);                                                      \
    module = ImporterModule{};                                            \
    return false;                                                         \
  }
  TARSEL_IMPORTER_EXPORTS(ORCAD_IMPORT_FIND_EXPORT)
#undef ORCAD_IMPORT_FIND_EXPORT
  module.Handle = handle;
  return true;
}

}  // namespace orcad_import
