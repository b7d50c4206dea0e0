/*
 * Counts requests for the client interface, answers them with null, and lets tests choose whether
 * a file exists.
 */
#include "entry/fake_client.h"

#include "tarsel/clientapi.h"

namespace fake_client {
bool ReportsExisting = true;
int ClientInterfaceCalls = 0;
}  // namespace fake_client

extern "C" {
tarsel::IClient* ClientAPI_GetClientInterface() {
  ++fake_client::ClientInterfaceCalls;
  return nullptr;
}
tarsel::Bool8 ClientAPI_ExistSpecific(const char*) { return fake_client::ReportsExisting ? 1 : 0; }
}
