/*
 * Collects what the loader reports and turns it into lines with a detail level. Errors and
 * warnings become text as soon as they arrive, while load events are kept as record bytes and
 * formatted when AppendLoadEvents or LoadEventEntries walks them. Name records go into a table
 * that dumps and warnings read by index, and an event remembers how many names existed when it
 * came. Records and names inside a shared file image are referenced in place, so sharing the image
 * before the records arrive avoids copying them.
 */
#include "report/report_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include "clientapi/client.h"
#include "common/helpers.h"
#include "orcad/orcad_format.h"
#include "orcad/orcad_pcb.h"
#include "orcad/orcad_records.h"
#include "pcbmodel/layers.h"
#include "pcbmodel/objects.h"

namespace {

// The 64-bit parameter takes the integer fields of the records without narrowing, and prints a
// byte-sized field as a number instead of a character.
std::string Num(int64_t v) { return std::to_string(v); }

// Returns null for a kind without a heading, which callers must test. AppendSection then writes
// just its two blank lines.
const char* LoadSectionHeading(uint8_t kind) {
  switch (kind) {
    case leHeader:
      return "Load Events: Header Infomation.";
    case leLayer:
      return "Load Events: Layer Infomation.";
    case leThruCode:
      return "Load Events: Thru Codes Infomation.";
    case leFootprint:
      return "Load Events: Footprint Infomation.";
    case lePackage:
      return "Load Events: Package Infomation.";
    case leComponent:
      return "Load Events: Components Infomation.";
    case leNet:
      return "Load Events: Net Infomation.";
    case leConnection:
      return "Load Events: Connection Infomation.";
    case leObstacle:
      return "Load Events: Obstacle Infomation.";
    case leText:
      return "Load Events: Static Text Infomation.";
    case leAttribute:
      return "Load Events: Attribute Infomation.";
    case leDb:
      return "Load Events: Global DB Infomation.";
    case leParameter:
      return "Load Events: Parameters Infomation.";
    case leHost:
      return "Load Events: Host Infomation.";
    case leError:
      return "Load Events: Error Infomation.";
    case leColor:
      return "Load Events: Color Infomation.";
    case lePin:
      return "Load Events: Pin Infomation.";
    case leSpareVia:
      return "Load Events: Spare Via Infomation.";
    case leObstacleInstance:
      return "Load Events: Obstacle Instance Infomation.";
    default:
      return nullptr;
  }
}

// Indexed directly by the warning kind in AddLoadWarning, so the order must match the values of
// TLoadWarningKind. A headline inserted in the middle would shift the ones after it to the wrong
// kinds.
const char* const WarningHeadlines[] = {
    "WARNING: Design File Header Object is the Incorrect Size",
    "WARNING: Design File Global Record is the Incorrect Size",
    "WARNING: Net Class Record is the Incorrect Size",
    "WARNING: N Paramater Record is the Incorrect Size",
    "WARNING: Name Record is the Incorrect Size",
    "WARNING: Level/Layer Record is the Incorrect Size",
    "WARNING: Thru/Via Record is the Incorrect Size",
    "WARNING: Footprint Symbol Record is the Incorrect Size",
    "WARNING: Package Information Record is the Incorrect Size",
    "WARNING: Component Record is the Incorrect Size",
    "WARNING: Net Record is the Incorrect Size",
    "WARNING: Connection/From-To Record is the Incorrect Size",
    "WARNING: Obstacle Record is the Incorrect Size",
    "WARNING: Text Record is the Incorrect Size",
    "WARNING: Note Record is the Incorrect Size",
    "WARNING: Color Record is the Incorrect Size",
    "WARNING: Attribute Record is the Incorrect Size",
    "WARNING: Host Record is the Incorrect Size",
    "WARNING: Error Record is the Incorrect Size",
    "WARNING: Pin Kind Record is the Incorrect Size",
    "WARNING: Spare Via Record is the Incorrect Size",
    "WARNING: Obstacle Instance Record is the Incorrect Size",
    "WARNING: No Attribute Record Found : Unknown information not translated",
    "WARNING: Count Attribute Found : Unkown infomation is not translated",
    "WARNING: Pin Attribute Found : Unknown information is not translated",
};

}  // namespace

