// The client's exported functions, found by name in the running program.
//
// Result texts go into buffers of ClientBufferSize bytes, zero-terminated.
// A missing function answers false, nil or an empty text.
#pragma once

#include "tarsel/types.h"

namespace tarsel {
class IClient;
constexpr int ClientBufferSize = 4096;
}  // namespace tarsel

// X(result type, name, (parameter list))
#define TARSEL_CLIENTAPI_FUNCTIONS(X)                                                                \
  X(tarsel::IClient*, ClientAPI_GetClientInterface, ())                                              \
  X(tarsel::Bool8, ClientAPI_ExistSpecific, (const char* path))                                      \
  X(void, ClientAPI_ExtractFileNameFromPath, (const char* path, char* result))                       \
  X(void, ClientAPI_ForceFileNameExtension, (const char* path, const char* extension, char* result)) \
  X(tarsel::Bool8, VFSAPI_VFS_FileExists, (const char* path))                                        \
  X(void, VFSAPI_VFS_ExtractFilePath, (const char* path, char* result))                              \
  X(void, VFSAPI_VFS_ExtractFileName, (const char* path, char* result))                              \
  /* Binds a text file to a path: result receives the file-system path to write. */                  \
  X(tarsel::Bool8, VFSAPI_VFSAssignFile, (const char* path, char* result))

// The client implements each entry as
//   extern "C" R TARSEL_STDCALL NAME PARAMS;
#define TARSEL_CLIENTAPI_DECLARE(R, NAME, PARAMS) extern "C" R TARSEL_STDCALL NAME PARAMS;
