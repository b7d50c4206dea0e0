// Module symbol lookup on Windows: GetModuleHandleA, which never loads a
// module, and GetProcAddress. A name without an extension is taken as
// "NAME.dll", as the loader does. nullptr stands for the running program and
// what it has loaded: the program first, then every module of the process.
#include <windows.h>  // first: the headers below need its types
#include <psapi.h>

#include <string>
#include <vector>

#undef CreateDirectory
#include "platform/platform.h"

namespace platform {
namespace {

void* Address(HMODULE module, const char* symbol) { return reinterpret_cast<void*>(::GetProcAddress(module, symbol)); }

void* FindInProcess(const char* symbol) {
  if (void* address = Address(::GetModuleHandleA(nullptr), symbol)) return address;
  std::vector<HMODULE> modules(256);
  for (;;) {
    DWORD needed = 0;
    DWORD size = static_cast<DWORD>(modules.size() * sizeof(HMODULE));
    if (!::EnumProcessModules(::GetCurrentProcess(), modules.data(), size, &needed)) return nullptr;
    if (needed <= size) {
      modules.resize(needed / sizeof(HMODULE));
      break;
    }
    modules.resize(needed / sizeof(HMODULE));
  }
  for (HMODULE module : modules)
    if (void* address = Address(module, symbol)) return address;
  return nullptr;
}

}  // namespace

void* FindModuleSymbol(const char* module, const char* symbol) {
  if (symbol == nullptr || *symbol == '\0') return nullptr;
  if (module == nullptr) return FindInProcess(symbol);
  std::string name = module;
  if (name.empty() || name == ".dll") return nullptr;
  HMODULE handle = ::GetModuleHandleA(name.c_str());
  return handle ? Address(handle, symbol) : nullptr;
}

}  // namespace platform
