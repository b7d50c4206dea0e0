// orcad-import with many designs (FILE..., --recursive, --output-dir, -j)
// and the layer mapping options made for them (--auto-map, --layer-map,
// --write-layer-map).
#include <pty.h>

#include <map>
#include <sstream>

#include "cli_fixture.h"
#include "maxwriter/max_builder.h"

namespace {

using namespace cli;
using fixture::MaxFileBuilder;
namespace fs = std::filesystem;

// Builds the input files for runs over many designs. Everything is placed below the fixture's
// folder, which is new for each test and removed afterwards, so tests can reuse the same names.
class OrcadImportCollection : public OrcadImport {
 protected:
  // Takes a target relative to the test's folder and returns the full path to hand to the program.
  // copy_file throws when the target exists, so a target can be used once in a test.
  std::string Copy(const std::string& from, const std::string& to) {
    const fs::path target = fs::path(folder) / to;
    fs::create_directories(target.parent_path());
    fs::copy_file(from, target);
    return target.string();
  }
  // A design whose planes carry names the stored mapping does not know, with
  // a copper pour of the net GND on the plane MASA.
  std::string RenamedPlanes(const std::string& to) {
    MaxFileBuilder b;
    b.Start({.inchFactor = 1.0 / 1000, .xMax = 1000, .yMax = 1000});
    b.NamedLayer("Conn", 0).NamedLayer("TOP", 1).NamedLayer("BOTTOM", 1);
    // The order of the layers matters: counted from 0 they are Conn, TOP, BOTTOM, MASA, so the
    // obstacle's layer 3 below is MASA. The tests of --auto-map see type 2 as "Plane" and type 4
    // as "Documentation", and rely on ALIMENTARE and SEMNE following in this order.
    b.NamedLayer("MASA", 2).NamedLayer("ALIMENTARE", 2).NamedLayer("SEMNE", 4);
    b.Name("GND").Net({.minWidth = 10, .stdWidth = 10, .maxWidth = 10});
    // A square from 100 to 900 inside the board's 1000 by 1000. The first point is repeated at the
    // end to close the outline, and the corners agree with x1 to y2.
    b.Name("POUR").Obstacle({.x1 = 100,
                             .y1 = 100,
                             .x2 = 900,
                             .y2 = 900,
                             .width = 10,
                             .layer = 3,
                             .type = 1,
                             .net = 1,
                             .points = {{100, 100}, {900, 100}, {900, 900}, {100, 900}, {100, 100}}});
    b.Name("GND").Attribute({.kind = 12, .majorKind = 11, .minorKind = 6, .majorId = 1, .minorId = 3});
    b.EndOfFile();
    const fs::path target = fs::path(folder) / to;
    fs::create_directories(target.parent_path());
    return b.WriteTo(target.string());
  }
  // Every file below a folder, by its path relative to it.
  std::map<std::string, std::string> Files(const std::string& root) {
    // A map keeps the names sorted, so a listing can be compared with a fixed list whatever order
    // the directory is read in. Folders themselves are left out, so an empty one goes unnoticed.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
      if (entry.is_regular_file()) files[entry.path().lexically_relative(root).string()] = Slurp(entry.path().string());
    return files;
  }
  // A folder of designs: two boards and a library in sub-folders, one board
  // that breaks off, one foreign file with a design's extension and a text.
  std::string Collection() {
    const std::string root = folder + "/designs";
    Copy(EXAMPLES_DIR "/DEMO.MAX", "designs/DEMO.MAX");
    Copy(EXAMPLES_DIR "/DEMOLIB.LLB", "designs/libs/DEMOLIB.LLB");
    // This call also creates designs/old, which the two files written there below need; keep it
    // before them. The lower-case extension checks that .max is collected like .MAX.
    RenamedPlanes("designs/old/1999/RO.max");
    MaxFileBuilder cut;
    cut.Start({.inchFactor = 1.0 / 1000}).NamedLayer("TOP", 1).Truncated(11, 44, 12);
    cut.WriteTo(root + "/old/CUT.MAX");
    // The extension brings the file into the run and its content takes it out again, so it has to
    // be counted as skipped. README.txt is not even looked at.
    std::ofstream(root + "/old/scene.max", std::ios::binary) << "3ds scene, not a board";
    std::ofstream(root + "/README.txt") << "boards of 1999";
    return root;
  }
};

TEST_F(OrcadImportCollection, AFolderImportsEveryDesignAndListsWhatItSkipped) {
  const std::string root = Collection();
  const std::string out = folder + "/out";
  // RO.max has layers the stored mapping does not know; --skip-unmapped lets it go through without
  // them.
  Outcome run = Start({"--recursive", root, "--output-dir", out, "--skip-unmapped"});
  EXPECT_EQ(run.Status, 1) << "the broken board is the worst: " << run.Err;
  for (const std::string& line :
       {root + "/DEMO.MAX: imported\n", root + "/libs/DEMOLIB.LLB: imported\n", root + "/old/CUT.MAX: failed\n",
        root + "/old/scene.max: skipped (not an OrCAD Layout design)\n"})
    EXPECT_NE(run.Out.find(line), std::string::npos) << line << run.Out;
  EXPECT_EQ(run.Out.find("README"), std::string::npos) << "only .MAX and .LLB files are designs";
  EXPECT_NE(run.Out.find("Design"), std::string::npos);
  // The three imported are DEMO.MAX, DEMOLIB.LLB and RO.max, the failed one is CUT.MAX and the
  // skipped one scene.max: 3 + 1 + 1 = 5. The text file is not part of the count.
  EXPECT_NE(run.Out.find("5 files: 1 failed, 3 imported, 1 skipped\n"), std::string::npos) << run.Out;
  // The folders' shape under --output-dir; nothing beside the designs.
  std::map<std::string, std::string> files = Files(out);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) names.push_back(name);
  // In byte order, as the map gives them: capitals come before small letters and "old/1999" before
  // "old/CUT". The broken board leaves a report but no document, the skipped file leaves nothing,
  // and a library's document is a PcbLib.
  EXPECT_EQ(names,
            (std::vector<std::string>{"DEMO.PcbDoc.json", "DEMO.rpt", "libs/DEMOLIB.PcbLib.json", "libs/DEMOLIB.rpt",
                                      "old/1999/RO.PcbDoc.json", "old/1999/RO.rpt", "old/CUT.rpt"}));
  EXPECT_FALSE(fs::exists(root + "/DEMO.rpt"));
  // The same design alone gives the same bytes.
  Outcome alone = Start({root + "/DEMO.MAX", "--quiet", "--output", folder + "/DEMO.PcbDoc.json"});
  // Stops here on failure, because Slurp gives an empty string for a file that is not there and
  // the comparison would then say little.
  ASSERT_EQ(alone.Status, 0) << alone.Err;
  EXPECT_EQ(Slurp(folder + "/DEMO.PcbDoc.json"), files["DEMO.PcbDoc.json"]);
}

