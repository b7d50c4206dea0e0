/*
 * Reads a design file into memory in one piece, walks its records and hands them to a TOrcadPCB.
 * Load calls ReadImage once, then alternates ReadRecord, which finds the next body inside the
 * image, with Handle, which acts on its kind. Names come before the record that uses them: NameRun
 * counts the current run, and Handle writes the results of RunName into the body in place before
 * storing it. Since this alters the image, Patch saves the old bytes for the report of a read
 * failure.
 */
#include "orcad/orcad_loader.h"

#include <cstring>
#include <iterator>

#include "common/progress.h"
#include "platform/platform.h"

// Progress scale: the bar's total is the file size in whole 128-byte
// blocks; each read advances it by the blocks completed so far, counted from
// the bytes actually consumed (record header and body). The steps therefore
// add up to the total for a complete file.
namespace {
constexpr int64_t ProgressBlock = 128;

// Size-mismatch warning kinds of the record kinds 0 to 26 (-1: no check).
constexpr int WarningKind[] = {
    -1,           lwHeader,
    lwDb,         lwNetClass,
    lwParameter,  // 0 to 4
    -1,           lwLayer,
    lwThruCode,   lwFootprint,
    lwPackage,  // 5 to 9
    lwComponent,  lwNet,
    lwConnection, lwObstacle,
    lwText,  // 10 to 14
    -1,           lwColor,
    lwAttribute,  lwHost,
    lwError,  // 15 to 19
    -1,           -1,
    -1,           -1,
    lwPin,                            // 20 to 24
    lwSpareVia,   lwObstacleInstance  // 25 to 26
};
// Load event kinds of the record kinds 0 to 26 (-1: not stored).
constexpr int EventKind[] = {
    -1,           leHeader,
    leDb,         leNetClass,
    leParameter,  // 0 to 4
    leName,       leLayer,
    leThruCode,   leFootprint,
    lePackage,  // 5 to 9
    leComponent,  leNet,
    leConnection, leObstacle,
    leText,  // 10 to 14
    leName,       leColor,
    leAttribute,  leHost,
    leError,  // 15 to 19
    -1,           -1,
    -1,           -1,
    lePin,                            // 20 to 24
    leSpareVia,   leObstacleInstance  // 25 to 26
};
// Handle indexes both tables after comparing the kind with rkLastKind only, so a kind added
// without its entries must not compile.
static_assert(std::size(WarningKind) == rkLastKind + 1 && std::size(EventKind) == rkLastKind + 1);

}  // namespace

// Load sets File to null once it has closed it, so this closes only a file left open when Load was
// cut short, for example by an exception.
TOrcadLoader::~TOrcadLoader() {
  if (File) platform::CloseByteFile(File);
}

// For a file of 1000 bytes the buffer holds 1001: the first read may bring all 1000, and the next,
// asking for the last byte, gets nothing and ends the loop.
bool TOrcadLoader::ReadImage() {
  // The size the file has now; a file that grows meanwhile is read to its end.
  int64_t room = File ? platform::ByteFileSize(File) : 0;
  if (room < 0) room = 0;
  room += 1;  // one byte more, so that the end is found without a second buffer
  // The buffer is not cleared, so bytes from imageSize_ on are undefined and must not be read.
  auto image = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(room));
  imageSize_ = 0;
  while (File) {
    // A full buffer has to grow before the next read; a request for zero bytes would look like the
    // end of the file.
    if (imageSize_ == room) {
      int64_t bigger = room * 2;
      auto grown = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(bigger));
      std::memcpy(grown.get(), image.get(), static_cast<size_t>(imageSize_));
      image = std::move(grown);
      room = bigger;
    }
    int64_t got = platform::ReadBytes(File, image.get() + imageSize_, room - imageSize_);
    if (got <= 0) break;
    imageSize_ += got;
  }
  image_ = std::move(image);
  return true;
}

