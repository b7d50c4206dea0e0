// PcbApi_*: documents and progress.
#include "host/korvex/pcbapi_internal.h"

using namespace korvex;
using namespace korvex::api;

// Finds boards for C callers, passes progress on to the editor's progress functions and queues
// messages on a document. Boards go out as handles made from boardId, with null for none.
extern "C" Handle PcbApi_GetCurrentBoardHandle() {
  Document* d = TheEditor().current;
  return d ? ToHandle(d->boardId) : nullptr;
}

extern "C" Handle PcbApi_GetBoardHandleFromFullFileName(const ShortString* path) {
  if (!path) return nullptr;
  for (auto& d : TheEditor().documents)
    if (EqualNoCase(d->fileName, path->View())) return ToHandle(d->boardId);
  return nullptr;
}

extern "C" void PcbApi_Percent_Init(const ShortString* caption, int32_t total) {
  ProgressInit(caption ? caption->Str() : std::string(), total);
}
extern "C" void PcbApi_Percent_Update() { ProgressStep(1); }
extern "C" void PcbApi_Percent_UpdateByNumber(int32_t step) { ProgressStep(step); }
extern "C" void PcbApi_Percent_Finish() { ProgressFinish(); }

extern "C" void PcbApi_EventRouter_SendMessage(int32_t source, int32_t target, int16_t code, Handle board) {
  Document* d = FindBoard(board);
  // Settled before the fallback below, so the event still records what the caller passed: 0 no
  // board, 1 a known one, 2 an unknown one.
  int which = board ? (d ? 1 : 2) : 0;
  if (!d) d = TheEditor().current;
  if (d) d->events.push_back({source, target, code, which});
}
