// The JSON save's writer: one buffer the text is written into, handed on
// in blocks when the save goes to a file, with its numbers, strings and the
// fixed text of records. json.cpp walks the document with it; only it
// includes this.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "host/json/json_string.h"
#include "host/korvex/model.h"

namespace korvex::json_text {

// The text is written into one buffer. Saved to a file, the buffer is
// handed on whenever it is full, in blocks of this size, and the writing goes
// on in another: a large board is never held whole in memory. Made as a
// string, it grows.
constexpr size_t kBlockSize = DocumentBlocks::BlockSize;

// The writer's small steps are inlined where they are used, so that a key's
// length and text are known where it is copied.
#define HOT [[gnu::always_inline]] inline

class Writer {
 public:
  explicit Writer(DocumentBlocks* sink) : sink_(sink) { buf_.resize(sink ? kBlockSize : 64 << 10); }

  // The text (empty when it went to the stream).
  std::string Finish() {
    if (sink_) {
      Flush();
      return std::string();
    }
    buf_.resize(pos_);
    return std::move(buf_);
  }
  // A block could not be written: the rest of the text is not wanted.
  bool Stopped() const { return stopped_; }

  // Keys are the writer's own names: nothing in them needs escaping.
  HOT void Key(std::string_view k) {
    char* p = Separate(k.size() + 4);
    *p++ = '"';
    p = Copy(p, k);
    p = Copy(p, "\": ");
    Done(p);
    keyed_ = true;
  }
  HOT void Open(char c) {
    char* p = Lead(1);
    *p++ = c;
    Done(p);
    first_.push_back(1);
  }
  HOT void Close(char c) {
    bool empty = first_.back() != 0;
    first_.pop_back();
    char* p = empty ? Room(1) : NewLine(1);
    *p++ = c;
    Done(p);
  }
  void Raw(std::string_view s) { Done(Copy(Room(s.size()), s)); }
  HOT void Int(int64_t v) { Done(Digits(Lead(kIntChars), v)); }
  HOT void Real(double v) { Done(RealText(Lead(kRealChars), v)); }
  void Bool(bool v) { Done(Copy(Lead(5), v ? "true" : "false")); }
  HOT void Null() { Done(Copy(Lead(4), "null")); }
  HOT void Str(std::string_view s) { Done(hostjson::Quote(Lead(hostjson::QuotedRoom(s.size())), s)); }
  void Hex(const uint8_t* data, size_t n) {
    char* p = Lead(2 + 2 * n);
    *p++ = '"';
    for (size_t i = 0; i < n; ++i) {
      *p++ = kHexDigits[data[i] >> 4];
      *p++ = kHexDigits[data[i] & 15];
    }
    *p++ = '"';
    Done(p);
  }
  template <class T>
  void IntArray(const T& values) {  // on one line
    const size_t n = std::size(values);
    char* p = Lead(2 + n * (kIntChars + 2));
    *p++ = '[';
    bool first = true;
    for (auto v : values) {
      if (!first) p = Copy(p, ", ");
      first = false;
      p = Digits(p, static_cast<int64_t>(v));
    }
    *p++ = ']';
    Done(p);
  }
  // key: value shorthands
  HOT void KInt(std::string_view k, int64_t v) { Key(k), Int(v); }
  HOT void KReal(std::string_view k, double v) { Key(k), Real(v); }
  HOT void KStr(std::string_view k, std::string_view v) { Key(k), Str(v); }
  HOT void KBool(std::string_view k, bool v) { Key(k), Bool(v); }

  // Records: objects whose keys and depth are known where they are
  // written, their fixed text copied whole (see Line below) with one room
  // check for the lot. OpenRecord opens an object as the next item, or as
  // the value of the key just written, with room for n bytes after its
  // "{"; the caller writes its keys from there, then either ends with
  // EndRecord at the end of its closing text, or hands the text so far to
  // Done and goes on with the calls above (Close('}') ending the object).
  HOT char* OpenRecord(size_t n) {
    char* p = Lead(1 + n);
    *p++ = '{';
    first_.push_back(0);
    return p;
  }
  HOT void EndRecord(char* end) {
    Done(end);
    first_.pop_back();
  }
  HOT void Done(char* end) { pos_ = static_cast<size_t>(end - buf_.data()); }
  // The text up to p is written: room for n more bytes from there.
  HOT char* More(char* p, size_t n) {
    Done(p);
    return Room(n);
  }
  size_t Depth() const { return first_.size(); }

