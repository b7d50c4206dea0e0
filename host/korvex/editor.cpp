// The editor interface of korvex.h: documents, the current document, the
// "PCB:*" processes and the progress bar.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tarsel/types.h"
#pragma GCC visibility push(default)
#include "host/korvex/inspect.h"
#include "host/korvex/korvex.h"
#pragma GCC visibility pop
#include "host/korvex/model.h"

namespace korvex {

// ---- documents ----

Document* CreateDocument(DocumentKind kind, const std::string& fileName) { return NewDocument(kind, fileName); }

// The pointer is compared with the open documents before anything reads through it, so null, or a
// document no longer in the list, is ignored.
void CloseDocument(Document* document) {
  if (!document) return;
  auto& docs = TheEditor().documents;
  if (std::none_of(docs.begin(), docs.end(), [&](auto& d) { return d.get() == document; })) return;
  FreeDocument(document);
}

void CloseAllDocuments() {
  // The loop below frees from the back and ends only because FreeDocument takes the document out
  // of this list. The object table is emptied last, after the documents and the iterators are
  // gone.
  Editor& e = TheEditor();
  while (!e.documents.empty()) FreeDocument(e.documents.back().get());
  e.iterators.clear();
  e.spatialIterators.clear();
  e.objects.Clear();  // what was never added anywhere
}

void SetCurrentDocument(Document* document) {
  auto& docs = TheEditor().documents;
  if (document && std::none_of(docs.begin(), docs.end(), [&](auto& d) { return d.get() == document; })) return;
  TheEditor().current = document;
}

Document* CurrentDocument() { return TheEditor().current; }
DocumentKind KindOf(const Document* document) { return document->kind; }
const std::string& FileNameOf(const Document* document) { return document->fileName; }
tarsel::Handle BoardHandleOf(Document* document) { return document ? ToHandle(document->boardId) : nullptr; }
Document* DocumentOfBoard(tarsel::Handle board) { return FindBoard(board); }

// ---- processes ----

namespace {

// Shrinks the half-open range [b, e) from both ends, so blank text gives an empty string. The
// casts matter: isspace is undefined for a negative char.
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Name=Value pairs joined by "|"; names compare without case.
bool Parameter(const std::string& text, std::string_view name, std::string& value) {
  size_t start = 0;
  // The last part ends at text.size(), which puts start one past it and stops the loop. "A=1|B=2"
  // has size 7: the parts are [0, 3) and [4, 7), then start is 8.
  while (start <= text.size()) {
    size_t end = text.find('|', start);
    if (end == std::string::npos) end = text.size();
    std::string_view part(text.data() + start, end - start);
    // Only the first "=" splits the part, so a value may hold more of them: "Name=a=b" gives
    // "a=b". A part without "=" is skipped.
    size_t eq = part.find('=');
    if (eq != std::string_view::npos) {
      std::string key = Trim(part.substr(0, eq));
      // The first match wins when a name is repeated. When none matches, value keeps what the
      // caller had in it.
      if (!key.empty() && EqualNoCase(key, Trim(name))) {
        value = Trim(part.substr(eq + 1));
        return true;
      }
    }
    start = end + 1;
  }
  return false;
}

// A length in mils, as host units.
bool MilsParameter(const std::string& text, std::string_view name, int64_t& units) {
  std::string v;
  if (!Parameter(text, name, v) || v.empty()) return false;
  char* end = nullptr;
  double mils = std::strtod(v.c_str(), &end);
  // The whole value must be a number, so "100mil" is refused. strtod also reads "inf" and "nan",
  // which isfinite rejects, and the bound on size comes before the conversion to an integer.
  if (end != v.c_str() + v.size() || !std::isfinite(mils) || std::abs(mils) > 1e9) return false;
  units = std::llround(mils * Mil);
  return true;
}

bool Zoom(Document* d, const std::string& p) {
  std::string action;
  if (!Parameter(p, "Action", action)) return false;
  if (EqualNoCase(action, "Redraw")) {
    ++d->redraws;
    return true;
  }
  if (!EqualNoCase(action, "Area")) return false;
  int64_t x1, y1, x2, y2;
  // All four coordinates are read before the view is touched, so a missing or malformed one leaves
  // the old view whole.
  if (!MilsParameter(p, "Location1.X", x1) || !MilsParameter(p, "Location1.Y", y1) ||
      !MilsParameter(p, "Location2.X", x2) || !MilsParameter(p, "Location2.Y", y2))
    return false;
  d->zoomed = true;
  // The two corners may come in any order: X values 300 and 100 are stored as viewX1 = 100 and
  // viewX2 = 300.
  d->viewX1 = std::min(x1, x2);
  d->viewY1 = std::min(y1, y2);
  d->viewX2 = std::max(x1, x2);
  d->viewY2 = std::max(y1, y2);
  return true;
}

// Takes the lowest free number, filling gaps: with PCBComponent_1 and PCBComponent_3 present it
// gives PCBComponent_2. The search ends because the component list is finite.
std::string UnusedComponentName(Document* d) {
  for (int n = 1;; ++n) {
    std::string name = "PCBComponent_" + std::to_string(n);
    auto& comps = d->objects[kComponent];
    if (std::none_of(comps.begin(), comps.end(),
                     [&](Object* c) { return static_cast<Component*>(c)->pattern == name; }))
      return name;
  }
}

Component* FindLibraryComponent(Document* d, const std::string& name) {
  for (Object* o : d->objects[kComponent])
    if (EqualNoCase(static_cast<Component*>(o)->pattern, name)) return static_cast<Component*>(o);
  return nullptr;
}

bool CreateComponentProcess(Document* d, const std::string& p) {
  if (d->kind != DocumentKind::Library) return false;
  std::string name;
  // A missing and an empty FootPrint are treated alike: both get a generated name.
  if (!Parameter(p, "FootPrint", name) || name.empty()) name = UnusedComponentName(d);
  CreateLibraryComponent(d, name);
  return true;
}

// The current component's reference point goes to Location.X/Y (mils). Its
// primitives stay where they are: the reference is where the footprint's
// origin lies among them.
bool SetReferenceProcess(Document* d, const std::string& p) {
  if (d->kind != DocumentKind::Library || !d->current) return false;
  int64_t x, y;
  if (!MilsParameter(p, "Location.X", x) || !MilsParameter(p, "Location.Y", y)) return false;
  // The lengths are 64-bit but a component stores 32-bit coordinates, so the range is checked
  // before the casts, and both values before either is assigned.
  if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return false;
  d->current->x = static_cast<int32_t>(x);
  d->current->y = static_cast<int32_t>(y);
  return true;
}

bool DeleteComponentProcess(Document* d, const std::string& p) {
  if (d->kind != DocumentKind::Library) return false;
  std::string name;
  if (!Parameter(p, "FootPrint", name)) return false;
  Component* c = FindLibraryComponent(d, name);
  if (!c) return false;
  DestroyObject(c);  // the first remaining component becomes current
  return true;
}

bool FirstComponentProcess(Document* d) {
  if (d->kind != DocumentKind::Library) return false;
  auto& comps = d->objects[kComponent];
  if (comps.empty()) return false;
  d->current = static_cast<Component*>(comps.front());
  return true;
}

}  // namespace

bool RunProcess(const std::string& process, std::string& parameters) {
  Document* d = TheEditor().current;
  if (!d) return false;
  bool ok;
  if (EqualNoCase(process, "PCB:Zoom"))
    ok = Zoom(d, parameters);
  else if (EqualNoCase(process, "PCB:CreateComponent"))
    ok = CreateComponentProcess(d, parameters);
  else if (EqualNoCase(process, "PCB:SetComponentReference"))
    ok = SetReferenceProcess(d, parameters);
  else if (EqualNoCase(process, "PCB:DeleteComponentFromLibrary"))
    ok = DeleteComponentProcess(d, parameters);
  else if (EqualNoCase(process, "PCB:FirstComponent"))
    ok = FirstComponentProcess(d);
  else
    return false;
  d->processes.push_back({process, parameters, ok});
  return ok;
}

// ---- progress ----

void SetProgressEnabled(bool enabled) { TheEditor().progressEnabled = enabled; }

namespace {

// A total of zero counts as complete, which also avoids dividing by zero. Position may stand at
// total + 1, hence the clamp. The division truncates, so 199 of 200 is 99 and 100 appears only
// once the total is reached.
int Percent(const Progress& p) {
  if (p.total <= 0) return 100;
  int64_t pos = std::clamp<int64_t>(p.position, 0, p.total);
  return static_cast<int>(pos * 100 / p.total);
}

void Draw(Progress& p, bool final) {
  Editor& e = TheEditor();
  if (!e.progressEnabled || !isatty(STDERR_FILENO)) return;
  int percent = Percent(p);
  // Many small steps share one percentage; redrawing only when it changes keeps terminal output
  // low.
  if (percent == p.drawnPercent && !final) return;
  if (percent != p.drawnPercent) {
    p.drawnPercent = percent;
    constexpr int kWidth = 40;
    // At 25 percent this is 10 marks, followed by 30 dots.
    int filled = percent * kWidth / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kWidth - filled), '.');
    // The carriage return rewrites the same terminal line, and the caption is cut to 60
    // characters.
    std::fprintf(stderr, "\r%.60s [%s] %3d%%", p.caption.c_str(), bar.c_str(), percent);
  }
  if (final) std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace

void ProgressInit(const std::string& caption, int64_t total) {
  Progress& p = TheEditor().progress;
  // A progress still running is finished first, so that a bar already drawn gets its line break
  // before the new one starts.
  if (p.active) ProgressFinish();
  p = Progress{};
  p.active = true;
  p.caption = caption;
  p.total = std::max<int64_t>(total, 0);
  Draw(p, false);
}

void ProgressStep(int64_t step) {
  Progress& p = TheEditor().progress;
  if (!p.active) return;
  // Saturating: a step past the total, or a huge step, only pins the bar.
  p.position = std::clamp<int64_t>(p.position + std::clamp<int64_t>(step, -(p.total + 1), p.total + 1), 0, p.total + 1);
  Draw(p, false);
}

void ProgressFinish() {
  Progress& p = TheEditor().progress;
  if (!p.active) return;
  // drawnPercent is set only when a bar is really printed, so without a terminal no stray line
  // break is written.
  if (p.drawnPercent >= 0) Draw(p, true);
  // Caption, total and position stay until the next ProgressInit, so CurrentProgress can still
  // report them.
  p.active = false;
}

// ---- inspection ----

std::vector<EventRecord> EventLogOf(const Document* document) {
  std::vector<EventRecord> out;
  for (auto& e : document->events) out.push_back({e.source, e.target, e.code, e.board});
  return out;
}

std::vector<ProcessRecord> ProcessLogOf(const Document* document) {
  std::vector<ProcessRecord> out;
  for (auto& p : document->processes) out.push_back({p.name, p.parameters, p.ok});
  return out;
}

ViewState ViewOf(const Document* d) { return {d->zoomed, d->viewX1, d->viewY1, d->viewX2, d->viewY2, d->redraws}; }

std::vector<tarsel::Handle> LibraryComponentsOf(const Document* document) {
  std::vector<tarsel::Handle> out;
  // A board gives an empty list, even when it holds components.
  if (document->kind != DocumentKind::Library) return out;
  for (Object* o : document->objects[kComponent]) out.push_back(ToHandle(o->id));
  return out;
}

tarsel::Handle CurrentComponentOf(const Document* document) {
  return document->current ? ToHandle(document->current->id) : nullptr;
}

ProgressState CurrentProgress() {
  const Progress& p = TheEditor().progress;
  // The position is reported as stored and may be total + 1, while the percentage stays within
  // 100.
  return {p.active, p.caption, p.total, p.position, Percent(p)};
}

size_t LiveObjectCount() { return TheEditor().objects.Size(); }

std::string ShownLayerName(int layer) { return LayerDisplayName(layer); }

}  // namespace korvex