TEST_F(OrcadImportCollection, ParallelRunsWriteTheSameBytes) {
  const std::string root = Collection();
  // Start fixes SOURCE_DATE_EPOCH for both runs, so a date in the reports cannot make them differ.
  Outcome one = Start({"--recursive", root, "--output-dir", folder + "/one", "--auto-map", "--report-format", "json",
                       "--events", "--quiet"});
  Outcome four = Start({"-j", "4", "--recursive", root, "--output-dir", folder + "/four", "--auto-map",
                        "--report-format", "json", "--events", "--quiet"});
  EXPECT_EQ(one.Status, 1) << one.Err;
  EXPECT_EQ(four.Status, 1) << four.Err;
  std::map<std::string, std::string> a = Files(folder + "/one"), b = Files(folder + "/four");
  // Three whole designs with document, report and JSON report give 9, and the broken board adds
  // its report and JSON report: 11.
  EXPECT_EQ(a.size(), 11u) << "three files of each design, the broken one without its document";
  ASSERT_EQ(a.size(), b.size());
  for (auto& [name, bytes] : a) {
    // The JSON report names its outputs, in their own folders.
    for (size_t at; (at = bytes.find(folder + "/one/")) != std::string::npos;)
      bytes.replace(at, folder.size() + 5, folder + "/four/");
    // A plain comparison prints the file's name on failure and not two whole documents. Indexing b
    // with a name it lacks gives an empty string, which shows up as a difference.
    EXPECT_TRUE(bytes == b[name]) << name;
  }
}

