// A recording host for the PcbApi table: every entry logs its name and its
// arguments (pointer arguments as "*" and the value they point at before the
// call), and, while Filling is on, writes distinct values 1, 2, 3 ... into
// every out-pointer in argument order. Results come from Answers (0 when a
// name has none).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "pcbmodel/pcbapi_binding.h"

namespace recording {

struct Call {
  std::string Name;
  std::vector<std::string> Args;
};

struct Host {
  std::vector<Call> Calls;
  std::map<std::string, int32_t> Answers;
  bool Filling = false;
  int Counter = 0;

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Call& c : Calls) names.push_back(c.Name);
    return names;
  }
  std::vector<Call> CallsOf(const std::string& name) const {
    std::vector<Call> r;
    for (const Call& c : Calls)
      if (c.Name == name) r.push_back(c);
    return r;
  }
  // The arguments of the only call of that name (empty when absent).
  std::vector<std::string> ArgsOf(const std::string& name) const {
    auto calls = CallsOf(name);
    return calls.size() == 1
               ? calls[0].Args
               : std::vector<std::string>{"<" + name + " called " + std::to_string(calls.size()) + " times>"};
  }
};

inline Host& TheHost() {
  static Host host;
  return host;
}

// The handle with value n, as a test names it.
inline tarsel::Handle H(uintptr_t n) { return reinterpret_cast<tarsel::Handle>(n); }

// --- rendering -----------------------------------------------------------------------
inline std::string Render(uint8_t v) { return std::to_string(v); }
inline std::string Render(uint16_t v) { return std::to_string(v); }
inline std::string Render(int16_t v) { return std::to_string(v); }
inline std::string Render(int32_t v) { return std::to_string(v); }
inline std::string Render(uint32_t v) { return std::to_string(v); }
inline std::string Render(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}
inline std::string Render(tarsel::Handle v) { return "h" + std::to_string(reinterpret_cast<uintptr_t>(v)); }
inline std::string Render(const tarsel::ShortString& s) { return "'" + s.Str() + "'"; }
inline std::string Render(const tarsel::LayerSet& s) {
  std::string r = "set:";
  for (int i = 0; i <= 82; ++i)
    if (s.Contains(i)) r += std::to_string(i) + ",";
  return r;
}
inline std::string Render(const tarsel::PolygonSegment& s) {
  return "seg(" + std::to_string(s.Kind) + "," + std::to_string(s.X) + "," + std::to_string(s.Y) + ")";
}
template <typename B>
requires requires(B b) { b.Data[0]; }
std::string Render(const B& b) { return "block(" + std::to_string(b.Data[0]) + ")"; }
template <typename T>
std::string Render(T* p) {
  if (p == nullptr) return "null";
  return "*" + Render(*p);
}
inline std::string Render(const tarsel::ShortString* p) { return p ? "*" + Render(*p) : "null"; }

// --- filling -------------------------------------------------------------------------
template <typename T>
void Fill(T) {}  // by-value arguments
inline void Fill(uint8_t* p) { *p = static_cast<uint8_t>(++TheHost().Counter); }
inline void Fill(uint16_t* p) { *p = static_cast<uint16_t>(++TheHost().Counter); }
inline void Fill(int32_t* p) { *p = ++TheHost().Counter; }
inline void Fill(double* p) { *p = ++TheHost().Counter + 0.5; }
inline void Fill(tarsel::Handle* p) { *p = H(static_cast<uintptr_t>(++TheHost().Counter)); }
inline void Fill(tarsel::ShortString* p) { p->Assign("s" + std::to_string(++TheHost().Counter)); }
inline void Fill(tarsel::PolygonSegment* p) {
  const int n = ++TheHost().Counter;
  p[0].X = n;
  p[0].Y = n;
}
template <typename B>
requires requires(B b) { b.Data[0]; }
void Fill(B* p) { p->Data[0] = static_cast<uint8_t>(++TheHost().Counter); }

// --- the recorder ------------------------------------------------------------------------
template <size_t N>
struct Name {
  char Text[N];
  constexpr Name(const char (&s)[N]) { std::copy_n(s, N, Text); }
};

template <Name N, typename F>
struct Recorder;

template <Name N, typename R, typename... A>
struct Recorder<N, R (*)(A...)> {
  static R Call(A... args) {
    Host& host = TheHost();
    recording::Call call{N.Text, {}};
    (call.Args.push_back(Render(args)), ...);
    host.Calls.push_back(std::move(call));
    if (host.Filling) (Fill(args), ...);
    if constexpr (std::is_void_v<R>) {
      return;
    } else if constexpr (std::is_pointer_v<R>) {
      auto it = host.Answers.find(N.Text);
      return it == host.Answers.end() ? nullptr : H(static_cast<uintptr_t>(it->second));
    } else {
      auto it = host.Answers.find(N.Text);
      return it == host.Answers.end() ? R{} : static_cast<R>(it->second);
    }
  }
};

// Installs the recorder in every entry and clears the log.
inline void Install() {
  Host& host = TheHost();
  host = Host{};
#define RECORDING_INSTALL(R, NAME, PARAMS, DEFAULT) PcbApi.NAME = &Recorder<#NAME, decltype(PcbApi.NAME)>::Call;
  TARSEL_PCBAPI_FUNCTIONS(RECORDING_INSTALL)
#undef RECORDING_INSTALL
}

// The arguments with "*" for each: helper to write expectations compactly.
inline std::vector<std::string> Args(std::initializer_list<std::string> a) { return a; }

}  // namespace recording
