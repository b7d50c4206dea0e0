// The Tarsel client stand-in, as the host program and the tests see it.
//
// Besides the ClientAPI_* and VFSAPI_* exports (sdk/tarsel/clientapi.h) the
// client offers this C++ interface to the rest of the host: the client object,
// its documents, the folder that the report-folder queries answer, the hook
// that shows text documents, and logs of what was run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tarsel/interfaces.h"

namespace korvex {
struct Document;
}

namespace tarsel_client {

// The one client object of the process (also ClientAPI_GetClientInterface).
tarsel::IClient* TheClient();

// Closes every document (PCB documents in the editor as well), forgets the
// output path, the hooks and the logs: the client as at start-up.
void Reset();

// The documents the client holds open, in the order they were made.
std::vector<tarsel::IServerDocument*> OpenDocuments();
// The current document; nil when none.
tarsel::IServerDocument* CurrentDocument();
// The editor's document behind a PCB or PCB library document; nil otherwise.
korvex::Document* EditorDocumentOf(tarsel::IServerDocument* document);

// The path the host will save the output document to. The report-folder
// chain (GetCurrentView, GetOwnerDocument, GetFileName) then answers that
// path's folder followed by "/", so that the report lands beside it. Without
// one it answers the current document's file name.
void SetOutputDocumentPath(const std::string& path);

// Called with the path when a text document is opened, as the real client
// would show it in its text editor. Without one nothing is shown.
void SetTextDocumentViewer(std::function<void(const std::string& path)> viewer);

// Makes every later document creation fail (a document whose handle is nil).
void SetDocumentCreationFails(bool fails);

// One process run through the process launcher.
struct ProcessRecord {
  std::string Process;
  std::string Parameters;  // as they came in
  std::string Reply;       // the buffer's text afterwards
  bool Ran = false;        // what the launcher answered
};
const std::vector<ProcessRecord>& ProcessLog();
// The text documents shown, in order.
const std::vector<std::string>& ShownDocuments();

}  // namespace tarsel_client
