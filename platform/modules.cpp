// Module symbol lookup: the address of an export of a module that is already
// in the process, without ever loading one (a module that is not loaded
// yields nullptr and stays out of the process).
#include <dlfcn.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {
namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The file names a module name may stand for: "Korvex" and "Korvex.dll" are
// libKorvex.so (or Korvex.so); a name that already ends in ".so", carries a
// version after ".so." or holds a folder is taken as it stands.
std::vector<std::string> ModuleFileNames(std::string name) {
  if (name.find('/') != std::string::npos || EndsWith(name, ".so") || name.find(".so.") != std::string::npos)
    return {name};
  if (name.size() > 4) {
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (tail == ".dll") name.resize(name.size() - 4);
  }
  if (name.empty()) return {};
  std::vector<std::string> names;
  if (name.rfind("lib", 0) != 0) names.push_back("lib" + name + ".so");
  names.push_back(name + ".so");
  return names;
}

}  // namespace

void* FindModuleSymbol(const char* module, const char* symbol) {
  if (symbol == nullptr || *symbol == '\0') return nullptr;
  if (module == nullptr) return dlsym(RTLD_DEFAULT, symbol);
  for (const std::string& file : ModuleFileNames(module)) {
    void* handle = dlopen(file.c_str(), RTLD_NOLOAD | RTLD_LAZY);
    if (handle == nullptr) continue;
    void* address = dlsym(handle, symbol);
    // RTLD_NOLOAD still counts a reference; give it back. The module stays
    // loaded by whoever loaded it in the first place.
    dlclose(handle);
    return address;
  }
  return nullptr;
}

}  // namespace platform
