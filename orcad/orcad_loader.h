// Reads one OrCAD Layout file record by record into a TOrcadPCB.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orcad/orcad_format.h"
#include "orcad/orcad_pcb.h"
#include "tarsel/object.h"

class TReportManager;
namespace platform {
class ByteFile;
}

class TOrcadLoader : public tarsel::TObject {
 public:
  TOrcadLoader() = default;
  ~TOrcadLoader() override;

  // The design, or null when the file cannot be opened (then nothing is
  // reported and LoadStatus keeps its value). The caller owns the design;
  // LoadStatus tells whether the read was complete.
  TOrcadPCB* Load(const std::string& fileName);

  // Reads one record. On success body is a fresh copy of the body, kind the
  // record's kind, and the result its size (1 to 32767); on failure kind is
  // rkLoadFailure and the result a failure code (lsShortHeader, ...).
  int32_t ReadRecord(int32_t& kind, std::unique_ptr<uint8_t[]>& body);

  std::string FileName;
  platform::ByteFile* File = nullptr;
  TOrcadPCB* Pcb = nullptr;
  TReportManager* Report = nullptr;  // borrowed; null = log nothing
  int16_t NameRun = 0;
  int32_t NameTotal = 0;
  std::vector<uint8_t> CurrentRecord;  // the last body read successfully
  int32_t LoadStatus = 0;

 private:
  // The position of name n (from 1) of the current run.
  int32_t RunName(int32_t n) const { return NameTotal - NameRun + n - 1; }
  void AddName(std::unique_ptr<uint8_t[]> body, int32_t size);
  void AddPlaceholderName();
  TOrcadRecord* Store(std::unique_ptr<uint8_t[]> body, int32_t size, int16_t kind, uint8_t eventKind);
  // Handles one record of the loop; false when the load stops after it.
  bool Handle(int32_t kind, std::unique_ptr<uint8_t[]> body, int32_t size);
  void ApplyBottomSide(const TOrcadRecord& attribute);
  void Advance();

  bool DbSeen_ = false;
  int64_t BytesRead_ = 0;
  int64_t BlocksShown_ = 0;
};
