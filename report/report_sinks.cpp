/*
 * Passes load error boxes to the client's ShowError, keeping nothing.
 */
#include "report/report_sinks.h"

#include "clientapi/client.h"

void TUnreportedLoadLog::ShowErrorBox(const std::string& message) { ShowError(message); }
