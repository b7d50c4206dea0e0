// The real OrCAD designs of the shared folder named by IMPORTER_REALDATA.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fixture {

// The .MAX and .LLB files of the folder (extensions in any case), sorted by
// path; none when the variable is unset or names no folder.
inline std::vector<std::filesystem::path> RealDataFiles() {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  const char* dir = std::getenv("IMPORTER_REALDATA");
  std::error_code ec;
  if (!dir || !fs::is_directory(dir, ec)) return files;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    std::string ext = e.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext == ".MAX" || ext == ".LLB") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace fixture