  // Values written at p, which has room for them.
  static constexpr size_t kIntChars = 20;   // "-9223372036854775808"
  static constexpr size_t kRealChars = 32;  // "-2.2250738585072014e-308" and more
  // The shortest text that reads back as v. Most doubles of a board are
  // whole angles: below 10^5 a whole number's shortest text is its digits
  // (from 10^5 on, "1e+05" can be shorter); -0 keeps its sign.
  HOT static char* RealText(char* p, double v) {
    if (v > -1e5 && v < 1e5 && v != 0.0) {
      const auto whole = static_cast<int32_t>(v);
      if (static_cast<double>(whole) == v) return Digits(p, whole);
    } else if (v == 0.0 && !std::signbit(v)) {
      *p = '0';
      return p + 1;
    }
    if (!std::isfinite(v)) return Copy(p, "null");
    return std::to_chars(p, p + kRealChars, v).ptr;
  }
  HOT static char* NullText(char* p) { return Copy(p, "null"); }
  // s quoted and escaped: room for StrRoom(s) bytes.
  static size_t StrRoom(std::string_view s) { return hostjson::QuotedRoom(s.size()); }
  HOT static char* StrText(char* p, std::string_view s) { return hostjson::Quote(p, s); }
  HOT static char* IntText(char* p, int64_t v) { return Digits(p, v); }
  // Text already quoted and escaped (see Quoted).
  HOT static char* QuotedText(char* p, std::string_view quoted) { return Copy(p, quoted); }
  static std::string Quoted(std::string_view s) { return hostjson::Quoted(s); }

 private:
  static constexpr char kHexDigits[] = "0123456789abcdef";

  // Room for n more bytes at the end of the text; where they go. The
  // pointer holds until the next call.
  HOT char* Room(size_t n) {
    if (buf_.size() - pos_ < n) MakeRoom(n);
    return buf_.data() + pos_;
  }
  [[gnu::noinline]] void MakeRoom(size_t n) {
    if (sink_) {
      Flush();
      if (n <= buf_.size()) return;
    }
    buf_.resize(std::max(2 * buf_.size(), pos_ + n));
  }
  void Flush() {
    if (pos_ > 0 && !stopped_ && !sink_->Put(buf_, pos_)) stopped_ = true;
    pos_ = 0;
  }
  HOT static char* Copy(char* p, std::string_view s) {
    std::memcpy(p, s.data(), s.size());
    return p + s.size();
  }
  // Most numbers of a board are flags and small codes, or coordinates of
  // eight or nine digits: the digits are written in groups of two, four
  // and eight, which divide apart independently.
  HOT static char* Digits(char* p, int64_t v) {
    if (static_cast<uint64_t>(v) < 10) {
      *p = static_cast<char>('0' + v);
      return p + 1;
    }
    uint64_t u = static_cast<uint64_t>(v);
    if (v < 0) {
      *p++ = '-';
      u = 0 - u;
    }
    if (u < 10000) return UpTo4(p, static_cast<uint32_t>(u));
    if (u < 100000000) {
      const auto x = static_cast<uint32_t>(u);
      p = UpTo4(p, x / 10000);
      return Exactly4(p, x % 10000);
    }
    if (u < 10000000000000000) {
      p = UpTo8(p, static_cast<uint32_t>(u / 100000000));
      return Exactly8(p, static_cast<uint32_t>(u % 100000000));
    }
    p = UpTo4(p, static_cast<uint32_t>(u / 10000000000000000));  // at most 1844
    u %= 10000000000000000;
    p = Exactly8(p, static_cast<uint32_t>(u / 100000000));
    return Exactly8(p, static_cast<uint32_t>(u % 100000000));
  }
  HOT static char* Exactly2(char* p, uint32_t x) {  // x < 100
    std::memcpy(p, kDigitPairs.data() + 2 * x, 2);
    return p + 2;
  }
  HOT static char* Exactly4(char* p, uint32_t x) {  // x < 10^4, with leading zeros
    p = Exactly2(p, x / 100);
    return Exactly2(p, x % 100);
  }
  HOT static char* Exactly8(char* p, uint32_t x) {  // x < 10^8, with leading zeros
    p = Exactly4(p, x / 10000);
    return Exactly4(p, x % 10000);
  }
  HOT static char* UpTo4(char* p, uint32_t x) {  // x < 10^4, without
    if (x < 10) {
      *p = static_cast<char>('0' + x);
      return p + 1;
    }
    if (x < 100) return Exactly2(p, x);
    if (x < 1000) {
      *p = static_cast<char>('0' + x / 100);
      return Exactly2(p + 1, x % 100);
    }
    return Exactly4(p, x);
  }
  HOT static char* UpTo8(char* p, uint32_t x) {  // x < 10^8, without
    if (x < 10000) return UpTo4(p, x);
    p = UpTo4(p, x / 10000);
    return Exactly4(p, x % 10000);
  }
  static constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> a{};
    for (int i = 0; i < 100; ++i)
      a[2 * i] = static_cast<char>('0' + i / 10), a[2 * i + 1] = static_cast<char>('0' + i % 10);
    return a;
  }();