// Out of range gives an empty string and not null, so the result can be used as text without a
// test.
const char* ReportLevelName(int32_t level) {
  static const char* const names[] = {"None", "Brief", "Normal", "Full", "Detailed"};
  return level >= 0 && level <= 4 ? names[level] : "";
}

TReportManager::TReportManager() = default;
TReportManager::~TReportManager() = default;

void TReportManager::SetFileName(const std::string& path) { FileName = CutTo255(path); }

namespace {
// Tells whether the size bytes at data lie wholly within the room bytes at begin. A null pointer
// on either side gives false, which is how callers get "not shared" before any image is set.
bool Inside(const uint8_t* data, size_t size, const uint8_t* begin, size_t room) {
  if (!data || !begin) return false;
  // The addresses are compared as integers because ordering pointers into unrelated blocks has no
  // specified result in C++.
  const auto at = reinterpret_cast<std::uintptr_t>(data), from = reinterpret_cast<std::uintptr_t>(begin);
  // The remaining room is found by subtraction after the offset has been checked, so no sum can
  // wrap around. With room 100 and offset 90, a size of 10 passes and 11 fails.
  return at >= from && at - from <= room && size <= room - (at - from);
}
}  // namespace

// The base is looked up at each call because entries hold offsets: OwnBytes may move when it
// grows. For the same reason a returned view must not be held across a later Add, Share or
// assignment. The index is not checked here; LookupName does that for its callers.
std::string_view TReportNameTable::operator[](size_t i) const {
  const Entry& e = Entries[i];
  const char* base = e.Own ? OwnBytes.data() : reinterpret_cast<const char*>(Shared);
  return std::string_view(base + e.Offset, e.Length);
}

std::vector<std::string> TReportNameTable::Texts() const {
  std::vector<std::string> out;
  out.reserve(Count());
  for (size_t i = 0; i < Count(); ++i) out.emplace_back((*this)[i]);
  return out;
}

// The offset is the size of OwnBytes before the append, so the entry must be made first. Swapping
// the two lines would make it point past its own text.
void TReportNameTable::AddOwn(const char* text, size_t length) {
  Entries.push_back({static_cast<uint32_t>(OwnBytes.size()), static_cast<uint32_t>(length), 1});
  OwnBytes.append(text, length);
}

void TReportNameTable::Add(const uint8_t* data, size_t length) {
  // A place needs its offset and length in 32 and 31 bits; anything else is
  // copied (the own bytes of a table never come near 4 GiB: a name record
  // holds at most 32767 bytes).
  if (Inside(data, length, Shared, SharedSize) && SharedSize <= UINT32_MAX && length < (1u << 31)) {
    // Stores the place alone: a 12-byte text 5000 bytes into the shared block becomes offset 5000,
    // length 12, Own 0.
    Entries.push_back({static_cast<uint32_t>(data - Shared), static_cast<uint32_t>(length), 0});
    return;
  }
  // The length is capped at the largest value its 31-bit field can hold, so the entry and the
  // copied bytes agree.
  AddOwn(reinterpret_cast<const char*>(data), std::min<size_t>(length, (1u << 31) - 1));
}

// Replaces the texts but leaves the shared block set, so later Add calls can still refer to it.
// The given views must not point into this table's own bytes, which are cleared before they are
// read.
TReportNameTable& TReportNameTable::operator=(std::initializer_list<std::string_view> names) {
  Entries.clear();
  OwnBytes.clear();
  for (std::string_view name : names) AddOwn(name.data(), name.size());
  return *this;
}

void TReportNameTable::Share(const uint8_t* begin, size_t size) {
  // Without a shared block there is nothing to convert, since Add can then have made copies only.
  if (Shared) {
    // Entries into the bytes shared before become copies of their own.
    TReportNameTable copied;
    // This must run before Shared is replaced, because operator[] reads the old entries through
    // it. Texts that were already copies are copied again in their turn, so each keeps its index
    // and the name numbers in the records stay right.
    for (size_t i = 0; i < Count(); ++i) {
      const std::string_view text = (*this)[i];
      copied.AddOwn(text.data(), text.size());
    }
    Entries = std::move(copied.Entries);
    OwnBytes = std::move(copied.OwnBytes);
  }
  Shared = begin;
  SharedSize = size;
}

