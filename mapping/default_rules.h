// The default rule values the translate dialog offers, derived from the
// design's records: the most used clearance of the routing layers, the most
// used pair of net widths, the most used solder mask and paste expansions of
// the pads, and the pads that allow a via underneath.
#pragma once

#include <cstdint>
#include <vector>

#include "tarsel/object.h"

class TOrcadPCB;

// Values in the order they were first seen, with how often each was seen.
class TValueCountList : public tarsel::TObject {
 public:
  struct Entry {
    int32_t Value;
    int32_t Count;
  };
  void CountValue(int32_t value);
  // The value of the first entry with the highest count; 0 when empty.
  int32_t MostFrequent() const;
  int32_t MaxCount() const;    // 0 when empty
  int32_t TotalCount() const;  // the sum of all counts
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

// The same for pairs of values.
class TValuesCount2List : public tarsel::TObject {
 public:
  struct Entry {
    int32_t First;
    int32_t Second;
    int32_t Count;
  };
  void CountPair(int32_t first, int32_t second);
  // The two values of the first entry with the highest count; 0 when empty.
  int32_t MostFrequent() const;
  int32_t MostFrequentSecond() const;
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  const Entry* Top() const;
  std::vector<Entry> entries_;
};

// A length in file units as whole mils (half to even), in host units; the
// inch factor is the design's db record's (0 without a design or record).
int32_t DefaultRuleValue(const TOrcadPCB* design, double fileUnits);

// Counts into values the positive rule values 1 to 6 of the layers whose
// type has bit 0 set (file units).
void CountClearances(const TOrcadPCB& design, TValueCountList& values);
// Counts into pairs the (minimum, maximum) widths of the nets with a positive
// minimum width (file units).
void CountNetWidths(const TOrcadPCB& design, TValuesCount2List& pairs);
// Counts into expansions every footprint pad's expansion between design
// layer positions maskLayer and topLayer: half the difference of the two
// layers' extent sums in its thru code, rounded half to even; negative ones
// and pads without a thru code are left out.
void CountPadExpansions(const TOrcadPCB& design, int maskLayer, int topLayer, TValueCountList& expansions);
// The footprint pads that allow a via underneath (flag bit 0).
int ViaUnderPadCount(const TOrcadPCB& design);