  // A line break and the indentation of the open containers, with room for
  // extra bytes after it.
  HOT char* NewLine(size_t extra) {
    const size_t indent = 2 * first_.size();
    char* p = Room(1 + std::max(indent, kSpaces) + extra);
    *p++ = '\n';
    return Indent(p, indent);
  }
  // indent spaces at p, which has room for at least kSpaces: the usual
  // depths in one fixed-size store.
  static constexpr size_t kSpaces = 16;
  HOT static char* Indent(char* p, size_t indent) {
    if (indent <= kSpaces)
      std::memcpy(p, "                ", kSpaces);
    else
      std::memset(p, ' ', indent);
    return p + indent;
  }
  // The separator before the next item of the open container.
  HOT char* Separate(size_t extra) {
    if (first_.empty()) return Room(extra);
    const size_t indent = 2 * first_.size();
    char* p = Room(2 + std::max(indent, kSpaces) + extra);
    if (!first_.back()) *p++ = ',';
    first_.back() = 0;
    *p++ = '\n';
    return Indent(p, indent);
  }
  HOT char* Lead(size_t extra) {
    if (!keyed_) return Separate(extra);
    keyed_ = false;
    return Room(extra);
  }

  DocumentBlocks* sink_;
  bool stopped_ = false;
  std::string buf_;  // the text from pos_ on is room
  size_t pos_ = 0;
  std::vector<uint8_t> first_;  // per open container: nothing written in it yet
  bool keyed_ = false;
};

// A text as a template argument: a key, or the separator around one.
template <size_t N>
struct Lit {
  consteval Lit(const char (&s)[N]) { std::copy_n(s, N, text); }
  static constexpr size_t size = N - 1;
  char text[N];
};

// Before, a line break, Indent spaces and Key (quoted, with its colon, when
// Quoted): the fixed text between two values of a record.
template <Lit Before, size_t Indent, Lit Key, bool Quoted>
constexpr auto kLine = [] {
  static_assert(Indent <= 16 && decltype(Key)::size <= 24, "records fit in kRecordRoom");
  std::array<char, decltype(Before)::size + 1 + Indent + decltype(Key)::size + (Quoted ? 4 : 0)> a{};
  size_t i = 0;
  for (size_t k = 0; k < decltype(Before)::size; ++k) a[i++] = Before.text[k];
  a[i++] = '\n';
  for (size_t k = 0; k < Indent; ++k) a[i++] = ' ';
  if (Quoted) a[i++] = '"';
  for (size_t k = 0; k < decltype(Key)::size; ++k) a[i++] = Key.text[k];
  if (Quoted) a[i++] = '"', a[i++] = ':', a[i++] = ' ';
  return a;
}();
template <Lit Before, size_t Indent, Lit Key = "", bool Quoted = false>
HOT char* Line(char* p) {
  constexpr auto& text = kLine<Before, Indent, Key, Quoted>;
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}
// The key of a record whose keys are at indent I, after a value; the first.
template <size_t I, Lit Key>
HOT char* K(char* p) {
  return Line<",", I, Key, true>(p);
}
template <size_t I, Lit Key>
HOT char* FirstK(char* p) {
  return Line<"", I, Key, true>(p);
}
// Room for a record's fixed text and numbers: at most 40 keys of at most
// 2 + 16 + 28 bytes, each with a value of at most 32 (strings are counted
// apart, with StrRoom).
constexpr size_t kRecordRoom = 4096;

#undef HOT

}  // namespace korvex::json_text