TEST_F(OrcadImportCollection, FilesNamedOnTheCommandLine) {
  const std::string demo = Copy(EXAMPLES_DIR "/DEMO.MAX", "DEMO.MAX");
  // The library is copied under the board's stem on purpose, so that both lead to DEMO.rpt.
  const std::string library = Copy(EXAMPLES_DIR "/DEMOLIB.LLB", "DEMO.LLB");
  const std::string missing = folder + "/GONE.MAX";
  // Also checks that -j takes its number without a space and may stand after the files. With two
  // workers the design named first must still be the one that keeps its outputs.
  Outcome run = Start({demo, library, missing, "-j2"});
  EXPECT_EQ(run.Status, 2) << "a missing file is the worst";
  EXPECT_NE(run.Out.find(missing + ": refused (No such file or directory)\n"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find(demo + ": imported\n"), std::string::npos) << run.Out;
  // DEMO.MAX and DEMO.LLB would write the same report: the second is refused.
  EXPECT_NE(run.Out.find(library + ": refused (its outputs would overwrite those of " + demo + ")"), std::string::npos)
      << run.Out;
  // The library's document has a name of its own that clashes with nothing. Its absence shows that
  // the design is refused as a whole, not just its report.
  EXPECT_FALSE(fs::exists(folder + "/DEMO.PcbLib.json"));
}

TEST_F(OrcadImportCollection, OptionsForOneDesignAreRefused) {
  // The first four give a file name or a viewer that can serve one design only, the last asks for
  // no workers at all. The type is spelled out for each element because the loop cannot deduce it
  // from nested braces.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"a.max", "b.max", "--output", "x.json"},
                                               std::vector<std::string>{"--recursive", folder, "--svg", "x.svg"},
                                               std::vector<std::string>{"a.max", "b.max", "--view-report"},
                                               std::vector<std::string>{"a.max", "b.max", "--kicad", "x.kicad_pcb"},
                                               std::vector<std::string>{"a.max", "-j", "0"}}) {
    Outcome run = Start(args);
    // The last argument is printed to tell which of the cases failed.
    EXPECT_EQ(run.Status, 2) << args.back();
    EXPECT_NE(run.Err.find("usage: orcad-import"), std::string::npos) << run.Err;
  }
  // Here the command line is well formed and the folder is what is missing, so the text looked for
  // is the reason and not the usage line.
  Outcome none = Start({"--recursive", folder + "/nowhere"});
  EXPECT_EQ(none.Status, 2);
  EXPECT_NE(none.Err.find("no such folder"), std::string::npos) << none.Err;
}

