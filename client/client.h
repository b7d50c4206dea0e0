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

// Parameter strings: Name=Value pairs joined by "|".
bool GetParameter(const std::string& parameters, const std::string& name, std::string& value);
void SetParameter(std::string& parameters, const std::string& name, const std::string& value);

// Runs a host process with a writable parameter buffer of size bytes (the
// client may write reply parameters into it). False without a client.
bool RunProcess(const std::string& command, char* parameters, int32_t size,
                tarsel::IServerModule* context);

// The modal error box, caption "Selvane Error"; each "&" is doubled.
void ShowError(const std::string& text);
