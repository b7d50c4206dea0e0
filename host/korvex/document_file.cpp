// Writing a saved document's file: its blocks by a thread of the save's own,
// or its text whole.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "host/korvex/model.h"
#include "platform/platform.h"

namespace korvex {

namespace {

// The blocks of a saved document on their way to the file: a thread of its
// own writes them in order while the caller makes the next ones. The caller
// waits when kBlocks are on their way, so that memory stays small. After a
// failed write the blocks still waiting are dropped and every Put answers
// false. When no thread can be started the blocks are written as they come.
class BlockWriter final : public DocumentBlocks {
 public:
  explicit BlockWriter(platform::FileReplacement* file) : file_(file) {
    free_.reserve(kBlocks + 1);  // every buffer there can be: the thread never allocates
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
    }
  }
  ~BlockWriter() { Close(); }

  bool Put(std::string& block, size_t size) override {
    if (!thread_.joinable()) {
      if (!failed_ && !platform::WriteFileReplacement(file_, block.data(), size)) failed_ = true;
      return !failed_;
    }
    std::string next;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (failed_) return false;
      if (free_.empty() && made_ < kBlocks) {
        ++made_;
      } else {
        written_.wait(lock, [&] { return failed_ || !free_.empty(); });
        if (failed_) return false;
        next = std::move(free_.back());
        free_.pop_back();
      }
      waiting_.push_back({std::move(block), size});
      handedBytes_ += size;
    }
    handed_.notify_one();
    // Small blocks while the document is small, so that a small board's save
    // holds little; larger ones past kGrowAfter, fewer hand-overs to the thread.
    const size_t want = handedBytes_ < kGrowAfter ? BlockSize : kLargeBlock;
    if (next.size() < want) next.resize(want);
    block = std::move(next);
    return true;
  }

  // Waits until every block handed on is written; false when a write failed.
  bool Close() {
    if (thread_.joinable()) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
      }
      handed_.notify_one();
      thread_.join();
    }
    return !failed_;
  }

 private:
  static constexpr size_t kBlocks = 4;
  static constexpr size_t kLargeBlock = 4 * BlockSize, kGrowAfter = size_t{64} << 20;

  struct Piece {
    std::string bytes;
    size_t size;
  };

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      handed_.wait(lock, [&] { return closing_ || !waiting_.empty(); });
      if (waiting_.empty()) return;  // closing, and everything written
      Piece piece = std::move(waiting_.front());
      waiting_.pop_front();
      lock.unlock();
      const bool ok = platform::WriteFileReplacement(file_, piece.bytes.data(), piece.size);
      lock.lock();
      if (!ok) {
        failed_ = true;
        waiting_.clear();
      }
      free_.push_back(std::move(piece.bytes));
      written_.notify_one();
    }
  }

  platform::FileReplacement* file_;
  std::mutex mutex_;
  std::condition_variable handed_;   // a block to write, or the end
  std::condition_variable written_;  // a block written, or a failure
  std::deque<Piece> waiting_;        // handed on, not yet written
  std::vector<std::string> free_;    // written, for the caller to fill again
  size_t made_ = 0;                  // buffers made for the caller so far
  size_t handedBytes_ = 0;           // bytes handed on so far
  bool closing_ = false;
  bool failed_ = false;
  std::thread thread_;
};

}  // namespace

bool WriteDocumentFile(const std::string& path, const std::function<void(DocumentBlocks&)>& write, std::string* error) {
  // A FIFO or device at path (or this program's standard output) takes the
  // document as a stream.
  platform::FileReplacement* file = platform::BeginFileReplacement(path, error, platform::OtherTarget::Stream);
  if (!file) return false;
  {
    BlockWriter blocks(file);
    try {
      write(blocks);
    } catch (...) {
      blocks.Close();
      platform::AbandonFileReplacement(file);
      throw;
    }
    blocks.Close();
  }
  // After a failed write the commit removes the temporary and gives the
  // system's reason.
  return platform::CommitFileReplacement(file, error);
}

bool WriteDocumentText(const std::string& text, const std::string& path, std::string* error) {
  return platform::ReplaceFileContent(path, text, error, platform::OtherTarget::Stream);
}

}  // namespace korvex