TEST_F(OrcadImportCollection, AutoMapGivesRenamedPlanesFreeLayersAsAPersonWould) {
  const std::string file = RenamedPlanes("RO.MAX");
  Outcome skipped = Start({file, "--quiet", "--skip-unmapped", "--output", folder + "/skip.json"});
  ASSERT_EQ(skipped.Status, 0) << skipped.Err;
  // The test is turned round: the text of an empty list must not occur, because the pour on the
  // skipped layer has to be listed there.
  EXPECT_EQ(Slurp(folder + "/skip.json").find("\"unplacedNetMembers\": []"), std::string::npos)
      << "without --auto-map the pour on MASA is not put on the board";

  Outcome run = Start({file, "--quiet", "--auto-map", "--events", "--detail", "Full", "--report-format", "json"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  // The whole of standard error, in the order of the design's layers. The planes take the first
  // two internal planes and the documentation layer the first mechanical one. Conn, TOP and BOTTOM
  // have a mapping already and get no line.
  EXPECT_EQ(run.Err,
            "orcad-import: MASA (Plane) mapped by its type to Internal Plane 1\n"
            "orcad-import: ALIMENTARE (Plane) mapped by its type to Internal Plane 2\n"
            "orcad-import: SEMNE (Documentation) mapped by its type to Mechanical Layer 1\n");
  const std::string report = Slurp(folder + "/RO.rpt");
  EXPECT_NE(report.find("Orcad Layer MASA mapped to Tarsel Layer Internal Plane 1"), std::string::npos);
  EXPECT_NE(report.find("Orcad Layer SEMNE mapped to Tarsel Layer Mechanical Layer 1"), std::string::npos);
  // The value is the minWidth that RenamedPlanes gives the net GND; the line is looked for in a
  // report made with --detail Full.
  EXPECT_NE(report.find("    Minimum Width      : 10"), std::string::npos)
      << "the detail level chosen holds after the boxes of \"OK\"";
  // Without --output the files lie beside the design under its own stem. An entry of the JSON
  // report holds both names and the number of the Tarsel layer.
  EXPECT_NE(
      Slurp(folder + "/RO.report.json").find("{\"orcad\": \"MASA\", \"tarsel\": \"Internal Plane 1\", \"layer\": 39}"),
      std::string::npos);
  EXPECT_NE(Slurp(folder + "/RO.PcbDoc.json").find("\"unplacedNetMembers\": []"), std::string::npos);

  // The layers a design maps itself are not touched; --map comes first.
  Outcome mapped = Start({file, "--quiet", "--auto-map", "--map", "MASA=Internal Plane 3"});
  ASSERT_EQ(mapped.Status, 0) << mapped.Err;
  EXPECT_EQ(mapped.Err.find("MASA"), std::string::npos) << mapped.Err;
  EXPECT_NE(mapped.Err.find("ALIMENTARE (Plane) mapped by its type to Internal Plane 1"), std::string::npos)
      << mapped.Err;
}

TEST_F(OrcadImportCollection, AutoMapRunsOutOfLayersAsTheDialogSays) {
  MaxFileBuilder b;
  b.Start({.inchFactor = 1.0 / 1000, .xMax = 1000, .yMax = 1000});
  b.NamedLayer("Conn", 0).NamedLayer("TOP", 1).NamedLayer("BOTTOM", 1);
  // Seventeen documentation layers for sixteen mechanical ones: DOC0 gets Mechanical Layer 1,
  // DOC15 gets Mechanical Layer 16, and DOC16 is the one left over.
  for (int i = 0; i < 17; ++i) b.NamedLayer("DOC" + std::to_string(i), 4);
  b.EndOfFile();
  const std::string file = b.WriteTo(folder + "/DOCS.MAX");
  Outcome run = Start({file, "--quiet", "--auto-map"});
  // With --auto-map alone a used layer without a place stops the import, and the status is that of
  // a failed design, not of a wrong command line.
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("DOC15 (Documentation) mapped by its type to Mechanical Layer 16\n"), std::string::npos)
      << run.Err;
  // Both lines are matched as one string, so the reason for stopping must follow directly on the
  // layer that found no place, and the advice must name both ways on.
  EXPECT_NE(run.Err.find("orcad-import: no free Tarsel layer is left for DOC16 (Documentation)\n"
                         "orcad-import: the import stopped: this used OrCAD layer has no Tarsel layer: "
                         "DOC16 (Documentation). No free layer of its type is left. To go on, name one for "
                         "each with --map NAME=LAYER, or leave it out with --skip-unmapped\n"),
            std::string::npos)
      << run.Err;
  // Without a mapping option the import goes on without it.
  Outcome bare = Start({file, "--quiet", "--events"});
  // The same shortage is no failure here: the message ends with "it is not imported" and the
  // status is 0. A script that needs complete boards has to ask for --auto-map.
  EXPECT_EQ(bare.Status, 0) << bare.Err;
  EXPECT_NE(bare.Err.find("orcad-import: no free Tarsel layer is left for DOC16 (Documentation); it is not imported\n"),
            std::string::npos)
      << bare.Err;
  EXPECT_NE(Slurp(folder + "/DOCS.rpt").find("Orcad Layer DOC16 is not imported"), std::string::npos);
  // --skip-unmapped takes away the stop that --auto-map alone causes, so the two together end with
  // 0.
  Outcome skip = Start({file, "--quiet", "--auto-map", "--skip-unmapped", "--events"});
  EXPECT_EQ(skip.Status, 0) << skip.Err;
  EXPECT_NE(Slurp(folder + "/DOCS.rpt").find("Orcad Layer DOC16 is not imported"), std::string::npos);
}

TEST_F(OrcadImportCollection, ALayerMapWrittenOnceServesAWholeFolder) {
  const std::string root = folder + "/designs";
  RenamedPlanes("designs/A.MAX");
  RenamedPlanes("designs/deeper/B.MAX");
  const std::string map = folder + "/layers.json";
  // The layer is given in small letters, and the file written below has it as "Mechanical Layer
  // 9": the case does not matter on input, and the output uses the dialog's spelling.
  Outcome first =
      Start({root + "/A.MAX", "--quiet", "--auto-map", "--map", "SEMNE=mechanical layer 9", "--write-layer-map", map});
  ASSERT_EQ(first.Status, 0) << first.Err;
  const std::string written = Slurp(map);
  // The file lists the design's layers in their own order, including those such as Conn and TOP
  // that needed neither --map nor --auto-map.
  EXPECT_NE(written.find("{\n  \"Conn\": \"Connect Layer\",\n  \"TOP\": \"Top Layer\",\n"), std::string::npos)
      << written;
  EXPECT_NE(written.find("  \"MASA\": \"Internal Plane 1\",\n  \"ALIMENTARE\": \"Internal Plane 2\",\n"
                         "  \"SEMNE\": \"Mechanical Layer 9\"\n}\n"),
            std::string::npos)
      << written;
  // An edit, then the folder with it: "OK" takes every design as it is.
  std::string edited = written;
  // Old and new text are both 16 characters long. The small letters are meant: the map file has to
  // accept them as --map does.
  edited.replace(edited.find("Internal Plane 2"), 16, "internal plane 4");
  std::ofstream(map, std::ios::binary | std::ios::trunc) << edited;
  // No --auto-map this time, so the file has to supply the layers by itself, for the design in the
  // sub-folder as well.
  Outcome all = Start({"--recursive", root, "--layer-map", map, "--events", "--quiet"});
  ASSERT_EQ(all.Status, 0) << all.Out << all.Err;
  EXPECT_EQ(all.Err, "") << "names a design lacks are no news";
  for (const std::string& report : {root + "/A.rpt", root + "/deeper/B.rpt"})
    EXPECT_NE(Slurp(report).find("Orcad Layer ALIMENTARE mapped to Tarsel Layer Internal Plane 4"), std::string::npos)
        << report;
  // The mapping of a folder run, in one file.
  const std::string merged = folder + "/merged.json";
  Outcome again = Start({"--recursive", root, "--layer-map", map, "--write-layer-map", merged, "--quiet"});
  ASSERT_EQ(again.Status, 0) << again.Err;
  // Both designs have the same layers, and the merged file must list each name once. replace
  // changes the edited text in place and returns it, so the expected bytes are the edit with the
  // plane's name back in the dialog's spelling.
  EXPECT_EQ(Slurp(merged), edited.replace(edited.find("internal plane 4"), 16, "Internal Plane 4"));
}

// On a terminal a bar over the designs runs on standard error, and is
// cleared before each design's line.
TEST_F(OrcadImportCollection, AProgressBarRunsOnATerminal) {
  const std::string a = Copy(EXAMPLES_DIR "/DEMO.MAX", "A.MAX");
  const std::string b = Copy(EXAMPLES_DIR "/DEMO.MAX", "B.MAX");
  int terminal = -1;
  // Start sends the output to files, where no terminal is seen. forkpty gives the child a
  // pseudo-terminal as its standard streams, and the parent reads both output streams mixed from
  // one descriptor.
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Start is not used here, so the child has to keep the settings file inside the test by
    // itself.
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    execl(ORCAD_IMPORT_PATH, ORCAD_IMPORT_PATH, a.c_str(), b.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit ends the child at once, so the copy of the test program
    // does not go on to run further tests.
    _exit(127);
  }
  std::string seen;
  char buffer[4096];
  // Reading comes before waitpid: a child that fills the terminal's buffer would block, and
  // waiting for it first would never end. When the child is gone Linux reports an error instead of
  // an end of file, so the loop stops on -1 as well as on 0.
  for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;) seen.append(buffer, static_cast<size_t>(n));
  int status = 0;
  waitpid(pid, &status, 0);
  close(terminal);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
  EXPECT_NE(seen.find("] 0/2 designs"), std::string::npos) << seen;
  EXPECT_NE(seen.find("] 2/2 designs"), std::string::npos) << seen;
  // The carriage return goes back to the first column and ESC [ K clears to the end of the line,
  // so nothing of the bar is left beside the result. The check stops before the line's end, which
  // a terminal may turn into "\r\n".
  EXPECT_NE(seen.find("\r\033[K" + a + ": imported"), std::string::npos) << seen;
}

