// A fresh folder under the system's temporary folder, removed afterwards.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "importer-test-XXXXXX").string();
    // mkdtemp replaces the X's inside pattern itself, so on success pattern holds the real folder
    // name. On failure Path stays empty.
    Path = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempFolder() {
    // With an error_code, a failed removal is dropped instead of thrown out of the destructor.
    std::error_code error;
    if (!Path.empty()) std::filesystem::remove_all(Path, error);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string file = Path + "/" + name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  std::string Path;
};
