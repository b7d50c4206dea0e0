// Files of the fuzz targets: a temporary folder of their own, and the input
// bytes written where the loader reads them. Either aborts when the file
// system refuses, since the run would then test nothing.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzfiles {

// A new folder /tmp/<prefix>-XXXXXX.
inline std::string MakeFolder(const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "-XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  return pattern;
}

// The fuzzer's bytes as the whole content of the file at path.
inline void WriteInput(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

}  // namespace fuzzfiles
