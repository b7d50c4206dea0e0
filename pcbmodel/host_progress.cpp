/*
 * Forwards progress calls to the host's percent functions through the PcbApi table, with the
 * caption passed as a short string.
 */
#include "pcbmodel/host_progress.h"

#include "pcbmodel/pcbapi_binding.h"
#include "tarsel/types.h"

void THostProgress::Begin(const std::string& caption, int32_t total) {
  tarsel::ShortString text(caption);
  PcbApi.PcbApi_Percent_Init(&text, total);
}

void THostProgress::Step(int32_t steps) { PcbApi.PcbApi_Percent_UpdateByNumber(steps); }

void THostProgress::End() { PcbApi.PcbApi_Percent_Finish(); }
