// The module's exports (sdk/tarsel/importer.h gives their types).
#pragma once

#include "tarsel/importer.h"

// Declares the entry points through which the host tests a file, runs a whole board or library
// import, or takes the steps itself: load a design, create and run a dialog for it, then import
// named footprints. A loaded design belongs to the caller, while ImportLibraryComponentList frees
// the dialog it is given. Each signature must match its host type, which exports.cpp checks at
// compile time.
TARSEL_EXPORT tarsel::Bool8 TARSEL_STDCALL RecognisedPCBFile(const tarsel::ShortString* fileName);
TARSEL_EXPORT const char* TARSEL_STDCALL GetPcbImporterDescription();
TARSEL_EXPORT tarsel::Bool8 TARSEL_STDCALL ImportFileIntoPcb(const tarsel::ShortString* fileName,
                                                             const tarsel::ShortString* reserved);
TARSEL_EXPORT tarsel::TObject* TARSEL_STDCALL LoadOrcadPcbData(const char* fileName);
TARSEL_EXPORT tarsel::Bool8 TARSEL_STDCALL ImportLibraryIntoPcb(const tarsel::ShortString* fileName,
                                                                const tarsel::ShortString* reserved);
TARSEL_EXPORT tarsel::Bool8 TARSEL_STDCALL ImportLibraryComponentList(void* reserved, const tarsel::NameList* names,
                                                                      tarsel::TObject* dialog);
TARSEL_EXPORT tarsel::TObject* TARSEL_STDCALL CreateTranslateDialog(void* owner, tarsel::TObject* design);
TARSEL_EXPORT tarsel::Bool8 TARSEL_STDCALL RunTranslateDialog(tarsel::TObject* dialog);
TARSEL_EXPORT void TARSEL_STDCALL ServerFactory(tarsel::IServerModule** server, tarsel::IClient* client);
