// The run's translation report: every message of loading and translation,
// kept with its detail level and filtered only when the file is written.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report/message_list.h"
#include "report/report_kinds.h"
#include "tarsel/object.h"
#include "tarsel/types.h"

class TOrcadRecord;
class TPCBObject;
class TPcbPad;

// Detail levels of the lists: 0 "None" to 4 "Detailed".
constexpr uint8_t rlNone = 0, rlBrief = 1, rlNormal = 2, rlFull = 3, rlDetailed = 4;
// The names of the detail levels 0 to 4; empty outside.
const char* ReportLevelName(int32_t level);

// The report's name table: the texts of the name and note records, in file
// order. A text inside the file's bytes the report shares (see
// TLoadLog::ShareFileImage) is kept as its place there, 8 bytes an entry;
// any other is copied into the table's own bytes.
class TReportNameTable {
 public:
  size_t Count() const { return Entries.size(); }
  std::string_view operator[](size_t i) const;
  // Appends a text of length bytes.
  void Add(const uint8_t* data, size_t length);
  // Appends a copy of a text.
  void Add(std::string_view text) { AddOwn(text.data(), text.size()); }
  // Every text, in order.
  std::vector<std::string> Texts() const;
  // The table of these texts, copied (tests and tools).
  TReportNameTable& operator=(std::initializer_list<std::string_view> names);
  // Texts inside [begin, begin + size) are kept as places from now on; the
  // texts kept in bytes shared before are copied first.
  void Share(const uint8_t* begin, size_t size);

 private:
  struct Entry {
    uint32_t Offset;  // in the shared bytes, or in OwnBytes
    uint32_t Length : 31;
    uint32_t Own : 1;
  };
  static_assert(sizeof(Entry) == 8, "one entry per name record of the file");
  void AddOwn(const char* text, size_t length);
  std::vector<Entry> Entries;
  std::string OwnBytes;
  const uint8_t* Shared = nullptr;
  size_t SharedSize = 0;
};

// The load event list: the bytes of each record that its dump reads, with the
// size of the name table when the record came, dumped only when the list is
// read. Section headings are kept in order between the records.
class TLoadEventList {
 public:
  size_t Records() const { return Count; }
  bool Empty() const { return Count == 0; }

 private:
  friend class TReportManager;
  struct Event {
    const uint8_t* Data;  // in one of Chunks
    int32_t NameLimit;    // names known when the record came
    uint16_t Size;
    uint8_t Kind;
    bool Section;  // a section heading for Kind, no record
  };
  // The size bytes at data: where they lie when they are inside the shared
  // file bytes, else a copy in the pool, which grows by chunks and never
  // moves what it holds.
  const uint8_t* Keep(const uint8_t* data, size_t size);
  const uint8_t* Shared = nullptr;
  size_t SharedSize = 0;
  static constexpr size_t ChunkSize = 256 << 10;  // above every record kept
  // The events lie in chunks that are never moved or copied as the list
  // grows (a record each: hundreds of thousands on a large board).
  static constexpr size_t EventsPerChunk = 4096;
  void Push(const Event& event);
  template <class F>
  void ForEach(F&& f) const {
    for (size_t i = 0; i < Count; ++i) f(EventChunks[i / EventsPerChunk][i % EventsPerChunk]);
  }
  std::vector<std::unique_ptr<Event[]>> EventChunks;
  size_t Count = 0;
  std::vector<std::unique_ptr<uint8_t[]>> Chunks;
  size_t ChunkUsed = ChunkSize;
};

// The start of the error box shown when the report cannot be written; the
// path and the system's reason follow.
inline constexpr const char ReportWriteFailedText[] = "Unable to write the report ";

// The report of one import run: the loader's log and the translator's
// messages, and the report file made of them.
class TReportManager : public tarsel::TObject, public TLoadLog, public TImportMessages {
 public:
  // Room for an import event's text: the longest prefix and a short string.
  using EventBuffer = std::array<char, 320>;
  TReportManager();
  ~TReportManager() override;

  uint8_t LoadErrorLevel = 2;
  uint8_t LoadWarningLevel = 2;
  uint8_t LoadEventLevel = 0;
  uint8_t ImportErrorLevel = 2;
  uint8_t ImportWarningLevel = 2;
  uint8_t ImportEventLevel = 0;
  std::string FileName;  // the design file, at most 255 characters

  TLoadEventList LoadEvents;
  TReportMessageList LoadErrors;
  TReportMessageList LoadWarnings;
  TReportNameTable Names;  // the report's own name table, in step with the design's
  TReportMessageList ImportEvents;
  TReportMessageList ImportErrors;
  TReportMessageList ImportWarnings;

  // The layer bindings of the translation, as AddLayerMapping got them.
  std::vector<std::pair<std::string, int32_t>> LayerBindings;

  uint8_t CurrentLoadSection = leError;
  std::string ReportFileName;  // set by WriteReport once the file is written
  int32_t LoadErrorCount = 0;
  int32_t LoadWarningCount = 0;
  int32_t ImportErrorCount = 0;
  int32_t ImportWarningCount = 0;

  void SetFileName(const std::string& path);

