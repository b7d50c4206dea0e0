#include "entry/recognition.h"

#include <cstring>
#include <string_view>

#include "clientapi/client.h"
#include "platform/platform.h"

bool IsOrcadLayoutFile(const std::string& fileName) {
  if (!ClientExistSpecific(fileName)) return false;

  // A short file leaves the rest of the buffer zero.
  char header[RecognitionHeaderSize] = {};
  platform::ByteFile* file = platform::OpenByteFile(fileName);
  if (!file) return false;
  int64_t got = 0;
  while (got < RecognitionHeaderSize) {
    int64_t n = platform::ReadBytes(file, header + got, RecognitionHeaderSize - got);
    if (n <= 0) break;
    got += n;
  }
  platform::CloseByteFile(file);

  // The header record's name field starts after the 4-byte record header.
  constexpr size_t nameOffset = 4;
  constexpr size_t nameSize = RecognitionHeaderSize - nameOffset;
  std::string_view name(header + nameOffset, strnlen(header + nameOffset, nameSize));
  return name.find("OrCAD") != std::string_view::npos;
}
