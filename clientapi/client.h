// The importer's binding to the Tarsel client: the client functions found by
// name in the running program, the kept client object, the process launcher,
// parameter strings and the error box.
#pragma once

#include <cstdint>
#include <string>

#include "tarsel/clientapi.h"
#include "tarsel/interfaces.h"

// Looks every client function up again by name and keeps the client object
// (ClientAPI_GetClientInterface, called once per binding).
void BindClientApi();
// The kept client object; nil without a client.
tarsel::IClient* Client();
// Makes client the kept client object (the server module's creation stores
// the client the host gave its factory).
void SetClient(tarsel::IClient* client);

// The client functions; a missing one answers false or an empty text.
bool ClientExistSpecific(const std::string& path);
std::string ClientExtractFileNameFromPath(const std::string& path);
std::string ClientForceFileNameExtension(const std::string& path, const std::string& extension);
bool VfsFileExists(const std::string& path);
std::string VfsExtractFilePath(const std::string& path);
std::string VfsExtractFileName(const std::string& path);
// The file-system path that a text file bound to path is written to; empty
// when the client cannot bind it.
std::string VfsAssignFile(const std::string& path);

// Parameter strings: Name=Value pairs joined by "|". A part's name runs to its
// first "="; a part without "=" or whose name is blank is no pair.
//
// GetParameter finds the first pair whose name, without surrounding blanks,
// equals name (also trimmed) regardless of case; value receives its trimmed
// value cut to 255 characters (empty when not found).
bool GetParameter(const std::string& parameters, const std::string& name, std::string& value);
// SetParameter replaces the value of the first pair of that name, or appends
// the pair, and writes the pairs back joined by "|" (parts that are no pair
// are dropped; an empty value is written as one blank). Parameter strings
// have no escape, so a "|" in the value, or a "|" or "=" in the name, is
// written as "_": a value taken from a design file can never add or change
// other parameters of the host process. A blank name changes nothing.
void SetParameter(std::string& parameters, const std::string& name, const std::string& value);

// Runs a host process with a writable parameter buffer of size bytes (the
// client may write reply parameters into it). False without a client.
bool RunProcess(const std::string& command, char* parameters, int32_t size, tarsel::IServerModule* context);

// The modal error box, caption "Selvane Error"; each "&" is doubled.
void ShowError(const std::string& text);