// Returns the body size, or a code from LoadFailureLimit up with kind set to rkLoadFailure. A size
// is an int16, at most 32767, so the two cannot be confused. CurrentRecord changes only on
// success, so after a failure it still describes the last good record.
int32_t TOrcadLoader::ReadRecord(int32_t& kind, uint8_t*& body) {
  body = nullptr;
  const int64_t left = imageSize_ - bytesRead_;
  if (left < RecordHeaderSize) {
    // The leftover bytes count as consumed, so that the progress bar still reaches its end.
    bytesRead_ += left;
    kind = rkLoadFailure;
    return lsShortHeader;
  }
  const uint8_t* head = image_.get() + bytesRead_;
  bytesRead_ += RecordHeaderSize;
  // Both fields are little-endian int16: the bytes 08 00 48 00 mean kind 8 and size 72, a
  // footprint with one pad. A high byte from 80 hex up makes the value negative, which is rejected
  // below.
  int16_t k = static_cast<int16_t>(head[0] | (head[1] << 8));
  int16_t size = static_cast<int16_t>(head[2] | (head[3] << 8));
  if (size <= 0 || k <= 0) {
    kind = rkLoadFailure;
    return lsBadHeader;
  }
  uint8_t* data = image_.get() + bytesRead_;
  // left was taken before the record header was consumed. With 50 bytes left, a body of 46 still
  // fits and one of 47 is short.
  if (left - RecordHeaderSize < size) {
    bytesRead_ = imageSize_;
    kind = rkLoadFailure;
    return lsShortBody;
  }
  bytesRead_ += size;
  int32_t result = size;
  // Every header that holds the major version is checked, whatever its size.
  if (k == rkHeader && size >= HeaderMajorVersionOffset + 2) {
    int16_t major = TOrcadHeaderRec(data, size).MajorVersion();
    if (major != AcceptedMajorVersion) {
      if (major == Layout7MajorVersion)
        log_.ShowErrorBox("Version 7 File Format Found\rSave file as OrCAD Version 9 before Importing");
      else
        log_.ShowErrorBox("Unknown File Version: " + std::to_string(major) + "\r" +
                          "Try Saving File in OrCAD Version 9");
      result = lsBadVersion;
      AddLoadError(lxBadVersion, data, size);
    }
  }
  // Comes before the failure return, so the log receives a refused header as well.
  if (k == rkHeader) log_.AddLoadEvent(leHeader, data, size);
  if (result >= LoadFailureLimit) {
    kind = rkLoadFailure;
    return result;
  }
  // The record as read: Patch keeps what its handling overwrites.
  overwritten_.clear();
  CurrentRecord = data;
  CurrentRecordSize = size;
  kind = k;
  body = data;
  return result;
}

// Load reads errors_ to decide whether lxNoDb is still needed, so errors must be reported through
// here and not to the log directly.
void TOrcadLoader::AddLoadError(TLoadErrorKind kind, const uint8_t* data, int32_t size) {
  ++errors_;
  log_.AddLoadError(kind, data, size);
}

// Saves the four bytes about to be replaced, if they lie wholly inside the body: offset 8 needs a
// size of at least 12.
void TOrcadLoader::Patch(uint8_t* body, int32_t size, int32_t offset, int32_t value) {
  if (offset >= 0 && offset <= size - 4) {
    overwritten_.push_back({offset, {}});
    std::memcpy(overwritten_.back().bytes, body + offset, 4);
  }
  PutBodyI32(body, size, offset, value);
}

std::vector<uint8_t> TOrcadLoader::CurrentRecordAsRead() const {
  std::vector<uint8_t> bytes(CurrentRecord, CurrentRecord + CurrentRecordSize);
  // Undone from the last patch to the first, so that where two patches hit the same bytes, the
  // ones from the file win.
  for (auto it = overwritten_.rbegin(); it != overwritten_.rend(); ++it)
    std::memcpy(bytes.data() + it->offset, it->bytes, 4);
  return bytes;
}

