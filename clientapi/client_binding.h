// The table of the client's functions, bound by name at run time.
//
// Every call into the client goes through ClientApi. BindClientApi looks
// every name up again in the running program and replaces each entry in
// place; a name that is not found gets a default that answers false, nil or
// an empty text. Tests may assign entries to record or fake client calls.
#pragma once

#include "tarsel/clientapi.h"

struct TClientApiTable {
#define TARSEL_CLIENTAPI_ENTRY(R, NAME, PARAMS) R(TARSEL_STDCALL* NAME) PARAMS;
  TARSEL_CLIENTAPI_FUNCTIONS(TARSEL_CLIENTAPI_ENTRY)
#undef TARSEL_CLIENTAPI_ENTRY
};

extern TClientApiTable ClientApi;

// Fills every entry with its default answer and forgets the client object.
void ResetClientApiToDefaults();
// The number of entries found by the last BindClientApi.
int BoundClientApiCount();
