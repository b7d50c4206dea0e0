#include "app/collection.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "app/child_process.h"
#include "app/import_session.h"
#include "app/layer_map_file.h"
#include "platform/file_kind.h"
#include "platform/platform.h"
#include "tarsel/clientapi.h"

namespace orcad_import {

namespace fs = std::filesystem;

namespace {

enum class State { Waiting, Running, Done };

struct Design {
  std::string Path;    // as it is opened
  fs::path Relative;   // its place under --output-dir
  fs::path Root;       // the folder it was found in: named, its own; else its --recursive FOLDER
  fs::path Folder;     // the --recursive folder it was found in; empty: given by name
  std::string Output;  // the document
  State Now = State::Waiting;
  long Process = -1;
  int Exit = ExitImported;
  std::string Result;  // "imported", "failed", "skipped", ...
  std::string Why;     // for a design that was not run
  long Warnings = 0;
  std::vector<std::string> Outputs;
  std::string Err;      // what its process wrote to standard error
  std::string MapFile;  // its --write-layer-map file
};

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool IsDesignName(const fs::path& path) {
  const std::string extension = Upper(path.extension().string());
  return extension == ".MAX" || extension == ".LLB";
}

std::string Slurp(const std::string& path) {
  // A file that cannot be opened reads as an empty string, so a missing output looks like one with
  // nothing in it.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A relative path that stays inside the working folder keeps its shape
// under --output-dir; any other design goes there by its name.
fs::path PlaceOf(const fs::path& given) {
  const fs::path normal = given.lexically_normal();
  // sub/../a.MAX becomes a.MAX and passes; ../x/a.MAX and /x/a.MAX would lead out of --output-dir
  // and are cut to a.MAX.
  if (normal.is_relative() && !normal.empty() && *normal.begin() != "..") return normal;
  return given.filename();
}

// Reads the lines "Status: ...", "Report: ...", "Document: ..." a design's
// process printed.
void ReadOutcome(Design& design, const std::string& out) {
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon), value = line.substr(colon + 2);
    if (key == "Status") {
      const std::string complete = "Translation Complete, ";
      if (value.rfind(complete, 0) == 0) design.Warnings = std::atol(value.c_str() + complete.size());
    } else if (key == "Report" || key == "Document" || key == "Picture" || key == "JSON report" || key == "KiCad" ||
               key == "KiCad project") {
      design.Outputs.push_back(value);
    }
  }
}

// Whether path lies inside folder (both canonical).
bool Inside(const fs::path& path, const fs::path& folder) {
  auto [end, _] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return end == folder.end();
}

// Why a write to path would go through a link to a place outside folder:
// the link at path, at a folder above it, or (path being a folder, such as
// a .pretty library) at an entry in it. Empty when none would.
std::string LinkOutside(const fs::path& path, const fs::path& folder) {
  // Made absolute first: a relative path none of whose parts is there yet
  // would stay relative, and lie inside no folder.
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  if (ec) return std::string();
  auto check = [&](const fs::path& at) -> std::string {
    std::error_code failed;
    const fs::path target = fs::weakly_canonical(fs::absolute(at, failed), failed);
    if (failed || Inside(target, root)) return std::string();
    return at.string() + " is a link to " + target.string() + ", outside " + folder.string();
  };
  if (std::string why = check(path); !why.empty()) return why;
  if (fs::is_directory(fs::symlink_status(path, ec)))
    for (const auto& entry : fs::directory_iterator(path, ec))
      if (entry.is_symlink(ec))
        if (std::string why = check(entry.path()); !why.empty()) return why;
  return std::string();
}

const char* ResultOf(int exit) {
  switch (exit) {
    case ExitImported:
      return "imported";
    case ExitFailed:
      return "failed";
    case ExitUsage:
      return "refused";
    default:
      return "no module";
  }
}

class Collection {
 public:
  explicit Collection(const Options& options) : options_(options) {}

