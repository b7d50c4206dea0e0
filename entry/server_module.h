// The importer as a server of the Tarsel client: the server module, its
// command launcher and process control, and the two commands that pick a
// file, create a new document and import into it.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tarsel/interfaces.h"

// A command's handler and its optional state procedure.
class TCommandHandler {
 public:
  using HandlerProc = void (*)(tarsel::IInterface* context, const char* parameters);
  using StateProc = void (*)(tarsel::IInterface* context, const char* parameters, int32_t* enabled, int32_t* checked,
                             int32_t* visible, tarsel::Bool8* hasCaption, tarsel::Bool8* hasImage);
  TCommandHandler(HandlerProc handler, StateProc state) : Handler(handler), State(state) {}
  HandlerProc Handler;
  StateProc State;
};

// The command names, sorted and compared without regard to case; a second
// registration of a name is ignored. Not reference counted.
class TCommandLauncher final : public tarsel::ICommandLauncher {
 public:
  int32_t QueryInterface(const tarsel::Guid& iid, void** object) override;
  int32_t AddRef() override { return 0; }
  int32_t Release() override { return 0; }

  tarsel::Bool8 LaunchCommand(const char* name, const char* parameters, tarsel::IInterface* context) override;
  void GetCommandState(const char* name, const char* parameters, tarsel::IInterface* context, int32_t* enabled,
                       int32_t* checked, int32_t* visible, tarsel::Bool8* hasCaption, tarsel::Bool8* hasImage) override;

  // False when the name was already registered (the first stays).
  bool RegisterCommand(const std::string& name, TCommandHandler::HandlerProc handler,
                       TCommandHandler::StateProc state = nullptr);
  // The registered names in their sorted order.
  std::vector<std::string> CommandNames() const;

 private:
  const TCommandHandler* Find(const char* name) const;
  std::vector<std::pair<std::string, std::unique_ptr<TCommandHandler>>> commands_;
};

// One counter, 0 at creation. Not reference counted.
class TProcessControl final : public tarsel::IProcessControl {
 public:
  int32_t QueryInterface(const tarsel::Guid& iid, void** object) override;
  int32_t AddRef() override { return 0; }
  int32_t Release() override { return 0; }

  int32_t GetCount() override { return count_; }
  void Decrement() override { --count_; }
  void Increment() override { ++count_; }
  void SetCount(int32_t count) override { count_ = count; }

 private:
  int32_t count_ = 0;
};

// A server of the client, reference counted; the last Release frees it.
class TServerModule : public tarsel::IServerModule {
 public:
  TServerModule(tarsel::IClient* client, std::string name);
  virtual ~TServerModule();
  TServerModule(const TServerModule&) = delete;
  TServerModule& operator=(const TServerModule&) = delete;

  int32_t QueryInterface(const tarsel::Guid& iid, void** object) override;
  int32_t AddRef() override { return ++references_; }
  int32_t Release() override;

  void Idle() override;
  void ReceiveNotification(tarsel::IInterface*) override {}
  void CreateServerDocument(tarsel::IServerDocument** document, const char* kind, const char* name) override;
  void DestroyServerDocument(tarsel::IServerDocument* document) override;
  tarsel::IClient* GetClient() override { return client_; }
  tarsel::ICommandLauncher* GetCommandLauncher() override { return &launcher_; }
  int32_t GetDocumentCount() override { return static_cast<int32_t>(documents_.size()); }
  tarsel::IServerDocument* GetDocument(int32_t index) override;
  tarsel::Handle GetModuleHandle() override;
  const char* GetName() override { return name_.c_str(); }
  tarsel::IProcessControl* GetProcessControl() override { return &processControl_; }
  int32_t GetExtraCount() override { return static_cast<int32_t>(extras_.size()); }
  tarsel::IInterface* GetExtra(int32_t index) override;
  int32_t Reserved() override { return 0; }

  TCommandLauncher& Launcher() { return launcher_; }

 protected:
  // A new document object of this server; nil when the server has none.
  virtual tarsel::IServerDocument* NewServerDocument(const char* kind, const char* name);

 private:
  int32_t references_ = 0;
  tarsel::IClient* client_;
  std::string name_;
  TCommandLauncher launcher_;
  TProcessControl processControl_;
  std::vector<tarsel::IServerDocument*> documents_;
  std::vector<tarsel::IInterface*> extras_;  // left empty by this module
};

// "OrcadLayoutImporter" with the commands "LoadOrcadPCBLibrary" and
// "LoadOrCadPCBLayoutFile"; it makes no server documents of its own.
class TOrcadLayoutImporterServerModule final : public TServerModule {
 public:
  explicit TOrcadLayoutImporterServerModule(tarsel::IClient* client);
};

// The module most recently created and not yet freed; nil when none.
extern TServerModule* ServerModule;

// The commands' work. parameters is a parameter string that may name the
// file ("FileName"); the context is not used.
void LoadOrCadPCBLayoutFile(tarsel::IInterface* context, const char* parameters);
void LoadOrcadPCBLibrary(tarsel::IInterface* context, const char* parameters);
