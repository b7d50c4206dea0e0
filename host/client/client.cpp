// The client object: documents, servers, the report-folder queries and the
// process launcher.
#include <algorithm>
#include <cstring>
#include <memory>

#include "host/client/paths.h"
#include "host/client/tarsel_client.h"
#include "host/korvex/korvex.h"
#include "platform/presenter.h"
#include "tarsel/clientapi.h"

namespace tarsel_client {

namespace {

// Implements the client interface inside the process, for importer code that expects a host. One
// static client object answers the calls, and one static state holds the documents, the current
// one, the settings and the logs. Board and library documents are each paired with a korvex
// document that carries the content, while text documents have none. Launched processes are
// dispatched by name and logged with what went in and came out. Reset returns the state to its
// start and invalidates the document pointers handed out before.
constexpr const char KindPcb[] = "PCB";
constexpr const char KindPcbLib[] = "PCBLIB";
constexpr const char KindText[] = "TEXT";
constexpr const char ServerPcb[] = "PCB";
constexpr const char ServerTextEdit[] = "TextEdit";

// Documents belong to the client until Reset: reference counts are kept for
// the callers' sake but never free a document.
class Document final : public tarsel::IServerDocument {
 public:
  Document(std::string fileName, std::string kind, std::string server, korvex::Document* editor, tarsel::Handle handle)
      : FileName(std::move(fileName)),
        Kind(std::move(kind)),
        Server(std::move(server)),
        Editor(editor),
        DocumentHandle(handle) {}

  int32_t QueryInterface(const tarsel::Guid&, void** object) override {
    if (object) *object = nullptr;
    return tarsel::ResultNoInterface;
  }
  int32_t AddRef() override { return ++References; }
  int32_t Release() override { return References > 0 ? --References : 0; }

  tarsel::Handle GetDocumentHandle() override { return DocumentHandle; }
  const char* GetFileName() override { return FileName.c_str(); }
  const char* GetKind() override { return Kind.c_str(); }
  const char* GetServerName() override { return Server.c_str(); }
  tarsel::IServerModule* GetServerModule() override { return nullptr; }

  std::string FileName;
  std::string Kind;
  std::string Server;
  korvex::Document* Editor;       // PCB documents only
  tarsel::Handle DocumentHandle;  // nil after a failed creation
  // Starts at one for the caller that receives the document from its creation.
  int32_t References = 1;
};

// The report-folder chain's view; its owner document answers the folder of
// the output document when the host has named one.
class View final : public tarsel::IServerView {
 public:
  int32_t QueryInterface(const tarsel::Guid&, void** object) override {
    if (object) *object = nullptr;
    return tarsel::ResultNoInterface;
  }
  // The count is constant because the view is a member of the static client object and is never
  // freed through it.
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  tarsel::IServerDocument* GetOwnerDocument() override;
};

class Launcher final : public tarsel::IProcessLauncher {
 public:
  int32_t QueryInterface(const tarsel::Guid& iid, void** object) override;
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  int32_t LaunchProcess(const char* process, char* parameters, int32_t bufferSize,
                        tarsel::IServerModule* context) override;
};

struct State {
  // Documents are allocated one by one, so the pointers held by callers and by Current survive
  // when the vector grows.
  std::vector<std::unique_ptr<Document>> Documents;  // failed creations too
  Document* Current = nullptr;
  std::string OutputPath;
  bool CreationFails = false;
  std::function<void(const std::string&)> Viewer;
  std::vector<ProcessRecord> Processes;
  std::vector<std::string> Shown;
  // Kept outside Documents, so it cannot be found as open or made current. It only carries a
  // folder name for the view.
  Document FolderDocument{"", "", "", nullptr, nullptr};
};

State& S() {
  static State state;
  return state;
}

// Two distinct addresses that serve as window handles by identity alone; which must be 0 or 1.
tarsel::Handle WindowToken(int which) {
  static char tokens[2];
  return &tokens[which];
}

Document* Keep(std::unique_ptr<Document> document) {
  S().Documents.push_back(std::move(document));
  return S().Documents.back().get();
}

// Skips documents without a handle, so a failed creation does not pass for an open file. Paths are
// compared as text, hence two spellings of one path count as two files.
Document* FindOpen(std::string_view path) {
  for (auto& document : S().Documents)
    if (document->DocumentHandle && SameText(document->FileName, path)) return document.get();
  return nullptr;
}

Document* OpenText(const std::string& path) {
  // A path already open returns its document without another entry in Shown and without calling
  // the viewer again.
  if (Document* open = FindOpen(path)) return open;
  Document* document = Keep(std::make_unique<Document>(path, KindText, ServerTextEdit, nullptr, nullptr));
  // A text document has no editor object, so its own address becomes the handle. That address is
  // known only after construction, and a handle that is not null is what marks a document as open.
  document->DocumentHandle = document;
  S().Shown.push_back(path);
  if (S().Viewer) S().Viewer(path);
  return document;
}

class ClientObject final : public tarsel::IClient {
 public:
  int32_t QueryInterface(const tarsel::Guid& iid, void** object) override {
    if (!object) return tarsel::ResultNoInterface;
    if (iid == tarsel::IID_IProcessLauncher) {
      *object = static_cast<tarsel::IProcessLauncher*>(&ProcessLauncher);
      return tarsel::ResultOk;
    }
    *object = nullptr;
    return tarsel::ResultNoInterface;
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }

  tarsel::Handle GetMainWindowHandle() override { return WindowToken(0); }
  tarsel::Handle GetParentWindowHandle() override { return WindowToken(1); }

  tarsel::Bool8 IsServerAvailable(const char* serverName) override {
    if (!serverName) return 0;
    return SameText(serverName, ServerPcb) || SameText(serverName, ServerTextEdit);
  }

  // Does not return null: each failure yields a kept document without a handle, so callers must
  // test the handle and not just the pointer.
  tarsel::IServerDocument* CreateNewDocument(const char* kind, const char* subKind, const char* name) override {
    std::string k = kind ? kind : "", sub = subKind ? subKind : "", file = name ? name : "";
    bool board = SameText(k, "PCB") && SameText(sub, "PCB");
    // A library may be asked for as kind "PCB" or "PCBLib", as long as the sub-kind is "PCBLib";
    // kind "PCB" with sub-kind "PCB" is a board.
    bool library = (SameText(k, "PCB") || SameText(k, "PCBLib")) && SameText(sub, "PCBLib");
    bool text = SameText(k, "TEXT") || SameText(k, "TextEdit");
    if (!S().CreationFails) {
      if (board || library) {
        korvex::Document* editor =
            korvex::CreateDocument(board ? korvex::DocumentKind::Board : korvex::DocumentKind::Library, file);
        // The editor document is passed twice, as the content and as the handle.
        if (editor)
          return Keep(std::make_unique<Document>(file, board ? KindPcb : KindPcbLib, ServerPcb, editor, editor));
      } else if (text) {
        // Unlike OpenText, this neither looks for an open document of the same name nor tells the
        // viewer.
        Document* document = Keep(std::make_unique<Document>(file, KindText, ServerTextEdit, nullptr, nullptr));
        document->DocumentHandle = document;
        return document;
      }
    }
    // Reached for an unknown kind, for an editor that made nothing, and while creation is set to
    // fail.
    return Keep(std::make_unique<Document>(file, "", "", nullptr, nullptr));
  }

  void MakeDocumentCurrent(tarsel::IServerDocument* document) override {
    // The pointer is matched by address and not followed, so null or a document of another owner
    // is simply ignored.
    auto it =
        std::find_if(S().Documents.begin(), S().Documents.end(), [&](auto& kept) { return kept.get() == document; });
    if (it == S().Documents.end() || !(*it)->DocumentHandle) return;
    S().Current = it->get();
    // Making a text document current leaves the editor's current board alone.
    if (S().Current->Editor) korvex::SetCurrentDocument(S().Current->Editor);
  }

  tarsel::IServerDocument* FindOpenDocument(const char* path) override { return path ? FindOpen(path) : nullptr; }

  void GetDocumentKindFromPath(const char* path, char* kind) override {
    if (!kind) return;
    // The extension keeps its dot here. "a.rpt" gives the text kind, which OpenDocument accepts;
    // "a.MAX" gives the board kind, which it refuses; an unlisted extension gives an empty kind.
    std::string extension = path ? ExtensionOf(path) : std::string();
    const char* answer = "";
    if (SameText(extension, ".rpt") || SameText(extension, ".txt"))
      answer = KindText;
    else if (SameText(extension, ".PcbDoc") || SameText(extension, ".MAX"))
      answer = KindPcb;
    else if (SameText(extension, ".PcbLib") || SameText(extension, ".LLB"))
      answer = KindPcbLib;
    // No size comes with the call, so the caller's buffer must hold ClientBufferSize bytes.
    WriteReply(kind, tarsel::ClientBufferSize, answer);
  }

  // Text documents open; the editor reads no files, so other kinds do not.
  tarsel::IServerDocument* OpenDocument(const char* kind, const char* path) override {
    if (!kind || !path || !*path || !SameText(kind, KindText)) return nullptr;
    return OpenText(path);
  }

  tarsel::IServerView* GetCurrentView() override { return &CurrentView; }

