// The client functions and the client object, bound by name at run time.
#include "clientapi/client.h"

#include <cstring>

#include "clientapi/client_binding.h"
#include "platform/platform.h"

namespace {

// Defaults for missing client functions: false, nil or an empty text.
tarsel::IClient* TARSEL_STDCALL NoClientInterface() { return nullptr; }
tarsel::Bool8 TARSEL_STDCALL NoExistSpecific(const char*) { return 0; }
// The text defaults store an empty string in the caller's buffer, so the wrappers below read back
// an empty text rather than leftover bytes; a null buffer is left alone.
void TARSEL_STDCALL NoExtractFileNameFromPath(const char*, char* result) {
  if (result) result[0] = 0;
}
void TARSEL_STDCALL NoForceFileNameExtension(const char*, const char*, char* result) {
  if (result) result[0] = 0;
}
tarsel::Bool8 TARSEL_STDCALL NoVfsFileExists(const char*) { return 0; }
void TARSEL_STDCALL NoVfsExtractFilePath(const char*, char* result) {
  if (result) result[0] = 0;
}
void TARSEL_STDCALL NoVfsExtractFileName(const char*, char* result) {
  if (result) result[0] = 0;
}
// The 0 makes VfsAssignFile return an empty path without looking at the buffer.
tarsel::Bool8 TARSEL_STDCALL NoVfsAssignFile(const char*, char* result) {
  if (result) result[0] = 0;
  return 0;
}

// Serves both as the starting table and as the per-name fallback in BindClientApi. A function
// added to TARSEL_CLIENTAPI_FUNCTIONS needs an entry here too: a member left out of this
// initialiser is a null pointer, and calling it would crash.
constexpr TClientApiTable DefaultClientApi = {
    .ClientAPI_GetClientInterface = NoClientInterface,
    .ClientAPI_ExistSpecific = NoExistSpecific,
    .ClientAPI_ExtractFileNameFromPath = NoExtractFileNameFromPath,
    .ClientAPI_ForceFileNameExtension = NoForceFileNameExtension,
    .VFSAPI_VFS_FileExists = NoVfsFileExists,
    .VFSAPI_VFS_ExtractFilePath = NoVfsExtractFilePath,
    .VFSAPI_VFS_ExtractFileName = NoVfsExtractFileName,
    .VFSAPI_VFSAssignFile = NoVfsAssignFile,
};

// A plain pointer: this file neither adds nor releases a reference on the kept client.
tarsel::IClient* TheClient = nullptr;
int BoundCount = 0;

// A result buffer of the client's size, empty and terminated before the call
// and terminated again after it, so that a client that fills it to the brim
// cannot make us read past it.
struct ResultBuffer {
  char Text[tarsel::ClientBufferSize];
  ResultBuffer() { Text[0] = 0; }
  std::string Str() {
    // The last byte is given up to the terminator, so a text that fills the whole buffer loses its
    // final character.
    Text[tarsel::ClientBufferSize - 1] = 0;
    return std::string(Text, strnlen(Text, tarsel::ClientBufferSize));
  }
};

}  // namespace

// Constant initialisation fills the table before constructor functions run, so the entries that
// ModuleLoaded binds are not overwritten by a later initialiser.
TClientApiTable ClientApi = DefaultClientApi;

void ResetClientApiToDefaults() {
  ClientApi = DefaultClientApi;
  TheClient = nullptr;
  BoundCount = 0;
}

int BoundClientApiCount() { return BoundCount; }

// Each name ends up with either the symbol found or its default, so binding again also drops an
// entry whose symbol can no longer be found. The cast takes its type from
// TARSEL_CLIENTAPI_FUNCTIONS, so the signatures listed there must match the client's functions.
void BindClientApi() {
  int found = 0;
#define TARSEL_CLIENTAPI_BIND(R, NAME, PARAMS)                            \
  if (void* symbol = platform::FindModuleSymbol(nullptr, #NAME)) {        \
    ClientApi.NAME = reinterpret_cast<R(TARSEL_STDCALL*) PARAMS>(symbol); \
    ++found;                                                              \
  } else {                                                                \
    ClientApi.NAME = DefaultClientApi.NAME;                               \
  }
  TARSEL_CLIENTAPI_FUNCTIONS(TARSEL_CLIENTAPI_BIND)
#undef TARSEL_CLIENTAPI_BIND
  BoundCount = found;
  // This has to follow the loop over the table, because it calls through an entry just bound. It
  // also replaces a client stored earlier by SetClient, with nil when the function is missing.
  TheClient = ClientApi.ClientAPI_GetClientInterface();
}

tarsel::IClient* Client() { return TheClient; }

// The stored client lasts until the next SetClient, BindClientApi or ResetClientApiToDefaults.
void SetClient(tarsel::IClient* client) { TheClient = client; }

bool ClientExistSpecific(const std::string& path) { return ClientApi.ClientAPI_ExistSpecific(path.c_str()) != 0; }

std::string ClientExtractFileNameFromPath(const std::string& path) {
  ResultBuffer result;
  ClientApi.ClientAPI_ExtractFileNameFromPath(path.c_str(), result.Text);
  return result.Str();
}

std::string ClientForceFileNameExtension(const std::string& path, const std::string& extension) {
  ResultBuffer result;
  ClientApi.ClientAPI_ForceFileNameExtension(path.c_str(), extension.c_str(), result.Text);
  return result.Str();
}

bool VfsFileExists(const std::string& path) { return ClientApi.VFSAPI_VFS_FileExists(path.c_str()) != 0; }

std::string VfsExtractFilePath(const std::string& path) {
  ResultBuffer result;
  ClientApi.VFSAPI_VFS_ExtractFilePath(path.c_str(), result.Text);
  return result.Str();
}

std::string VfsExtractFileName(const std::string& path) {
  ResultBuffer result;
  ClientApi.VFSAPI_VFS_ExtractFileName(path.c_str(), result.Text);
  return result.Str();
}

std::string VfsAssignFile(const std::string& path) {
  ResultBuffer result;
  // The buffer counts only when the client reports success; whatever a failed call left in it is
  // dropped.
  if (!ClientApi.VFSAPI_VFSAssignFile(path.c_str(), result.Text)) return std::string();
  return result.Str();
}

// Asks the kept client for its launcher, runs the command and hands back the launcher's answer. A
// buffer without a zero byte loses its last character: with size 4, "abcd" is passed on as "abc".
bool RunProcess(const std::string& command, char* parameters, int32_t size, tarsel::IServerModule* context) {
  tarsel::IClient* client = Client();
  if (!client) return false;
  void* object = nullptr;
  if (client->QueryInterface(tarsel::IID_IProcessLauncher, &object) != tarsel::ResultOk || !object) return false;
  auto* launcher = static_cast<tarsel::IProcessLauncher*>(object);
  // The launcher reads the parameters as a C string: it must end inside the buffer.
  if (parameters && size > 0 && !std::memchr(parameters, 0, static_cast<size_t>(size))) parameters[size - 1] = 0;
  bool ran = launcher->LaunchProcess(command.c_str(), parameters, size, context) != 0;
  // Gives back the reference that QueryInterface handed out; the launcher must not be used after
  // this.
  launcher->Release();
  return ran;
}

void ShowError(const std::string& text) {
  std::string shown;
  shown.reserve(text.size() + 8);
  for (char c : text) {
    shown += c;
    // For example, "R&D" is passed to the message box as "R&&D".
    if (c == '&') shown += '&';
  }
  platform::ShowMessageBox("Selvane Error", shown, platform::MessageKind::Error);
}
