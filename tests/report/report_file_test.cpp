// WriteReport: name and place, layout, filtering by level, and a whole
// report compared line by line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "clientapi/client.h"
#include "fake_client.h"
#include "host_doubles.h"
#include "maxwriter/max_builder.h"
#include "orcad/orcad_loader.h"
#include "pcbmodel/host_progress.h"
#include "report/report_manager.h"

using fixture::FakeClient;
using fixture::MaxFileBuilder;

namespace {

// Gives each test a report on the design /designs/BOARD.MAX and a fake client whose host document
// is a real file in a temporary folder. The tests add entries to the report, call WriteReport or
// WriteJsonReport, and read the file back from that folder. FakeClient and the bound client API
// are shared by the whole process, so SetUp must reset and bind them before a test runs, and
// TearDown puts them back afterwards.
class ReportFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed clock makes the date and time lines comparable. The value falls at noon on the first
    // of February, so the expected 01/02/2024 has the day before the month.
    setenv("SOURCE_DATE_EPOCH", "1706788800", 1);  // 01/02/2024 12:00:00 UTC
    FakeClient::Reset();
    FakeClient::DocumentPath() = dir.File("Host.PcbDoc");
    fixture::MaxFileBuilder().WriteTo(FakeClient::DocumentPath());  // the host document exists
    // Binding comes after the reset, so the report reaches the fake client in its initial state
    // and not as an earlier test left it.
    BindClientApi();
    report.SetFileName("/designs/BOARD.MAX");
  }
  void TearDown() override {
    // Same order as in SetUp: the fake's settings go back first, then the API is bound to them. A
    // test that took the client away would otherwise leave the next one without it.
    FakeClient::Reset();
    BindClientApi();
    unsetenv("SOURCE_DATE_EPOCH");
  }
  // Writes the report and returns its lines. ReportFileName is read only after WriteReport, which
  // sets it, so this suits only tests in which the write succeeds. A second call replaces the
  // earlier file instead of adding to it, as the test of the initial levels relies on.
  std::vector<std::string> Written() {
    report.WriteReport();
    return fixture::SplitCrLf(fixture::ReadFile(report.ReportFileName));
  }
  // Declared before the report, so it is destroyed after it, and the folder object outlives
  // everything that writes into it.
  fixture::TempDir dir;
  TReportManager report;
};

}  // namespace

// The folder comes from the host document and the name from the design: /designs/BOARD.MAX gives
// BOARD.rpt next to Host.PcbDoc. The /designs folder itself is not used for the output.
TEST_F(ReportFile, LandsBesideTheHostDocumentNamedAfterTheDesign) {
  report.WriteReport();
  EXPECT_EQ(report.ReportFileName, dir.File("BOARD.rpt"));
  std::string text = fixture::ReadFile(report.ReportFileName);
  auto lines = fixture::SplitCrLf(text);
  // Stops the test here on a short file, as the next four checks index the lines without a bound
  // check.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Tarsel Design System: OrCAD Version 9.x To Tarsel 99 Translator Report");
  EXPECT_EQ(lines[1], "PCB File : BOARD.MAX");
  EXPECT_EQ(lines[2], "Date     : 01/02/2024");
  EXPECT_EQ(lines[3], "Time     : 12:00:00");
  // Every line ends with CR LF, the last one too.
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  // Counting every LF and comparing with the split lines shows that no line holds a bare LF of its
  // own, and that the final CR LF ends the last line without starting another.
  size_t lf = std::count(text.begin(), text.end(), '\n');
  EXPECT_EQ(lf, lines.size());
}

// Covers the ways the folder part is found. Only a host path naming an existing file is reduced to
// its folder; another path is put in front of the name as it stands, so "prefix-" gives
// "prefix-BOARD.rpt". With no view or no client nothing is put in front.
TEST_F(ReportFile, AHostPathThatIsNoFileIsUsedUnchanged) {
  FakeClient::DocumentPath() = dir.File("prefix-");
  EXPECT_EQ(report.ReportPath(), dir.File("prefix-BOARD.rpt"));
  FakeClient::HasView() = false;
  EXPECT_EQ(report.ReportPath(), "BOARD.rpt");
  // Removing the client is followed by a new binding, while the changes of path and view above
  // take effect without one.
  FakeClient::HasClient() = false;
  BindClientApi();
  EXPECT_EQ(report.ReportPath(), "BOARD.rpt");
}

