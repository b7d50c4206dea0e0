#include "report/report_sinks.h"

#include "client/client.h"

void TUnreportedLoadLog::ShowErrorBox(const std::string& message) { ShowError(message); }
