// The JSON report: the same run as the text report, for programs. Every
// entry of the six lists is written with its list, kind and level, whatever
// the levels chosen; the text report is not affected.
#include <cstdio>

#include "clientapi/client.h"
#include "pcbmodel/layers.h"
#include "platform/platform.h"
#include "report/report_manager.h"

namespace {

// A JSON string of a report text: the report is 8-bit, and a byte above
// 127 is written as the character of that code (\u0080 to \u00ff).
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char ch : text) {
    // Where plain char is signed, byte 0xE9 would be -23: it would pass the c < 0x20 test and
    // print as ffffffe9. The cast keeps the value in 0 to 255.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c >= 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", c);
      out += code;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

// Appends the entries of one list to the open "entries" array. The flag first is shared by the
// successive calls, so the comma falls between two entries even when they come from different
// lists, and an empty list leaves no stray comma.
void AddEntries(std::string& json, bool& first, const char* name, const TReportMessageList& list) {
  for (size_t i = 0; i < list.Count(); ++i) {
    json += first ? "\n" : ",\n";
    first = false;
    const int16_t kind = list.KindOf(i);
    // A negative kind marks an entry that belongs to no kind, such as a section line of the load
    // events, and is written as null. The name is put in unescaped, so it must be a plain literal.
    json += std::string("    {\"list\": \"") + name +
            "\", \"kind\": " + (kind < 0 ? std::string("null") : std::to_string(kind)) +
            ", \"level\": " + std::to_string(list[i].Level) + ", \"text\": " + Quoted(list[i].Text) + "}";
  }
}

}  // namespace

// Builds the whole text in memory by appending members in a fixed order. Member lines carry their
// own comma except the last one, layer_bindings, so a new member belongs before it. The levels are
// written for information and filter nothing here.
std::string TReportManager::JsonReportText(const std::string& status) const {
  std::string json = "{\n";
  json += "  \"report\": \"OrCAD Layout import report\",\n";
  json += "  \"version\": 1,\n";
  json += "  \"design\": " + Quoted(ClientExtractFileNameFromPath(FileName)) + ",\n";
  json += "  \"file\": " + Quoted(FileName) + ",\n";
  json += "  \"status\": " + Quoted(status) + ",\n";
  json += "  \"counts\": {\"load_errors\": " + std::to_string(LoadErrorCount) +
          ", \"import_errors\": " + std::to_string(ImportErrorCount) +
          ", \"load_warnings\": " + std::to_string(LoadWarningCount) +
          ", \"import_warnings\": " + std::to_string(ImportWarningCount) + "},\n";
  json += "  \"levels\": {\"load_errors\": " + std::to_string(LoadErrorLevel) +
          ", \"import_errors\": " + std::to_string(ImportErrorLevel) +
          ", \"load_warnings\": " + std::to_string(LoadWarningLevel) +
          ", \"import_warnings\": " + std::to_string(ImportWarningLevel) +
          ", \"load_events\": " + std::to_string(LoadEventLevel) +
          ", \"import_events\": " + std::to_string(ImportEventLevel) + "},\n";
  json += "  \"entries\": [";
  bool first = true;
  AddEntries(json, first, "load_errors", LoadErrors);
  AddEntries(json, first, "import_errors", ImportErrors);
  AddEntries(json, first, "load_warnings", LoadWarnings);
  AddEntries(json, first, "import_warnings", ImportWarnings);
  // The load events are stored as raw records, so this call formats them into a temporary list
  // that lives until AddEntries returns.
  AddEntries(json, first, "load_events", LoadEventEntries());
  AddEntries(json, first, "import_events", ImportEvents);
  // If first is still true, no list had an entry and the array closes on the same line as [].
  json += first ? "],\n" : "\n  ],\n";
  json += "  \"layer_bindings\": [";
  for (size_t i = 0; i < LayerBindings.size(); ++i) {
    const auto& [name, layer] = LayerBindings[i];
    json += std::string(i ? "," : "") + "\n    {\"orcad\": " + Quoted(name) +
            ", \"tarsel\": " + Quoted(layer == 0 ? "Not Imported" : LayerToDisplayName(layer)) +
            ", \"layer\": " + std::to_string(layer) + "}";
  }
  json += LayerBindings.empty() ? "]\n" : "\n  ]\n";
  return json + "}\n";
}

// Returns false when no target can be assigned for the path or when the content cannot be
// replaced.
bool TReportManager::WriteJsonReport(const std::string& status) const {
  const std::string target = VfsAssignFile(ReportPath("report.json"));
  if (target.empty()) return false;
  std::string error;
  return platform::ReplaceFileContent(target, JsonReportText(status), &error);
}