// The host path alone is over 255 characters and names no file, so it is used whole and the limit
// must cut it. The exact size shows that the path is shortened, not refused.
TEST_F(ReportFile, ReportPathIsCutTo255Characters) {
  FakeClient::DocumentPath() = dir.Path() + "/" + std::string(300, 'd');
  EXPECT_EQ(report.ReportPath().size(), 255u);
}

TEST_F(ReportFile, NothingIsWrittenWhenEveryLevelIsZero) {
  // The list holds pointers to member functions of one signature, so a single loop can set all six
  // levels. The parentheses in the call are needed because a call binds tighter than the .*
  // operator.
  for (auto set : {&TReportManager::SetLoadErrorLevel, &TReportManager::SetLoadWarningLevel,
                   &TReportManager::SetLoadEventLevel, &TReportManager::SetImportErrorLevel,
                   &TReportManager::SetImportWarningLevel, &TReportManager::SetImportEventLevel})
    (report.*set)(0);
  // With all six levels at zero the write ends without a file, and the empty ReportFileName is how
  // a caller can tell.
  report.WriteReport();
  EXPECT_TRUE(report.ReportFileName.empty());
  EXPECT_FALSE(std::filesystem::exists(dir.File("BOARD.rpt")));
}

// Two separate failures must look the same to the caller: the client refusing to bind the file,
// and a folder that does not exist. In both cases ReportFileName stays empty.
TEST_F(ReportFile, AFileTheClientCannotBindLeavesTheNameEmpty) {
  FakeClient::CanAssign() = false;
  report.WriteReport();
  EXPECT_TRUE(report.ReportFileName.empty());
  // Allows binding again, so that the second write can fail only because of its folder.
  FakeClient::CanAssign() = true;
  FakeClient::DocumentPath() = dir.File("missing-folder/");
  report.WriteReport();  // the folder does not exist: cannot be written
  EXPECT_TRUE(report.ReportFileName.empty());
}

// The initial levels are 2 for errors and warnings and 0 for events. The two error lists come
// first, then the two warning lists, each with its count even when that is 0. The load events and
// the import section added here leave no line, not even a list title.
TEST_F(ReportFile, InitialLevelsShowCountedListsAndNoEventLists) {
  auto layer = MaxFileBuilder::LayerBody({.fullName = 0});
  // The length 4 takes in the closing NUL. This first name gets index 0, which is what fullName in
  // the layer body refers to, so both warnings can print TOP.
  report.AddLoadEvent(leName, reinterpret_cast<const uint8_t*>("TOP"), 4);
  report.AddLoadEvent(leLayer, layer.data(), 52);
  report.AddLoadWarning(lwLayer, layer.data(), 50);
  report.AddLoadWarning(lwLayer, layer.data(), 54);
  report.StartImportSection(isNet);
  EXPECT_EQ(
      Written(),
      (std::vector<std::string>{
          "Tarsel Design System: OrCAD Version 9.x To Tarsel 99 Translator Report", "PCB File : BOARD.MAX",
          "Date     : 01/02/2024", "Time     : 12:00:00", "", "", "Load Errors : 0", "", "Import Errors : 0", "",
          "Load Warnings : 2", "WARNING: Level/Layer Record is the Incorrect Size", "  Name : TOP",
          "WARNING: Level/Layer Record is the Incorrect Size", "  Name : TOP", "", "Import Warnings : 0", "", ""}));
  // Level 1 keeps the headlines and drops the name lines, which have level 2. The heading still
  // says 2, because it counts warnings and not the lines shown.
  report.SetLoadWarningLevel(1);
  auto brief = Written();
  ASSERT_GE(brief.size(), 14u);
  EXPECT_EQ(brief[10], "Load Warnings : 2");
  EXPECT_EQ(brief[11], "WARNING: Level/Layer Record is the Incorrect Size");
  EXPECT_EQ(brief[12], "WARNING: Level/Layer Record is the Incorrect Size");
  EXPECT_EQ(brief[13], "");
}

