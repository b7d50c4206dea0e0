// orcad-import run as a separate process: exit status, standard output and
// standard error.
#include "cli_fixture.h"

namespace {

using namespace cli;

// The file is a bare header of 48 bytes: 4 bytes, the name field filled up with NULs to 40, then 4
// more. Recognition therefore has to be settled by the header, with no records behind it.
TEST_F(OrcadImport, RecognisesAnOrcadDesign) {
  std::string file = Write("BOARD.MAX", Header("OrCAD INC., Layout Database V9.20"));
  Outcome run = Start({"--recognise", file});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, file + ": recognised as an OrCAD Layout design\n");
}

// The bytes round the name are the same as in the test above, so the name field alone turns the
// answer. Status 1 is an answered "no" and still prints its line, while the missing file below
// gives 2 and prints nothing on standard output.
TEST_F(OrcadImport, TellsWhenAFileIsNoOrcadDesign) {
  std::string file = Write("notes.max", Header("orcad, but not in its own hand"));
  Outcome run = Start({"--recognise", file});
  EXPECT_EQ(run.Status, 1) << run.Err;
  EXPECT_EQ(run.Out, file + ": not an OrCAD Layout design\n");
}

TEST_F(OrcadImport, AMissingFileIsAnError) {
  std::string file = folder + "/absent.MAX";
  Outcome run = Start({"--recognise", file});
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Out, "");
  EXPECT_NE(run.Err.find(file + ": No such file or directory"), std::string::npos) << run.Err;
  // A folder, and a name inside a file: the system's reason each time.
  Outcome folderRun = Start({"--recognise", folder});
  EXPECT_EQ(folderRun.Status, 2);
  // Compared whole, not searched: one line with the system's reason and no usage text, since the
  // command line itself was right.
  EXPECT_EQ(folderRun.Err, "orcad-import: " + folder + ": Is a directory\n");
  const std::string plain = Write("plain", "x");
  // The path runs through a regular file, which the system reports differently from a missing
  // name. No mode is given here, so the plain import has to give the reason too.
  Outcome inside = Start({plain + "/B.MAX"});
  EXPECT_EQ(inside.Status, 2);
  EXPECT_EQ(inside.Err, "orcad-import: " + plain + "/B.MAX: Not a directory\n");
}

TEST_F(OrcadImport, APathTooLongForTheImporterIsRefused) {
  // Grows the path by 41 characters a round. From a folder of 24 characters, such as one directly
  // in /tmp, six rounds give 270, and the file name makes it 280. A ShortString holds at most 255.
  // Names of 40 characters keep each component within what file systems allow.
  std::string deep = folder;
  while (deep.size() < 260) deep += "/" + std::string(40, 'd');
  std::filesystem::create_directories(deep);
  std::string file = deep + "/BOARD.MAX";
  // The file exists and has a header, so neither a missing file nor a foreign one can be the cause
  // of the refusal.
  std::ofstream(file, std::ios::binary) << Header("OrCAD Design");
  // Every mode checks it, the windows of --gui too (before any is shown).
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  for (const char* mode : {"--recognise", "--quiet", "--gui"}) {
    Outcome run = Start({mode, file});
    EXPECT_EQ(run.Status, 2) << mode;
    // Either message passes, so the test also holds where --gui has no presenter to open.
    EXPECT_TRUE(run.Err.find("longer than 255") != std::string::npos ||
                run.Err.find("no graphical presenter") != std::string::npos)
        << mode << ": " << run.Err;
  }
  // The path is still the one that is too long, yet the message expected is about the option: the
  // options of --gui are judged even when the file would be refused as well.
  Outcome gui = Start({"--gui", "--detail", "Full", file});
  EXPECT_EQ(gui.Status, 2);
  EXPECT_TRUE(gui.Err.find("--gui takes no option --detail") != std::string::npos ||
              gui.Err.find("no graphical presenter") != std::string::npos)
      << gui.Err;
}

// Args is what follows the program's name on the command line; Says is a piece of text that
// standard error must contain.
struct UsageCase {
  std::vector<std::string> Args;
  const char* Says;
};

