// Reads one OrCAD Layout file record by record into a TOrcadPCB.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orcad/load_log.h"
#include "orcad/orcad_format.h"
#include "orcad/orcad_pcb.h"
#include "tarsel/object.h"

class TProgress;
namespace platform {
class ByteFile;
}

class TOrcadLoader : public tarsel::TObject {
 public:
  // log hears of every record, mismatch and failure and shows the error
  // boxes; progress follows the bytes read. Both are borrowed.
  TOrcadLoader(TLoadLog& log, TProgress& progress) : log_(log), progress_(progress) {}
  ~TOrcadLoader() override;

  // The design, or null when the file cannot be opened (then nothing is
  // reported and LoadStatus keeps its value). The caller owns the design;
  // LoadStatus tells whether the read was complete.
  TOrcadPCB* Load(const std::string& fileName);

  // Reads the next record of the file's bytes. On success body points at
  // the body inside them, kind is the record's kind, and the result its size
  // (1 to 32767); on failure kind is rkLoadFailure and the result a failure
  // code (lsShortHeader, ...).
  int32_t ReadRecord(int32_t& kind, uint8_t*& body);

  std::string FileName;
  platform::ByteFile* File = nullptr;
  TOrcadPCB* Pcb = nullptr;
  int16_t NameRun = 0;
  int32_t NameTotal = 0;
  const uint8_t* CurrentRecord = nullptr;  // the last body read successfully
  int32_t CurrentRecordSize = 0;
  int32_t LoadStatus = 0;

 private:
  TLoadLog& log_;
  TProgress& progress_;
  int32_t errors_ = 0;  // load errors of this load
  void AddLoadError(TLoadErrorKind kind, const uint8_t* data, int32_t size);
  // The position of name n (from 1) of the current run.
  int32_t RunName(int32_t n) const { return NameTotal - NameRun + n - 1; }
  void AddName(uint8_t* body, int32_t size);
  void AddPlaceholderName();
  TOrcadRecord* Store(uint8_t* body, int32_t size, int16_t kind, TLoadEventKind eventKind);
  // Handles one record of the loop; false when the load stops after it.
  bool Handle(int32_t kind, uint8_t* body, int32_t size);
  // Reads the whole file into image_ (what can be read of it).
  bool ReadImage();
  // PutBodyI32 on the current record, keeping the bytes it overwrites.
  void Patch(uint8_t* body, int32_t size, int32_t offset, int32_t value);
  // The current record's bytes before its handling filled in names.
  std::vector<uint8_t> CurrentRecordAsRead() const;
  struct Overwrite {
    int32_t offset;
    uint8_t bytes[4];
  };
  std::vector<Overwrite> overwritten_;
  void ApplyBottomSide(const TOrcadRecord& attribute);
  void Advance();

  // The file's bytes, read in one piece; shared with the design, which holds
  // the bodies its records point at, and with the log.
  std::shared_ptr<uint8_t[]> image_;
  int64_t imageSize_ = 0;
  bool dbSeen_ = false;
  int64_t bytesRead_ = 0;
  int64_t blocksShown_ = 0;
};