// At level 3 the net dump shows its name, minimum and maximum width, but leaves out the standard
// width, total length and enabled layers, which need level 4. The color dump is complete at level
// 3, with its value 255 written as eight hex digits.
TEST_F(ReportFile, EventLevelsFilterTheDumps) {
  report.AddLoadEvent(leName, reinterpret_cast<const uint8_t*>("GND"), 4);
  auto net = MaxFileBuilder::NetBody({.totalLength = 9, .minWidth = 10, .stdWidth = 12, .maxWidth = 20});
  report.AddLoadEvent(leNet, net.data(), 44);
  auto color = MaxFileBuilder::ColorBody({.kind = 2, .layer = 3, .value = 255});
  report.AddLoadEvent(leColor, color.data(), 12);
  // The level is set after the events were added and still takes effect, so entries are kept
  // whatever the level is and filtered on writing.
  report.SetLoadEventLevel(3);
  auto lines = Written();
  auto from = std::find(lines.begin(), lines.end(), "Load Event List :");
  ASSERT_NE(from, lines.end());
  EXPECT_EQ(std::vector<std::string>(from, lines.end()),
            (std::vector<std::string>{
                "Load Event List :", "", "Load Events: Net Infomation.", "", "  Net Name             : GND",
                "    Minimum Width      : 10", "    Maximum Width      : 20", "", "Load Events: Color Infomation.", "",
                "  Color kind           : 2", "    Layer              : 3", "    Value              : 000000FF", ""}));
}