// Gives the same image to the name table and the event list. A null image is ignored and leaves
// the earlier sharing in place.
void TReportManager::ShareFileImage(std::shared_ptr<const uint8_t[]> image, size_t size) {
  if (!image) return;
  Names.Share(image.get(), size);
  // Events hold full pointers, not offsets, so those into an earlier image need no conversion when
  // the block changes.
  LoadEvents.Shared = image.get();
  LoadEvents.SharedSize = size;
  // Earlier images stay in the vector too, because stored events may still point into them. The
  // move comes last since the lines above read the pointer from image.
  SharedImages.push_back(std::move(image));
}

// A negative index and one past the table both give an empty string, so indexes read from a record
// can be passed in unchecked.
std::string TReportManager::LookupName(int32_t n) const {
  if (n < 0 || static_cast<size_t>(n) >= Names.Count()) return {};
  const std::string_view name = Names[static_cast<size_t>(n)];
  return std::string(name.substr(0, MaxShortString));
}

void TReportManager::DumpBytes(const uint8_t* data, int32_t length, TReportMessageList& list) {
  if (!data || length <= 0) return;
  // The cap of 112 bytes gives at most seven lines. A block of 50 bytes gives four: offset 0 at
  // level 2, offsets 16 and 32 at level 3, and the last two bytes at level 4.
  int32_t n = length < 112 ? length : 112;
  for (int32_t start = 0; start < n; start += 16) {
    std::string line = " DUMP: ";
    for (int32_t i = start; i < n && i < start + 16; ++i) {
      // Two digits, a space and the terminator fill the four bytes exactly.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02X ", data[i]);
      line += hex;
    }
    uint8_t level = start < 16 ? 2 : start < 48 ? 3 : 4;
    list.Add(std::move(line), level);
  }
}

// Pushes a marker without data or name limit; the heading text is made when the list is read.
// Setting CurrentLoadSection here is what keeps the next record of the same kind from opening the
// section again.
void TReportManager::StartLoadSection(uint8_t kind) {
  CurrentLoadSection = kind;
  LoadEvents.Push({nullptr, 0, 0, kind, true});
}

// The lines are all at level 1, so headings show as soon as load events are switched on, even
// where the records below them are filtered out.
void TReportManager::AppendSection(uint8_t kind, TReportMessageList& l) const {
  l.Add("", 1);
  if (const char* heading = LoadSectionHeading(kind)) l.Add(heading, 1);
  l.Add("", 1);
}

namespace {
// The bytes of a record that its dump reads, by load event kind: the whole
// record of a fixed size, the part before the entries of the others.
constexpr int32_t DumpedBytes[] = {44,
                                   0,
                                   0,
                                   52,
                                   756,
                                   FootprintFixedSize,
                                   PackageFixedSize,
                                   60,
                                   44,
                                   ConnectionFixedSize,
                                   ObstacleFixedSize,
                                   156,
                                   52,
                                   1054,
                                   148,
                                   848,
                                   52,
                                   12,
                                   16,
                                   4,
                                   12};
// The table is indexed by load event kind, and 0 means that the kind has no dump. DumpRecord gets
// no more than this many bytes, so a dump that starts to read a field further on needs its number
// raised. A kind beyond the table would open a section but lose its records.
static_assert(std::size(DumpedBytes) == 21, "load event kinds 0 to 20");
}  // namespace

void TReportManager::AddLoadEvent(TLoadEventKind kind, const uint8_t* record, int32_t size) {
  // Names return before the section test, so a name record between two records of another kind
  // does not split their section.
  if (kind == leName) {
    Names.Add(record, BodyTextView(record, size).size());
    return;
  }
  // The section opens before the dump test, so a kind without a dump still gets its heading. A
  // kind that comes back after another one opens a new section, which keeps the order of the file.
  if (kind != CurrentLoadSection) StartLoadSection(kind);
  if (kind >= std::size(DumpedBytes) || DumpedBytes[kind] == 0) return;  // no dump
  // With a table entry of 60, a record of 200 bytes keeps 60 and one of 20 keeps 20. A null record
  // or a size of 0 or less keeps none, but its event is still pushed with null data.
  int32_t kept = record && size > 0 ? std::min(size, DumpedBytes[kind]) : 0;
  // The name count is taken now because names keep arriving while the dump is made later;
  // DumpRecord uses it as its limit.
  LoadEvents.Push({LoadEvents.Keep(record, static_cast<size_t>(kept)), static_cast<int32_t>(Names.Count()),
                   static_cast<uint16_t>(kept), kind, false});
}

