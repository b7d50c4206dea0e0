// A tiny editor module for the binding tests: it exports a handful of the
// editor's functions under their names, nothing else.
#include "tarsel/pcbapi.h"

static int boardTag = 0;

extern "C" __attribute__((visibility("default"))) tarsel::Handle PcbApi_GetCurrentBoardHandle() { return &boardTag; }

extern "C" __attribute__((visibility("default"))) int32_t PcbApi_QueryBoardLayerPairsCount(tarsel::Handle,
                                                                                           int32_t* count) {
  *count = 3;
  return 0;
}

extern "C" __attribute__((visibility("default"))) int32_t PcbApi_AddMemberToClass(tarsel::Handle,
                                                                                  const tarsel::ShortString* member) {
  return member != nullptr && member->Length > 0 ? 0 : 2;
}