// Runs a whole design through the loader into a report at level 4 and compares every line. It does
// not use the fixture class, so it sets up and restores the clock and the client itself.
TEST(ReportGolden, EveryRecordKindAtDetailedLevel) {
  setenv("SOURCE_DATE_EPOCH", "1706788800", 1);
  fixture::TempDir dir;
  FakeClient::Reset();
  FakeClient::DocumentPath() = dir.File("Host.PcbDoc");
  MaxFileBuilder().WriteTo(FakeClient::DocumentPath());
  BindClientApi();
  fixture::RecordingPresenter presenter;
  fixture::ProgressRecorder progress;

  // The order of the records here is the order of the sections in the expected list. Names are
  // written before the record that uses them, because a dump can only resolve names that have
  // already arrived.
  MaxFileBuilder b;
  b.Header().Name("");
  b.Db({.title = "GOLDEN",
        .userDivisor = 3,
        .connectionDivisor = 4,
        .xMin = -100,
        .yMin = -200,
        .xMax = 6000,
        .yMax = 5000,
        .xShift = 1,
        .yShift = 2});
  // This record gets no heading. It adds two blank lines, which together with the blank that opens
  // the next section make the three blanks before Parameters in the expected list.
  b.NetClass();
  b.Name("PARAM").Parameter();
  b.Names({"TOP", "T", "TOPLIB"}).Layer();
  b.Name("T1").ThruCode();
  b.Names({"DIP2", "1", "2"}).Footprint({.pads = {{}, {}}});
  b.Names({"PK", "1", "A", "2", "B"}).Package({.pins = {{}, {}}});
  b.Names({"U1", "x", "74HC00"}).Component({.x = 1000, .y = 2000});
  b.Name("GND").Net({.totalLength = 300, .minWidth = 10, .stdWidth = 12, .maxWidth = 20});
  b.Connection({.component1 = 1, .component2 = 1, .pin1 = 1, .pin2 = 2, .net = 1, .vertices = {{}, {}}});
  b.Name("OUTLINE").Obstacle({.x2 = 6000, .y2 = 5000, .width = 10, .points = {{}}});
  b.Name("LBL").Text({.text = "HELLO", .x = 50, .y = 60});
  // The note leaves no line in the expected report: Static Text is followed directly by Color.
  b.Note("converted");
  b.Color({.kind = 1, .layer = 1, .value = 255});
  b.Names({"h1", "h2", "h3", "h4"}).Host({.kind = 3, .hostSize = 848});
  // Serves two checks. Its dump turns the codes 19, 10 and 22 into names, and its text BOTTOM with
  // major id 1 moves U1 to the bottom side, which is checked at the end.
  b.Name("BOTTOM").Attribute({.kind = 19, .majorKind = 10, .minorKind = 22, .majorId = 1, .value = 7});
  b.Name("ERR").Error({.x = 11, .y = 12});
  b.Pin({.component = 1, .net = 1});
  b.SpareVia({.index = 2});
  b.ObstacleInstance({.component = 1, .obstacle = 1, .net = 1});
  // Gives the only load warning of the report, with its two bytes dumped as 01 02.
  b.UntranslatedAttribute(rkNoAttribute, {1, 2});
  b.EndOfFile();
  std::string path = b.WriteTo(dir.File("GOLDEN.MAX"));

  TReportManager report;
  report.SetFileName(path);
  THostProgress bar;
  TOrcadLoader loader(report, bar);
  // The unique_ptr takes over the board that Load returns. The status is checked next, so the
  // board is not used after a load that ended differently.
  std::unique_ptr<TOrcadPCB> pcb(loader.Load(path));
  ASSERT_EQ(loader.LoadStatus, 44);
  // No import is run. A section and an error are added by hand so that the import lists have
  // something to show.
  report.StartImportSection(isNet);
  report.AddImportError(ixUserCancel);
  // Level 4 lets through every line of the dumps, including those that the lower levels hide.
  for (auto set : {&TReportManager::SetLoadErrorLevel, &TReportManager::SetLoadWarningLevel,
                   &TReportManager::SetLoadEventLevel, &TReportManager::SetImportErrorLevel,
                   &TReportManager::SetImportWarningLevel, &TReportManager::SetImportEventLevel})
    (report.*set)(4);
  report.WriteReport();
  EXPECT_EQ(report.ReportFileName, dir.File("GOLDEN.rpt"));
  auto lines = fixture::SplitCrLf(fixture::ReadFile(report.ReportFileName));

  // The texts are compared character by character, so spelling, padding and blank lines all count
  // as layout. A change to a dump has to be made here as well.
  const std::vector<std::string> expected = {
      "Tarsel Design System: OrCAD Version 9.x To Tarsel 99 Translator Report",
      "PCB File : GOLDEN.MAX",
      "Date     : 01/02/2024",
      "Time     : 12:00:00",
      "",
      "",
      "Load Errors : 0",
      "",
      "Import Errors : 1",
      "ERROR: User Canceled Abort.",
      "",
      "Load Warnings : 1",
      "WARNING: No Attribute Record Found : Unknown information not translated",
      " DUMP: 01 02 ",
      "",
      "Import Warnings : 0",
      "",
      "Load Event List :",
      "",
      "Load Events: Header Infomation.",
      "",
      "  OrCAD Design File Header Name: OrCAD INC., Layout Database V9.2.3",
      "    Major Version      : 7",
      "    Minor Version      : 3",
      "",
      "Load Events: Global DB Infomation.",
      "",
      "  Board Title          : GOLDEN",
      "    Inch Factor        : 1.66666666666667e-05",
      "    User Divisor       : 3",
      "    Connection Divisor : 4",
      "    Board X Min        : -100",
      "    Board Y Min        : -200",
      "    Board X Max        : 6000",
      "    Board Y Max        : 5000",
      "    Board X Shift      : 1",
      "    Board Y Shift      : 2",
      "",
      "",
      "",
      "Load Events: Parameters Infomation.",
      "",
      "  Parameter Name       : PARAM",
      "",
      "Load Events: Layer Infomation.",
      "",
      "  Layer Full Name     : TOP",
      "  Layer Nick Name     : T",
      "  Layer Library Name  : TOPLIB",
      "",
      "",
      "Load Events: Thru Codes Infomation.",
      "",
      "  Thru Code Name       : T1",
      "",
      "Load Events: Footprint Infomation.",
      "",
      "  Footprint Name       : DIP2",
      "    Number Of Pads     : 2",
      "",
      "Load Events: Package Infomation.",
      "",
      "  Package Name         : PK",
      "    Number Of Pads     : 2",
      "",
      "Load Events: Components Infomation.",
      "",
      "  Component Name       : U1",
      "    X Location         : 1000",
      "    Y Location         : 2000",
      "",
      "Load Events: Net Infomation.",
      "",
      "  Net Name             : GND",
      "    Minimum Width      : 10",
      "    Standard Width     : 12",
      "    Maximum Width      : 20",
      "    Total Length       : 300",
      "    Enabled Layers     : -1",
      "",
      "Load Events: Connection Infomation.",
      "",
      "  Orcad Connection Net : 1 (Index)",
      "    Component 1        : 1 (Index)",
      "          Pin 1        : 1 (Index)",
      "    Component 2        : 1 (Index)",
      "          Pin 2        : 2 (Index)",
      "",
      "Load Events: Obstacle Infomation.",
      "",
      "  Obstacle Name        : OUTLINE",
      "    Bounding Rect      : 0, 0 To 6000, 5000",
      "    Width              : 10",
      "",
      "Load Events: Static Text Infomation.",
      "",
      "  Text Name            : LBL",
      "    Location           : 50, 60",
      "    Text String        : HELLO",
      "",
      "Load Events: Color Infomation.",
      "",
      "  Color kind           : 1",
      "    Layer              : 1",
      "    Value              : 000000FF",
      "",
      "Load Events: Host Infomation.",
      "",
      "  Host Kind            : 3",
      "    Host Size          : 848",
      "    Name 1             : h1",
      "    Name 2             : h2",
      "    Name 3             : h3",
      "    Name 4             : h4",
      "",
      "Load Events: Attribute Infomation.",
      "",
      "  Orcad Attribute      : Named Attribute",
      "    Major Kind         : Component Kind",
      "    Minor Kind         : Count Attribute Kind",
      "    Major Id           : 1",
      "    minor Id           : 0",
      "    String Id          : BOTTOM",
      "    value              : 7",
      "",
      "Load Events: Error Infomation.",
      "",
      " Error Marker",
      "   Location X          : 11",
      "   Location Y          : 12",
      "",
      "Load Events: Pin Infomation.",
      "",
      " Pin On Comp           : 1 (Index)",
      "   Associated Net      : 1 (Index)",
      "",
      "Load Events: Spare Via Infomation.",
      "",
      "  SpareVia index       : 2",
      "",
      "Load Events: Obstacle Instance Infomation.",
      "",
      "   Obstacle Component  : 1",
      "     Associated Obs    : 1",
      "     Associated Net    : 1",
      "",
      "Import Event List :",
      "",
      "Import Events: Net Infomation.",
      "",
  };
  // Runs to the longer of the two lists, so a lost or added line also fails: with 10 lines against
  // 12 expected, the last two show as <missing>. EXPECT lets the loop go on and list every
  // difference, numbered from 1.
  for (size_t i = 0; i < std::max(lines.size(), expected.size()); ++i)
    EXPECT_EQ(i < lines.size() ? lines[i] : "<missing>", i < expected.size() ? expected[i] : "<extra>")
        << "line " << i + 1;
  // The bottom-side rule applied to U1.
  EXPECT_TRUE(TOrcadComponentRec(pcb->GetComponent(0)).IsBottom());
  FakeClient::Reset();
  BindClientApi();
  unsetenv("SOURCE_DATE_EPOCH");
}