// Name becomes part of the test's name, so it must be unique and hold nothing but letters, digits
// and underscores. Text is the map file's content; as a C string it cannot carry a NUL byte, so
// that case has a test of its own below.
struct BadMap {
  const char* Name;
  const char* Text;
  const char* Says;
};

class OrcadImportBadLayerMap : public OrcadImportCollection, public ::testing::WithParamInterface<BadMap> {};

TEST_P(OrcadImportBadLayerMap, IsAUsageErrorNamingTheFault) {
  const std::string map = Write("map.json", GetParam().Text);
  // A design that imports well, so the map is the only thing that can fail.
  const std::string demo = Copy(EXAMPLES_DIR "/DEMO.MAX", "DEMO.MAX");
  Outcome run = Start({demo, "--layer-map", map});
  EXPECT_EQ(run.Status, 2);
  // The expected text must follow directly after the file's path, which ties the message to this
  // map.
  EXPECT_NE(run.Err.find("--layer-map " + map + ": " + GetParam().Says), std::string::npos) << run.Err;
  // No document means that the map is judged before the design is imported.
  EXPECT_FALSE(fs::exists(folder + "/DEMO.PcbDoc.json"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, OrcadImportBadLayerMap,
    ::testing::Values(
        BadMap{"NoObject", "[\"TOP\"]", "the file must hold one JSON object"},
        BadMap{"NotAString", "{\"TOP\": 1}", "a string in double quotes expected"},
        BadMap{"Unclosed", "{\"TOP\": \"Top Layer}", "a string is not closed"},
        BadMap{"SecondLine", "{\"TOP\": \"Top Layer\"\n \"GND\"}", "\",\" or \"}\" expected (line 2)"},
        BadMap{"Trailing", "{} {}", "nothing may follow the object"},
        BadMap{"WideCharacter", "{\"TOP\\u0100\": \"Top Layer\"}",
               "only characters U+0001 to U+00FF fit a layer name (line 1)"},
        BadMap{"UnknownTarselLayer", "{\"TOP\": \"Top Floor\"}",
               "TOP=Top Floor: \"Top Floor\" is not a Tarsel layer the dialog offers"},
        BadMap{"Empty", "", "the file must hold one JSON object"},
        BadMap{"NoColon", "{\"TOP\"\n \"Top Layer\"}", "\":\" expected (line 2)"},
        BadMap{"ObjectAsValue", "{\"TOP\": {}}", "a string in double quotes expected"},
        BadMap{"TrailingComma", "{\"TOP\": \"Top Layer\",}", "a string in double quotes expected"},
        BadMap{"NumberOnLineThree", "{\n\"TOP\": \"Top Layer\",\n\"GND\": 2}",
               "a string in double quotes expected (line 3)"},
        BadMap{"ControlCharacter", "{\"TO\tP\": \"Top Layer\"}", "a control character inside a string"},
        BadMap{"UnknownEscape", "{\"TO\\qP\": \"Top Layer\"}", "unknown escape \\q"},
        BadMap{"ShortUnicodeEscape", "{\"TO\\u00zz\": \"Top Layer\"}", "\\u needs four hexadecimal digits"},
        BadMap{"NotUtf8", "{\"\xc9TCH\": \"Top Layer\"}", "only characters U+0001 to U+00FF fit a layer name"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A file an editor saved with a byte order mark is read as without it; a
// NUL byte does not end the file, and what follows it is refused.
TEST_F(OrcadImportCollection, ALayerMapIsReadFromItsFirstByteToItsLast) {
  const std::string demo = Copy(EXAMPLES_DIR "/DEMO.MAX", "DEMO.MAX");
  // The unknown layer is deliberate: the complaint about "Top Floor" shows that the object behind
  // the three bytes of the mark was read.
  const std::string marked = Write("marked.json", "\xef\xbb\xbf{\"TOP\": \"Top Floor\"}");
  Outcome run = Start({demo, "--layer-map", marked, "--quiet"});
  EXPECT_EQ(run.Status, 2);
  EXPECT_NE(run.Err.find("--layer-map " + marked + ": TOP=Top Floor: \"Top Floor\" is not a Tarsel layer"),
            std::string::npos)
      << run.Err;
  const std::string cut = Write("cut.json", std::string("{\"TOP\": \"Top Layer\"}\n\0{\"GND\": \"Top Floor\"}", 42));
  run = Start({demo, "--layer-map", cut, "--quiet"});
  EXPECT_EQ(run.Status, 2);
  EXPECT_NE(run.Err.find("--layer-map " + cut + ": nothing may follow the object (line 2)"), std::string::npos)
      << run.Err;
}

TEST_F(OrcadImportCollection, ALayerMapKeepsLatinOneNamesAndCheckedLayers) {
  const std::string demo = Copy(EXAMPLES_DIR "/DEMO.MAX", "DEMO.MAX");
  // "\u00c9" is the byte 0xC9 of the importer's 8-bit names, in both spellings.
  const std::string map = Write("map.json", "{\"\\u00c9TCH\": \"Top Layer\", \"\xc3\x89X\": \"Top Floor\"}");
  Outcome run = Start({demo, "--layer-map", map, "--quiet"});
  EXPECT_EQ(run.Status, 2);
  // The two UTF-8 bytes C3 89 come back as the single byte C9, which shows that the name was
  // converted before it was used.
  EXPECT_NE(run.Err.find("--layer-map " + map + ": \xc9X=Top Floor: \"Top Floor\" is not a Tarsel layer"),
            std::string::npos)
      << run.Err;
}

// The real designs in one run: every board and library is imported, and
// with --auto-map nothing that lies on a used layer is left off the board.
TEST_F(OrcadImportCollection, EveryRealDesignInOneRun) {
  const char* realdata = std::getenv("IMPORTER_REALDATA");
  // The pointer is tested first, since a path cannot be made from null.
  if (!realdata || !fs::is_directory(realdata)) GTEST_SKIP() << "no real designs";
  const std::string out = folder + "/out";
  Outcome run =
      Start({"--recursive", realdata, "--output-dir", out, "--auto-map", "--skip-unmapped", "-j", "4", "--quiet"});
  EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
  EXPECT_EQ(run.Out.find("failed"), std::string::npos) << run.Out;
  int boards = 0;
  for (const auto& [name, bytes] : Files(out)) {
    // Libraries give .PcbLib.json and reports end otherwise, so just the boards' documents are
    // checked for pours left out.
    if (name.find(".PcbDoc.json") == std::string::npos) continue;
    ++boards;
    EXPECT_NE(bytes.find("\"unplacedNetMembers\": []"), std::string::npos) << name;
  }
  // With no boards found the loop above would check nothing and pass; this makes a nearly empty
  // folder fail.
  EXPECT_GT(boards, 10);
}

// The closing table fits a terminal: names below the folder given (the end
// of a longer one), the outputs as their folder; no scratch path of the
// collection shows in a message.
TEST_F(OrcadImportCollection, TheClosingTableFitsInsideAHundredColumns) {
  const std::string root = Collection();
  // Below the folder given, this name has 70 + 1 + 40 + 1 + 8 = 120 characters, more than a whole
  // line of the table may have, so it has to be shortened.
  const std::string deep = "designs/" + std::string(70, 'd') + "/" + std::string(40, 'e') + "/LONG.MAX";
  RenamedPlanes(deep);
  const std::string out = folder + "/out";
  const std::string map = folder + "/layers.json";
  Outcome run = Start({"--recursive", root, "--output-dir", out, "--kicad", "--write-layer-map", map});
  // The per-design lines come first; the table starts at its heading. The offset of 1 below drops
  // the newline that the search includes.
  const size_t table = run.Out.find("\nDesign ");
  ASSERT_NE(table, std::string::npos) << run.Out;
  std::istringstream lines(run.Out.substr(table + 1));
  int rows = 0;
  // Counts the rows up to the line about the layer map, which holds a full path and is exempt from
  // the limit.
  for (std::string line; std::getline(lines, line) && line.rfind("Layer map: ", 0) != 0; ++rows) {
    EXPECT_LE(line.size(), 100u) << line;
    EXPECT_EQ(line.find(root), std::string::npos) << "a name below the folder given: " << line;
  }
  // The six are the five of Collection, the failed and the skipped one included, and LONG.MAX.
  EXPECT_EQ(rows, 1 + 6 + 1) << "the heading, six designs, the counts";
  EXPECT_NE(run.Out.find("\nDEMO.MAX  "), std::string::npos) << run.Out;
  // The beginning of the name is dropped: the folder of 70 "d" is gone and the row opens inside
  // the run of "e".
  const size_t cut = run.Out.find("\n...eeee", table);
  ASSERT_NE(cut, std::string::npos) << run.Out;
  // The first space after the row's start ends the name, and the 9 characters before it must be
  // "/LONG.MAX", so the file name survives the cut.
  EXPECT_EQ(run.Out.compare(run.Out.find(' ', cut) - 9, 9, "/LONG.MAX"), 0) << run.Out;
  // A board's document, report, KiCad board and project in its folder.
  EXPECT_NE(run.Out.find("  4 in ./\n"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("  4 in old/1999/\n"), std::string::npos) << run.Out;
  EXPECT_TRUE(fs::exists(out + "/old/1999/RO.kicad_pro"));
  EXPECT_EQ(run.Err.find(".map.json"), std::string::npos) << run.Err;
  EXPECT_EQ(run.Out.find(".map.json"), std::string::npos) << run.Out;
  // The broken board's layer map is not written; the line names the map given.
  EXPECT_NE(run.Err.find("its part of " + map + " is not written"), std::string::npos) << run.Err;
}

// The report and the JSON report take the name --output gives the document;
// the KiCad project is named among the outputs.
TEST_F(OrcadImportCollection, OneDesignsReportsTakeTheOutputsName) {
  const std::string file = RenamedPlanes("RO.MAX");
  // The whole ".PcbDoc.json" is taken off for the common stem, which gives board.rpt and not
  // board.PcbDoc.rpt. --kicad stands without a path here and follows the same stem.
  Outcome run = Start({file, "--output", folder + "/board.PcbDoc.json", "--kicad", "--report-format", "json"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  // The full output in fixed order. A script may read it by line, so a new kind of output changes
  // this text.
  EXPECT_EQ(run.Out, "Status: Translation Successful\nReport: " + folder + "/board.rpt\nDocument: " + folder +
                         "/board.PcbDoc.json\nKiCad: " + folder + "/board.kicad_pcb\nKiCad project: " + folder +
                         "/board.kicad_pro\nJSON report: " + folder + "/board.report.json\n");
  // Nothing may appear under the design's own stem once --output has named another.
  EXPECT_FALSE(fs::exists(folder + "/RO.rpt"));
  EXPECT_FALSE(fs::exists(folder + "/RO.report.json"));
  const std::string json = Slurp(folder + "/board.report.json");
  // The quotes are part of the search, so the report must hold the full path as a complete string.
  EXPECT_NE(json.find("\"" + folder + "/board.kicad_pro\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"" + folder + "/board.rpt\""), std::string::npos) << json;
}

}  // namespace
