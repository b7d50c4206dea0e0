// The server module, its command launcher and process control, and the
// commands "LoadOrCadPCBLayoutFile" and "LoadOrcadPCBLibrary".
#include "entry/server_module.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "clientapi/client.h"
#include "common/helpers.h"
#include "entry/exports.h"
#include "entry/module_state.h"
#include "pcbmodel/pcbapi_binding.h"
#include "platform/platform.h"
#include "tarsel/types.h"

// Lets a host client run two import commands by name. Creating the module registers both handlers
// with its launcher, LaunchCommand looks a name up there and calls the handler, and both handlers
// end in RunLoadCommand with a record of their own settings. That routine settles the file name,
// has the client create a document, makes it current and imports into its board. The target
// document, the target board and the report format are shared module state, set before the import
// starts and reset afterwards, so two load commands must not overlap.
TServerModule* ServerModule = nullptr;

namespace {

constexpr const char ModuleName[] = "OrcadLayoutImporter";
// Serves as the vector's size and as the size told to the process, which writes its reply over the
// parameters in the same buffer.
constexpr int32_t DialogBufferSize = 4096;

// Stands for the module's instance handle: one address inside the module.
const char ModuleToken = 0;

// The extension of a file name without its dot: what follows the last dot of
// the name after the folder; empty when there is none.
std::string ExtensionOf(const std::string& path) {
  // The folder's end matters because folders may hold dots too: in "C:\jobs.v2\board" the last dot
  // lies before the last backslash, so the result is empty, while "jobs.v2/board.max" gives "max".
  const size_t folder = path.find_last_of("/\\:");
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (folder != std::string::npos && dot < folder)) return {};
  return path.substr(dot + 1);
}

// Everything in which the two commands differ, so that one routine serves both. Extension has no
// dot because it is compared with the result of ExtensionOf; SubKind goes to CreateNewDocument,
// and Library picks the import routine.
struct LoadCommand {
  const char* Extension;
  const char* DialogText;  // the fixed parameters; "Path" follows
  const char* SubKind;
  const char* Failure;
  bool Library;
};

constexpr LoadCommand LayoutCommand = {"MAX",
                                       "Dialog=FileOpenSave|Mode=0|Prompt=Orcad Layout File|DocumentType=All|"
                                       "FileType1=Orcad Max Layout File (*.max)|FileType2=All Files (*.*)",
                                       "PCB", "Could not create new file\rShutdown server and try again", false};

constexpr LoadCommand LibraryCommand = {"LLB",
                                        "Dialog=FileOpenSave|Mode=0|Prompt=Orcad Library File|DocumentType=All|"
                                        "FileType1=Orcad Max Library File (*.llb)|FileType2=All Files (*.*)",
                                        "PCBLib", "Could not create new library\rShutdown server and try again", true};

// Asks for a file through the client's file dialog; the answer replaces
// fileName only when the dialog's Result is exactly "True" and it gives a
// Path. A reply without a path (or with an empty one) counts as a cancel.
void AskForFile(const LoadCommand& command, std::string& fileName) {
  // The name is set as a parameter value, so that a "|" in it cannot add
  // parameters of its own to the dialog.
  std::string text = command.DialogText;
  SetParameter(text, "Path", fileName);
  std::vector<char> buffer(DialogBufferSize, '\0');
  // At most 4095 bytes are copied, so the last byte keeps the zero it was created with and the
  // text stays terminated.
  std::memcpy(buffer.data(), text.data(), std::min(text.size(), buffer.size() - 1));
  RunProcess("Client:RunCommonDialog", buffer.data(), DialogBufferSize, nullptr);
  // The length is bounded by the buffer, since a reply may fill it without a closing zero.
  const std::string reply(buffer.data(), strnlen(buffer.data(), buffer.size()));
  std::string result, path;
  if (GetParameter(reply, "Result", result) && result == "True" && GetParameter(reply, "Path", path) && !path.empty())
    fileName = path;
}

