// Interfaces between the client and its servers, as abstract classes whose
// operations stand in the order the host expects them.
#pragma once

#include "tarsel/types.h"

namespace tarsel {

// The three operations every interface starts with.
class IInterface {
 public:
  virtual int32_t QueryInterface(const Guid& iid, void** object) = 0;
  virtual int32_t AddRef() = 0;
  virtual int32_t Release() = 0;

 protected:
  ~IInterface() = default;
};

constexpr int32_t ResultOk = 0;
constexpr int32_t ResultNoInterface = static_cast<int32_t>(0x80004002u);

class IServerModule;

// A document the client holds open. A failed creation gives a document whose
// handle is nil.
class IServerDocument : public IInterface {
 public:
  virtual Handle GetDocumentHandle() = 0;
  virtual const char* GetFileName() = 0;
  virtual const char* GetKind() = 0;
  virtual const char* GetServerName() = 0;       // "PCB", "TextEdit", ...
  virtual IServerModule* GetServerModule() = 0;  // the editor server, used as process context

 protected:
  ~IServerDocument() = default;
};

class IServerView : public IInterface {
 public:
  virtual IServerDocument* GetOwnerDocument() = 0;

 protected:
  ~IServerView() = default;
};

// Identity {8452C443-703F-4881-B7AC-C33550794AA6}: runs a named process.
// parameters is a writable buffer of bufferSize bytes that may receive reply
// parameters; the launcher never writes past it. Non-zero means it ran.
constexpr Guid IID_IProcessLauncher = {0x8452C443, 0x703F, 0x4881, {0xB7, 0xAC, 0xC3, 0x35, 0x50, 0x79, 0x4A, 0xA6}};
class IProcessLauncher : public IInterface {
 public:
  virtual int32_t LaunchProcess(const char* process, char* parameters, int32_t bufferSize, IServerModule* context) = 0;

 protected:
  ~IProcessLauncher() = default;
};

// The client object (ClientAPI_GetClientInterface).
class IClient : public IInterface {
 public:
  virtual Handle GetMainWindowHandle() = 0;
  virtual Handle GetParentWindowHandle() = 0;
  virtual Bool8 IsServerAvailable(const char* serverName) = 0;
  virtual IServerDocument* CreateNewDocument(const char* kind, const char* subKind, const char* name) = 0;
  virtual void MakeDocumentCurrent(IServerDocument* document) = 0;
  virtual IServerDocument* FindOpenDocument(const char* path) = 0;  // nil when not open
  // Writes the document kind that the client uses for a path into kind (ClientBufferSize).
  virtual void GetDocumentKindFromPath(const char* path, char* kind) = 0;
  virtual IServerDocument* OpenDocument(const char* kind, const char* path) = 0;
  // The report folder: current view -> its document -> that document's file name.
  virtual IServerView* GetCurrentView() = 0;

 protected:
  ~IClient() = default;
};

// Identity {B3F5F50A-C728-462B-8C35-0AF07AEFE6D5}.
constexpr Guid IID_ICommandLauncher = {0xB3F5F50A, 0xC728, 0x462B, {0x8C, 0x35, 0x0A, 0xF0, 0x7A, 0xEF, 0xE6, 0xD5}};
class ICommandLauncher : public IInterface {
 public:
  // True when a command of that name (any case) was found and run.
  virtual Bool8 LaunchCommand(const char* name, const char* parameters, IInterface* context) = 0;
  virtual void GetCommandState(const char* name, const char* parameters, IInterface* context, int32_t* enabled,
                               int32_t* checked, int32_t* visible, Bool8* hasCaption, Bool8* hasImage) = 0;

 protected:
  ~ICommandLauncher() = default;
};

// Identity {BAF46BDA-19A1-4848-BFAC-2BEC078C8911}.
constexpr Guid IID_IProcessControl = {0xBAF46BDA, 0x19A1, 0x4848, {0xBF, 0xAC, 0x2B, 0xEC, 0x07, 0x8C, 0x89, 0x11}};
class IProcessControl : public IInterface {
 public:
  virtual int32_t GetCount() = 0;
  virtual void Decrement() = 0;
  virtual void Increment() = 0;
  virtual void SetCount(int32_t count) = 0;

 protected:
  ~IProcessControl() = default;
};

// Identity {CF7702C4-5044-49E3-BE46-37B9F8FB8203}: a server of the client.
constexpr Guid IID_IServerModule = {0xCF7702C4, 0x5044, 0x49E3, {0xBE, 0x46, 0x37, 0xB9, 0xF8, 0xFB, 0x82, 0x03}};
class IServerModule : public IInterface {
 public:
  virtual void Idle() = 0;
  virtual void ReceiveNotification(IInterface* notification) = 0;
  virtual void CreateServerDocument(IServerDocument** document, const char* kind, const char* name) = 0;
  virtual void DestroyServerDocument(IServerDocument* document) = 0;
  virtual IClient* GetClient() = 0;
  virtual ICommandLauncher* GetCommandLauncher() = 0;
  virtual int32_t GetDocumentCount() = 0;
  virtual IServerDocument* GetDocument(int32_t index) = 0;
  virtual Handle GetModuleHandle() = 0;
  virtual const char* GetName() = 0;
  virtual IProcessControl* GetProcessControl() = 0;
  virtual int32_t GetExtraCount() = 0;
  virtual IInterface* GetExtra(int32_t index) = 0;
  virtual int32_t Reserved() = 0;  // answers 0

 protected:
  ~IServerModule() = default;
};

}  // namespace tarsel
