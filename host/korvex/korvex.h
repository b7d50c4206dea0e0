// The PCB editor stand-in, as the host program and the tests see it.
//
// Besides the PcbApi_* exports (sdk/tarsel/pcbapi.h) the editor offers this
// C++ interface to the rest of the host: documents, the current document,
// the "PCB:*" processes, saving and rendering.
#pragma once

#include <string>

#include "tarsel/types.h"

namespace korvex {

enum class DocumentKind { Board, Library };

struct Document;  // owned by the editor until CloseDocument

// A new board (two-layer stack, default rules and colours) or a new library
// (holding one empty component "PCBComponent_1").
Document* CreateDocument(DocumentKind kind, const std::string& fileName);
void CloseDocument(Document* document);
void CloseAllDocuments();

void SetCurrentDocument(Document* document);  // nil allowed
Document* CurrentDocument();

DocumentKind KindOf(const Document* document);
const std::string& FileNameOf(const Document* document);
tarsel::Handle BoardHandleOf(Document* document);  // what PcbApi calls take as board
Document* DocumentOfBoard(tarsel::Handle board);   // nil when it is no board

// Runs a "PCB:*" process on the current document. parameters holds
// Name=Value pairs joined by "|"; replies are written back into it.
// False when the process is unknown, when there is no current document, or
// when the process could not do its work (docs/document-format.md).
bool RunProcess(const std::string& process, std::string& parameters);

// Deterministic JSON (same document, same bytes) and an SVG rendering.
bool SaveJson(const Document* document, const std::string& path, std::string* error);
std::string ToJson(const Document* document);
bool SaveSvg(const Document* document, const std::string& path, std::string* error);

// Progress bars go to standard error when it is a terminal and this is on.
void SetProgressEnabled(bool enabled);

}  // namespace korvex
