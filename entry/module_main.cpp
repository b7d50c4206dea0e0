// Load and unload of the importer module.
#include "clientapi/client.h"
#include "entry/exports.h"
#include "entry/module_state.h"
#include "pcbmodel/pcbapi_binding.h"

namespace {

// The exports live in imp_entry, which nothing else in the module calls;
// naming them here links them into the module.
#define IMPORTER_EXPORT_ADDRESS(NAME) reinterpret_cast<void*>(&NAME),
[[gnu::used]] void* const ExportTable[] = {TARSEL_IMPORTER_EXPORTS(IMPORTER_EXPORT_ADDRESS)};
#undef IMPORTER_EXPORT_ADDRESS

// The host's functions are bound as soon as the module is loaded, before the
// host calls any export.
__attribute__((constructor)) void ModuleLoaded() {
  BindClientApi();
  BindPcbApi();
}

__attribute__((destructor)) void ModuleUnloaded() { ReleaseTargetDocument(); }

}  // namespace
