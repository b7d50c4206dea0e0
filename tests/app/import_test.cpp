// orcad-import FILE.MAX end to end: the demo board, broken and foreign
// files, the dialog options, and every real board.
#include <gmock/gmock.h>

#include <regex>
#include <set>

#include "cli_fixture.h"
#include "maxwriter/max_builder.h"
#include "support/document_json.h"
#include "support/realdata.h"

namespace {

using namespace cli;
using fixture::MaxFileBuilder;

class OrcadImportBoard : public OrcadImport {
 protected:
  // The committed demo board, copied into the test's folder.
  std::string Demo() {
    std::string copy = folder + "/DEMO.MAX";
    std::filesystem::copy_file(EXAMPLES_DIR "/DEMO.MAX", copy);
    return copy;
  }
  // A small design whose used layer (FABDWG) is not in the stored defaults.
  // Layers 0 to 3: Conn, TOP, BOTTOM and the documentation layer name (the
  // board outline lies on it); then the documentation layers more.
  std::string WithUnmappedLayer(const std::string& name = "FABDWG", const std::vector<std::string>& more = {}) {
    MaxFileBuilder b;
    b.Start({.inchFactor = 1.0 / 1000, .xMax = 1000, .yMax = 1000});
    b.NamedLayer("Conn", 0).NamedLayer("TOP", 1).NamedLayer("BOTTOM", 1).NamedLayer(name, 4);
    for (const std::string& layer : more) b.NamedLayer(layer, 4);
    b.Name("OUTLINE").Obstacle(
        {.x2 = 500, .y2 = 500, .width = 10, .layer = 3, .type = 0, .points = {{0, 0}, {500, 0}, {500, 500}}});
    b.EndOfFile();
    return b.WriteTo(folder + "/FAB.MAX");
  }
  bool Exists(const std::string& path) const { return std::filesystem::exists(path); }
};

TEST_F(OrcadImportBoard, ImportsTheDemoBoardBesideIt) {
  const std::string file = Demo();
  Outcome run = Start({file, "--svg", folder + "/DEMO.svg"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "Status: Translation Successful\nReport: " + folder + "/DEMO.rpt\nDocument: " + folder +
                         "/DEMO.PcbDoc.json\nPicture: " + folder + "/DEMO.svg\n");
  EXPECT_EQ(run.Err, "");
  document_json::Json json = document_json::Parse(Slurp(folder + "/DEMO.PcbDoc.json"));
  ASSERT_TRUE(json.is_object());
  for (const char* net : {"GND", "+5V", "SDA"})
    EXPECT_TRUE(document_json::Find(json["nets"], "name", net).is_object()) << net;
  EXPECT_EQ(document_json::Find(json["components"], "designator", "U1")["comment"], "74HC00");
  EXPECT_EQ(document_json::Find(json["components"], "designator", "C3")["pattern"], "0805");
  EXPECT_NE(Slurp(folder + "/DEMO.svg").find("<svg"), std::string::npos);
  const std::string report = Slurp(folder + "/DEMO.rpt");
  EXPECT_EQ(report.rfind("Tarsel Design System: OrCAD Version 9.x To Tarsel 99 Translator Report\r\n"
                         "PCB File : DEMO.MAX\r\n",
                         0),
            0u)
      << report;
}

// --kicad: the board and its project beside the JSON, or at PATH (a
// .kicad_pcb file or a folder); a FILE after it stays the FILE.
TEST_F(OrcadImportBoard, TheKicadExportGoesBesideTheDocumentOrToItsPath) {
  const std::string file = Demo();
  // --kicad is the last argument and has no value, so the export takes the design's own stem, in
  // the design's folder.
  Outcome run = Start({file, "--kicad"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_THAT(run.Out, ::testing::HasSubstr("Document: " + folder + "/DEMO.PcbDoc.json\nKiCad: " + folder +
                                            "/DEMO.kicad_pcb\n"));
  EXPECT_EQ(Slurp(folder + "/DEMO.kicad_pcb").rfind("(kicad_pcb (version 20211014)", 0), 0u);
  EXPECT_THAT(Slurp(folder + "/DEMO.kicad_pro"), ::testing::HasSubstr("\"filename\": \"DEMO.kicad_pro\""));

  std::filesystem::create_directory(folder + "/k");
  // An existing folder is taken as the value of --kicad and the export keeps the stem DEMO inside
  // it. The FILE that follows must still be read as the design.
  run = Start({"--quiet", "--kicad", folder + "/k", file});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_TRUE(Exists(folder + "/k/DEMO.kicad_pcb"));
  EXPECT_TRUE(Exists(folder + "/k/DEMO.kicad_pro"));
  // With a .kicad_pcb path the project takes its name from that path, so other.kicad_pro appears
  // beside it.
  run = Start({"--quiet", "--kicad", folder + "/k/other.kicad_pcb", file});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_TRUE(Exists(folder + "/k/other.kicad_pro"));
  EXPECT_EQ(Slurp(folder + "/k/other.kicad_pcb"), Slurp(folder + "/DEMO.kicad_pcb"));  // the same bytes

  run = Start({file, "--quiet", "--kicad", folder + "/no/such/DEMO.kicad_pcb"});
  // The design was imported and only the export could not be written, so this is 1, whereas
  // --output into a missing folder is refused with 2.
  EXPECT_EQ(run.Status, 1);
  EXPECT_THAT(run.Err, ::testing::HasSubstr("cannot write"));
}

TEST_F(OrcadImportBoard, TheSameBoardGivesTheSameBytes) {
  const std::string file = Demo();
  ASSERT_EQ(Start({file, "--quiet", "--output", folder + "/a/one.json"}).Status, 2)
      << "an output folder that does not exist";
  std::filesystem::create_directories(folder + "/a");
  std::filesystem::create_directories(folder + "/b");
  Outcome first = Start({file, "--quiet", "--output", folder + "/a/one.json"});
  Outcome second = Start({file, "--quiet", "--output", folder + "/b/two.json"});
  ASSERT_EQ(first.Status, 0) << first.Err;
  ASSERT_EQ(second.Status, 0) << second.Err;
  // The report goes beside the output document and takes its name.
  EXPECT_EQ(first.Out, "Status: Translation Successful\nReport: " + folder + "/a/one.rpt\n");
  EXPECT_EQ(Slurp(folder + "/a/one.json"), Slurp(folder + "/b/two.json"));
  EXPECT_EQ(Slurp(folder + "/a/one.rpt"), Slurp(folder + "/b/two.rpt"));
  EXPECT_FALSE(Exists(folder + "/DEMO.rpt"));
  EXPECT_FALSE(Exists(folder + "/a/DEMO.rpt"));
}

TEST_F(OrcadImportBoard, ABrokenFileFailsWithTheFailedStatusAndItsReport) {
  MaxFileBuilder b;
  b.Start({.inchFactor = 1.0 / 1000}).NamedLayer("TOP", 1).Truncated(11, 44, 12);
  const std::string file = b.WriteTo(folder + "/CUT.MAX");
  Outcome run = Start({file, "--quiet"});
  // The cut file is still recognised as a design, so the import starts, fails with 1 and leaves a
  // report, unlike a foreign file, which gives 2 and none.
  EXPECT_EQ(run.Status, 1) << run.Err;
  EXPECT_EQ(run.Out, "Status: Translation Failed\nReport: " + folder + "/CUT.rpt\n");
  EXPECT_NE(Slurp(folder + "/CUT.rpt").find("Load Errors : 1\r\n"), std::string::npos);
  EXPECT_FALSE(Exists(folder + "/CUT.PcbDoc.json")) << "a failed import writes no document";
}

// A design refused for its version, or one without DB record, fails and its
// report says why, counted among the load errors.
TEST_F(OrcadImportBoard, ARefusedDesignSaysWhyInItsReport) {
  MaxFileBuilder old;
  // Has a main database record and a layer, so the major version is the one thing to refuse.
  old.Header({.major = 6, .size = 48}).Db({.inchFactor = 1.0 / 1000}).NamedLayer("TOP", 1).EndOfFile();
  MaxFileBuilder noDb;
  // The header is left at the builder's defaults and Db is not called, so the version passes and
  // the missing record is what is reported.
  noDb.Header().Name("GND").Net().EndOfFile();
  const std::pair<std::string, std::string> cases[] = {
      {old.WriteTo(folder + "/OLD.MAX"), "ERROR: Unknown File Version: 6\r\n"},
      {noDb.WriteTo(folder + "/NODB.MAX"), "ERROR: No Main Database Record found\r\n"},
  };
  for (const auto& [file, line] : cases) {
    SCOPED_TRACE(file);
    Outcome run = Start({file, "--quiet"});
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_NE(run.Out.find("Status: Translation Failed"), std::string::npos) << run.Out;
    // Cuts the four characters of ".MAX" and adds the report's extension: OLD.MAX gives OLD.rpt.
    const std::string report = Slurp(file.substr(0, file.size() - 4) + ".rpt");
    EXPECT_NE(report.find("Load Errors : 1\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find(line), std::string::npos) << report;
  }
}

// A used layer at position 31 or later cannot be imported: the report warns
// about it, and a --map for it is noted on standard error as ignored.
TEST_F(OrcadImportBoard, ALayerBeyondThirtyOneIsWarnedAboutAndItsMapNoted) {
  MaxFileBuilder b;
  b.Start({.inchFactor = 1.0 / 1000, .xMax = 1000, .yMax = 1000});
  // Fills positions 0 to 30 with L0, TOP, L2 and so on up to L30, so EXTRA lands on 31, the first
  // position out of reach.
  for (int i = 0; i < 31; ++i) b.NamedLayer(i == 1 ? "TOP" : "L" + std::to_string(i), i == 1 ? 1 : 0);
  b.NamedLayer("EXTRA", 1);
  // The first connection lies on layer 31 and has to be reported; the second lies on TOP and gives
  // the import something it can place.
  b.Connection({.vertices = {{.x = 0, .layer = 31}, {.x = 500, .layer = 31}, {.x = 900}}});
  b.Connection({.vertices = {{.x = 0, .y = 100, .layer = 1}, {.x = 500, .y = 100, .layer = 1}, {.x = 900}}});
  b.EndOfFile();
  const std::string file = b.WriteTo(folder + "/WIDE.MAX");
  Outcome run = Start({file, "--quiet", "--map", "TOP=Top Layer", "--map", "EXTRA=Mid Layer 5", "--skip-unmapped"});
  // Neither the lost objects nor the --map without effect makes the import fail.
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Err.find("orcad-import: --map EXTRA=Mid Layer 5: EXTRA is OrCAD layer 31; only layers 0 to 30 "
                         "can be imported, so it is not"),
            std::string::npos)
      << run.Err;
  const std::string report = Slurp(folder + "/WIDE.rpt");
  EXPECT_NE(report.find("WARNING: Layer EXTRA (OrCAD layer 31) holds objects that are not imported."),
            std::string::npos)
      << report;
  // The layer is warned about once, however many vertices lie on it, and the map that was ignored
  // adds nothing to the count.
  EXPECT_NE(report.find("Import Warnings : 1\r\n"), std::string::npos) << report;
}

TEST_F(OrcadImportBoard, AFileTheImporterDoesNotRecogniseIsAUsageError) {
  const std::string file = Write("NOTES.MAX", Header("orcad, but not in its own hand"));
  Outcome run = Start({file});
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Out, "");
  EXPECT_NE(run.Err.find(file + ": not an OrCAD Layout design the importer can read"), std::string::npos) << run.Err;
  EXPECT_FALSE(Exists(folder + "/NOTES.rpt"));
  Outcome missing = Start({folder + "/ABSENT.MAX"});
  EXPECT_EQ(missing.Status, 2);
  EXPECT_NE(missing.Err.find(folder + "/ABSENT.MAX: No such file or directory"), std::string::npos);
}

TEST_F(OrcadImportBoard, CancelFailsAndTheReportSaysSo) {
  Outcome run = Start({Demo(), "--cancel", "--quiet"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Out.rfind("Status: Translation Failed\n", 0), 0u) << run.Out;
  // A cancelled import still writes its report, and the reason stands there as an error.
  EXPECT_NE(Slurp(folder + "/DEMO.rpt").find("ERROR: User Canceled Abort."), std::string::npos);
}

TEST_F(OrcadImportBoard, WithoutAMappingOptionUnmappedLayersAreMappedByType) {
  Outcome run = Start({WithUnmappedLayer("FABDWG", {"NOTES"}), "--quiet", "--events", "--detail", "full"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err,
            "orcad-import: FABDWG (Documentation) mapped by its type to Mechanical Layer 1\n"
            "orcad-import: NOTES (Documentation) mapped by its type to Mechanical Layer 2\n");
  const std::string report = Slurp(folder + "/FAB.rpt");
  EXPECT_NE(report.find("Orcad Layer FABDWG mapped to Tarsel Layer Mechanical Layer 1"), std::string::npos) << report;
  EXPECT_NE(report.find("Orcad Layer NOTES mapped to Tarsel Layer Mechanical Layer 2"), std::string::npos) << report;
}

// --strict-map keeps the dialog's refusal: the import stops, the command
// line names every layer that stops it and the ways on, and the report says
// why it stopped (nobody cancelled).
TEST_F(OrcadImportBoard, StrictMapStopsAtUnmappedLayersAndSaysHowToGoOn) {
  Outcome run = Start({WithUnmappedLayer("FABDWG", {"NOTES"}), "--quiet", "--strict-map"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_EQ(run.Err,
            "orcad-import: the import stopped: these used OrCAD layers have no Tarsel layer: "
            "FABDWG (Documentation), NOTES (Documentation). To go on, name one for each with "
            "--map NAME=LAYER, let them be mapped by their type (leave out --strict-map), or leave "
            "them out with --skip-unmapped\n");
  EXPECT_EQ(run.Out.rfind("Status: Translation Failed\n", 0), 0u) << run.Out;
  const std::string report = Slurp(folder + "/FAB.rpt");
  EXPECT_NE(report.find("Import Errors : 1\r\n"
                        "ERROR: The import stopped: used OrCAD layers are not mapped to a Tarsel layer.\r\n"
                        "          Not mapped: FABDWG, NOTES\r\n"),
            std::string::npos)
      << report;
  EXPECT_EQ(report.find("User Canceled"), std::string::npos) << report;
  // Mapping one of them by name leaves the other to stop it.
  Outcome one =
      Start({WithUnmappedLayer("FABDWG", {"NOTES"}), "--quiet", "--strict-map", "--map", "NOTES=Mechanical Layer 7"});
  EXPECT_EQ(one.Status, 1);
  EXPECT_NE(one.Err.find("this used OrCAD layer has no Tarsel layer: FABDWG (Documentation). To go on"),
            std::string::npos)
      << one.Err;
  const std::string demo = Demo();
  for (const char* other : {"--auto-map", "--skip-unmapped"}) {
    Outcome both = Start({demo, "--strict-map", other});
    EXPECT_EQ(both.Status, 2) << other;
    EXPECT_NE(both.Err.find(std::string("--strict-map cannot be combined with ") + other), std::string::npos)
        << both.Err;
  }
}

bool IsLibraryPath(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension == ".LLB";
}

// A real board that uses the layers of Layout's own templates (FABDWG, NOTES)
// imports without a word of mapping, each automatic choice on standard error.
TEST_F(OrcadImportBoard, ARealBoardWithTemplateLayersImportsAsItIs) {
  int boards = 0;
  for (const auto& path : fixture::RealDataFiles()) {
    if (IsLibraryPath(path)) continue;
    Outcome run = Start({path.string(), "--quiet", "--events", "--output", folder + "/real.PcbDoc.json"});
    EXPECT_EQ(run.Status, 0) << path << ": " << run.Err;
    if (run.Err.find("FABDWG (Documentation) mapped by its type to Mechanical Layer ") == std::string::npos) continue;
    ++boards;
    EXPECT_NE(run.Err.find("NOTES (Documentation) mapped by its type to Mechanical Layer "), std::string::npos)
        << path << ": " << run.Err;
    EXPECT_NE(Slurp(folder + "/real.rpt").find("Orcad Layer FABDWG mapped to Tarsel Layer Mechanical Layer "),
              std::string::npos)
        << path;
  }
  if (fixture::RealDataFiles().empty()) GTEST_SKIP() << "no real designs";
  EXPECT_GT(boards, 0) << "no real board with an unmapped FABDWG layer";
}

// The built-in table maps "INNER6" to Mid Layer 6 by the name alone; a
// documentation layer of that name goes on a layer of its type instead, so
// its drawing stays off copper, and the report says so.
TEST_F(OrcadImportBoard, ADocumentationLayerNamedLikeCopperStaysOffCopper) {
  const std::string file = WithUnmappedLayer("INNER6");
  Outcome run = Start({file, "--quiet", "--events", "--detail", "full"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  const std::string report = Slurp(folder + "/FAB.rpt");
  EXPECT_NE(report.find("Orcad Layer INNER6 mapped to Tarsel Layer Mechanical Layer 1\r\n"), std::string::npos)
      << report;
  EXPECT_NE(report.find(
                "Import Warnings : 1\r\n"
                "WARNING: Layer INNER6 is mapped to Mechanical Layer 1 by its type, not to Mid Layer 6 by its name.\r\n"
                "          It is a Documentation layer; the built-in mapping of its name would put it on copper.\r\n"),
            std::string::npos)
      << report;
  // The outline drawn on it lands there.
  const std::string document = Slurp(folder + "/FAB.PcbDoc.json");
  EXPECT_NE(document.find("\"layerName\": \"Mechanical Layer 1\""), std::string::npos);
  EXPECT_EQ(document.find("\"layerName\": \"Mid Layer 6\""), std::string::npos);
  // A choice the user gives is taken as given.
  Outcome given = Start({file, "--quiet", "--events", "--detail", "full", "--map", "INNER6=Mid Layer 6"});
  ASSERT_EQ(given.Status, 0) << given.Err;
  EXPECT_NE(Slurp(folder + "/FAB.rpt").find("Orcad Layer INNER6 mapped to Tarsel Layer Mid Layer 6\r\n"),
            std::string::npos);
  EXPECT_EQ(Slurp(folder + "/FAB.rpt").find("by its type"), std::string::npos);
  EXPECT_NE(Slurp(folder + "/FAB.PcbDoc.json").find("\"layerName\": \"Mid Layer 6\""), std::string::npos);
}

// Layer names the fourth layer of the design and Args follow the options common to all cases.
// InReport is a line that proves the choice took effect.
struct MappingCase {
  const char* Name;
  const char* Layer;
  std::vector<std::string> Args;
  const char* InReport;  // with events at level Full
};

class OrcadImportMapping : public OrcadImportBoard, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(OrcadImportMapping, AnUnmappedLayerCanBeMappedOrSkipped) {
  std::vector<std::string> args = {WithUnmappedLayer(GetParam().Layer), "--quiet", "--events", "--detail", "full"};
  args.insert(args.end(), GetParam().Args.begin(), GetParam().Args.end());
  Outcome run = Start(args);
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  EXPECT_NE(Slurp(folder + "/FAB.rpt").find(GetParam().InReport), std::string::npos) << Slurp(folder + "/FAB.rpt");
}

INSTANTIATE_TEST_SUITE_P(
    Options, OrcadImportMapping,
    ::testing::Values(MappingCase{"Map",
                                  "FABDWG",
                                  {"--map", "fabdwg=mechanical LAYER 3"},
                                  "Orcad Layer FABDWG mapped to Tarsel Layer Mechanical Layer 3"},
                      MappingCase{"NotImportedThenSkipped",
                                  "FABDWG",
                                  {"--map", "FABDWG=not imported", "--map", "TOP=Bottom Layer", "--skip-unmapped"},
                                  "Orcad Layer TOP mapped to Tarsel Layer Bottom Layer"},
                      MappingCase{"NameSplitAtTheLastEquals",
                                  "FAB=DWG",
                                  {"--map", "FAB=DWG=Mechanical Layer 4"},
                                  "Orcad Layer FAB=DWG mapped to Tarsel Layer Mechanical Layer 4"},
                      MappingCase{"SkipUnmapped", "FABDWG", {"--skip-unmapped"}, "Orcad Layer FABDWG is not imported"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(OrcadImportBoard, SavedDefaultsServeTheNextImport) {
  const std::string file = WithUnmappedLayer();
  Outcome saved = Start({file, "--quiet", "--map", "FABDWG=Mechanical Layer 3", "--save-defaults"});
  ASSERT_EQ(saved.Status, 0) << saved.Err;
  // Start points XDG_CONFIG_HOME at the test's folder, which is why the settings appear here and
  // the user's own are left alone.
  EXPECT_NE(Slurp(folder + "/Quenary/Kestrune.ini").find("Mechanical Layer 3"), std::string::npos);
  // The same design without --map is refused when nothing is saved, as the test of the unmapped
  // layer shows, so status 0 can only come from the stored choice.
  Outcome next = Start({file, "--quiet"});
  EXPECT_EQ(next.Status, 0) << next.Err;
}

struct ChoiceFault {
  const char* Name;
  std::vector<std::string> Args;
  const char* Says;
};

class OrcadImportFault : public OrcadImportBoard, public ::testing::WithParamInterface<ChoiceFault> {};

// These choices are well-formed arguments and are refused only against what the dialog offers:
// "None" is a level that --detail accepts on the command line but the dialog lacks. Nothing may be
// written, since an import with another choice in its place would mislead.
TEST_P(OrcadImportFault, AChoiceTheDialogDoesNotOfferImportsNothing) {
  std::vector<std::string> args = {Demo(), "--quiet"};
  args.insert(args.end(), GetParam().Args.begin(), GetParam().Args.end());
  Outcome run = Start(args);
  EXPECT_EQ(run.Status, 2);
  EXPECT_NE(run.Err.find(GetParam().Says), std::string::npos) << run.Err;
  EXPECT_FALSE(Exists(folder + "/DEMO.PcbDoc.json"));
}

INSTANTIATE_TEST_SUITE_P(Options, OrcadImportFault,
                         ::testing::Values(ChoiceFault{"UnknownTarselLayer",
                                                       {"--map", "TOP=Top Floor"},
                                                       "\"Top Floor\" is not a Tarsel layer the dialog offers"},
                                           ChoiceFault{
                                               "DetailNone",
                                               {"--detail", "None"},
                                               "the dialog offers the detail levels Brief, Normal, Full, Detailed"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(OrcadImportBoard, AnUnknownOrcadLayerIsNotedAndTheImportGoesOn) {
  Outcome run = Start({Demo(), "--quiet", "--map", "SILK=Top Overlay"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_NE(run.Err.find("--map SILK=Top Overlay: the design has no OrCAD layer of that name"), std::string::npos)
      << run.Err;
}

TEST_F(OrcadImportBoard, ViewReportPrintsTheReport) {
  Outcome run = Start({Demo(), "--quiet", "--view-report"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  const std::string status = "Status: Translation Successful\n";
  ASSERT_EQ(run.Out.rfind(status, 0), 0u) << run.Out;
  EXPECT_EQ(run.Out.substr(status.size()), Slurp(folder + "/DEMO.rpt") + "Report: " + folder + "/DEMO.rpt\n");
}

TEST_F(OrcadImportBoard, ReportOptionsReachTheReport) {
  Outcome quiet = Start({Demo(), "--quiet", "--events", "--detail", "Detailed", "--no-errors"});
  ASSERT_EQ(quiet.Status, 0) << quiet.Err;
  const std::string report = Slurp(folder + "/DEMO.rpt");
  EXPECT_NE(report.find("Load Event List :"), std::string::npos);
  EXPECT_NE(report.find("Import Event List :"), std::string::npos);
  // The options are given together to check that --no-errors does not suppress the event lists or
  // the dumps.
  EXPECT_NE(report.find("    Major Version      : 7"), std::string::npos) << "level 4 dumps";
}

// The tracks and arcs anywhere in a written document (on the board, in
// components, unplaced), and how many of them have no positive width.
struct WidthCount {
  int Primitives = 0, NotPositive = 0;
};
// Looks at the object itself and then goes into all its fields, so primitives nested at any depth
// are counted. The sums are kept in the caller's count, which must start at zero.
void CountTrackAndArcWidths(const document_json::Json& j, WidthCount& count) {
  if (j.is_object()) {
    const std::string kind = document_json::KindOf(j);
    if (kind == "Track" || kind == "Arc") {
      ++count.Primitives;
      // A missing width counts as not positive, and testing for it first keeps the lookup from
      // touching a field that is not there.
      if (!j.contains("width") || j["width"].get<long>() <= 0) ++count.NotPositive;
    }
    for (const auto& field : j) CountTrackAndArcWidths(field, count);
  } else if (j.is_array()) {
    for (const auto& element : j) CountTrackAndArcWidths(element, count);
  }
}
WidthCount TrackAndArcWidths(const document_json::Json& document) {
  WidthCount count;
  CountTrackAndArcWidths(document, count);
  return count;
}

// The zoomed area of a written document's view: x1, y1, x2, y2 (empty when
// the view is not zoomed).
std::vector<long> ZoomedArea(const document_json::Json& document) {
  // The defaults turn a missing board or view into an empty object, so a document without them
  // reads as not zoomed and gives an empty list. A missing coordinate would read as 0.
  const document_json::Json board = document.value("board", document_json::Json::object());
  const document_json::Json view = board.value("view", document_json::Json::object());
  if (!view.value("zoomed", false)) return {};
  std::vector<long> area;
  for (const char* name : {"x1", "y1", "x2", "y2"}) area.push_back(view.value(name, 0L));
  return area;
}

// Every real board imports with unmapped layers left out; every track and
// arc it makes has a positive width, and the view is zoomed onto the board.
TEST_F(OrcadImportBoard, EveryRealBoardImports) {
  const char* realdata = std::getenv("IMPORTER_REALDATA");
  if (!realdata || !std::filesystem::is_directory(realdata)) GTEST_SKIP() << "no real designs";
  int boards = 0;
  for (const auto& entry : std::filesystem::directory_iterator(realdata)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".MAX" && extension != ".max") continue;
    ++boards;
    const std::string stem = entry.path().stem().string();
    const std::string output = folder + "/" + stem + ".PcbDoc.json";
    Outcome run = Start({entry.path().string(), "--quiet", "--skip-unmapped", "--output", output, "--svg",
                         folder + "/" + stem + ".svg"});
    EXPECT_EQ(run.Status, 0) << stem << ": " << run.Err;
    EXPECT_NE(run.Out.find("Status: Translation "), std::string::npos) << stem;
    EXPECT_EQ(run.Out.find("Failed"), std::string::npos) << stem << ": " << run.Out;
    EXPECT_TRUE(Exists(folder + "/" + stem + ".rpt")) << stem;
    EXPECT_TRUE(Exists(output)) << stem;
    EXPECT_GT(std::filesystem::file_size(output), 1000u) << stem;
    document_json::Json document = document_json::Parse(Slurp(output));
    ASSERT_TRUE(document.is_object()) << stem;
    const std::vector<long> area = ZoomedArea(document);
    ASSERT_EQ(area.size(), 4u) << stem;
    EXPECT_LT(area[0], area[2]) << stem;
    EXPECT_LT(area[1], area[3]) << stem;
    const WidthCount widths = TrackAndArcWidths(document);
    EXPECT_GT(widths.Primitives, 0) << stem;
    EXPECT_EQ(widths.NotPositive, 0) << stem << ": of " << widths.Primitives;
  }
  EXPECT_GT(boards, 0);
}

// A metric design's rules reach KiCad as the designer set them: spacings of
// 0.6 mm (the smallest 0.5 mm, pad to pad) and net widths of 0.8 mm, not
// their whole mils (0.6096 and 0.7874 mm).
TEST_F(OrcadImportBoard, KicadRulesAreTheDesignsOwn) {
  MaxFileBuilder b;
  b.Start({.inchFactor = 1.0 / 25400, .xMax = 50000, .yMax = 50000});  // a file unit of 1 um
  b.NamedLayer("Conn", 0);
  b.Names({"TOP", "TOP", "TOP"}).Layer({.type = 1, .rules = {600, 600, 600, 600, 600, 500}});
  b.Names({"BOTTOM", "BOTTOM", "BOTTOM"}).Layer({.type = 1, .rules = {600, 600, 600, 600, 600, 500}});
  b.Name("A").Net({.minWidth = 800, .maxWidth = 2000});
  b.Name("B").Net({.minWidth = 800, .maxWidth = 2000});
  b.EndOfFile();
  const std::string file = b.WriteTo(folder + "/METRIC.MAX");
  Outcome run = Start({file, "--quiet", "--kicad"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  document_json::Json pro = document_json::Parse(Slurp(folder + "/METRIC.kicad_pro"));
  ASSERT_TRUE(pro.is_object());
  const double clearance = pro["board"]["design_settings"]["rules"]["min_clearance"].get<double>();
  EXPECT_DOUBLE_EQ(clearance, 0.5);
  document_json::Json& classes = pro["net_settings"]["classes"];
  ASSERT_FALSE(classes.empty());
  EXPECT_EQ(classes[0]["name"], "Default");
  EXPECT_DOUBLE_EQ(classes[0]["clearance"].get<double>(), 0.5);
  EXPECT_DOUBLE_EQ(classes[0]["track_width"].get<double>(), 0.8);
}

// The KiCad layers a user chooses, named as KiCad writes or shows them.
TEST_F(OrcadImportBoard, KicadLayersOfTheUsersChoice) {
  const std::string file = Demo();
  const std::string pcb = folder + "/DEMO.kicad_pcb";
  ASSERT_EQ(Start({file, "--quiet", "--kicad"}).Status, 0);
  const std::string byUse = Slurp(pcb);
  EXPECT_NE(byUse.find("(layer \"F.Fab\")"), std::string::npos);  // the assembly drawing, by its use
  Outcome run = Start({file, "--quiet", "--kicad", "--kicad-layer", "mechanical layer 1=user.4"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::string chosen = Slurp(pcb);
  EXPECT_EQ(chosen.find("(layer \"F.Fab\")"), std::string::npos);
  EXPECT_NE(chosen.find("(layer \"User.4\")"), std::string::npos);
  struct Case {
    const char* value;
    const char* error;
  } cases[] = {
      {"Top Layer=F.Fab", "\"Top Layer\" is a copper layer"},
      {"Mechanical Layer 1=F.Cu", "\"F.Cu\" is no KiCad layer"},
      {"Mechanical Layer 99=F.Fab", "\"Mechanical Layer 99\" is no Tarsel layer"},
      {"F.Fab", "needs TARSEL=KICAD"},
  };
  for (const Case& c : cases) {
    Outcome bad = Start({file, "--kicad", "--kicad-layer", c.value});
    EXPECT_EQ(bad.Status, 2) << c.value;
    EXPECT_NE(bad.Err.find(c.error), std::string::npos) << c.value << ": " << bad.Err;
  }
}

}  // namespace

namespace {

// A two-layer board that holds copper on layers Layout leaves out of its two
// routing layers (a whole-board pour on its plane layer, a track on a spare
// layer): each lands on a copper layer of its own in KiCad, never folded onto
// the top or bottom copper.
TEST_F(OrcadImportBoard, CopperOutsideTheTwoLayersIsNeverFoldedOntoThem) {
  MaxFileBuilder b;
  b.Start({.inchFactor = 1.0 / 1000, .xMax = 2000, .yMax = 2000});
  b.NamedLayer("Conn", 0).NamedLayer("TOP", 1).NamedLayer("BOTTOM", 1).NamedLayer("GND", 2).NamedLayer("INNER3", 32);
  const std::vector<fixture::PointFields> board = {{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}};
  b.Name("pour").Obstacle({.width = 10, .layer = 3, .type = 18, .net = 1, .points = board});
  b.Name("spare").Obstacle({.width = 10, .layer = 4, .type = 0, .points = {{100, 100}, {900, 100}}});
  b.Name("GND").Net();
  b.EndOfFile();
  const std::string file = b.WriteTo(folder + "/TWO.MAX");
  Outcome run = Start({file, "--quiet", "--auto-map", "--kicad", folder + "/TWO.kicad_pcb"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::string pcb = Slurp(folder + "/TWO.kicad_pcb");
  const std::regex zone("\\(zone \\(net [0-9]+\\) \\(net_name \"[^\"]*\"\\) \\(layer \"([^\"]+)\"\\)");
  std::multiset<std::string> layers;
  for (auto it = std::sregex_iterator(pcb.begin(), pcb.end(), zone); it != std::sregex_iterator(); ++it)
    layers.insert((*it)[1]);
  ASSERT_FALSE(layers.empty()) << pcb;
  for (const std::string& layer : layers) EXPECT_TRUE(layer.rfind("In", 0) == 0) << layer << "\n" << pcb;
  EXPECT_THAT(pcb, ::testing::Not(::testing::HasSubstr("(layer \"F.Cu\") (net")));
  EXPECT_THAT(pcb, ::testing::Not(::testing::HasSubstr("(layer \"B.Cu\") (net")));
  EXPECT_THAT(pcb, ::testing::ContainsRegex("\\(segment [^\n]*\\(layer \"In[0-9]+.Cu\"\\)"));
}

// A footprint's copper area on the top layer that Layout nets by its pad 1,
// a filled legend shape, a copper pour and anti-copper areas: KiCad keeps
// the first two with the part, the first as a pad of custom shape named after
// pad 1 (so joined to it), the other as a filled drawing; the pour is a zone,
// the anti-copper areas keep-out zones.
TEST_F(OrcadImportBoard, FootprintAreasGoIntoTheirFootprintInKicad) {
  MaxFileBuilder b;
  b.Start({.inchFactor = 1.0 / 1000, .xMax = 2000, .yMax = 2000});
  b.NamedLayer("Conn", 0).NamedLayer("TOP", 1).NamedLayer("BOTTOM", 1).NamedLayer("SSTOP", 4);
  b.Name("PS").ThruCode({.layers = {{1, {.left = 20, .below = 20, .right = 20, .above = 20, .shape = 2}}}});
  b.Names({"HEATSINK", "1", "2"}).Footprint({.pads = {{.x = 0}, {.x = 300}}});
  const std::vector<fixture::PointFields> box = {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};
  b.Name("area").Obstacle({.layer = 1, .type = 1, .net = -1, .owner = 1, .points = box});
  b.Name("pour").Obstacle({.width = 30, .layer = 2, .type = 18, .net = -1, .owner = 1, .points = box});
  b.Name("anti").Obstacle({.layer = 2, .type = 17, .owner = 1, .points = box});
  b.Name("board anti").Obstacle({.layer = 1, .type = 13, .points = box});
  b.Name("legend").Obstacle({.layer = 3, .type = 1, .net = -32767, .owner = 1, .points = box});
  b.Names({"Q1", "Q1", "X"}).Component({.x = 1000, .y = 1000, .footprint = 1});
  b.Connection({.component1 = 1, .component2 = 1, .pin1 = 1, .pin2 = 2, .net = 1});
  b.Name("PWR").Net();
  b.EndOfFile();
  const std::string file = b.WriteTo(folder + "/AREA.MAX");
  Outcome run = Start({file, "--quiet", "--skip-unmapped", "--kicad", folder + "/AREA.kicad_pcb"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::string pcb = Slurp(folder + "/AREA.kicad_pcb");
  EXPECT_THAT(pcb, ::testing::HasSubstr("(pad \"1\" smd custom (at 0 0 0) (size 0.01 0.01) (layers \"F.Cu\") "
                                        "(net 1 \"PWR\")"));
  EXPECT_THAT(pcb,
              ::testing::HasSubstr("(gr_poly (pts (xy -2.54 2.54) (xy 2.54 2.54) (xy 2.54 -2.54) (xy -2.54 -2.54)) "
                                   "(width 0) (fill yes))"));
  EXPECT_THAT(pcb,
              ::testing::HasSubstr("(fp_poly (pts (xy -2.54 2.54) (xy 2.54 2.54) (xy 2.54 -2.54) (xy -2.54 -2.54)) "
                                   "(layer \"F.SilkS\") (width 0) (fill solid))"));
  // The pour is poured round what it meets, as Layout pours it: a zone of the board.
  EXPECT_THAT(pcb, ::testing::HasSubstr("(zone (net 1) (net_name \"PWR\") (layer \"B.Cu\")"));
  // Poured with its own width (30 mil): no neck or piece narrower is filled.
  const size_t pour = pcb.find("(zone (net 1)");
  EXPECT_EQ(pcb.substr(pcb.find("(min_thickness", pour), 21), "(min_thickness 0.762)");
  // The anti-copper areas, the part's and the board's: keep-outs for pours on their layer.
  const std::regex keepOut(
      "\\(zone \\(net 0\\) \\(net_name \"\"\\) \\(layer \"([BF]).Cu\"\\)[^\\n]*\\n[^\\n]*\\n[^\\n]*\\n"
      "    \\(keepout \\(tracks allowed\\) \\(vias allowed\\) \\(pads allowed\\) \\(copperpour not_allowed\\)");
  std::multiset<std::string> sides;
  for (auto it = std::sregex_iterator(pcb.begin(), pcb.end(), keepOut); it != std::sregex_iterator(); ++it)
    sides.insert((*it)[1]);
  EXPECT_EQ(sides, (std::multiset<std::string>{"B", "F"})) << pcb;
  size_t zones = 0;
  for (size_t at = pcb.find("(zone"); at != std::string::npos; at = pcb.find("(zone", at + 1)) ++zones;
  EXPECT_EQ(zones, 3u);
  EXPECT_THAT(pcb, ::testing::Not(::testing::HasSubstr("(fp_line")));  // the outlines are the shapes'
}

}  // namespace

// A layer map written after --skip-unmapped holds "Not Imported" for the
// layers left out; applied alone it is the user's choice and gives the same
// document. A name in it that the design lacks is noted.
TEST_F(OrcadImportBoard, AWrittenLayerMapAppliesAgainAlone) {
  const std::string file = WithUnmappedLayer("FABDWG", {"NOTES"});
  const std::string map = folder + "/layers.json";
  Outcome wrote = Start({file, "--quiet", "--skip-unmapped", "--map", "NOTES=Mechanical Layer 5", "--write-layer-map",
                         map, "--output", folder + "/first.PcbDoc.json"});
  ASSERT_EQ(wrote.Status, 0) << wrote.Err;
  const std::string written = Slurp(map);
  EXPECT_NE(written.find("\"FABDWG\": \"Not Imported\""), std::string::npos) << written;
  EXPECT_NE(written.find("\"NOTES\": \"Mechanical Layer 5\""), std::string::npos) << written;

  Outcome again = Start({file, "--quiet", "--layer-map", map, "--output", folder + "/again.PcbDoc.json"});
  ASSERT_EQ(again.Status, 0) << again.Err;
  EXPECT_EQ(again.Err, "");
  EXPECT_EQ(Slurp(folder + "/again.PcbDoc.json"), Slurp(folder + "/first.PcbDoc.json"));
  // Without the file the default maps FABDWG by its type: another document.
  Outcome bare = Start({file, "--quiet", "--output", folder + "/bare.PcbDoc.json"});
  ASSERT_EQ(bare.Status, 0) << bare.Err;
  EXPECT_NE(Slurp(folder + "/bare.PcbDoc.json"), Slurp(folder + "/first.PcbDoc.json"));

  const std::string other = folder + "/other.json";
  std::ofstream(other) << "{\"SILK\": \"Top Overlay\", \"FABDWG\": \"Not Imported\"}\n";
  Outcome noted = Start({file, "--quiet", "--layer-map", other});
  EXPECT_EQ(noted.Status, 0) << noted.Err;
  EXPECT_NE(noted.Err.find("--layer-map " + other + ": SILK=Top Overlay: the design has no OrCAD layer of that name"),
            std::string::npos)
      << noted.Err;
}

// "Save As Defaults" comes after the automatic choices: they are stored too,
// and the next import finds the layer in the stored mapping.
TEST_F(OrcadImportBoard, SavedDefaultsHoldTheLayersMappedByType) {
  const std::string file = WithUnmappedLayer();
  Outcome saved = Start({file, "--quiet", "--auto-map", "--save-defaults"});
  ASSERT_EQ(saved.Status, 0) << saved.Err;
  EXPECT_NE(Slurp(folder + "/Quenary/Kestrune.ini").find("FABDWG=Mechanical Layer 1"), std::string::npos)
      << Slurp(folder + "/Quenary/Kestrune.ini");
  Outcome next = Start({file, "--quiet", "--strict-map"});
  EXPECT_EQ(next.Status, 0) << next.Err;
  EXPECT_EQ(next.Err, "");
}