void TLoadEventList::Push(const Event& event) {
  // A chunk is added at counts 0, 4096, 8192 and so on. Its slots start uninitialized, which works
  // because ForEach stops at Count and a slot is filled before Count covers it.
  if (Count % EventsPerChunk == 0) EventChunks.push_back(std::make_unique_for_overwrite<Event[]>(EventsPerChunk));
  // The last chunk is the one being filled: event 5000 goes to slot 904 of the second chunk.
  EventChunks.back()[Count % EventsPerChunk] = event;
  ++Count;
}

// The result stays valid without the caller's buffer: it points into an image held by SharedImages
// or into a pool chunk. Size 0 gives null before data is looked at.
const uint8_t* TLoadEventList::Keep(const uint8_t* data, size_t size) {
  if (size == 0) return nullptr;
  if (Inside(data, size, Shared, SharedSize)) return data;
  // ChunkUsed starts at ChunkSize, so the first copy allocates a chunk. Pieces do not span chunks:
  // with 262100 of 262144 bytes used, a 60-byte record starts a new one and the rest stays unused.
  // A piece larger than ChunkSize gets a chunk of its own size.
  if (ChunkUsed + size > ChunkSize) {
    Chunks.push_back(std::make_unique_for_overwrite<uint8_t[]>(std::max(ChunkSize, size)));
    ChunkUsed = 0;
  }
  uint8_t* to = Chunks.back().get() + ChunkUsed;
  std::memcpy(to, data, size);
  ChunkUsed += size;
  return to;
}

// Formats one event at a time into a small list and passes on the lines the level admits, so the
// dump of a large board is not held in full beside the result. Level 0 returns before any
// formatting.
void TReportManager::AppendLoadEvents(uint8_t level, std::vector<std::string>& lines) const {
  if (level == 0) return;
  TReportMessageList one;
  LoadEvents.ForEach([&](const TLoadEventList::Event& e) {
    // The list is emptied for each event; otherwise the lines of earlier events would be appended
    // again.
    one = TReportMessageList();
    if (e.Section)
      AppendSection(e.Kind, one);
    else
      DumpRecord(e.Kind, e.Data, e.Size, e.NameLimit, one);
    one.AppendFiltered(level, lines);
  });
}

// Unlike AppendLoadEvents, this formats the whole event list without a filter and builds it anew
// at each call, so a caller should keep the result instead of asking twice.
TReportMessageList TReportManager::LoadEventEntries() const {
  TReportMessageList l;
  LoadEvents.ForEach([&](const TLoadEventList::Event& e) {
    // Each dump line carries its record's kind; section lines none.
    l.CurrentKind = e.Section ? -1 : e.Kind;
    if (e.Section)
      AppendSection(e.Kind, l);
    else
      DumpRecord(e.Kind, e.Data, e.Size, e.NameLimit, l);
  });
  return l;
}

