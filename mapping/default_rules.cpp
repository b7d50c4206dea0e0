// The statistics of a design's records behind the translate dialog's default
// rule values.
#include "mapping/default_rules.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "orcad/orcad_pcb.h"
#include "orcad/orcad_records.h"
#include "pcbmodel/layers.h"

namespace {

// Clamps before the cast because converting a floating value outside the int32_t range is
// undefined. NaN would slip past both comparisons, so it is caught first.
int32_t SaturateToInt32(long double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<long double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<long double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Every pad of every component's footprint; components without a footprint
// add nothing.
template <typename Visit>
void ForEachComponentPad(const TOrcadPCB& design, Visit&& visit) {
  // Goes by component, not by footprint: a footprint of 8 pads used by 10 components yields 80
  // visits, which weights the statistics by actual use.
  for (const auto& component : design.Components) {
    const TOrcadRecord* footprint = design.GetFootprint(TOrcadComponentRec(component->Body()).Footprint());
    if (!footprint) continue;
    const TOrcadFootprintRec record(footprint->Body());
    const int32_t pads = record.PadsInBody();
    for (int32_t k = 0; k < pads; ++k) visit(record.Pad(k));
  }
}

}  // namespace

// --- TValueCountList, TValuesCount2List ------------------------------------------

void TValueCountList::CountValue(int32_t value) {
  // A linear search that appends new values at the end. The first-seen order it keeps is what
  // MostFrequent uses to settle ties.
  for (auto& entry : entries_) {
    if (entry.Value == value) {
      ++entry.Count;
      return;
    }
  }
  entries_.push_back({value, 1});
}

int32_t TValueCountList::MostFrequent() const {
  const Entry* best = nullptr;
  for (const auto& entry : entries_)
    if (!best || entry.Count > best->Count) best = &entry;
  return best ? best->Value : 0;
}

int32_t TValueCountList::MaxCount() const {
  int32_t most = 0;
  for (const auto& entry : entries_) most = std::max(most, entry.Count);
  return most;
}

int32_t TValueCountList::TotalCount() const {
  int32_t total = 0;
  for (const auto& entry : entries_) total += entry.Count;
  return total;
}

// Order within the pair matters: (8, 10) and (10, 8) are counted apart.
void TValuesCount2List::CountPair(int32_t first, int32_t second) {
  for (auto& entry : entries_) {
    if (entry.First == first && entry.Second == second) {
      ++entry.Count;
      return;
    }
  }
  entries_.push_back({first, second, 1});
}

// Null when nothing was counted. The pointer leads into entries_, so a later CountPair can
// invalidate it. Both public getters go through here and so report halves of the same pair.
const TValuesCount2List::Entry* TValuesCount2List::Top() const {
  const Entry* best = nullptr;
  for (const auto& entry : entries_)
    if (!best || entry.Count > best->Count) best = &entry;
  return best;
}

int32_t TValuesCount2List::MostFrequent() const {
  const Entry* top = Top();
  return top ? top->First : 0;
}

int32_t TValuesCount2List::MostFrequentSecond() const {
  const Entry* top = Top();
  return top ? top->Second : 0;
}

// --- the statistics ----------------------------------------------------------------

int32_t DefaultRuleValue(const TOrcadPCB* design, double fileUnits) {
  const TOrcadRecord* db = design ? design->GetDb() : nullptr;
  const long double inchFactor = db ? TOrcadDbRec(db->Body()).InchFactor() : 0.0;
  // Rounding happens in whole mils, before conversion to host units: 25 file units at an inch
  // factor of 0.001 are 25 mils. A factor of 0 makes the result that of 0 mils.
  const long double mils = std::nearbyint(static_cast<long double>(fileUnits) * inchFactor * 1000.0L);
  return MilsToCoord(static_cast<double>(mils));
}

void CountClearances(const TOrcadPCB& design, TValueCountList& values) {
  for (const auto& record : design.Layers) {
    const TOrcadLayerRec layer(record->Body());
    if ((layer.LayerType() & 1) == 0) continue;
    for (int k = 1; k <= 6; ++k)
      if (layer.RuleValue(k) > 0) values.CountValue(layer.RuleValue(k));
  }
}

void CountNetWidths(const TOrcadPCB& design, TValuesCount2List& pairs) {
  const int32_t nets = static_cast<int32_t>(design.Nets.size());
  // Net numbers start at 1, so the loop includes the last one; numbers without a record are
  // skipped.
  for (int32_t n = 1; n <= nets; ++n) {
    const TOrcadRecord* record = design.GetNet(n);
    if (!record) continue;
    const TOrcadNetRec net(record->Body());
    // Only the minimum decides whether the pair counts; the maximum is recorded as it stands.
    if (net.MinWidth() > 0) pairs.CountPair(net.MinWidth(), net.MaxWidth());
  }
}

void CountPadExpansions(const TOrcadPCB& design, int maskLayer, int topLayer, TValueCountList& expansions) {
  // Pads of a footprint mostly share their stack: the last one's value is kept.
  const TOrcadRecord* last = nullptr;
  int32_t lastValue = 0;
  ForEachComponentPad(design, [&](const TOrcadPadEntry& pad) {
    const TOrcadRecord* record = design.GetThruCode(pad.ThruCode());
    if (!record) return;
    // The value is worked out again only when the record changes. Since last starts as null and
    // record is not null here, the first pad always computes it.
    if (record != last) {
      const TOrcadThruCodeRec thruCode(record->Body());
      // Halving in long double keeps the fraction for the rounding: sums 70 and 60 give 5, while
      // 65 and 60 give 2.5, rounded to 2.
      const long double half = static_cast<long double>(ExtentSum(thruCode.Layer(maskLayer))) / 2.0L -
                               static_cast<long double>(ExtentSum(thruCode.Layer(topLayer))) / 2.0L;
      lastValue = SaturateToInt32(std::nearbyint(half));
      last = record;
    }
    // The test is repeated for every pad, so a negative value kept from an earlier one is skipped
    // again, while zero is counted.
    if (lastValue >= 0) expansions.CountValue(lastValue);
  });
}

int ViaUnderPadCount(const TOrcadPCB& design) {
  int n = 0;
  // Counts pads as placed, so a footprint's flagged pads add up once for each component using it.
  ForEachComponentPad(design, [&](const TOrcadPadEntry& pad) {
    if (pad.Flags() & 1) ++n;
  });
  return n;
}