// Works from the running total, so partial blocks carry over: at 300 bytes 2 blocks are shown, and
// at 400 bytes the third is added.
void TOrcadLoader::Advance() {
  int64_t blocks = bytesRead_ / ProgressBlock;
  int32_t step = static_cast<int32_t>(blocks - blocksShown_);
  blocksShown_ = blocks;
  progress_.Step(step);
}

// Returns null only if the file cannot be opened. A load that fails later still returns the board
// with the records stored so far, and LoadStatus tells how it ended. The caller owns the result.
TOrcadPCB* TOrcadLoader::Load(const std::string& fileName) {
  FileName = fileName;
  auto pcb = std::make_unique<TOrcadPCB>();
  File = platform::OpenByteFile(fileName);
  if (!File) return nullptr;
  Pcb = pcb.get();
  dbSeen_ = false;
  bytesRead_ = 0;
  blocksShown_ = 0;
  CurrentRecord = nullptr;
  CurrentRecordSize = 0;
  overwritten_.clear();
  ReadImage();
  // Has to precede the first ReadRecord, which may already pass the log a pointer into the image.
  log_.ShareFileImage(image_, static_cast<size_t>(imageSize_));

  int64_t total = platform::ByteFileSize(File) / ProgressBlock;
  progress_.Begin("Loading " + fileName + " (OrCAD-PCB)", static_cast<int32_t>(total > INT32_MAX ? INT32_MAX : total));
  NameRun = 0;
  NameTotal = 0;

  errors_ = 0;
  int32_t kind = 0;
  uint8_t* body = nullptr;
  int32_t result = ReadRecord(kind, body);
  Advance();
  // If the first record is of another kind, the loop is skipped; LoadStatus then holds that
  // record's size and lxNoDb is reported below.
  if (kind == rkHeader) {
    for (;;) {
      result = ReadRecord(kind, body);
      Advance();
      if (kind == rkLoadFailure) {
        if (result != lsBadVersion) {  // a refused version has said why
          // Handle may have patched the last good record, so the report uses a copy with the
          // file's own bytes put back.
          const std::vector<uint8_t> last = CurrentRecordAsRead();
          AddLoadError(lxReadFailure, last.empty() ? nullptr : last.data(), static_cast<int32_t>(last.size()));
        }
        break;
      }
      bool go_on = Handle(kind, body, result);
      // Reset only after Handle, which needs the run. A note enters the name table too, but ends
      // the run like other kinds.
      if (kind != rkName) NameRun = 0;
      if (!go_on) break;
    }
  }
  // After a normal end this is the size of the last record read, which lies below
  // LoadFailureLimit.
  LoadStatus = result;
  // A load that read no DB record and reported no error says why the design
  // cannot be translated.
  if (!dbSeen_ && result < LoadFailureLimit && errors_ == 0) AddLoadError(lxNoDb, nullptr, 0);
  platform::CloseByteFile(File);
  File = nullptr;
  // The board was given pointers into the image with its records, so it takes the image over.
  pcb->Hold(std::move(image_));
  pcb->Trim();
  imageSize_ = 0;
  progress_.End();
  Pcb = nullptr;
  return pcb.release();
}

void TOrcadLoader::AddName(uint8_t* body, int32_t size) {
  ++NameRun;
  ++NameTotal;
  log_.AddLoadEvent(leName, body, size);
  Pcb->AddHeldRecord(body, size, rkName);
}

void TOrcadLoader::AddPlaceholderName() {
  // Never written to: names are only read.
  static char none[] = "none";
  // The size is 5, as it includes the closing zero. The array is static, so the pointer stays
  // valid after the call.
  AddName(reinterpret_cast<uint8_t*>(none), sizeof none);
}

// The event carries the stored body, so patches must be made before this call for the log to see
// them.
TOrcadRecord* TOrcadLoader::Store(uint8_t* body, int32_t size, int16_t kind, TLoadEventKind eventKind) {
  TOrcadRecord* record = Pcb->AddHeldRecord(body, size, kind);
  if (record) log_.AddLoadEvent(eventKind, record->Data, record->Size);
  return record;
}

