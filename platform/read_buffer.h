// The read buffer of a byte file, the same on every system: many small reads
// cost one system call only every BufferSize bytes, and a large remainder
// goes straight to the caller's memory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace platform {

class ReadBuffer {
 public:
  static constexpr int64_t BufferSize = 64 * 1024;

  ReadBuffer() : buffer_(new char[BufferSize]) {}

  // readSome(out, count) makes one system read: the bytes it got, 0 at the
  // end of the file, -1 on an error.
  template <typename ReadSome>
  int64_t Read(char* out, int64_t count, ReadSome readSome) {
    int64_t done = 0;
    while (done < count) {
      if (start_ == end_) {
        if (count - done >= BufferSize) {
          int64_t n = readSome(out + done, count - done);
          if (n <= 0) break;
          done += n;
          continue;
        }
        int64_t n = readSome(buffer_.get(), BufferSize);
        if (n <= 0) break;
        start_ = 0;
        end_ = n;
      }
      int64_t take = std::min(end_ - start_, count - done);
      std::memcpy(out + done, buffer_.get() + start_, static_cast<size_t>(take));
      start_ += take;
      done += take;
    }
    return done;
  }

 private:
  std::unique_ptr<char[]> buffer_;
  int64_t start_ = 0;
  int64_t end_ = 0;
};

}  // namespace platform
