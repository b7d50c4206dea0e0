// orcad-import with libraries: FILE.LLB through the library command,
// single footprints with --component, and the file dialog with --pick.
#include <fcntl.h>
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "cli_fixture.h"
#include "support/document_json.h"

namespace {

using namespace cli;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The patterns of a saved library document, in order.
std::vector<std::string> Patterns(const std::string& json) {
  const document_json::Json doc = document_json::Parse(json);
  // Text that is no JSON object yields one placeholder name, so a comparison fails with a readable
  // message instead of an exception from the lookups below.
  if (!doc.is_object()) return {"<not a JSON document>"};
  std::vector<std::string> names;
  for (const auto& component : doc.value("components", document_json::Json::array()))
    names.push_back(component.value("pattern", "<no pattern>"));
  return names;
}

// Gives each test its own copy of the demo library in the fixture's folder, and a way to answer
// the file prompt of --pick.
class OrcadImportLibrary : public OrcadImport {
 protected:
  // The importer writes its results beside the input, so the tests work on a copy and leave the
  // examples folder alone. copy_file throws when the target exists, so a test can call this only
  // once per name.
  std::string Demo(const std::string& name = "DEMOLIB.LLB") {
    std::string copy = folder + "/" + name;
    std::filesystem::copy_file(EXAMPLES_DIR "/DEMOLIB.LLB", copy);
    return copy;
  }
  // Runs the program with its standard input read from the text.
  Outcome StartWithInput(const std::vector<std::string>& args, const std::string& input) {
    const std::string path = Write("stdin", input);
    // Descriptor 0 belongs to the whole test process, so it is kept here and put back after the
    // run; otherwise later tests would read from this file. Once the text is used up the program
    // sees end of input, at once if the text is empty.
    const int saved = dup(0);
    const int in = open(path.c_str(), O_RDONLY);
    dup2(in, 0);
    close(in);
    Outcome run = Start(args);
    dup2(saved, 0);
    close(saved);
    return run;
  }
};

// In the order the saved document lists them; the tests compare whole vectors, so a changed order
// fails as well as a missing name.
const std::vector<std::string> DemoFootprints = {"DIP14", "SOIC8", "0805", "TO220", "HDR1X4"};

TEST_F(OrcadImportLibrary, ImportsTheDemoLibraryBesideIt) {
  const std::string file = Demo();
  Outcome run = Start({file});
  EXPECT_EQ(run.Status, 0) << run.Err;
  // The whole output is compared, so an extra line or another order of status, report and document
  // fails too.
  EXPECT_EQ(run.Out, "Status: Translation Successful\nReport: " + folder + "/DEMOLIB.rpt\nDocument: " + folder +
                         "/DEMOLIB.PcbLib.json\n");
  const std::string json = Slurp(folder + "/DEMOLIB.PcbLib.json");
  EXPECT_EQ(document_json::Parse(json)["kind"], "library");
  EXPECT_EQ(Patterns(json), DemoFootprints);  // the default component is gone
}

TEST_F(OrcadImportLibrary, ALowerCaseExtensionIsALibraryToo) {
  const std::string file = Demo("parts.llb");
  Outcome run = Start({file, "--quiet", "--events"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  // Only the extension is replaced: parts.llb gives parts.PcbLib.json and parts.rpt.
  EXPECT_EQ(Patterns(Slurp(folder + "/parts.PcbLib.json")), DemoFootprints);
  EXPECT_THAT(Slurp(folder + "/parts.rpt"), HasSubstr("Component Replicated To Library: "));
}

TEST_F(OrcadImportLibrary, ComponentsGoEachIntoALibraryOfItsOwn) {
  const std::string file = Demo();
  std::filesystem::create_directory(folder + "/out");
  // With --component the -o path only supplies the folder: each document is named after its
  // footprint, and x.json is never written. The names are given against the library's order, where
  // SOIC8 precedes TO220, to show that the output follows the command line.
  Outcome run = Start({file, "--component", "TO220", "--component", "SOIC8", "-o", folder + "/out/x.json"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "Document: " + folder + "/out/TO220.PcbLib.json\nDocument: " + folder + "/out/SOIC8.PcbLib.json\n");
  EXPECT_THAT(Patterns(Slurp(folder + "/out/TO220.PcbLib.json")), ElementsAre("TO220"));
  EXPECT_THAT(Patterns(Slurp(folder + "/out/SOIC8.PcbLib.json")), ElementsAre("SOIC8"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/out/x.json"));
}

// --kicad: a footprint folder beside the JSON, or at PATH; one per --component.
TEST_F(OrcadImportLibrary, TheKicadExportIsAFootprintFolder) {
  const std::string file = Demo();
  // As the last argument --kicad has no path, so the folder takes the library's name; in the
  // second run the argument after it is the folder to use.
  Outcome run = Start({file, "--quiet", "--kicad"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  for (const std::string& name : DemoFootprints)
    EXPECT_TRUE(std::filesystem::exists(folder + "/DEMOLIB.pretty/" + name + ".kicad_mod")) << name;
  EXPECT_THAT(Slurp(folder + "/DEMOLIB.pretty/SOIC8.kicad_mod"), HasSubstr("(footprint \"SOIC8\" (version 20211014)"));

  run = Start({file, "--kicad", folder + "/parts.pretty", "--component", "TO220"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_THAT(run.Out, HasSubstr("KiCad: " + folder + "/parts.pretty\n"));
  EXPECT_TRUE(std::filesystem::exists(folder + "/parts.pretty/TO220.kicad_mod"));
}

TEST_F(OrcadImportLibrary, AComponentTheFileDoesNotHoldFails) {
  const std::string file = Demo();
  // The unknown name comes first on purpose: the run must go on to 0805 and write it, yet still
  // end with status 1.
  Outcome run = Start({file, "--component", "NOPE", "--component", "0805"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_THAT(run.Err, HasSubstr("holds no footprint NOPE"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/NOPE.PcbLib.json"));
  EXPECT_THAT(Patterns(Slurp(folder + "/0805.PcbLib.json")), ElementsAre("0805"));
}

TEST_F(OrcadImportLibrary, PickReadsThePathFromStandardInput) {
  const std::string file = Demo();
  Outcome run = StartWithInput({"--pick", "--library", "--quiet"}, file + "\n");
  EXPECT_EQ(run.Status, 0) << run.Err;
  // The prompt goes to the error stream even with --quiet, and --library makes it ask for a
  // library; without that option it asks for a layout file.
  EXPECT_THAT(run.Err, HasSubstr("Orcad Library File"));
  EXPECT_EQ(Patterns(Slurp(folder + "/DEMOLIB.PcbLib.json")), DemoFootprints);
}

TEST_F(OrcadImportLibrary, PickCancelledImportsNothing) {
  // End of input and a blank line both count as cancelling, which ends with status 1, not the 2 of
  // a usage error.
  for (const char* input : {"", "\n"}) {
    Outcome run = StartWithInput({"--pick"}, input);
    EXPECT_EQ(run.Status, 1);
    EXPECT_THAT(run.Err, HasSubstr("Orcad Layout File"));
    EXPECT_THAT(run.Err, HasSubstr("nothing was imported"));
  }
}

TEST_F(OrcadImportLibrary, APathHoldingABarIsRefused) {
  // The copy really exists under this name, so the refusal comes from the bar in the path and not
  // from a missing file.
  const std::string file = Demo("A|B.LLB");
  Outcome run = Start({file});
  EXPECT_EQ(run.Status, 2);
  EXPECT_THAT(run.Err, HasSubstr("cannot be handed to the importer's command"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/A|B.PcbLib.json"));
}

TEST_F(OrcadImportLibrary, PickAndLibraryUsage) {
  const std::string file = Demo();
  // In turn: --pick together with a file, --library without --pick, --component with --pick,
  // --component without its name, and --component with --svg. Each row needs at least two
  // arguments, as the failure message prints the first two.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--pick", file},
                                               {"--library", file},
                                               {"--pick", "--component", "X"},
                                               {file, "--component"},
                                               {file, "--component", "X", "--svg", folder + "/a.svg"}}) {
    Outcome run = Start(args);
    EXPECT_EQ(run.Status, 2) << args[0] << " " << args[1];
  }
}

}  // namespace

#include "maxwriter/max_builder.h"

namespace {

// A library footprint keeps its filled shapes as filled drawings; its
// anti-copper area holds no copper and is left out of the footprint file.
// A library stopped by layers that have no Tarsel layer fails, and its report
// says why, as a board's does; the command line names the ways on.
TEST_F(OrcadImportLibrary, AStoppedImportSaysWhyInItsReport) {
  fixture::MaxFileBuilder b;
  b.Start({.inchFactor = 1.0 / 1000, .xMax = 1000, .yMax = 1000});
  // Layers are numbered in this order from 0, so the obstacle's layer 3 is FABDWG. Having
  // something drawn on it makes the layer a used one, and --strict-map keeps it from being mapped
  // by its type.
  b.NamedLayer("Conn", 0).NamedLayer("TOP", 1).NamedLayer("BOTTOM", 1).NamedLayer("FABDWG", 4);
  b.Names({"FP"}).Footprint({});
  b.Name("o").Obstacle({.width = 10, .layer = 3, .type = 0, .owner = 1, .points = {{0, 0}, {100, 0}}});
  b.EndOfFile();
  const std::string file = b.WriteTo(folder + "/FAB.LLB");
  Outcome run = Start({file, "--quiet", "--strict-map"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_THAT(run.Err, HasSubstr("has no Tarsel layer: FABDWG (Documentation). To go on"));
  EXPECT_THAT(run.Err, HasSubstr("--skip-unmapped"));
  const std::string report = Slurp(folder + "/FAB.rpt");
  // The report is written although the import stops and no document is saved. Its lines end in CR
  // LF, and it names the layer without the type that the error stream adds.
  EXPECT_THAT(report, HasSubstr("Import Errors : 1\r\n"
                                "ERROR: The import stopped: used OrCAD layers are not mapped to a Tarsel layer.\r\n"
                                "          Not mapped: FABDWG\r\n"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/FAB.PcbLib.json"));
}

TEST_F(OrcadImportLibrary, FootprintFilesKeepFilledShapesButNoAntiCopper) {
  fixture::MaxFileBuilder b;
  b.Start({.inchFactor = 1.0 / 1000, .xMax = 1000, .yMax = 1000});
  b.NamedLayer("Conn", 0).NamedLayer("TOP", 1).NamedLayer("BOTTOM", 1);
  b.Name("PS").ThruCode({.layers = {{1, {.left = 20, .below = 20, .right = 20, .above = 20, .shape = 2}}}});
  b.Names({"AREAS", "1"}).Footprint({.pads = {{.x = 0}}});
  // A unit is a thousandth of an inch, so 100 units are 0.1 inch or 2.54 mm. The y axis turns over
  // in the footprint file: (-100, -100) comes out as (-2.54, 2.54).
  const std::vector<fixture::PointFields> box = {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};
  b.Name("area").Obstacle({.layer = 1, .type = 1, .owner = 1, .points = box});
  // Same box but on layer 2, BOTTOM, so if it were exported as copper it would show up as a second
  // polygon, on B.Cu.
  b.Name("anti").Obstacle({.layer = 2, .type = 17, .owner = 1, .points = box});
  b.EndOfFile();
  const std::string file = b.WriteTo(folder + "/AREAS.LLB");
  Outcome run = Start({file, "--quiet", "--skip-unmapped", "--kicad"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::string mod = Slurp(folder + "/AREAS.pretty/AREAS.kicad_mod");
  EXPECT_THAT(mod, HasSubstr("(fp_poly (pts (xy -2.54 2.54) (xy 2.54 2.54) (xy 2.54 -2.54) (xy -2.54 -2.54)) "
                             "(layer \"F.Cu\") (width 0) (fill solid))"));
  // The first and the last match being the same place means there is exactly one polygon; the
  // check above has already shown that there is one at all.
  EXPECT_EQ(mod.find("(fp_poly"), mod.rfind("(fp_poly")) << mod;
  EXPECT_THAT(mod, ::testing::Not(HasSubstr("B.Cu\") (width 0) (fill solid)")));
  EXPECT_THAT(mod, ::testing::Not(HasSubstr("(fp_line")));  // the outlines are the shapes'
}

}  // namespace
