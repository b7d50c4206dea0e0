// The text of a KiCad file as the writer appends to it: kept whole, or, when
// the file is being written, sent to it block by block as the text grows, so
// that a large board is never held in memory at once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {
class FileReplacement;
}

namespace kicad {

class Output {
 public:
  static constexpr size_t kBlock = 1 << 20;

  Output& operator+=(std::string_view s) {
    text_.append(s);
    if (file_ && text_.size() >= kBlock) Flush();
    return *this;
  }
  Output& operator+=(char c) {
    text_.push_back(c);
    return *this;
  }
  void clear() { text_.clear(); }

  // From here on the text goes to file (a replacement begun by the caller).
  void StreamTo(platform::FileReplacement* file) { file_ = file; }
  // What is held to the file; false once a write has failed.
  bool Flush();
  // The text held (all of it when nothing is streamed), handed over; when
  // streaming, the rest goes to the file and nothing is held.
  std::string Take() {
    if (file_) Flush();
    return std::move(text_);
  }

 private:
  std::string text_;
  platform::FileReplacement* file_ = nullptr;
  bool failed_ = false;
};

}  // namespace kicad
