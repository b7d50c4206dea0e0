/*
 * Turns the command line into a filled Options and prints the usage, help and version texts.
 * Parsing has two stages: one pass over the arguments stores values and raises local flags, then
 * the checks after the loop weigh the options against each other and pick the mode. The small
 * value parsers share one contract: on bad input they return false, put a message in error and
 * leave their result untouched. During the pass DesignArgs also collects, word for word, the
 * arguments that each design of a collection is to be given. A failed parse can leave Options
 * partly filled, so its contents count only after true.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "app/layer_map_file.h"
#include "host/kicad/kicad_export.h"
#include "host/korvex/inspect.h"

#ifndef ORCAD_IMPORT_VERSION
// Stands in when the build defines no version, so the file still compiles. A build that does
// define it must give a string literal, since PrintVersion hands it to a %s.
#define ORCAD_IMPORT_VERSION "unknown"
#endif

namespace orcad_import {

// The extern declaration in the header gives this const array external linkage; without that
// include it would be private to this source file. The text ends with its own newline because
// UsageError prints it without adding one.
const char Usage[] =
    "usage: orcad-import [options] FILE.MAX|FILE.LLB\n"
    "       orcad-import [options] FILE... [--recursive FOLDER]... [--output-dir DIR] [-j N]\n"
    "       orcad-import [options] --component NAME... FILE\n"
    "       orcad-import [options] --pick [--library]\n"
    "       orcad-import --gui [--output PATH] [--kicad] [mapping options] [FILE]\n"
    "       orcad-import --recognise FILE\n"
    "       orcad-import --help | --version\n"
    "A FILE whose name starts with \"-\" follows \"--\", which ends the options.\n";

// Writes to standard output, unlike UsageError, because here the text is what the user asked for.
void PrintHelp() {
  // The long literal is itself the printf format, so a percent sign added to the help must be
  // written as two. Usage is passed as the argument of the leading %s and is not subject to this.
  std::printf(
      "%s\n"
      "Imports an OrCAD Layout 9 design (.MAX) into a new Tarsel PCB document, or an\n"
      "OrCAD library (.LLB) into a new Tarsel PCB library document, through the\n"
      "OrcadLayoutImporter plug-in: the host creates the plug-in's server module and\n"
      "runs its command \"LoadOrCadPCBLayoutFile\" or \"LoadOrcadPCBLibrary\" with the\n"
      "file, and saves the document as JSON. The translation report (.rpt) is written\n"
      "beside the document. The options stand for what a person does in the importer's\n"
      "dialogs.\n"
      "\n"
      "Inputs:\n"
      "  FILE...              one design, or several: each is imported in turn with the\n"
      "                       same options, one line each as it ends, then a table\n"
      "  --recursive FOLDER   every .MAX and .LLB file (any case) below FOLDER; may be\n"
      "                       repeated. Files the importer does not recognise are\n"
      "                       listed as skipped\n"
      "  -j N, --jobs N       import up to N designs of a collection at once, each in a\n"
      "                       process of its own (the outputs are the same bytes)\n"
      "  --component NAME     import only the footprint NAME of FILE (a library or a\n"
      "                       board), into a new library document of its own, saved as\n"
      "                       NAME.PcbLib.json in the output folder; may be repeated.\n"
      "                       The layer mapping dialog is shown once for all of them\n"
      "  --pick               let the command ask for the file: the file dialog reads\n"
      "                       the path from standard input (an empty line cancels)\n"
      "  --library            with --pick: run the library command\n"
      "  --max-file-size SIZE refuse a FILE larger than SIZE bytes (a K, M or G after\n"
      "                       the number counts in KiB, MiB or GiB; 0: no limit;\n"
      "                       default 256M), before reading it\n"
      "  --                   ends the options: every argument after it is a FILE\n"
      "\n"
      "Layer mapping (the dialog \"OrCAD Layout Importer\"):\n"
      "  --map NAME=LAYER     map every row of the OrCAD layer NAME to the Tarsel layer\n"
      "                       LAYER (a display name such as \"Top Layer\", or \"Not Imported\");\n"
      "                       both without regard to case; may be repeated\n"
      "  --layer-map FILE.json  the same for every pair of a JSON object\n"
      "                       {\"ORCAD NAME\": \"Tarsel layer\", ...}; --map comes after it.\n"
      "                       A name the design lacks is noted on standard error\n"
      "  --auto-map           give every used layer still unmapped a free Tarsel layer by\n"
      "                       its OrCAD layer type: routing the next Mid Layer, plane the\n"
      "                       next Internal Plane, any other the next Mechanical Layer;\n"
      "                       each choice is written to standard error; when none is\n"
      "                       left the import stops. Without --auto-map, --strict-map\n"
      "                       and --skip-unmapped the same is done, and a layer none\n"
      "                       is left for is not imported. With --skip-unmapped it\n"
      "                       maps what it can and leaves the rest out\n"
      "  --strict-map         no automatic mapping: \"OK\" refuses a used layer left\n"
      "                       unmapped, and the import stops naming every such layer\n"
      "  --write-layer-map FILE.json  write the mapping the dialog closed with (for a\n"
      "                       collection: of every design, the first design's choice\n"
      "                       where two differ)\n"
      "  --save-defaults      press \"Save As Defaults\" before accepting\n"
      "  --skip-unmapped      accept with Enter in the layer grid instead of \"OK\": layers\n"
      "                       left unmapped are not imported (\"OK\" refuses them). A layer\n"
      "                       mapped to \"Not Imported\" by --map or --layer-map is left\n"
      "                       out so in any case\n"
      "  --cancel             press \"Cancel\"\n"
      "  --colors             check \"Use OrCAD Color Settings\"\n"
      "  --no-mask-rules      uncheck the solder mask rules box\n"
      "  --no-paste-rules     uncheck the solder paste rules box\n"
      "  --no-via-under-pad   uncheck the via under pad rules box\n"
      "\n"
      "Report:\n"
      "  --detail LEVEL       the report's detail level: Brief, Normal, Full or Detailed\n"
      "                       (None is accepted but the dialog does not offer it)\n"
      "  --no-errors          uncheck \"View Errors\"\n"
      "  --no-warnings        uncheck \"View Warnings\"\n"
      "  --events             check \"View Events\"\n"
      "  --report-format json  also write BOARD.report.json beside the report\n"
      "                       (docs/report-format.md); \"text\" is the default\n"
      "  --view-report        check \"View Report\" on the result dialog (\"Orcad\n"
      "                       Translator\"): the report is printed to standard output\n"
      "\n"
      "Outputs:\n"
      "  --output PATH        write the document as JSON to PATH (default: beside FILE,\n"
      "                       FILE's base name + \".PcbDoc.json\", for a library\n"
      "                       \".PcbLib.json\"); the report goes beside it\n"
      "  --output-dir DIR     a collection's outputs under DIR, in the folders' shape\n"
      "  --svg PATH           also render the document as SVG to PATH\n"
      "  --kicad [PATH]       also export for KiCad 6: a board as BOARD.kicad_pcb and\n"
      "                       BOARD.kicad_pro, a library as NAME.pretty/ with one\n"
      "                       .kicad_mod per footprint (default: beside the JSON;\n"
      "                       PATH is taken when it ends in .kicad_pcb or .pretty or\n"
      "                       is a folder; a collection takes no PATH)\n"
      "  --kicad-layer TARSEL=KICAD  write the Tarsel layer TARSEL (\"Mechanical Layer 3\")\n"
      "                       to the KiCad layer KICAD (\"User.4\", \"F.Fab\",\n"
      "                       \"User.Drawings\") instead of the one its use gives it;\n"
      "                       may be repeated; copper follows the layer stack\n"
      "  --quiet              print only the status line, the report's path and errors\n"
      "\n"
      "Other modes:\n"
      "  --gui [--output PATH] [--kicad] [FILE]\n"
      "                       the import with the dialogs as real windows; without\n"
      "                       FILE the command asks for it in a file dialog. --map,\n"
      "                       --layer-map, --auto-map and --strict-map give the layer\n"
      "                       grid's starting choices (by default a used layer left\n"
      "                       unmapped starts on a layer of its type)\n"
      "  --recognise FILE     tell whether the importer recognises FILE as an OrCAD\n"
      "                       Layout design or library\n"
      "  --version            show the version of orcad-import and of the plug-in\n"
      "  --help               show this text\n"
      "\n"
      "Message boxes are written to standard error, progress bars too when it is a\n"
      "terminal. SOURCE_DATE_EPOCH fixes the report's date and time.\n"
      "\n"
      "Exit status: import: 0 imported, 1 the import failed or was cancelled, or a\n"
      "document or the report could not be written (the system's reason is said);\n"
      "--recognise: 0 recognised, 1 not recognised; 2 usage error, a missing file or\n"
      "a file the importer does not recognise or one larger than --max-file-size; 3 the\n"
      "importer module could not be loaded.\n"
      "A collection exits with the worst status of its designs; skipped files count 0.\n",
      Usage);
}

// The program's own version is printed before the module is loaded, so it appears even when
// loading fails. In that case the loader's message takes the place of the plug-in's description,
// also on standard output, and as nothing is returned the caller cannot tell the two outcomes
// apart.
void PrintVersion() {
  std::printf("orcad-import %s\n", ORCAD_IMPORT_VERSION);
  ImporterModule module;
  std::string error;
  if (LoadImporterModule(ImporterModulePath(), module, error))
    std::printf("%s%s: %s\n", tarsel::ImporterModuleName, ModuleExtension, module.GetPcbImporterDescription());
  else
    std::printf("%s\n", error.c_str());
}

// Returns the status instead of exiting, so a caller can print the message and end with it in one
// return statement. The message comes first and the usage follows it.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "orcad-import: %s\n%s", message.c_str(), Usage);
  return ExitUsage;
}

namespace {

// The sizes are compared first because std::equal is given no end for b and would read past a
// shorter one. The lambda takes unsigned char because std::tolower is undefined for negative
// values, which bytes above 127 can be where char is signed.
bool SameTextNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// A --kicad-layer value: a Tarsel layer's display name (case ignored), "=",
// and a KiCad layer as KiCad writes or shows it. Copper layers are not
// chosen: they follow the board's layer stack.
bool ParseKicadLayer(const std::string& value, kicad::LayerChoices& layers, std::string& error) {
  // Splitting at the last "=" leaves an earlier one in the Tarsel name. "Mechanical Layer
  // 3=User.4" gives "Mechanical Layer 3" and "User.4"; a value with nothing on one side of the
  // sign is refused.
  const size_t eq = value.rfind('=');
  if (eq == std::string::npos || eq == 0 || eq + 1 == value.size()) {
    error = "--kicad-layer needs TARSEL=KICAD, not \"" + value + "\"";
    return false;
  }
  const std::string tarsel = value.substr(0, eq), target = value.substr(eq + 1);
  // Zero means "not found", which works because the layer codes tried start at 1. The loop
  // condition tests code as well, so the search ends at the first name that matches.
  int code = 0;
  for (int l = 1; l <= 82 && !code; ++l)
    if (SameTextNoCase(korvex::ShownLayerName(l), tarsel)) code = l;
  if (!code) {
    error = "--kicad-layer: \"" + tarsel + "\" is no Tarsel layer";
    return false;
  }
  // Copper is codes 1 to 32 and 39 to 54, so of the codes searched 33 to 38 and 55 to 82 can be
  // redirected. The check needs the code, so it has to follow the name lookup.
  if ((code >= 1 && code <= 32) || (code >= 39 && code <= 54)) {
    error = "--kicad-layer: \"" + tarsel + "\" is a copper layer: it follows the layer stack";
    return false;
  }
  // An empty result marks a target that cannot be used. What gets stored below is the name
  // returned here, not the text the user typed.
  const std::string kicadName = kicad::KicadLayerName(target);
  if (kicadName.empty()) {
    error = "--kicad-layer: \"" + target + "\" is no KiCad layer a drawing can go to (F.SilkS, F.Fab, User.2 ...)";
    return false;
  }
  // Stored by layer code, so when the option is repeated for the same Tarsel layer, the later one
  // replaces the earlier.
  layers[code] = kicadName;
  return true;
}

// A --map value, split at its last "=".
bool ParseLayerChoice(const std::string& value, LayerChoice& choice, std::string& error) {
  // With the last "=" as the split, an OrCAD name may contain that sign but a Tarsel layer name
  // may not: "A=B=Top Layer" gives "A=B" and "Top Layer".
  size_t equals = value.rfind('=');
  if (equals == std::string::npos || equals == 0 || equals + 1 == value.size()) {
    error = "--map needs NAME=LAYER, not \"" + value + "\"";
    return false;
  }
  // Neither name is checked here, because the layers are known only once the dialog is open;
  // PlanLayers compares them with its lists. From is left empty, which is how PlanLayers knows to
  // word its messages as "--map" and not "--layer-map".
  choice.OrcadLayer = value.substr(0, equals);
  choice.TarselLayer = value.substr(equals + 1);
  return true;
}

// Stores the spelling of the table, not the user's: "brief" becomes "Brief". Whether the dialog
// offers that level is checked later, in ScriptTranslateDialog, which cancels the import when it
// does not.
bool ParseDetail(const std::string& value, std::string& level, std::string& error) {
  static const char* const Levels[] = {"None", "Brief", "Normal", "Full", "Detailed"};
  for (const char* known : Levels) {
    if (SameTextNoCase(known, value)) {
      level = known;
      return true;
    }
  }
  error = "--detail takes None, Brief, Normal, Full or Detailed, not \"" + value + "\"";
  return false;
}

bool ParseJobs(const std::string& value, int& jobs, std::string& error) {
  char* end = nullptr;
  // strtol leaves end at the first character it could not use, so "12x" stops at "x" and is
  // refused below. A number too large for long comes back as the largest long and fails the upper
  // limit of 256.
  const long n = std::strtol(value.c_str(), &end, 10);
  if (value.empty() || *end != 0 || n < 1 || n > 256) {
    error = "-j takes a number of designs from 1 to 256, not \"" + value + "\"";
    return false;
  }
  jobs = static_cast<int>(n);
  return true;
}

// A --max-file-size value: a number of bytes, or of KiB, MiB or GiB with
// the suffix K, M or G (any case, "B" after it allowed).
bool ParseSize(const std::string& value, int64_t& bytes, std::string& error) {
  // Counts the leading digits; what follows them must be a known suffix in full. "1.5G" has one
  // digit and the suffix ".5G", so fractions are refused, and "-5M" has no leading digit at all.
  size_t digits = 0;
  while (digits < value.size() && std::isdigit(static_cast<unsigned char>(value[digits]))) ++digits;
  std::string suffix = value.substr(digits);
  for (char& c : suffix) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Stays -1 for an unknown suffix, which the check below turns into an error. Otherwise it is the
  // power of two that the number is multiplied by.
  int shift = -1;
  if (suffix.empty() || suffix == "B")
    shift = 0;
  else if (suffix == "K" || suffix == "KB")
    shift = 10;
  else if (suffix == "M" || suffix == "MB")
    shift = 20;
  else if (suffix == "G" || suffix == "GB")
    shift = 30;
  if (digits == 0 || digits > 12 || shift < 0) {
    error = "--max-file-size takes a size such as 1048576, 512K, 300M or 2G, not \"" + value + "\"";
    return false;
  }
  // "300M" has three digits and a shift of 20, so it becomes 300 * 1048576 = 314572800 bytes. "0"
  // stays 0, which stands for no limit.
  bytes = std::stoll(value.substr(0, digits)) << shift;
  return true;
}

}  // namespace

// Expects a freshly made Options: files, folders, components and design arguments are appended to
// what is there. Options may come in nearly any order, since the mode and the layer mapping flags
// are settled after the loop, when it is known what was given.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
  DialogChoices& choices = options.Choices;
  // Kept apart during the loop so that these choices can be put behind those of the layer map
  // file, wherever the two options stand on the command line.
  std::vector<LayerChoice> mapChoices;
  // Raised by options that shape an import, so that --recognise can refuse them. --quiet does not
  // raise it.
  bool importOptions = false;
  // Tells an accept option that was given from the value HowToAccept starts with; without it the
  // first --cancel or --skip-unmapped could look like a conflict.
  bool acceptGiven = false;
  bool recognise = false, gui = false, jobsGiven = false;
  std::vector<std::string> guiRefused;  // options --gui has no use for
  // Takes the next argument and moves the loop's index onto it, so the loop does not parse it
  // again. The argument is taken whatever it looks like: in "--output --svg" the path is "--svg".
  // On failure error is already set and the caller just returns false.
  auto value = [&](size_t& i, std::string& out) {
    if (i + 1 >= args.size()) {
      error = args[i] + " needs a value";
      return false;
    }
    out = args[++i];
    return true;
  };
  // Giving the same option twice is accepted, but --cancel together with --skip-unmapped is
  // refused, since the dialog can be closed in one way only.
  auto accept = [&](Accept how, const std::string& arg) {
    if (acceptGiven && choices.HowToAccept != how) {
      error = arg + " cannot be combined with --cancel or --skip-unmapped";
      return false;
    }
    acceptGiven = true;
    choices.HowToAccept = how;
    return true;
  };
  // Options without a value that set one dialog box. A new one needs a row here and its help text;
  // the loop then also passes it on to the designs of a collection and has --gui refuse it.
  const struct {
    const char* Name;
    bool DialogChoices::*Field;
    bool Value;
  } flags[] = {
      {"--no-errors", &DialogChoices::ViewErrors, false},
      {"--no-warnings", &DialogChoices::ViewWarnings, false},
      {"--events", &DialogChoices::ViewEvents, true},
      {"--colors", &DialogChoices::OrcadColours, true},
      {"--no-mask-rules", &DialogChoices::MaskRules, false},
      {"--no-paste-rules", &DialogChoices::PasteRules, false},
      {"--no-via-under-pad", &DialogChoices::ViaUnderPad, false},
      {"--save-defaults", &DialogChoices::SaveDefaults, true},
      {"--view-report", &DialogChoices::ViewReport, true},
  };
  bool autoMapGiven = false, strictMapGiven = false;

  bool endOfOptions = false;  // after "--" every argument is a FILE
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Remembers where the option starts, because reading a value moves i. The range from first to
    // i is what gets copied into DesignArgs.
    const size_t first = i;
    // Only the first "--" is special. A second one falls through to the branch below and is taken
    // as a FILE of that name.
    if (!endOfOptions && arg == "--") {
      endOfOptions = true;
      continue;
    }
    if (endOfOptions) {
      if (recognise || (gui && !options.Files.empty())) {
        error = "unexpected argument " + arg;
        return false;
      }
      options.Files.push_back(arg);
      continue;
    }
    // Help and version end the parse at once, so later arguments and the checks after the loop are
    // skipped. A mistake earlier on the line is still reported first, and "--help" in the place of
    // an option's value is taken as that value.
    if (arg == "--help" || arg == "-h") {
      options.Run = Mode::Help;
      return true;
    }
    if (arg == "--version") {
      options.Run = Mode::Version;
      return true;
    }
    // Only noted here. Whether the other options suit the window is decided after the loop, so
    // --gui may follow them.
    if (arg == "--gui") {
      gui = true;
      continue;
    }
    if (arg == "--recognise" || arg == "--recognize") {
      if (recognise) {
        error = "only one mode may be given";
        return false;
      }
      if (!options.Files.empty()) {
        error = "unexpected argument " + options.Files.front();
        return false;
      }
      // Tested here and not through value() so that the message can ask for a FILE. The argument
      // is taken as it stands, so a name starting with "-" works without "--".
      if (i + 1 >= args.size()) {
        error = arg + " needs a FILE";
        return false;
      }
      recognise = true;
      options.Files.push_back(args[++i]);
      continue;
    }
    bool isFlag = false;
    for (const auto& flag : flags) {
      if (arg == flag.Name) {
        choices.*flag.Field = flag.Value;
        isFlag = importOptions = true;
      }
    }
    if (isFlag) {
      options.DesignArgs.push_back(arg);
      guiRefused.push_back(arg);
      continue;
    }
    // Not in the flags table because these set local variables, which are combined with the accept
    // options after the loop. They are not added to guiRefused, as the window uses them for its
    // starting choices.
    if (arg == "--auto-map" || arg == "--strict-map") {
      (arg == "--auto-map" ? autoMapGiven : strictMapGiven) = true;
      options.DesignArgs.push_back(arg);
      importOptions = true;
      continue;
    }
    std::string v;
    // A new option is passed on to the designs unless its branch clears this. The branches that do
    // are for options that describe the collection itself (--recursive, --output-dir, -j), concern
    // its merged result (--write-layer-map) or belong to a single import (--output, --svg,
    // --component, --pick, --library).
    bool perDesign = true;  // a collection hands it to each design
    if (arg == "--output" || arg == "-o") {
      if (!value(i, options.Output)) return false;
      perDesign = false;
    } else if (arg == "--svg") {
      if (!value(i, options.Svg)) return false;
      perDesign = false;
    } else if (arg == "--kicad") {
      options.Kicad = true;
      // The path is optional, so the next argument is taken only if it looks like an export
      // target. Otherwise it stays for the next round, where it may be a FILE or another option.
      if (i + 1 < args.size() && kicad::IsExportPath(args[i + 1])) options.KicadPath = args[++i];
    } else if (arg == "--kicad-layer") {
      if (!value(i, v) || !ParseKicadLayer(v, options.KicadLayers, error)) return false;
    } else if (arg == "--map") {
      LayerChoice choice;
      if (!value(i, v) || !ParseLayerChoice(v, choice, error)) return false;
      mapChoices.push_back(choice);
    } else if (arg == "--layer-map") {
      if (!value(i, options.LayerMapFile)) return false;
    } else if (arg == "--write-layer-map") {
      if (!value(i, options.WriteLayerMap)) return false;
      perDesign = false;
    } else if (arg == "--report-format") {
      if (!value(i, v)) return false;
      if (SameTextNoCase(v, "json")) {
        options.JsonReport = true;
      } else if (SameTextNoCase(v, "text")) {
        options.JsonReport = false;
      } else {
        error = "--report-format takes json or text, not \"" + v + "\"";
        return false;
      }
    } else if (arg == "--max-file-size") {
      if (!value(i, v) || !ParseSize(v, options.MaxFileSize, error)) return false;
    } else if (arg == "--detail") {
      if (!value(i, v) || !ParseDetail(v, choices.DetailLevel, error)) return false;
    } else if (arg == "--skip-unmapped") {
      if (!accept(Accept::EnterInGrid, arg)) return false;
    } else if (arg == "--cancel") {
      if (!accept(Accept::Cancel, arg)) return false;
    } else if (arg == "--component") {
      if (!value(i, v)) return false;
      options.Components.push_back(v);
      perDesign = false;
    } else if (arg == "--pick") {
      options.Pick = true;
      perDesign = false;
    } else if (arg == "--library") {
      options.Library = true;
      perDesign = false;
    } else if (arg == "--recursive") {
      if (!value(i, v)) return false;
      options.Folders.push_back(v);
      perDesign = false;
    } else if (arg == "--output-dir") {
      if (!value(i, options.OutputDir)) return false;
      perDesign = false;
    } else if (arg == "-j" || arg == "--jobs" || (arg.rfind("-j", 0) == 0 && arg.size() > 2)) {
      // Accepts "-j 8", "--jobs 8" and "-j8". The second character tells the joined form from the
      // long one: "-j8" gives "8", while "--jobs" has "-" there and reads the next argument.
      if (arg.size() > 2 && arg[1] == 'j')
        v = arg.substr(2);
      else if (!value(i, v))
        return false;
      if (!ParseJobs(v, options.Jobs, error)) return false;
      jobsGiven = true;
      perDesign = false;
    } else if (arg == "--quiet" || arg == "-q") {
      // Skips the bookkeeping below, so --quiet also goes with --recognise and --gui, and it is
      // not put into DesignArgs.
      options.Quiet = true;
      continue;
    } else if (!arg.empty() && arg[0] == '-') {
      error = "unknown option " + arg;
      return false;
    } else {
      if (recognise || (gui && !options.Files.empty())) {
        error = "unexpected argument " + arg;
        return false;
      }
      options.Files.push_back(arg);
      continue;
    }
    // Copies the option with its value, if it took one. For "--detail Full" at positions 3 and 4,
    // first is 3 and i is 4, so the range [3, 5) holds both. arg is a reference to the element at
    // first, so it still names the option after i has moved.
    if (perDesign) options.DesignArgs.insert(options.DesignArgs.end(), args.begin() + first, args.begin() + i + 1);
    // The window takes the outputs and the layer choices (as its starting ones).
    if (arg != "--output" && arg != "-o" && arg != "--kicad" && arg != "--map" && arg != "--layer-map")
      guiRefused.push_back(arg);
    importOptions = true;
  }

  // Read once after the loop, so of several --layer-map options the last one counts. A file that
  // cannot be used ends the parse here, before a design of a collection is started.
  if (!options.LayerMapFile.empty() && !ReadLayerMapFile(options.LayerMapFile, choices.Layers, error)) return false;
  // PlanLayers works through the list in order and a later choice for a row overrides an earlier
  // one. If the file maps TOP to "Mid Layer 1" and --map says TOP=Top Layer, the row ends on "Top
  // Layer".
  choices.Layers.insert(choices.Layers.end(), mapChoices.begin(), mapChoices.end());

  // Layers still unmapped get a layer by their type unless the user asked
  // for the dialog's refusal or for leaving them out.
  if (strictMapGiven && (autoMapGiven || (acceptGiven && choices.HowToAccept == Accept::EnterInGrid))) {
    error = std::string("--strict-map cannot be combined with ") + (autoMapGiven ? "--auto-map" : "--skip-unmapped");
    return false;
  }
  choices.StrictMap = strictMapGiven;
  // Mapping by type is on with --auto-map, and also when "OK" is to be pressed without
  // --strict-map. With --skip-unmapped or --cancel alone it is off.
  choices.AutoMap = autoMapGiven || (!strictMapGiven && choices.HowToAccept == Accept::Ok);
  // Separates the default from an explicit --auto-map when no free layer is left. By default
  // PlanLayers leaves the layer out with a note; with --auto-map it lists the layer as unmapped,
  // so "OK" is refused and the import stops, unless --skip-unmapped is given too.
  choices.LeaveOutWhenFull = choices.AutoMap && !autoMapGiven;

  if (gui) {
    if (recognise) {
      error = "only one mode may be given";
      return false;
    }
    // Names the first refused option in command line order. Since this list must be empty, the
    // checks further down on --pick, --component or a collection do not matter for the window.
    if (!guiRefused.empty()) {
      error = "--gui takes no option " + guiRefused.front();
      return false;
    }
    options.Run = Mode::Gui;
    return true;
  }
  if (recognise) {
    if (importOptions) {
      error = "--recognise takes no import options";
      return false;
    }
    options.Run = Mode::Recognise;
    return true;
  }
  // --output-dir or -j makes a collection even of a single FILE, so "-j 4 A.MAX" runs as one and
  // then refuses --output.
  const bool collection =
      options.Files.size() > 1 || !options.Folders.empty() || !options.OutputDir.empty() || jobsGiven;
  // The test on Files is needed besides collection because a single FILE alone is not one.
  // --recursive, --output-dir and -j are caught through collection.
  if (options.Pick && (!options.Files.empty() || !options.Components.empty() || collection)) {
    error = "--pick takes neither a FILE nor --component";
    return false;
  }
  if (options.Library && !options.Pick) {
    error = "--library goes with --pick (a FILE's extension tells its kind)";
    return false;
  }
  if (!options.Components.empty() && !options.Svg.empty()) {
    error = "--svg cannot be combined with --component";
    return false;
  }
  if (collection) {
    // Goes through the options that name one output or one design and reports the first that was
    // given, in the order of this table. --kicad without a PATH is not among them and stays
    // allowed.
    for (const auto& [given, what] :
         {std::pair{!options.Output.empty(), "--output (use --output-dir)"}, std::pair{!options.Svg.empty(), "--svg"},
          std::pair{!options.KicadPath.empty(), "--kicad PATH"}, std::pair{!options.Components.empty(), "--component"},
          std::pair{choices.ViewReport, "--view-report"}}) {
      if (given) {
        error = std::string(what) + " takes a single design, not a collection";
        return false;
      }
    }
    options.Run = Mode::Collection;
    return true;
  }
  if (options.Files.empty() && !options.Pick) {
    error = "no FILE given";
    return false;
  }
  // Reaching this point means there is either exactly one FILE or --pick, not both: more files
  // would have made a collection, and --pick with a FILE was refused above.
  options.Run = Mode::Import;
  return true;
}

}  // namespace orcad_import