  int Run() {
    if (!Gather()) return ExitUsage;
    ImporterModule module;
    std::string error;
    if (!LoadImporterModule(ImporterModulePath(), module, error)) {
      std::fprintf(stderr, "orcad-import: %s\n", error.c_str());
      return ExitModule;
    }
    if (!PlanOutputs(module)) return ExitUsage;
    if (!MakeScratch()) return ExitFailed;
    Import();
    int worst = ExitImported;
    for (const Design& d : designs_) worst = std::max(worst, d.Exit);
    if (!options_.Quiet) PrintTable();
    if (!options_.WriteLayerMap.empty() && !WriteMergedMap()) worst = std::max(worst, ExitFailed);
    std::error_code ec;
    ForgetScratchFolder();
    fs::remove_all(scratch_, ec);
    return worst;
  }

 private:
  bool Gather() {
    std::vector<std::pair<std::string, fs::path>> found;
    std::vector<fs::path> roots;    // the folder each found design belongs to
    std::vector<fs::path> folders;  // its --recursive FOLDER; empty: given by name
    for (const std::string& file : options_.Files) {
      found.emplace_back(file, PlaceOf(file));
      const fs::path parent = fs::path(file).parent_path();
      roots.push_back(parent.empty() ? fs::path(".") : parent);
      folders.emplace_back();
    }
    for (const std::string& folder : options_.Folders) {
      std::error_code ec;
      if (!fs::is_directory(folder, ec)) {
        std::fprintf(stderr, "orcad-import: --recursive %s: no such folder\n", folder.c_str());
        return false;
      }
      std::vector<fs::path> inside;
      for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
           !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code kind;
        if (it->is_regular_file(kind) && IsDesignName(it->path())) inside.push_back(it->path());
        // Folders are walked as they are, never through a link.
        else if (it->is_symlink(kind) && it->is_directory(kind))
          linkedFolders_.push_back(it->path().string());
        else if (it->is_symlink(kind) && IsDesignName(it->path()))
          brokenLinks_.push_back(it->path().string());
      }
      if (ec) {
        std::fprintf(stderr, "orcad-import: --recursive %s: %s\n", folder.c_str(), ec.message().c_str());
        return false;
      }
      std::sort(inside.begin(), inside.end());
      for (const fs::path& path : inside) {
        found.emplace_back(path.string(), path.lexically_relative(folder));
        roots.push_back(folder);
        folders.push_back(folder);
      }
    }
    std::vector<std::pair<fs::path, std::string>> seen;  // a file, and the path it was first found by
    // A file found as itself wins over a link to it, whichever comes first.
    std::vector<size_t> order(found.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_partition(order.begin(), order.end(), [&](size_t i) {
      std::error_code ec;
      return !fs::is_symlink(found[i].first, ec);
    });
    for (size_t i : order) {
      const auto& [path, place] = found[i];
      std::error_code ec;
      const fs::path same = fs::weakly_canonical(path, ec);
      designs_.push_back({.Path = path, .Relative = place, .Root = roots[i], .Folder = folders[i]});
      // A link to a design found already (or a name given twice) is listed,
      // not imported twice.
      auto first = std::find_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == same; });
      if (first != seen.end()) {
        Settle(designs_.back(), ExitImported, "skipped", "the same file as " + first->second);
        continue;
      }
      seen.emplace_back(same, path);
    }
    std::sort(linkedFolders_.begin(), linkedFolders_.end());
    for (const std::string& link : linkedFolders_) {
      designs_.push_back({.Path = link});
      Settle(designs_.back(), ExitImported, "skipped", "a link to a folder, which is not followed");
    }
    std::sort(brokenLinks_.begin(), brokenLinks_.end());
    for (const std::string& link : brokenLinks_) {
      designs_.push_back({.Path = link});
      Settle(designs_.back(), ExitImported, "skipped", "a link that leads to no file");
    }
    if (found.empty()) {
      std::fprintf(stderr, "orcad-import: no .MAX or .LLB file was found\n");
      return false;
    }
    return true;
  }

  void Settle(Design& d, int exit, const std::string& result, const std::string& why) {
    d.Now = State::Done;
    d.Exit = exit;
    d.Result = result;
    d.Why = why;
  }

  // Sorts out what is not run (missing, foreign or too long) and where the
  // outputs of the others go; two designs whose outputs would meet are
  // refused rather than one overwriting the other.
  bool PlanOutputs(ImporterModule& module) {
    std::map<std::string, std::string> taken;  // a report or document path -> its design
    for (Design& d : designs_) {
      if (d.Now == State::Done) continue;  // settled as it was found
      std::string error;
      if (!CheckInputFile(d.Path, error)) {
        Settle(d, ExitUsage, "refused", error.substr(d.Path.size() + 2));
        continue;
      }
      tarsel::ShortString name(d.Path);
      if (!module.RecognisedPCBFile(&name)) {
        Settle(d, ExitImported, "skipped", "not an OrCAD Layout design");
        continue;
      }
      const bool library = IsLibraryFile(d.Path);
      if (options_.OutputDir.empty()) {
        d.Output = DocumentPathFor(d.Path, library);
      } else {
        const fs::path folder = fs::path(options_.OutputDir) / d.Relative.parent_path();
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
          std::fprintf(stderr, "orcad-import: %s: %s\n", folder.string().c_str(), ec.message().c_str());
          return false;
        }
        d.Output = DocumentPathFor((folder / d.Relative.filename()).string(), library);
      }
      // Someone else's design folder may hold links at the output paths:
      // a collection never writes through one to a place outside the folder
      // it writes into.
      const fs::path into = options_.OutputDir.empty() ? d.Root : fs::path(options_.OutputDir);
      // Nor into a FIFO or a device there, which would hold its import.
      std::string outside;
      for (const std::string& path : OutputsOf(d)) {
        struct stat st;
        if (outside.empty() && platform::IsOtherFile(path) && ::stat(path.c_str(), &st) == 0)
          outside = path + ": " + platform::NotRegularReason(st.st_mode);
        if (outside.empty()) outside = LinkOutside(path, into);
      }
      if (!outside.empty()) {
        Settle(d, ExitUsage, "refused", outside);
        continue;
      }
      bool clash = false;
      for (const std::string& path : {d.Output, KeptReportPathFor(d.Output)}) {
        auto [at, fresh] = taken.emplace(path, d.Path);
        if (!fresh) {
          Settle(d, ExitUsage, "refused", "its outputs would overwrite those of " + at->second);
          clash = true;
          break;
        }
      }
      if (clash) continue;
    }
    return true;
  }

  // Every path the import of d writes to, as its own process will name them.
  std::vector<std::string> OutputsOf(const Design& d) const {
    std::vector<std::string> paths = {d.Output, ReportPathFor(d.Path, d.Output)};
    if (options_.JsonReport) paths.push_back(ReportPathFor(d.Path, d.Output, "report.json"));
    if (options_.Kicad) {
      const fs::path base = fs::path(d.Output).parent_path() / fs::path(d.Path).stem();
      if (IsLibraryFile(d.Path)) {
        paths.push_back(base.string() + ".pretty");
      } else {
        paths.push_back(base.string() + ".kicad_pcb");
        paths.push_back(base.string() + ".kicad_pro");
      }
    }
    return paths;
  }

  bool MakeScratch() {
    std::string error;
    scratch_ = MakeScratchFolder(error);
    if (scratch_.empty()) std::fprintf(stderr, "orcad-import: a scratch folder: %s\n", error.c_str());
    return !scratch_.empty();
  }

  std::string Scratch(size_t index, const char* ending) const {
    return (fs::path(scratch_) / (std::to_string(index) + ending)).string();
  }

  void Start(size_t index) {
    Design& d = designs_[index];
    // The new process gets one FILE and none of the options that make a collection, so it runs as
    // a single import. DesignArgs holds no --output, which is why it is given here.
    std::vector<std::string> args = {ExecutablePath(), "--output", d.Output};
    args.insert(args.end(), options_.DesignArgs.begin(), options_.DesignArgs.end());
    if (!options_.WriteLayerMap.empty()) {
      // Each process writes a map of its own, as with the user's path they would overwrite one
      // another. WriteMergedMap joins them.
      d.MapFile = Scratch(index, ".map.json");
      args.insert(args.end(), {"--write-layer-map", d.MapFile});
    }
    // Behind "--" a path with a leading "-" is not read as an option, and a --kicad at the end of
    // DesignArgs cannot take the path as its value.
    args.insert(args.end(), {"--", d.Path});
    std::string error;
    d.Process = processes_.Start(args, Scratch(index, ".out"), Scratch(index, ".err"), error);
    if (d.Process < 0) {
      Settle(d, ExitModule, "no module", error);
      Report(d);
      return;
    }
    d.Now = State::Running;
  }

  // Takes in the design whose process ended; true when it was imported.
  bool Finish(const ChildProcesses::Ended& ended) {
    for (size_t i = 0; i < designs_.size(); ++i) {
      Design& d = designs_[i];
      if (d.Now != State::Running || d.Process != ended.Id) continue;
      // A process that was killed or lost has no exit status, so it counts as failed.
      const int exit = ended.Exited ? ended.Status : ExitFailed;
      Settle(d, exit, ended.Exited ? ResultOf(exit) : "crashed", "");
      ReadOutcome(d, Slurp(Scratch(i, ".out")));
      d.Err = Slurp(Scratch(i, ".err"));
      Report(d);
      return ended.Exited && exit == ExitImported;
    }
    return false;
  }

  // Fills the free places, waits for one process to end and fills again. With four jobs and five
  // designs of which the first fails, the second still runs alone; once it is imported, the other
  // three run together.
  void Import() {
    size_t total = designs_.size();
    // The designs that are not run are listed first.
    for (Design& d : designs_)
      if (d.Now == State::Done) Report(d);
    // "Save As Defaults" writes the stored layer mapping: those runs have
    // the settings file to themselves.
    const bool saves = options_.Choices.SaveDefaults;
    if (saves && options_.Jobs > 1 && !options_.Quiet)
      std::fprintf(stderr, "orcad-import: --save-defaults: the designs are imported one at a time\n");
    const size_t jobs = saves ? 1 : static_cast<size_t>(options_.Jobs);
    Progress(total);
    // Until one design has been imported the stored mapping may not be
    // written yet: designs run one at a time till then.
    bool mappingWritten = false;
    for (size_t next = 0;;) {
      while (processes_.Running() < (mappingWritten ? jobs : 1) && next < designs_.size()) {
        if (designs_[next].Now == State::Waiting) Start(next);
        ++next;
      }
      if (processes_.Running() == 0) break;
      const ChildProcesses::Ended ended = processes_.WaitAny();
      if (ended.Id < 0) break;
      // Finish must stand first: behind a true mappingWritten it would be skipped, and the design
      // would stay Running with its output unread.
      mappingWritten = Finish(ended) || mappingWritten;
      Progress(total);
    }
    ClearProgress();
  }

  bool Bar() const { return !options_.Quiet && StandardErrorIsTerminal(); }

  void Progress(size_t total) {
    if (!Bar()) return;
    size_t done = 0;
    for (const Design& d : designs_) done += d.Now == State::Done;
    constexpr size_t Width = 30;
    // With 3 of 8 done, 90 / 8 gives 11 marks and 19 blanks. Dividing first would give 0 until the
    // end.
    const size_t filled = total ? done * Width / total : Width;
    std::fprintf(stderr, "\r[%s%s] %zu/%zu designs", std::string(filled, '#').c_str(),
                 std::string(Width - filled, ' ').c_str(), done, total);
    std::fflush(stderr);
  }
  void ClearProgress() {
    if (Bar()) std::fprintf(stderr, "\r\033[K");
  }

  // The design's line as it ends, with what its process wrote to standard
  // error below it.
  void Report(const Design& d) {
    ClearProgress();
    std::string line = d.Path + ": " + d.Result;
    if (!d.Why.empty()) line += " (" + d.Why + ")";
    if (d.Warnings > 0) line += ", " + std::to_string(d.Warnings) + (d.Warnings == 1 ? " warning" : " warnings");
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    // The design's own layer map is a scratch file; its lines name the map given.
    std::string errors = d.Err;
    if (!d.MapFile.empty())
      for (size_t at; (at = errors.find(d.MapFile)) != std::string::npos;)
        errors.replace(at, d.MapFile.size(), "its part of " + options_.WriteLayerMap);
    std::istringstream err(errors);
    for (std::string text; std::getline(err, text);) std::fprintf(stderr, "  %s\n", text.c_str());
    std::fflush(stderr);
  }

  // A design as the table names it: below the folder it was found in.
  std::string TableName(const Design& d) const {
    if (d.Folder.empty() || options_.Folders.size() > 1) return d.Path;
    return d.Relative.string();
  }

  // A design's outputs as the table gives them: the one folder they are in
  // (below --output-dir, or below the folder the design was found in), or
  // their count.
  std::string TableOutputs(const Design& d) const {
    if (d.Outputs.empty()) return "-";
    const fs::path folder = fs::path(d.Outputs.front()).parent_path();
    for (const std::string& o : d.Outputs)
      if (fs::path(o).parent_path() != folder) return std::to_string(d.Outputs.size()) + " files";
    fs::path base = !options_.OutputDir.empty() ? fs::path(options_.OutputDir) : d.Folder;
    fs::path shown = base.empty() ? folder : folder.lexically_relative(base);
    if (shown.empty() || shown.string().rfind("..", 0) == 0) shown = folder;
    std::string text = shown.string();
    if (text.empty() || text == ".") text = ".";
    if (text.back() != '/') text += '/';
    return std::to_string(d.Outputs.size()) + " in " + text;
  }

  // The closing table keeps inside 100 columns: a longer name shows its end.
  void PrintTable() const {
    constexpr size_t Columns = 100;
    std::vector<std::vector<std::string>> rows = {{"Design", "Status", "Warnings", "Outputs"}};
    std::map<std::string, int> counts;
    for (const Design& d : designs_) {
      rows.push_back(
          {TableName(d), d.Result,
           d.Now == State::Done && d.Result != "skipped" && d.Result != "refused" ? std::to_string(d.Warnings) : "-",
           TableOutputs(d)});
      ++counts[d.Result];
    }
    auto cut = [](const std::string& text, size_t width) {
      return text.size() <= width || width < 4 ? text : "..." + text.substr(text.size() - (width - 3));
    };
    std::vector<size_t> width(4, 0);
    for (const auto& row : rows)
      for (size_t c = 0; c < 4; ++c) width[c] = std::max(width[c], row[c].size());
    width[3] = std::min<size_t>(width[3], 32);
    const size_t others = width[1] + width[2] + width[3] + 6;
    width[0] = std::min(width[0], others < Columns - 10 ? Columns - others : size_t{10});
    std::printf("\n");
    for (const auto& row : rows) {
      std::string text;
      for (size_t c = 0; c < 3; ++c) {
        const std::string cell = cut(row[c], width[c]);
        text += cell + std::string(width[c] - cell.size() + 2, ' ');
      }
      std::printf("%s%s\n", text.c_str(), cut(row[3], width[3]).c_str());
    }
    std::string summary = std::to_string(designs_.size()) + " files:";
    bool firstCount = true;
    for (const auto& [result, n] : counts) {
      summary += (firstCount ? " " : ", ") + std::to_string(n) + " " + result;
      firstCount = false;
    }
    std::printf("%s\n", summary.c_str());
  }

  // The layer maps of every design in one: a name keeps the first design's
  // choice, and a different one later is noted.
  bool WriteMergedMap() const {
    LayerMapping merged;
    for (const Design& d : designs_) {
      if (d.MapFile.empty() || !fs::exists(d.MapFile)) continue;
      std::vector<LayerChoice> pairs;
      std::string error;
      if (!ReadLayerMapFile(d.MapFile, pairs, error)) continue;
      for (const LayerChoice& pair : pairs) {
        auto same = std::find_if(merged.begin(), merged.end(),
                                 [&](const auto& m) { return Upper(m.first) == Upper(pair.OrcadLayer); });
        if (same == merged.end()) {
          merged.emplace_back(pair.OrcadLayer, pair.TarselLayer);
        } else if (Upper(same->second) != Upper(pair.TarselLayer)) {
          std::fprintf(stderr, "orcad-import: --write-layer-map: %s: %s keeps \"%s\", not \"%s\"\n", d.Path.c_str(),
                       pair.OrcadLayer.c_str(), same->second.c_str(), pair.TarselLayer.c_str());
        }
      }
    }
    std::string error;
    if (!WriteLayerMapFile(options_.WriteLayerMap, merged, error)) {
      std::fprintf(stderr, "orcad-import: %s\n", error.c_str());
      return false;
    }
    if (!options_.Quiet) std::printf("Layer map: %s\n", options_.WriteLayerMap.c_str());
    return true;
  }

  const Options& options_;
  std::vector<Design> designs_;
  std::vector<std::string> linkedFolders_;  // links to folders met below a --recursive FOLDER
  std::vector<std::string> brokenLinks_;    // links named as designs that lead to no file
  std::string scratch_;
  ChildProcesses processes_;
};

}  // namespace

int RunCollection(const Options& options) { return Collection(options).Run(); }

}  // namespace orcad_import
