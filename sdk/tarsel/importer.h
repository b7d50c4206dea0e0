// The importer module's exports, as a host finds them by name.
#pragma once

#include "tarsel/interfaces.h"
#include "tarsel/object.h"
#include "tarsel/types.h"

namespace tarsel {

// A list of texts handed to ImportLibraryComponentList.
struct NameList {
  int32_t Count;
  const char* const* Items;
};
static_assert(offsetof(NameList, Items) == sizeof(void*));

using RecognisedPCBFileFn = Bool8(TARSEL_STDCALL*)(const ShortString* fileName);
using GetPcbImporterDescriptionFn = const char*(TARSEL_STDCALL*)();
using ImportFileIntoPcbFn = Bool8(TARSEL_STDCALL*)(const ShortString* fileName, const ShortString* reserved);
// The design, or nil; the caller owns it and releases it with TObject::Free.
using LoadOrcadPcbDataFn = TObject*(TARSEL_STDCALL*)(const char* fileName);
using ImportLibraryIntoPcbFn = Bool8(TARSEL_STDCALL*)(const ShortString* fileName, const ShortString* reserved);
// Releases the dialog in every case.
using ImportLibraryComponentListFn = Bool8(TARSEL_STDCALL*)(void* reserved, const NameList* names, TObject* dialog);
// The dialog for a design; the caller owns it. owner may be nil.
using CreateTranslateDialogFn = TObject*(TARSEL_STDCALL*)(void* owner, TObject* design);
using RunTranslateDialogFn = Bool8(TARSEL_STDCALL*)(TObject* dialog);
using ServerFactoryFn = void(TARSEL_STDCALL*)(IServerModule** server, IClient* client);

// Every export of the module, in one list.
#define TARSEL_IMPORTER_EXPORTS(X) \
  X(RecognisedPCBFile)             \
  X(GetPcbImporterDescription)     \
  X(ImportFileIntoPcb)             \
  X(LoadOrcadPcbData)              \
  X(ImportLibraryIntoPcb)          \
  X(ImportLibraryComponentList)    \
  X(CreateTranslateDialog)         \
  X(RunTranslateDialog)            \
  X(ServerFactory)

constexpr const char* ImporterModuleName = "OrcadLayoutImporter";

}  // namespace tarsel
