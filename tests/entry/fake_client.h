// Client functions exported by the test program itself, so that the
// importer's binding finds them by name as it finds the real client's.
#pragma once

namespace fake_client {
// What ClientAPI_ExistSpecific answers (true by default).
extern bool ReportsExisting;
// How often ClientAPI_GetClientInterface was called.
extern int ClientInterfaceCalls;
}  // namespace fake_client