// Returns false to end the load: at an end-of-file record, or after a layer that came before the
// DB record. kind must not be negative; ReadRecord lets only positive ones through.
bool TOrcadLoader::Handle(int32_t kind, uint8_t* body, int32_t size) {
  if (kind > rkLastKind) return true;  // unlisted kinds are read over
  uint8_t* b = body;
  // Checked before any patch. A wrong size only warns, and the record is then handled as usual.
  if (WarningKind[kind] >= 0 && !BodySizeMatches(kind, b, size))
    log_.AddLoadWarning(static_cast<TLoadWarningKind>(WarningKind[kind]), b, size);
  // The 0 merely keeps the cast valid; the kinds marked -1 never use event.
  const auto event = static_cast<TLoadEventKind>(EventKind[kind] < 0 ? 0 : EventKind[kind]);

  switch (kind) {
    case rkHeader:
      return true;  // checked in ReadRecord, dropped
    case rkDb:
      dbSeen_ = true;
      Store(body, size, static_cast<int16_t>(kind), event);
      return true;
    case rkNetClass:
    case rkConnection:
    case rkColor:
    case rkPin:
    case rkSpareVia:
    case rkObstacleInstance:
      Store(body, size, static_cast<int16_t>(kind), event);
      return true;
    case rkParameter:
      Patch(b, size, TOrcadParameterRec::NameOffset, RunName(1));
      Store(body, size, static_cast<int16_t>(kind), event);
      return true;
    case rkName:
    case rkNote:
      AddName(body, size);
      return true;
    case rkLayer: {
      bool before_db = !dbSeen_;
      if (before_db) AddLoadError(lxLayerBeforeDb, nullptr, 0);
      // A layer uses three names. With one in the run both tests add a placeholder, taking it to 2
      // and then 3; with two only the second does.
      if (NameRun < 2) AddPlaceholderName();
      if (NameRun < 3) AddPlaceholderName();
      Patch(b, size, TOrcadLayerRec::FullNameOffset, RunName(1));
      Patch(b, size, TOrcadLayerRec::NickNameOffset, RunName(2));
      Patch(b, size, TOrcadLayerRec::LibraryNameOffset, RunName(3));
      Store(body, size, static_cast<int16_t>(kind), event);
      // The early layer is still stored before the load stops.
      return !before_db;
    }
    case rkThruCode:
    case rkNet:
    case rkObstacle:
    case rkText:
      // These four kinds keep their name reference in the first four bytes of the body.
      Patch(b, size, 0, RunName(1));
      Store(body, size, static_cast<int16_t>(kind), event);
      return true;
    case rkFootprint: {
      TOrcadFootprintRec fp(b, size);
      // Name 1 of the run is the footprint's own, so pad 1 takes name 2 and pad 3 takes name 4.
      Patch(b, size, TOrcadFootprintRec::NameOffset, RunName(1));
      int32_t pads = fp.PadCount();
      if (pads > NameRun) log_.ShowErrorBox("Not Enought Names Located for sym " + Pcb->GetName(RunName(1)));
      // 1750 pads pass quietly and 1751 bring the box; neither box keeps the record from being
      // stored.
      if (pads > MaxPadsWithoutNotice) log_.ShowErrorBox("Too Many Pads Defined " + std::to_string(pads));
      // Only the entries the body holds get their names.
      for (int32_t k = 1, n = fp.PadsInBody(); k <= n; ++k)
        Patch(b, size, TOrcadFootprintRec::PadNameOffset(k - 1), RunName(k + 1));
      Store(body, size, static_cast<int16_t>(kind), event);
      return true;
    }
    case rkPackage: {
      TOrcadPackageRec pk(b, size);
      Patch(b, size, TOrcadPackageRec::NameOffset, RunName(1));
      int32_t pins = pk.PinCount();
      // Each pin takes two names after the package's own, hence the half: a run of 9 serves the
      // package and 4 pins.
      if (pins > NameRun / 2) log_.ShowErrorBox("Not Enought Names Located for sym " + Pcb->GetName(RunName(1)));
      if (pins > MaxPadsWithoutNotice) log_.ShowErrorBox("Too Many Pads Defined " + std::to_string(pins));
      // Pin 1 takes names 2 and 3, pin 2 names 4 and 5; the second reference lies four bytes after
      // the first.
      for (int32_t k = 1, n = pk.PinsInBody(); k <= n; ++k) {
        Patch(b, size, TOrcadPackageRec::PinNameOffset(k - 1), RunName(2 * k));
        Patch(b, size, TOrcadPackageRec::PinNameOffset(k - 1) + 4, RunName(2 * k + 1));
      }
      Store(body, size, static_cast<int16_t>(kind), event);
      return true;
    }
    case rkComponent:
      Patch(b, size, TOrcadComponentRec::NameOffset, RunName(1));
      // The comment is the third name of the run; a shorter run falls back to the component's own
      // name.
      Patch(b, size, TOrcadComponentRec::CommentOffset, NameRun > 2 ? RunName(3) : RunName(1));
      Store(body, size, static_cast<int16_t>(kind), event);
      return true;
    case rkAttribute: {
      Patch(b, size, TOrcadAttributeRec::StringIdOffset, RunName(1));
      TOrcadRecord* record = Store(body, size, static_cast<int16_t>(kind), event);
      // Needs the patched StringId, by which the attribute's text is looked up.
      if (record) ApplyBottomSide(*record);
      return true;
    }
    case rkHost:
      Patch(b, size, TOrcadHostRec::Name1Offset, RunName(1));
      // The four references lie side by side. A run of 2 fills the first two and leaves the others
      // as the file had them.
      for (int n = 2; n <= 4; ++n)
        if (NameRun > n - 1) Patch(b, size, TOrcadHostRec::Name1Offset + 4 * (n - 1), RunName(n));
      Store(body, size, static_cast<int16_t>(kind), event);
      return true;
    case rkError:
      Patch(b, size, TOrcadErrorRec::NameOffset, RunName(1));
      Store(body, size, static_cast<int16_t>(kind), event);
      return true;
    case rkEndOfFile:
      return false;
    // These kinds are reported but not stored; rkCountAttribute gives 22 - 21 + 22 = 23,
    // lwCountAttribute.
    case rkNoAttribute:
    case rkCountAttribute:
    case rkPinAttribute:
      // lwNoAttribute, lwCountAttribute, lwPinAttribute
      log_.AddLoadWarning(static_cast<TLoadWarningKind>(kind - rkNoAttribute + lwNoAttribute), b, size);
      return true;
    default:
      return true;
  }
}

// Marks a component as bottom-side when a named attribute owned by it reads BOTTOM.
void TOrcadLoader::ApplyBottomSide(const TOrcadRecord& attribute) {
  TOrcadAttributeRec a(&attribute);
  if (a.AttributeKind() != akNamed || a.MajorKind() != rkComponent || a.MinorKind() != rkCountAttribute) return;
  if (Pcb->GetName(a.StringId()) != "BOTTOM") return;
  int32_t n = a.MajorId();
  // Components are numbered from 1 in the board's list, so number 1 is index 0. One not yet stored
  // is out of range and ignored, so a component has to come before its attribute.
  if (n < 1 || static_cast<size_t>(n) > Pcb->Components.size()) return;
  TOrcadRecord& component = *Pcb->Components[static_cast<size_t>(n - 1)];
  TOrcadBody c(&component);
  // The flag is added with OR to keep the other flags. Patch would be wrong here: its saved
  // offsets belong to the current record, which is the attribute and not the component.
  PutBodyI16(component.Data, component.Size, TOrcadComponentRec::FlagsOffset,
             static_cast<int16_t>(c.I16(TOrcadComponentRec::FlagsOffset) | TOrcadComponentRec::BottomSideFlag));
}