 private:
  Launcher ProcessLauncher;
  View CurrentView;
};

ClientObject& TheClientObject() {
  static ClientObject client;
  return client;
}

tarsel::IServerDocument* View::GetOwnerDocument() {
  State& s = S();
  // A named output path wins over the current document; with neither, the answer is a document
  // with an empty name, not null.
  if (!s.OutputPath.empty()) {
    // The name is rewritten on each such call, so text obtained earlier from GetFileName should be
    // copied and not kept.
    s.FolderDocument.FileName = FolderOf(s.OutputPath);
    return &s.FolderDocument;
  }
  if (s.Current) return s.Current;
  s.FolderDocument.FileName.clear();
  return &s.FolderDocument;
}

int32_t Launcher::QueryInterface(const tarsel::Guid& iid, void** object) {
  return TheClientObject().QueryInterface(iid, object);
}

// "Client:RunCommonDialog": the file dialog, asked of the presenter.
int32_t RunCommonDialog(const std::string& parameters, char* buffer, int32_t size) {
  std::string dialog, mode, value;
  // Returning 0 for any other dialog leaves the buffer untouched. For this one the result is 1
  // even on a cancel, which shows only in the reply.
  if (!FindParameter(parameters, "Dialog", dialog) || !SameText(dialog, "FileOpenSave")) return 0;
  platform::FileDialogRequest request;
  FindParameter(parameters, "Prompt", request.Prompt);
  FindParameter(parameters, "Path", request.Path);
  // A missing Mode means opening, the same as "0".
  request.Save = FindParameter(parameters, "Mode", mode) && mode != "0";
  // Filters are numbered from 1 and reading stops at the first gap: with FileType1, FileType2 and
  // FileType4 only two are taken.
  for (int i = 1; FindParameter(parameters, "FileType" + std::to_string(i), value); ++i)
    request.Filters.push_back(value);
  std::string chosen = request.Path;
  std::string reply = "Result=False";
  if (platform::CurrentPresenter().ChooseFile(request, chosen)) {
    // The text before the path takes 17 characters and one byte is needed for the closing zero, so
    // a 4096-byte buffer accepts a path of up to 4078 characters.
    std::string accepted = "Result=True|Path=" + chosen;
    // A path cut short would name another file: a reply that does not fit is a cancel.
    if (size > 0 && accepted.size() < static_cast<size_t>(size)) reply = accepted;
  }
  WriteReply(buffer, size, reply);
  return 1;
}

int32_t Launcher::LaunchProcess(const char* process, char* parameters, int32_t bufferSize, tarsel::IServerModule*) {
  std::string name = process ? process : "";
  std::string given;
  // Copied before anything runs, because the reply overwrites the same buffer and the log needs
  // both texts.
  if (parameters && bufferSize > 0) given.assign(parameters, strnlen(parameters, static_cast<size_t>(bufferSize)));

  int32_t ran = 0;
  if (SameText(name, "Client:RunCommonDialog")) {
    ran = RunCommonDialog(given, parameters, bufferSize);
  } else if (name.size() > 4 && SameText(std::string_view(name).substr(0, 4), "PCB:")) {
    // The editor works on a copy, so a process it does not run leaves the caller's buffer as it
    // was.
    std::string exchanged = given;
    if (korvex::RunProcess(name, exchanged)) {
      ran = 1;
      WriteReply(parameters, bufferSize, exchanged);
    }
  } else if (SameText(name, "TextEdit:MoveCursorToTopOfDocument")) {
    ran = 1;
  }

  std::string reply;
  // Read back from the buffer, so the log holds what the caller really sees. An unknown process is
  // logged too, with its reply equal to its input.
  if (parameters && bufferSize > 0) reply.assign(parameters, strnlen(parameters, static_cast<size_t>(bufferSize)));
  S().Processes.push_back({name, given, reply, ran != 0});
  return ran;
}

}  // namespace

tarsel::IClient* TheClient() { return &TheClientObject(); }

void Reset() {
  State& s = S();
  // Editor documents are closed while the entries still name them; clearing the list first would
  // lose those pointers.
  for (auto& document : s.Documents)
    if (document->Editor) korvex::CloseDocument(document->Editor);
  // Has to precede the clearing, because Current points into Documents.
  if (s.Current && s.Current->Editor) korvex::SetCurrentDocument(nullptr);
  s.Documents.clear();
  s.Current = nullptr;
  s.OutputPath.clear();
  s.CreationFails = false;
  s.Viewer = nullptr;
  s.Processes.clear();
  s.Shown.clear();
}

std::vector<tarsel::IServerDocument*> OpenDocuments() {
  std::vector<tarsel::IServerDocument*> open;
  // Failed creations stay in the list but are left out here.
  for (auto& document : S().Documents)
    if (document->DocumentHandle) open.push_back(document.get());
  return open;
}

tarsel::IServerDocument* CurrentDocument() { return S().Current; }

// Gives null for a text document and for a failed creation as well as for an unknown pointer.
korvex::Document* EditorDocumentOf(tarsel::IServerDocument* document) {
  for (auto& kept : S().Documents)
    if (kept.get() == document) return kept->Editor;
  return nullptr;
}

// An empty path goes back to answering with the current document.
void SetOutputDocumentPath(const std::string& path) { S().OutputPath = path; }

// The viewer runs only when OpenText opens a new path; an empty function turns it off.
void SetTextDocumentViewer(std::function<void(const std::string&)> viewer) { S().Viewer = std::move(viewer); }

// Holds for every later creation until it is set back or Reset is called.
void SetDocumentCreationFails(bool fails) { S().CreationFails = fails; }

// Both logs are returned by reference, so they keep growing with later calls and are emptied by
// Reset.
const std::vector<ProcessRecord>& ProcessLog() { return S().Processes; }
const std::vector<std::string>& ShownDocuments() { return S().Shown; }

}  // namespace tarsel_client