void RunLoadCommand(const LoadCommand& command, const char* parameters) {
  // Both targets are reset before the first early return, so a run that stops early does not leave
  // TargetBoard pointing at the board of a previous one.
  ReleaseTargetDocument();
  TargetBoard = nullptr;

  tarsel::IClient* client = Client();
  if (client == nullptr || !client->IsServerAvailable("PCB")) return;
  BindPcbApi();

  std::string fileName;
  const bool given = GetParameter(parameters ? parameters : "", "FileName", fileName);
  // A matching extension skips the dialog. For the layout command "board.max" is taken as given,
  // because case is ignored, while "board.llb" opens the dialog with that name as its starting
  // path.
  if (!given || CompareNoCase(ExtensionOf(fileName), command.Extension) != 0) AskForFile(command, fileName);
  // The name is still empty when none was given and the dialog was cancelled. Checking here,
  // before a document is created, means that a missing file leaves no empty document behind in the
  // client.
  if (fileName.empty() || !platform::FileExists(fileName)) return;

  tarsel::IServerDocument* document = client->CreateNewDocument("PCB", command.SubKind, fileName.c_str());
  // A client can report failure by a null document or by a document without a handle. The second
  // kind must be released here, because it has not yet become TargetDocument and the release at
  // the end does not reach it.
  if (document == nullptr || document->GetDocumentHandle() == nullptr) {
    if (document) document->Release();
    ShowError(command.Failure);
    return;
  }
  TargetDocument = document;
  // Must come before the next line, which asks for the board of whichever document is current; in
  // the other order it could name the board of another open document.
  client->MakeDocumentCurrent(document);
  TargetBoard = PcbApi.PcbApi_GetCurrentBoardHandle();
  std::string format;
  // Assigned on each run that gets this far, so a missing ReportFormat gives false. The value is
  // compared without case: "json" works as well as "JSON".
  ReportAsJson =
      GetParameter(parameters ? parameters : "", "ReportFormat", format) && CompareNoCase(format, "JSON") == 0;
  const tarsel::ShortString name(fileName), none;
  if (command.Library)
    ImportLibraryIntoPcb(&name, &none);
  else
    ImportFileIntoPcb(&name, &none);
  // The format applies to this one import and must not carry over to code that reads the flag
  // later.
  ReportAsJson = false;
  ReleaseTargetDocument();
}

}  // namespace

void LoadOrCadPCBLayoutFile(tarsel::IInterface*, const char* parameters) { RunLoadCommand(LayoutCommand, parameters); }

void LoadOrcadPCBLibrary(tarsel::IInterface*, const char* parameters) { RunLoadCommand(LibraryCommand, parameters); }

// --- command launcher -------------------------------------------------------

int32_t TCommandLauncher::QueryInterface(const tarsel::Guid& iid, void** object) {
  if (object == nullptr) return tarsel::ResultNoInterface;
  if (iid == tarsel::IID_ICommandLauncher) {
    *object = static_cast<tarsel::ICommandLauncher*>(this);
    // No reference is counted here. The launcher is a member of the module and goes with it, so a
    // caller must hold the module for as long as it uses this pointer.
    return tarsel::ResultOk;
  }
  *object = nullptr;
  return tarsel::ResultNoInterface;
}

bool TCommandLauncher::RegisterCommand(const std::string& name, TCommandHandler::HandlerProc handler,
                                       TCommandHandler::StateProc state) {
  // Finds the insertion point that keeps the list sorted, which the binary search in Find relies
  // on. "LoadOrCadPCBLayoutFile" is registered second but goes to the front: without case the two
  // names first differ at "a" against "i".
  auto at = std::lower_bound(commands_.begin(), commands_.end(), name,
                             [](const auto& entry, const std::string& n) { return CompareNoCase(entry.first, n) < 0; });
  if (at != commands_.end() && CompareNoCase(at->first, name) == 0) return false;
  // The handler sits in its own allocation, so a pointer returned by Find stays valid when later
  // insertions move the list's entries.
  commands_.emplace(at, name, std::make_unique<TCommandHandler>(handler, state));
  return true;
}

std::vector<std::string> TCommandLauncher::CommandNames() const {
  std::vector<std::string> names;
  for (const auto& entry : commands_) names.push_back(entry.first);
  return names;
}

// Must compare exactly as RegisterCommand sorts, or the search can miss registered names. It
// returns null for a null or unknown name.
const TCommandHandler* TCommandLauncher::Find(const char* name) const {
  if (name == nullptr) return nullptr;
  const std::string_view sought(name);
  auto at = std::lower_bound(commands_.begin(), commands_.end(), sought,
                             [](const auto& entry, std::string_view n) { return CompareNoCase(entry.first, n) < 0; });
  // The search yields the first name not below the sought one, which need not be equal:
  // "LoadOrcadPCBL" lands on the layout command and is turned down here.
  if (at == commands_.end() || CompareNoCase(at->first, sought) != 0) return nullptr;
  return at->second.get();
}

// The result 1 says that a handler was called, not that a file was imported: handlers return
// nothing, and a cancelled dialog also ends in 1.
tarsel::Bool8 TCommandLauncher::LaunchCommand(const char* name, const char* parameters, tarsel::IInterface* context) {
  const TCommandHandler* command = Find(name);
  if (command == nullptr || command->Handler == nullptr) return 0;
  command->Handler(context, parameters ? parameters : "");
  return 1;
}

