// The texts of a report list, in order, for comparing with expected lines.
#pragma once

#include <string>
#include <vector>

#include "report/report_manager.h"

namespace fixture {

inline std::vector<std::string> Texts(const TReportMessageList& list) {
  std::vector<std::string> texts;
  for (const TReportEntry& e : list.Entries()) texts.push_back(e.Text);
  return texts;
}

}  // namespace fixture
