/*
 * Answers the client and file calls from a few static switches and one client object that lives as
 * long as the program, so a test steers the answers by assigning through the references FakeClient
 * returns. A document path goes from DocumentPath() through the client's view and that view's
 * document to whoever asks for the file name. The C functions that give back text build it in a
 * std::string and write it through Put into a buffer of the caller. The switches are read at each
 * call and keep their values until Reset(), so a change in one test lasts into the next without
 * it.
 */
#include "fake_client.h"

#include <cstring>
#include <filesystem>

#include "tarsel/clientapi.h"
#include "tarsel/interfaces.h"

namespace fixture {
namespace {

// Text longer than ClientBufferSize - 1 bytes is cut, which leaves room for the closing zero. The
// result must not be null and must hold the copied bytes and that zero.
void Put(const std::string& text, char* result) {
  size_t n = text.size() < tarsel::ClientBufferSize - 1 ? text.size() : tarsel::ClientBufferSize - 1;
  std::memcpy(result, text.data(), n);
  result[n] = 0;
}

// The index just past the last slash or backslash, or 0 when there is none: "a/b.max" gives 2. The
// part from there on is the file name; the part before it is the folder with its separator.
size_t NameStart(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? 0 : slash + 1;
}

// An interface on an object that lives as long as the program: it answers
// for no other interface, and its references are not counted.
template <typename I>
class Static : public I {
 public:
  // Clears the caller's pointer before refusing, so that no stale interface is left in it.
  int32_t QueryInterface(const tarsel::Guid&, void** object) override {
    if (object) *object = nullptr;
    return tarsel::ResultNoInterface;
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
};

class Document final : public Static<tarsel::IServerDocument> {
 public:
  tarsel::Handle GetDocumentHandle() override { return this; }
  // The pointer leads into the static string behind DocumentPath(), so it outlives the call but
  // not the next change of the path.
  const char* GetFileName() override { return FakeClient::DocumentPath().c_str(); }
  const char* GetKind() override { return "PCB"; }
  const char* GetServerName() override { return "PCB"; }
  tarsel::IServerModule* GetServerModule() override { return nullptr; }
};

class View final : public Static<tarsel::IServerView> {
 public:
  tarsel::IServerDocument* GetOwnerDocument() override { return &document; }
  Document document;
};

class Client final : public Static<tarsel::IClient> {
 public:
  tarsel::Handle GetMainWindowHandle() override { return nullptr; }
  tarsel::Handle GetParentWindowHandle() override { return nullptr; }
  tarsel::Bool8 IsServerAvailable(const char*) override { return 0; }
  tarsel::IServerDocument* CreateNewDocument(const char*, const char*, const char*) override { return nullptr; }
  void MakeDocumentCurrent(tarsel::IServerDocument*) override {}
  tarsel::IServerDocument* FindOpenDocument(const char*) override { return nullptr; }
  void GetDocumentKindFromPath(const char*, char* kind) override {
    if (kind) kind[0] = 0;
  }
  tarsel::IServerDocument* OpenDocument(const char*, const char*) override { return nullptr; }
  tarsel::IServerView* GetCurrentView() override { return FakeClient::HasView() ? &view : nullptr; }
  View view;
};

// Holds its view, and the view its document, by value: pointers to them stay good although no
// reference is counted.
Client TheClient;

}  // namespace

std::string& FakeClient::DocumentPath() {
  static std::string path;
  return path;
}
bool& FakeClient::HasClient() {
  static bool v = true;
  return v;
}
bool& FakeClient::HasView() {
  static bool v = true;
  return v;
}
bool& FakeClient::CanAssign() {
  static bool v = true;
  return v;
}
tarsel::IClient*& FakeClient::Replacement() {
  static tarsel::IClient* client = nullptr;
  return client;
}
void FakeClient::Reset() {
  DocumentPath().clear();
  HasClient() = true;
  HasView() = true;
  CanAssign() = true;
  Replacement() = nullptr;
}

}  // namespace fixture

using fixture::FakeClient;

extern "C" {

__attribute__((visibility("default"))) tarsel::IClient* ClientAPI_GetClientInterface() {
  // Looked at before HasClient(), so a replacement answers even when HasClient() is false.
  if (FakeClient::Replacement() != nullptr) return FakeClient::Replacement();
  return FakeClient::HasClient() ? &fixture::TheClient : nullptr;
}

__attribute__((visibility("default"))) tarsel::Bool8 ClientAPI_ExistSpecific(const char* path) {
  std::error_code ec;
  // With the error_code overload a path that can't be examined counts as missing and throws
  // nothing through the C interface.
  return path && std::filesystem::exists(path, ec) ? 1 : 0;
}

__attribute__((visibility("default"))) void ClientAPI_ExtractFileNameFromPath(const char* path, char* result) {
  std::string p = path ? path : "";
  fixture::Put(p.substr(fixture::NameStart(p)), result);
}

__attribute__((visibility("default"))) void ClientAPI_ForceFileNameExtension(const char* path, const char* extension,
                                                                             char* result) {
  std::string p = path ? path : "";
  std::string e = extension ? extension : "";
  size_t dot = p.find_last_of('.');
  // A dot in a folder name is no extension: in "a.b/c" the dot is at 1 and the name starts at 4,
  // so nothing is cut.
  if (dot != std::string::npos && dot >= fixture::NameStart(p)) p.resize(dot);
  if (!e.empty() && e[0] != '.') e = "." + e;
  fixture::Put(p + e, result);
}

__attribute__((visibility("default"))) tarsel::Bool8 VFSAPI_VFS_FileExists(const char* path) {
  std::error_code ec;
  // Unlike ClientAPI_ExistSpecific, this answers 0 for a folder.
  return path && *path && std::filesystem::is_regular_file(path, ec) ? 1 : 0;
}

__attribute__((visibility("default"))) void VFSAPI_VFS_ExtractFilePath(const char* path, char* result) {
  std::string p = path ? path : "";
  fixture::Put(p.substr(0, fixture::NameStart(p)), result);
}

__attribute__((visibility("default"))) void VFSAPI_VFS_ExtractFileName(const char* path, char* result) {
  std::string p = path ? path : "";
  fixture::Put(p.substr(fixture::NameStart(p)), result);
}

// A refusal accepts a null result; a success writes the path to it unchanged.
__attribute__((visibility("default"))) tarsel::Bool8 VFSAPI_VFSAssignFile(const char* path, char* result) {
  if (!FakeClient::CanAssign() || !path) {
    if (result) result[0] = 0;
    return 0;
  }
  fixture::Put(path, result);
  return 1;
}

}  // extern "C"
