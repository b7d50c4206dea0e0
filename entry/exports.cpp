// The exported boundary of the importer module.
#include "entry/exports.h"

#include <string>
#include <type_traits>
#include <vector>

#include "entry/import_driver.h"
#include "entry/recognition.h"
#include "entry/server_module.h"
#include "mapping/user_translate.h"
#include "translate/translator.h"

// Every export has exactly the type the host calls it with.
#define IMPORTER_EXPORT_TYPE_CHECK(NAME) \
  static_assert(std::is_same_v<decltype(&NAME), tarsel::NAME##Fn>, #NAME " has the wrong type");
TARSEL_IMPORTER_EXPORTS(IMPORTER_EXPORT_TYPE_CHECK)
#undef IMPORTER_EXPORT_TYPE_CHECK

namespace {
constexpr const char ImporterDescription[] = "Orcad (*.MAX)";
}

tarsel::Bool8 TARSEL_STDCALL RecognisedPCBFile(const tarsel::ShortString* fileName) {
  if (!fileName) return 0;
  return IsOrcadLayoutFile(fileName->Str()) ? 1 : 0;
}

const char* TARSEL_STDCALL GetPcbImporterDescription() { return ImporterDescription; }

// The second argument carries nothing the importer uses.
tarsel::Bool8 TARSEL_STDCALL ImportFileIntoPcb(const tarsel::ShortString* fileName, const tarsel::ShortString*) {
  if (!fileName) return 0;
  return RunImport(fileName->Str(), false) ? 1 : 0;
}

tarsel::TObject* TARSEL_STDCALL LoadOrcadPcbData(const char* fileName) {
  if (!fileName) return nullptr;
  return LoadDesignForCaller(fileName);
}

// The second argument carries nothing the importer uses.
tarsel::Bool8 TARSEL_STDCALL ImportLibraryIntoPcb(const tarsel::ShortString* fileName, const tarsel::ShortString*) {
  if (!fileName) return 0;
  return RunImport(fileName->Str(), true) ? 1 : 0;
}

// Each named footprint of the dialog's design goes into a new library
// document of its own. The design stays with whoever loaded it.
tarsel::Bool8 TARSEL_STDCALL ImportLibraryComponentList(void*, const tarsel::NameList* names, tarsel::TObject* dialog) {
  auto* translateDialog = dynamic_cast<TTranslateDialog*>(dialog);
  bool result = false;
  if (translateDialog && translateDialog->Design()) {
    std::vector<std::string> list;
    if (names && names->Items) {
      for (int32_t i = 0; i < names->Count; ++i)
        if (names->Items[i]) list.emplace_back(names->Items[i]);
    }
    auto* translator = new TOrcadTranslator(translateDialog->Design());
    TSilentImportMessages noReport;  // a component list writes no report
    translator->AttachReport(noReport);
    translator->AttachDialog(translateDialog);
    translator->TranslateLibraryComponents(list);
    delete translator;
    result = true;
  }
  // The dialog is the caller's no longer: it is released in every case.
  tarsel::TObject::Free(dialog);
  return result ? 1 : 0;
}

tarsel::TObject* TARSEL_STDCALL CreateTranslateDialog(void* owner, tarsel::TObject* design) {
  return CreateTranslateDialogFor(owner, design);
}

tarsel::Bool8 TARSEL_STDCALL RunTranslateDialog(tarsel::TObject* dialog) {
  return RunTranslateDialogModal(dialog) ? 1 : 0;
}

void TARSEL_STDCALL ServerFactory(tarsel::IServerModule** server, tarsel::IClient* client) {
  if (!server) return;
  auto* module = new TOrcadLayoutImporterServerModule(client);
  module->AddRef();
  *server = module;
}