// The JSON report beside the text report: each entry with its list, the kind
// of its message (null for section lines and layer lines) and its level;
// 8-bit texts as the characters of their codes.
TEST_F(ReportFile, TheJsonReportKeepsEveryEntryWithItsKind) {
  report.SetImportWarningLevel(0);  // the text report leaves them out, the JSON does not
  report.StartImportSection(isLayer);
  report.AddLayerMapping("MAS\xC3", 39);
  report.AddLayerMapping("NOTES", 0);
  report.AddImportWarning(iwExtraPlane, nullptr);
  report.AddImportError(ixUserCancel);
  ASSERT_TRUE(report.WriteJsonReport("Status: Translation Failed"));
  // The JSON file lies in the same folder as the text report, with .report.json in place of .rpt.
  const std::string json = fixture::ReadFile(dir.File("BOARD.report.json"));
  // Each fragment must occur as written, so order and punctuation are fixed inside a fragment but
  // not between them. The second shows a warning count of 1 although the third shows that list's
  // level as 0. The last fragment includes the closing braces, so the layer bindings must end the
  // file.
  for (const char* expected :
       {"  \"design\": \"BOARD.MAX\",\n  \"file\": \"/designs/BOARD.MAX\",\n"
        "  \"status\": \"Status: Translation Failed\",\n",
        "\"counts\": {\"load_errors\": 0, \"import_errors\": 1, \"load_warnings\": 0, "
        "\"import_warnings\": 1}",
        "\"import_warnings\": 0, \"load_events\": 0",
        "\n    {\"list\": \"import_errors\", \"kind\": 0, \"level\": 1, \"text\": \"ERROR: User "
        "Canceled Abort.\"},\n    {\"list\": \"import_warnings\", \"kind\": 4, \"level\": 1, "
        "\"text\": \"WARNING: Extra Internal Planes are ignored.\"},\n",
        "{\"list\": \"import_events\", \"kind\": null, \"level\": 1, \"text\": \"Import Events: "
        "Layer Information.\"}",
        "{\"list\": \"import_events\", \"kind\": null, \"level\": 2, \"text\": \"    Orcad Layer "
        "MAS\\u00c3 mapped to Tarsel Layer Internal Plane 1\"}",
        "  \"layer_bindings\": [\n    {\"orcad\": \"MAS\\u00c3\", \"tarsel\": \"Internal Plane 1\", "
        "\"layer\": 39},\n    {\"orcad\": \"NOTES\", \"tarsel\": \"Not Imported\", \"layer\": 0}\n  ]\n}\n"})
    EXPECT_NE(json.find(expected), std::string::npos) << expected << "\n" << json;
  // The list name itself does occur in the file, among the levels. Searching for it together with
  // the "kind" key finds only entries.
  EXPECT_EQ(json.find("load_events\", \"kind"), std::string::npos) << "no load events were made";
}