// Wraps the kept bytes in the reader class of their kind and adds one line per field with its own
// level. The local LookupName hides the member of that name: with nameLimit 10, index 12 reads as
// empty even if the table has since grown to 500. Negative indexes pass the limit test and are
// caught by the member.
void TReportManager::DumpRecord(uint8_t kind, const uint8_t* record, int32_t size, int32_t nameLimit,
                                TReportMessageList& l) const {
  // The name table as it stood when the record came.
  auto LookupName = [&](int32_t n) { return n < nameLimit ? this->LookupName(n) : std::string(); };
  switch (kind) {
    case leHeader: {
      TOrcadHeaderRec r(record, size);
      l.Add("  OrCAD Design File Header Name: " + r.HeaderName(), 2);
      l.Add("    Major Version      : " + Num(r.MajorVersion()), 4);
      l.Add("    Minor Version      : " + Num(r.MinorVersion()), 4);
      break;
    }
    case leLayer: {
      TOrcadLayerRec r(record, size);
      l.Add("  Layer Full Name     : " + LookupName(r.FullName()), 2);
      l.Add("  Layer Nick Name     : " + LookupName(r.NickName()), 3);
      l.Add("  Layer Library Name  : " + LookupName(r.LibraryName()), 3);
      // The blank line has the level of the full name line, so the two appear together and layers
      // stay separated at level 2.
      l.Add("", 2);
      break;
    }
    case leThruCode:
      l.Add("  Thru Code Name       : " + LookupName(TOrcadThruCodeRec(record, size).Name()), 2);
      break;
    case leFootprint: {
      TOrcadFootprintRec r(record, size);
      l.Add("  Footprint Name       : " + LookupName(r.Name()), 2);
      l.Add("    Number Of Pads     : " + Num(r.PadCount()), 3);
      break;
    }
    case lePackage: {
      TOrcadPackageRec r(record, size);
      l.Add("  Package Name         : " + LookupName(r.Name()), 2);
      l.Add("    Number Of Pads     : " + Num(r.PinCount()), 3);
      break;
    }
    case leComponent: {
      TOrcadComponentRec r(record, size);
      l.Add("  Component Name       : " + LookupName(r.Name()), 2);
      l.Add("    X Location         : " + Num(r.X()), 3);
      l.Add("    Y Location         : " + Num(r.Y()), 3);
      break;
    }
    case leNet: {
      TOrcadNetRec r(record, size);
      l.Add("  Net Name             : " + LookupName(r.Name()), 2);
      l.Add("    Minimum Width      : " + Num(r.MinWidth()), 3);
      l.Add("    Standard Width     : " + Num(r.StdWidth()), 4);
      l.Add("    Maximum Width      : " + Num(r.MaxWidth()), 3);
      l.Add("    Total Length       : " + Num(r.TotalLength()), 4);
      l.Add("    Enabled Layers     : " + Num(r.EnabledLayers()), 4);
      break;
    }
    case leConnection: {
      TOrcadConnectionRec r(record, size);
      // Nets, components and pins are printed as the raw indexes of the record, not resolved to
      // names, since the report manager keeps a table of names but none of those objects.
      l.Add("  Orcad Connection Net : " + Num(r.Net()) + " (Index)", 2);
      l.Add("    Component 1        : " + Num(r.Component1()) + " (Index)", 4);
      l.Add("          Pin 1        : " + Num(r.Pin1()) + " (Index)", 4);
      l.Add("    Component 2        : " + Num(r.Component2()) + " (Index)", 4);
      l.Add("          Pin 2        : " + Num(r.Pin2()) + " (Index)", 4);
      break;
    }
    case leObstacle: {
      TOrcadObstacleRec r(record, size);
      // The obstacle lines are all at level 4, so below that level an obstacle section shows its
      // heading alone.
      l.Add("  Obstacle Name        : " + LookupName(r.Name()), 4);
      l.Add("    Bounding Rect      : " + Num(r.BoundX1()) + ", " + Num(r.BoundY1()) + " To " + Num(r.BoundX2()) +
                ", " + Num(r.BoundY2()),
            4);
      l.Add("    Width              : " + Num(r.Width()), 4);
      break;
    }
    case leText: {
      TOrcadTextRec r(record, size);
      l.Add("  Text Name            : " + LookupName(r.Name()), 2);
      l.Add("    Location           : " + Num(r.X()) + ", " + Num(r.Y()), 4);
      // The string is read from the record itself, while the name above it is an index into the
      // name table.
      l.Add("    Text String        : " + r.String(), 2);
      break;
    }
    case leAttribute: {
      TOrcadAttributeRec r(record, size);
      // A code without a name leaves the text after the label empty; the line is still written.
      l.Add("  Orcad Attribute      : " + AttributeTypeName(r.AttributeKind()), 2);
      l.Add("    Major Kind         : " + RecordKindName(r.MajorKind()), 3);
      l.Add("    Minor Kind         : " + RecordKindName(r.MinorKind()), 3);
      l.Add("    Major Id           : " + Num(r.MajorId()), 4);
      l.Add("    minor Id           : " + Num(r.MinorId()), 4);
      l.Add("    String Id          : " + LookupName(r.StringId()), 4);
      l.Add("    value              : " + Num(r.Value()), 4);
      break;
    }
    case leDb: {
      TOrcadDbRec r(record, size);
      char factor[40];
      // Fifteen significant digits in the shortest form: 2.5 prints as 2.5, without trailing
      // zeros.
      std::snprintf(factor, sizeof factor, "%.15g", r.InchFactor());
      l.Add("  Board Title          : " + r.BoardTitle(), 2);
      l.Add(std::string("    Inch Factor        : ") + factor, 3);
      l.Add("    User Divisor       : " + Num(r.UserDivisor()), 4);
      l.Add("    Connection Divisor : " + Num(r.ConnectionDivisor()), 4);
      l.Add("    Board X Min        : " + Num(r.BoardXMin()), 4);
      l.Add("    Board Y Min        : " + Num(r.BoardYMin()), 4);
      l.Add("    Board X Max        : " + Num(r.BoardXMax()), 4);
      l.Add("    Board Y Max        : " + Num(r.BoardYMax()), 4);
      l.Add("    Board X Shift      : " + Num(r.BoardXShift()), 4);
      l.Add("    Board Y Shift      : " + Num(r.BoardYShift()), 4);
      break;
    }
    case leParameter:
      l.Add("  Parameter Name       : " + LookupName(TOrcadParameterRec(record, size).Name()), 2);
      break;
    case leHost: {
      TOrcadHostRec r(record, size);
      l.Add("  Host Kind            : " + Num(r.HostKind()), 2);
      l.Add("    Host Size          : " + Num(r.HostSize()), 4);
      l.Add("    Name 1             : " + LookupName(r.Name1()), 3);
      l.Add("    Name 2             : " + LookupName(r.Name2()), 3);
      l.Add("    Name 3             : " + LookupName(r.Name3()), 3);
      l.Add("    Name 4             : " + LookupName(r.Name4()), 3);
      break;
    }
    case leError: {
      TOrcadErrorRec r(record, size);
      l.Add(" Error Marker", 3);
      l.Add("   Location X          : " + Num(r.X()), 4);
      l.Add("   Location Y          : " + Num(r.Y()), 4);
      break;
    }
    case leColor: {
      TOrcadColorRec r(record, size);
      char hex[12];
      // The cast prints the bits of the value, so -1 reads FFFFFFFF. Eight digits and the
      // terminator fit in the 12 bytes.
      std::snprintf(hex, sizeof hex, "%08X", static_cast<uint32_t>(r.Value()));
      l.Add("  Color kind           : " + Num(r.ColorKind()), 2);
      l.Add("    Layer              : " + Num(r.Layer()), 3);
      l.Add(std::string("    Value              : ") + hex, 3);
      break;
    }
    case lePin: {
      TOrcadPinRec r(record, size);
      l.Add(" Pin On Comp           : " + Num(r.Component()) + " (Index)", 3);
      // At level 2 this net line appears without the component line above it, which needs level 3.
      l.Add("   Associated Net      : " + Num(r.Net()) + " (Index)", 2);
      break;
    }
    case leSpareVia:
      l.Add("  SpareVia index       : " + Num(TOrcadSpareViaRec(record, size).Index()), 3);
      break;
    case leObstacleInstance: {
      TOrcadObstacleInstanceRec r(record, size);
      l.Add("   Obstacle Component  : " + Num(r.Component()), 3);
      l.Add("     Associated Obs    : " + Num(r.Obstacle()), 4);
      l.Add("     Associated Net    : " + Num(r.Net()), 4);
      break;
    }
    default:
      break;  // kind 2 (net class) and unknown kinds have no dump
  }
}

