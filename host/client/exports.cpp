// The client's exported functions, found by name in the running program.
#include "host/client/paths.h"
#include "host/client/tarsel_client.h"
#include "tarsel/clientapi.h"

TARSEL_CLIENTAPI_FUNCTIONS(TARSEL_CLIENTAPI_DECLARE)

namespace {
constexpr size_t Room = tarsel::ClientBufferSize - 1;

// Results longer than a client buffer (none on this system, whose paths are
// shorter) give an empty text rather than a cut one.
bool PutResult(char* result, const std::string& text) {
  if (!result) return false;
  if (text.size() > Room) {
    result[0] = 0;
    return false;
  }
  tarsel_client::WriteReply(result, tarsel::ClientBufferSize, text);
  return true;
}
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }
}  // namespace

tarsel::IClient* TARSEL_STDCALL ClientAPI_GetClientInterface() { return tarsel_client::TheClient(); }

tarsel::Bool8 TARSEL_STDCALL ClientAPI_ExistSpecific(const char* path) {
  return tarsel_client::IsRegularFile(path) ? 1 : 0;
}

void TARSEL_STDCALL ClientAPI_ExtractFileNameFromPath(const char* path, char* result) {
  PutResult(result, tarsel_client::FileNameOf(Text(path)));
}

void TARSEL_STDCALL ClientAPI_ForceFileNameExtension(const char* path, const char* extension, char* result) {
  PutResult(result, tarsel_client::WithExtension(Text(path), Text(extension)));
}

tarsel::Bool8 TARSEL_STDCALL VFSAPI_VFS_FileExists(const char* path) {
  return tarsel_client::IsRegularFile(path) ? 1 : 0;
}

void TARSEL_STDCALL VFSAPI_VFS_ExtractFilePath(const char* path, char* result) {
  PutResult(result, tarsel_client::FolderOf(Text(path)));
}

void TARSEL_STDCALL VFSAPI_VFS_ExtractFileName(const char* path, char* result) {
  PutResult(result, tarsel_client::FileNameOf(Text(path)));
}

// The virtual file system is the file system itself: a path is written where
// it points.
tarsel::Bool8 TARSEL_STDCALL VFSAPI_VFSAssignFile(const char* path, char* result) {
  std::string target = Text(path);
  if (target.empty()) {
    if (result) result[0] = 0;
    return 0;
  }
  return PutResult(result, target) ? 1 : 0;
}