// OrcadImport already derives from testing::Test, so only the parameter interface is added, not
// TestWithParam, which would bring in a second Test base.
class OrcadImportUsage : public OrcadImport, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(OrcadImportUsage, BadUsageExitsWithTwo) {
  Outcome run = Start(GetParam().Args);
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Out, "");
  EXPECT_NE(run.Err.find(GetParam().Says), std::string::npos) << run.Err;
  // The usage line tells a wrong command line from an unreadable design: both exit with 2, but the
  // message for a folder above has no such line.
  EXPECT_NE(run.Err.find("usage: orcad-import"), std::string::npos) << run.Err;
}

// The names a.max and b.max need not exist: the fault in the arguments has to be reported before a
// design is opened. The layer map is different, as its case expects the program to have tried to
// read the file.
INSTANTIATE_TEST_SUITE_P(
    Arguments, OrcadImportUsage,
    ::testing::Values(UsageCase{{}, "no FILE given"}, UsageCase{{"--recognise"}, "--recognise needs a FILE"},
                      UsageCase{{"--frobnicate"}, "unknown option --frobnicate"},
                      UsageCase{{"--recognise", "a.max", "b.max"}, "unexpected argument b.max"},
                      UsageCase{{"--recognise", "a.max", "--recognise", "b.max"}, "only one mode may be given"},
                      UsageCase{{"--report-format", "xml", "a.max"}, "--report-format takes json or text"},
                      UsageCase{{"a.max", "--layer-map", "/nonexistent/map.json"}, "cannot read the file"},
                      UsageCase{{"--map", "TOP", "a.max"}, "--map needs NAME=LAYER"},
                      UsageCase{{"--map", "=Top Layer", "a.max"}, "--map needs NAME=LAYER"},
                      UsageCase{{"a.max", "--map"}, "--map needs a value"},
                      UsageCase{{"--detail", "Verbose", "a.max"}, "--detail takes None, Brief"},
                      UsageCase{{"--cancel", "--skip-unmapped", "a.max"}, "cannot be combined"},
                      UsageCase{{"--recognise", "a.max", "--events"}, "takes no import options"}));

TEST_F(OrcadImport, HelpDescribesTheCommands) {
  Outcome run = Start({"--help"});
  EXPECT_EQ(run.Status, 0);
  // The list holds options with their value names, then section headings. A failure prints the
  // entry that was not found.
  for (const char* option : {"--recognise FILE",
                             "--output PATH",
                             "--svg PATH",
                             "--map NAME=LAYER",
                             "--detail LEVEL",
                             "--no-errors",
                             "--no-warnings",
                             "--events",
                             "--colors",
                             "--no-mask-rules",
                             "--no-paste-rules",
                             "--no-via-under-pad",
                             "--save-defaults",
                             "--cancel",
                             "--view-report",
                             "--skip-unmapped",
                             "--quiet",
                             "--recursive FOLDER",
                             "--output-dir DIR",
                             "-j N",
                             "--auto-map",
                             "--layer-map FILE.json",
                             "--write-layer-map FILE.json",
                             "--report-format json",
                             "--version",
                             "Inputs:",
                             "Layer mapping",
                             "Report:",
                             "Outputs:"})
    EXPECT_NE(run.Out.find(option), std::string::npos) << option;
  // Help that was asked for goes to standard output alone; after a usage error it is standard
  // output that stays empty.
  EXPECT_EQ(run.Err, "");
}

TEST_F(OrcadImport, VersionNamesTheProgramAndThePlugIn) {
  Outcome run = Start({"--version"});
  EXPECT_EQ(run.Status, 0);
  // rfind with position 0 can match only at the start, so this is a prefix test. The rest of the
  // version after "1." is left open.
  EXPECT_EQ(run.Out.rfind("orcad-import 1.", 0), 0u) << run.Out;
  // The leading newline requires the plug-in's entry to start a line of its own below the
  // program's.
  EXPECT_NE(run.Out.find("\nOrcadLayoutImporter.so: Orcad (*.MAX)\n"), std::string::npos) << run.Out;
}

TEST_F(OrcadImport, RecognisesARealDesign) {
  const char* realdata = std::getenv("IMPORTER_REALDATA");
  // The variable may be unset, and building a string from a null pointer is undefined, hence the
  // test before it is used. An empty name then leads to the skip below.
  std::string file = realdata ? std::string(realdata) + "/nesl__h34c__H34MOTE16.MAX" : "";
  if (file.empty() || !std::filesystem::exists(file)) GTEST_SKIP() << "no real designs";
  Outcome run = Start({"--recognise", file});
  EXPECT_EQ(run.Status, 0) << run.Err;
}

}  // namespace