// Counts the error, then adds a headline at level 1 and details at level 2, so the brief level
// shows headlines alone. The count rises for an unlisted kind too, though no line is added for it.
void TReportManager::AddLoadError(TLoadErrorKind kind, const uint8_t* data, int32_t size) {
  ++LoadErrorCount;
  // The kind must be set before the first Add, because the lines that follow, including those of
  // DumpBytes, are stored with it.
  LoadErrors.CurrentKind = kind;
  switch (kind) {
    case lxReadFailure:
      LoadErrors.Add("ERROR: A General IO Error has occured with the file", 1);
      DumpBytes(data, size, LoadErrors);
      break;
    case lxLayerBeforeDb:
      LoadErrors.Add("ERROR: Layer Records found before Main Database", 1);
      LoadErrors.Add("       Invalid OrCAD Design File", 2);
      LoadErrors.Add("       Unable to continue the translation", 2);
      break;
    // Has no headline of its own: the bytes start at level 2, so level 1 shows nothing for this
    // kind although it is counted.
    case lxDump:
      DumpBytes(data, size, LoadErrors);
      break;
    case lxBadVersion: {
      // The two lines of the message box the loader shows.
      const int16_t major = TOrcadHeaderRec(data, size).MajorVersion();
      if (major == Layout7MajorVersion) {
        LoadErrors.Add("ERROR: Version 7 File Format Found", 1);
        LoadErrors.Add("       Save file as OrCAD Version 9 before Importing", 2);
      } else {
        LoadErrors.Add("ERROR: Unknown File Version: " + std::to_string(major), 1);
        LoadErrors.Add("       Try Saving File in OrCAD Version 9", 2);
      }
      LoadErrors.Add("       Unable to continue the translation", 2);
      break;
    }
    case lxNoDb:
      LoadErrors.Add("ERROR: No Main Database Record found", 1);
      LoadErrors.Add("       Invalid OrCAD Design File", 2);
      LoadErrors.Add("       Unable to continue the translation", 2);
      break;
    default:
      break;
  }
}

