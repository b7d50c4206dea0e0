// What a test or the host program may ask the editor about a document
// beyond the editor interface of korvex.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/korvex/korvex.h"
#include "tarsel/types.h"

namespace korvex {

struct EventRecord {
  int32_t source, target;
  int16_t code;
  int board;  // 0 none, 1 this document's board, 2 an unknown handle
};
std::vector<EventRecord> EventLogOf(const Document* document);

struct ProcessRecord {
  std::string name, parameters;
  bool ok;
};
std::vector<ProcessRecord> ProcessLogOf(const Document* document);

struct ViewState {
  bool zoomed;             // set by "PCB:Zoom" with Action=Area
  int64_t x1, y1, x2, y2;  // host units
  int redraws;             // "PCB:Zoom" with Action=Redraw
};
ViewState ViewOf(const Document* document);

// A library's components in order, and the current one (nil when none).
std::vector<tarsel::Handle> LibraryComponentsOf(const Document* document);
tarsel::Handle CurrentComponentOf(const Document* document);

struct ProgressState {
  bool active;
  std::string caption;
  int64_t total, position;
  int percent;  // 0..100
};
ProgressState CurrentProgress();

// Objects alive in the editor, placed or not.
size_t LiveObjectCount();

// A layer's name as the editor shows it ("Mechanical Layer 3"); "" for a
// code it has not.
std::string ShownLayerName(int layer);

}  // namespace korvex
