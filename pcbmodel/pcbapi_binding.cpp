/*
 * Expands one function list repeatedly to make a typed stub for every host function and to
 * initialise, bind and reset the table of pointers. Struct and initialiser share the list's order,
 * so each stub lands in its own slot. The table holds stubs from the start, so it can be called
 * before BindPcbApi has run.
 */
#include "pcbmodel/pcbapi_binding.h"

#include "platform/platform.h"

// The defaults ignore their arguments and leave out-parameters untouched.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace {

#define TARSEL_PCBAPI_DEFAULT(R, NAME, PARAMS, DEFAULT) \
  R TARSEL_STDCALL Default_##NAME PARAMS { return static_cast<R>(DEFAULT); }
TARSEL_PCBAPI_FUNCTIONS(TARSEL_PCBAPI_DEFAULT)
#undef TARSEL_PCBAPI_DEFAULT

int BoundCount = 0;

}  // namespace

#pragma GCC diagnostic pop

TPcbApiTable PcbApi = {
#define TARSEL_PCBAPI_INITIAL(R, NAME, PARAMS, DEFAULT) &Default_##NAME,
    TARSEL_PCBAPI_FUNCTIONS(TARSEL_PCBAPI_INITIAL)
#undef TARSEL_PCBAPI_INITIAL
};

void BindPcbApi() {
  int found = 0;
// The else branch matters on a second bind: a name no longer found goes back to its stub instead
// of keeping the earlier address.
#define TARSEL_PCBAPI_BIND(R, NAME, PARAMS, DEFAULT)                                 \
  if (void* address = platform::FindModuleSymbol(TARSEL_PCB_EDITOR_MODULE, #NAME)) { \
    PcbApi.NAME = reinterpret_cast<decltype(PcbApi.NAME)>(address);                  \
    ++found;                                                                         \
  } else {                                                                           \
    PcbApi.NAME = &Default_##NAME;                                                   \
  }
  TARSEL_PCBAPI_FUNCTIONS(TARSEL_PCBAPI_BIND)
#undef TARSEL_PCBAPI_BIND
  BoundCount = found;
}

void ResetPcbApiToDefaults() {
#define TARSEL_PCBAPI_RESET(R, NAME, PARAMS, DEFAULT) PcbApi.NAME = &Default_##NAME;
  TARSEL_PCBAPI_FUNCTIONS(TARSEL_PCBAPI_RESET)
#undef TARSEL_PCBAPI_RESET
  BoundCount = 0;
}

int BoundPcbApiCount() { return BoundCount; }