// The leading :: selects the global function, outside this class.
void TReportManager::ShowErrorBox(const std::string& message) { ::ShowError(message); }

void TReportManager::AddLoadWarning(TLoadWarningKind kind, const uint8_t* record, int32_t size) {
  ++LoadWarningCount;
  LoadWarnings.CurrentKind = kind;
  // Guards the index into WarningHeadlines. A kind beyond the last one has already been counted
  // but adds no text.
  if (kind > lwPinAttribute) return;
  LoadWarnings.Add(WarningHeadlines[kind], 1);
  TOrcadBody body(record, size);
  switch (kind) {
    case lwHeader:
    case lwDb:
    case lwNetClass:
    case lwName:
      // These records take the text from the start of the body itself, up to its full size,
      // instead of an index into the name table.
      LoadWarnings.Add("  Name : " + body.Text(0, body.Size()), 2);
      break;
    case lwParameter:
      // In parameter and host records the name index does not have to come first, so its offset is
      // taken from the record class.
      LoadWarnings.Add("  Name : " + LookupName(body.I32(TOrcadParameterRec::NameOffset)), 2);
      break;
    case lwHost:
      LoadWarnings.Add("  Name : " + LookupName(body.I32(TOrcadHostRec::Name1Offset)), 2);
      break;
    case lwLayer:
    case lwThruCode:
    case lwFootprint:
    case lwPackage:
    case lwComponent:
    case lwNet:
    case lwObstacle:
    case lwText:
    case lwNote:
      // These records begin with the 32-bit index of their name. It is looked up at once, among
      // the names loaded so far, so a name that comes later in the file reads as empty here.
      LoadWarnings.Add("  Name : " + LookupName(body.I32(0)), 2);
      break;
    case lwConnection: {
      TOrcadConnectionRec c(record, size);
      LoadWarnings.Add("  From-To On Pin " + Num(c.Pin1()) + " of Comp : " + Num(c.Component1()) + "\r" +
                           "      And On Pin " + Num(c.Pin2()) + " of Comp : " + Num(c.Component2()),
                       2);
      break;
    }
    case lwNoAttribute:
    case lwCountAttribute:
    case lwPinAttribute:
      // The bytes themselves are shown for these three kinds: the first 16 at level 2 with the
      // headline's details, the following ones at levels 3 and 4.
      DumpBytes(record, size, LoadWarnings);
      break;
    default:
      break;  // 15, 16, 18 to 21: headline only
  }
}
