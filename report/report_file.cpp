#include "clientapi/client.h"
#include "common/helpers.h"
#include "platform/platform.h"
#include "report/report_manager.h"
#include "tarsel/interfaces.h"

namespace {

// The path the client names for its current document, or empty.
std::string HostDocumentPath() {
  tarsel::IClient* client = Client();
  if (!client) return {};
  tarsel::IServerView* view = client->GetCurrentView();
  if (!view) return {};
  tarsel::IServerDocument* document = view->GetOwnerDocument();
  if (!document) return {};
  const char* name = document->GetFileName();
  return name ? std::string(name) : std::string();
}

void AddList(std::vector<std::string>& lines, const TReportMessageList& list, uint8_t level) {
  list.AppendFiltered(level, lines);
}

// "<heading> : <count>", the messages the level keeps, then a blank line.
void AddCountedList(std::vector<std::string>& lines, const std::string& heading, int32_t count,
                    const TReportMessageList& list, uint8_t level) {
  lines.push_back(heading + " : " + std::to_string(count));
  AddList(lines, list, level);
  lines.push_back("");
}

// A line of the file as a reader sees it: a control character (a line
// break, above all, which would start a line of its own) in a name from the
// design or in the file name is shown as "?". Every other byte stays.
void AppendShown(std::string& text, const std::string& line) {
  for (char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    text += byte < 0x20 || byte == 0x7F ? '?' : c;
  }
}

}  // namespace

std::string TReportManager::ReportPath(const std::string& extension) const {
  std::string host = HostDocumentPath();
  if (VfsFileExists(host)) host = VfsExtractFilePath(host);
  std::string path = host + ClientForceFileNameExtension(VfsExtractFileName(FileName), extension);
  return CutTo255(std::move(path));
}

std::vector<std::string> TReportManager::ReportLines() const {
  std::vector<std::string> lines;
  lines.push_back("Tarsel Design System: OrCAD Version 9.x To Tarsel 99 Translator Report");
  lines.push_back("PCB File : " + ClientExtractFileNameFromPath(FileName));
  lines.push_back("Date     : " + platform::ShortDateText());
  lines.push_back("Time     : " + platform::LongTimeText());
  lines.push_back("");
  lines.push_back("");
  AddCountedList(lines, "Load Errors", LoadErrorCount, LoadErrors, LoadErrorLevel);
  AddCountedList(lines, "Import Errors", ImportErrorCount, ImportErrors, ImportErrorLevel);
  AddCountedList(lines, "Load Warnings", LoadWarningCount, LoadWarnings, LoadWarningLevel);
  AddCountedList(lines, "Import Warnings", ImportWarningCount, ImportWarnings, ImportWarningLevel);
  if (LoadEventLevel > 0) lines.push_back("Load Event List :");
  AppendLoadEvents(LoadEventLevel, lines);
  lines.push_back("");
  if (ImportEventLevel > 0) lines.push_back("Import Event List :");
  AddList(lines, ImportEvents, ImportEventLevel);
  return lines;
}

void TReportManager::WriteReport() {
  if (LoadErrorLevel == 0 && LoadWarningLevel == 0 && LoadEventLevel == 0 && ImportErrorLevel == 0 &&
      ImportWarningLevel == 0 && ImportEventLevel == 0)
    return;
  std::string path = ReportPath();
  // A file the client cannot bind, or that cannot be written, leaves
  // ReportFileName empty: the driver then has nothing to open.
  std::string target = VfsAssignFile(path);
  if (target.empty()) {
    ShowError(ReportWriteFailedText + path + ": the client gives no file for it");
    return;
  }
  std::string text;
  for (const std::string& line : ReportLines()) {
    AppendShown(text, line);
    text += "\r\n";
  }
  // The whole report replaces an older one in one step, or not at all.
  std::string error;
  if (!platform::ReplaceFileContent(target, text, &error)) {
    // Said at once: the result dialog has no word for it, and an older
    // report of that name may still be there.
    ShowError(ReportWriteFailedText + path + ": " + error);
    return;
  }
  ReportFileName = path;
}