void TCommandLauncher::GetCommandState(const char* name, const char* parameters, tarsel::IInterface* context,
                                       int32_t* enabled, int32_t* checked, int32_t* visible, tarsel::Bool8* hasCaption,
                                       tarsel::Bool8* hasImage) {
  // Defaults are written first, so an unknown command or one without a state procedure, as both
  // commands of this module are, still gets a complete answer. Each output pointer may be null.
  if (enabled) *enabled = -1;
  if (checked) *checked = 0;
  if (visible) *visible = -1;
  if (hasCaption) *hasCaption = 0;
  if (hasImage) *hasImage = 0;
  const TCommandHandler* command = Find(name);
  // The output pointers are passed on unchanged, so a state procedure has to allow for null ones
  // itself, and it may overwrite the defaults.
  if (command && command->State)
    command->State(context, parameters ? parameters : "", enabled, checked, visible, hasCaption, hasImage);
}

// --- process control --------------------------------------------------------

int32_t TProcessControl::QueryInterface(const tarsel::Guid& iid, void** object) {
  if (object == nullptr) return tarsel::ResultNoInterface;
  if (iid == tarsel::IID_IProcessControl) {
    *object = static_cast<tarsel::IProcessControl*>(this);
    // As with the launcher, the pointer is lent without a reference and is valid only while the
    // module lives.
    return tarsel::ResultOk;
  }
  *object = nullptr;
  return tarsel::ResultNoInterface;
}

// --- server module ----------------------------------------------------------

TServerModule::TServerModule(tarsel::IClient* client, std::string name) : client_(client), name_(std::move(name)) {
  // The factory's client serves the whole module: the file dialog, the
  // report's folder, opening the report and the dialogs' parent.
  SetClient(client);
  // The newest module takes over the global pointer, even while an earlier one still exists.
  ServerModule = this;
}

TServerModule::~TServerModule() {
  // Guards against clearing a successor: if module B was created after A, freeing A leaves the
  // pointer on B.
  if (ServerModule == this) ServerModule = nullptr;
}

int32_t TServerModule::QueryInterface(const tarsel::Guid& iid, void** object) {
  if (object == nullptr) return tarsel::ResultNoInterface;
  if (iid == tarsel::IID_IServerModule) {
    *object = static_cast<tarsel::IServerModule*>(this);
    // Only this interface counts a reference, because only the module is freed by Release; the two
    // below belong to members.
    AddRef();
    return tarsel::ResultOk;
  }
  if (iid == tarsel::IID_ICommandLauncher) return launcher_.QueryInterface(iid, object);
  if (iid == tarsel::IID_IProcessControl) return processControl_.QueryInterface(iid, object);
  *object = nullptr;
  return tarsel::ResultNoInterface;
}

int32_t TServerModule::Release() {
  // The count starts at 0, so the creator needs an AddRef before any matching Release. It is
  // copied to a local because the object no longer exists once it has deleted itself.
  const int32_t left = --references_;
  if (left <= 0) delete this;
  return left < 0 ? 0 : left;
}

// The host's message loop belongs to the client: this module has no window
// of its own to post to and nothing to do when the client is idle.
void TServerModule::Idle() {}

tarsel::IServerDocument* TServerModule::NewServerDocument(const char*, const char*) { return nullptr; }

// A server that makes no document stores null in the output and adds nothing to the list. The list
// holds plain pointers and takes no references.
void TServerModule::CreateServerDocument(tarsel::IServerDocument** document, const char* kind, const char* name) {
  tarsel::IServerDocument* made = NewServerDocument(kind, name);
  if (made) documents_.push_back(made);
  if (document) *document = made;
}

// Only removes the entry from the list; the document is neither released nor deleted here. An
// unknown pointer changes nothing.
void TServerModule::DestroyServerDocument(tarsel::IServerDocument* document) {
  documents_.erase(std::remove(documents_.begin(), documents_.end(), document), documents_.end());
}

tarsel::IServerDocument* TServerModule::GetDocument(int32_t index) {
  // The negative test must come first, since a negative index cast to size_t would turn into a
  // huge number.
  if (index < 0 || static_cast<size_t>(index) >= documents_.size()) return nullptr;
  return documents_[static_cast<size_t>(index)];
}

tarsel::IInterface* TServerModule::GetExtra(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= extras_.size()) return nullptr;
  return extras_[static_cast<size_t>(index)];
}

// Only the address has meaning, as an identity; the byte behind it is constant and must not be
// written through the handle.
tarsel::Handle TServerModule::GetModuleHandle() { return const_cast<char*>(&ModuleToken); }

TOrcadLayoutImporterServerModule::TOrcadLayoutImporterServerModule(tarsel::IClient* client)
    : TServerModule(client, ModuleName) {
  Launcher().RegisterCommand("LoadOrcadPCBLibrary", LoadOrcadPCBLibrary);
  Launcher().RegisterCommand("LoadOrCadPCBLayoutFile", LoadOrCadPCBLayoutFile);
}