  // --- loading (TLoadLog) ---
  // leName (a name or note body) joins the name table; any other kind opens
  // its section when it changes and appends the record's dump.
  void AddLoadEvent(TLoadEventKind kind, const uint8_t* record, int32_t size) override;
  void AddLoadError(TLoadErrorKind kind, const uint8_t* data, int32_t size) override;
  void AddLoadWarning(TLoadWarningKind kind, const uint8_t* record, int32_t size) override;
  // The client's error box; the report keeps nothing of it.
  void ShowErrorBox(const std::string& message) override;
  // Keeps the file's bytes for as long as the report lives: the load
  // events' dumps and the names read them there instead of copies.
  void ShareFileImage(std::shared_ptr<const uint8_t[]> image, size_t size) override;
  void StartLoadSection(uint8_t kind);

  // --- levels, 0 to 4 ---
  void SetLoadErrorLevel(uint8_t level) { LoadErrorLevel = level; }
  void SetLoadWarningLevel(uint8_t level) { LoadWarningLevel = level; }
  void SetLoadEventLevel(uint8_t level) { LoadEventLevel = level; }
  void SetImportErrorLevel(uint8_t level) { ImportErrorLevel = level; }
  void SetImportWarningLevel(uint8_t level) { ImportWarningLevel = level; }
  void SetImportEventLevel(uint8_t level) { ImportEventLevel = level; }

  // --- translation (TImportMessages) ---
  void StartImportSection(TImportSection section) override;
  // "    Orcad Layer <name> mapped to Tarsel Layer <display name>", or
  // "... is not imported" for host layer 0.
  void AddLayerMapping(const std::string& orcadLayerName, int32_t hostLayer) override;
  // Reads the host object back through its wrapper and appends its entries.
  void AddImportEvent(TImportEventKind kind, tarsel::Handle object) override;
  void AddImportWarning(TImportWarningKind kind, const TOrcadRecord* record, int32_t layer = 0,
                        TPCBObject* object = nullptr) override;
  // A headline (level 1) and what becomes of the object (level 2).
  void AddMissingRecord(TImportWarningKind kind, int32_t number, const std::string& owner,
                        const std::string& component = {}) override;
  void AddLayerWarning(TImportWarningKind kind, const std::string& layerName, const std::string& layerType,
                       int32_t nameLayer, int32_t typeLayer) override;
  void AddWarningPlace(const std::string& footprint, const std::string& component, int32_t x, int32_t y) override;
  void AddImportError(TImportErrorKind kind) override;
  void AddUnmappedLayersError(const std::vector<std::string>& layers) override;
  // Sets both levels (load and import) of each checked category.
  void SetDetailLevels(uint8_t level, bool errors, bool warnings, bool events) override;

  // --- the file ---
  // Writes the report beside the host's current document and sets
  // ReportFileName; writes nothing when all six levels are 0. When the file
  // cannot be bound or written, ReportFileName stays empty, an older report
  // of that name stays as it was, and an error box says why (its text starts
  // with ReportWriteFailedText).
  void WriteReport();
  // The report's lines as WriteReport writes them (without line ends).
  std::vector<std::string> ReportLines() const;
  // The path WriteReport writes to: the host's folder and the report name
  // (the design's name with the extension "rpt", or another).
  std::string ReportPath(const std::string& extension = "rpt") const;

  // The JSON report: the design, the result dialog's status line, the
  // counts and levels, every entry of the six lists whatever its level, and
  // the layer bindings (docs/report-format.md).
  std::string JsonReportText(const std::string& status) const;
  // Writes it to ReportPath("report.json"); false when it cannot.
  bool WriteJsonReport(const std::string& status) const;

  // Entry n of the name table (cut to 255 characters); empty outside.
  std::string LookupName(int32_t n) const;

  // The load event list as entries: section headings and record dumps.
  TReportMessageList LoadEventEntries() const;
  // Appends the load event texts whose level is not greater than level.
  void AppendLoadEvents(uint8_t level, std::vector<std::string>& lines) const;

  // Appends the first 112 bytes of a block as " DUMP: " lines of 16 bytes:
  // bytes 0-15 at level 2, 16-47 at level 3, 48-111 at level 4.
  static void DumpBytes(const uint8_t* data, int32_t length, TReportMessageList& list);

 private:
  // Appends the dump of a record; names at nameLimit or beyond read as empty.
  void DumpRecord(uint8_t kind, const uint8_t* record, int32_t size, int32_t nameLimit, TReportMessageList& l) const;
  void AppendSection(uint8_t kind, TReportMessageList& l) const;
  std::vector<std::shared_ptr<const uint8_t[]>> SharedImages;
  // What AddImportEvent reads a pad back into and composes an entry's text
  // in: one of each for the whole run instead of one per event (a pad's
  // wrapper holds every per-layer size).
  std::unique_ptr<TPcbPad> PadReadBack;
  EventBuffer EventText;
};

// Host rule kinds 0 to 41; "Unknown Rule Kind" above.
std::string RuleKindName(int32_t code);
// Record kinds 0 to 26 ("IO Error Kind" to "Obstacle Instance Kind"); empty otherwise.
std::string RecordKindName(int32_t code);
// Attribute kinds 0 to 29; empty for codes without a name.
std::string AttributeTypeName(int32_t code);
