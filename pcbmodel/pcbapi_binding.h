// The table of the PCB editor's functions, bound by name at run time.
//
// Every call into the editor goes through PcbApi. BindPcbApi looks every name
// up again in the already loaded editor module and replaces each entry in
// place; a name that is not found gets a default that answers 0 or nil (1 for
// the five functions whose "none" or "end" answer is 1). Tests may assign
// entries to record or fake host calls.
#pragma once

#include "tarsel/pcbapi.h"

struct TPcbApiTable {
#define TARSEL_PCBAPI_ENTRY(R, NAME, PARAMS, DEFAULT) R(TARSEL_STDCALL* NAME) PARAMS;
  TARSEL_PCBAPI_FUNCTIONS(TARSEL_PCBAPI_ENTRY)
#undef TARSEL_PCBAPI_ENTRY
};

extern TPcbApiTable PcbApi;

// Binds every entry from the editor module (TARSEL_PCB_EDITOR_MODULE).
void BindPcbApi();
// Fills every entry with its default answer.
void ResetPcbApiToDefaults();
// The number of entries found by the last BindPcbApi.
int BoundPcbApiCount();
