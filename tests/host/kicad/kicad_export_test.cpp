// The KiCad export's own rules, on documents built through the editor's
// functions: quoting, unique file names, the same bytes for the same
// document, the layer stack, sides, shapes, the outline and plane splits.
// KiCad's reading of the files is checked by check_kicad_export.py.
#include "host/kicad/kicad_export.h"

#include <stdlib.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "host/kicad/kicad_output.h"
#include "host/kicad/kicad_stroke_font.h"
#include "host/kicad/kicad_writer.h"
#include "tests/host/korvex/korvex_fixture.h"

namespace korvex_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(KicadQuoted, EscapesWhatTheParserReadsBack) {
  struct Case {
    const char* host;
    const char* quoted;
  } cases[] = {
      {"GND", "\"GND\""},
      {"", "\"\""},
      {"a\"b", "\"a\\\"b\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"two\nlines\r", "\"two\\nlines\\r\""},
      {"tab\t", "\"tab\\t\""},
      {"\x01", "\"\\x01\""},
      {"Caf\xe9", "\"Caf\xc3\xa9\""},  // Latin-1 to UTF-8
      {"(x) y", "\"(x) y\""},
  };
  for (const Case& c : cases) EXPECT_EQ(kicad::Quoted(c.host), c.quoted) << c.host;
}

class KicadExportTest : public EditorTest {
 protected:
  std::string Board() { return kicad::BoardText(*doc_); }
  // A new board 2000 mil square (its outline on the keep-out layer) whose
  // first internal plane is bound to the net GND, with a GND track on mid
  // layer 1.
  Handle BoardWithGndPlane(const std::string& name = "") {
    Handle b = name.empty() ? NewBoard() : NewBoard(name);
    Handle gnd = MakeNet(b, "GND");
    ShortString plane, net("GND");
    int32_t copper = 0;
    uint8_t option = 0, displayed = 0, prev = 0, next = 0;
    PcbApi_QueryInternalPlane(kWrite, 39, b, &plane, &copper, &option, &displayed, &prev, &next, &net);
    PcbApi_AddObjectToContainer(gnd, MakeTrack(b, 3, 0, 0, 100 * kMil, 0));
    const int32_t w = 2000 * kMil;
    MakeTrack(b, 56, 0, 0, w, 0), MakeTrack(b, 56, w, 0, w, w), MakeTrack(b, 56, w, w, 0, w),
        MakeTrack(b, 56, 0, w, 0, 0);
    return b;
  }
};

TEST_F(KicadExportTest, LibraryFileNamesAreSafeAndUnique) {
  doc_ = korvex::CreateDocument(korvex::DocumentKind::Library, "Lib.PcbLib");
  korvex::SetCurrentDocument(doc_);
  for (const char* name : {"A/B", "A:B", "a_b", "x*?<>", "."}) {
    std::string parameters = std::string("FootPrint=") + name;
    ASSERT_TRUE(korvex::RunProcess("PCB:CreateComponent", parameters));
  }
  std::vector<std::string> files;
  for (auto& [file, text] : kicad::LibraryFiles(*doc_)) {
    files.push_back(file);
    EXPECT_THAT(text, HasSubstr("(version 20211014)"));
  }
  EXPECT_THAT(files, ::testing::ElementsAre("PCBComponent_1.kicad_mod", "A_B.kicad_mod", "A_B_2.kicad_mod",
                                            "a_b_3.kicad_mod", "x____.kicad_mod", "_..kicad_mod"));
}

// Footprint names longer than a file name may be: the file names are cut to
// the limit and kept unique, the footprint keeps its whole name inside, and
// the export writes every file or, when one fails, none.
TEST_F(KicadExportTest, LongFootprintNamesAreCutForTheirFilesAndTheLibraryIsWrittenWhole) {
  doc_ = korvex::CreateDocument(korvex::DocumentKind::Library, "Lib.PcbLib");
  korvex::SetCurrentDocument(doc_);
  const std::string longA = std::string(246, 'F') + "-A", longB = std::string(246, 'F') + "-B";
  const std::string accented = std::string(244, 'G') + "\xe9\xe9";  // two bytes each in UTF-8
  for (const std::string& name : {longA, longB, accented, std::string("SHORT")}) {
    std::string parameters = "FootPrint=" + name;
    ASSERT_TRUE(korvex::RunProcess("PCB:CreateComponent", parameters));
  }
  const auto files = kicad::LibraryFiles(*doc_, {}, 255);
  ASSERT_EQ(files.size(), 5u);
  std::set<std::string> names;
  for (const auto& [file, text] : files) {
    EXPECT_LE(file.size(), 255u) << file;
    EXPECT_TRUE(file.ends_with(".kicad_mod")) << file;
    names.insert(file);
  }
  EXPECT_EQ(names.size(), files.size()) << "unique";
  EXPECT_EQ(files[1].first, std::string(245, 'F') + ".kicad_mod");
  EXPECT_EQ(files[2].first, std::string(243, 'F') + "_2.kicad_mod");
  // Cut before a whole character, never inside one.
  EXPECT_EQ(files[3].first, std::string(244, 'G') + ".kicad_mod");
  EXPECT_THAT(files[1].second, HasSubstr("(footprint \"" + longA + "\""));
  EXPECT_THAT(files[2].second, HasSubstr("(footprint \"" + longB + "\""));
  EXPECT_EQ(files[4].first, "SHORT.kicad_mod");

  std::string made = (std::filesystem::temp_directory_path() / "kicad-lib-XXXXXX").string();
  ASSERT_NE(mkdtemp(made.data()), nullptr);
  const std::string pretty = made + "/Lib.pretty";
  std::string error;
  ASSERT_TRUE(kicad::ExportLibrary(*doc_, pretty, &error)) << error;
  size_t written = 0;
  for (const auto& entry : std::filesystem::directory_iterator(pretty)) {
    EXPECT_TRUE(names.count(entry.path().filename().string())) << entry.path();
    ++written;
  }
  EXPECT_EQ(written, files.size());

  // One file that cannot be written (a folder at its name): no file of the
  // library is put in place, and no temporary file stays.
  const std::string again = made + "/Again.pretty";
  std::filesystem::create_directories(again + "/SHORT.kicad_mod");
  EXPECT_FALSE(kicad::ExportLibrary(*doc_, again, &error));
  EXPECT_THAT(error, HasSubstr("SHORT.kicad_mod"));
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(again)) left.push_back(entry.path().filename().string());
  EXPECT_THAT(left, ::testing::ElementsAre("SHORT.kicad_mod"));
  std::filesystem::remove_all(made);
}

// A board with a bound plane, a used mid layer, parts on both sides, a closed
// outline and a dimension line on the keep-out layer, a split line on the
// plane and an arc that closes on itself.
class KicadBoardTest : public KicadExportTest {
 protected:
  void SetUp() override {
    KicadExportTest::SetUp();
    Handle b = BoardWithGndPlane("Board.PcbDoc");
    const int32_t w = 2000 * kMil;
    MakeTrack(b, 56, 0, -200 * kMil, w, -200 * kMil);  // open: not part of the outline
    MakeTrack(b, 39, 1000 * kMil, 0, 1000 * kMil, w);  // a split of the plane
    MakeArc(b, 1, 500 * kMil, 500 * kMil, 100 * kMil, 0, 360);
    for (uint8_t side : {1, 32}) {
      Handle comp = PcbApi_CreateObject(9);
      ComponentData cd;
      ExchangeComponent(kRead, comp, cd);
      TextData t;
      ExchangeText(kRead, cd.nameText, t);
      t.text.Assign(side == 1 ? "U1" : "U2");
      ExchangeText(kWrite, cd.nameText, t);
      cd.pattern.Assign("SO8"), cd.option1 = side == 1 ? 1 : 0;
      ExchangeComponent(kWrite, comp, cd);
      Handle pad = MakePad(comp, 0, 0, "1", side, 3, 50 * kMil);
      PadData pd;
      ExchangePad(kRead, pad, pd);
      pd.hole = 0, pd.rotation = 30;
      ExchangePad(kWrite, pad, pd);
      PcbApi_AddObjectToContainer(b, comp);
      cd.layer = side, cd.x = 300 * kMil, cd.y = side == 1 ? 300 * kMil : 900 * kMil, cd.rotation = 90;
      ExchangeComponent(kWriteAll, comp, cd);
    }
  }
};

TEST_F(KicadBoardTest, TheSameDocumentGivesTheSameBytes) {
  const std::string a = Board();
  EXPECT_EQ(Board(), a);
  EXPECT_EQ(kicad::ProjectText(*doc_, "Board.kicad_pro"), kicad::ProjectText(*doc_, "Board.kicad_pro"));
  korvex::CloseAllDocuments();
  MakeTrack(nullptr, 1, 0, 0, 1, 1);  // other handles from here on
  SetUp();
  EXPECT_EQ(Board(), a);
}

TEST_F(KicadBoardTest, TheStackGivesTheInnerCopperLayersInOrder) {
  const std::string s = Board();
  EXPECT_THAT(s, HasSubstr("(0 \"F.Cu\" signal)\n    (1 \"In1.Cu\" power)\n    (2 \"In2.Cu\" signal)\n"
                           "    (31 \"B.Cu\" signal)"));
  EXPECT_THAT(s, HasSubstr("(layer \"In2.Cu\") (net 1))"));  // the mid-layer track
  // The plane: a zone of its net the size of the board, and its split line a keep-out.
  EXPECT_THAT(s, HasSubstr("(zone (net 1) (net_name \"GND\") (layer \"In1.Cu\")"));
  EXPECT_THAT(s, HasSubstr("(copperpour not_allowed)"));
  EXPECT_THAT(s, Not(HasSubstr("(segment (start 125.4 ")));
}

// KiCad reads only an even number of copper layers.
// The title is the design's file name, wherever the design lay.
TEST_F(KicadExportTest, TheTitleIsTheFileNameWithoutItsFolder) {
  for (const char* name : {"/home/me/boards/22-302-0.MAX", "C:\\Designs\\22-302-0.MAX", "22-302-0.MAX"}) {
    NewBoard(name);
    EXPECT_THAT(Board(), HasSubstr("(title_block\n    (title \"22-302-0.MAX\")\n")) << name;
    korvex::CloseAllDocuments();
  }
}

TEST_F(KicadExportTest, AnOddStackGetsOneUnusedInnerLayer) {
  Handle b = NewBoard();
  MakeTrack(b, 4, 0, 0, 100 * kMil, 0);
  const std::string s = Board();
  EXPECT_THAT(s, HasSubstr("(0 \"F.Cu\" signal)\n    (1 \"In1.Cu\" signal)\n    (2 \"In2.Cu\" signal)\n"
                           "    (31 \"B.Cu\" signal)\n"));
  EXPECT_THAT(s, HasSubstr("(layer \"In1.Cu\") (net 0))"));
}

TEST_F(KicadBoardTest, PartsKeepTheirSideAndPadsTheirAbsoluteAngle) {
  const std::string s = Board();
  EXPECT_THAT(s, HasSubstr("(footprint \"SO8\" (layer \"F.Cu\")"));
  EXPECT_THAT(s, HasSubstr("(footprint \"SO8\" (layer \"B.Cu\")"));
  EXPECT_THAT(s, HasSubstr("smd roundrect (at 0 0 120) (size 1.27 1.27) (layers \"F.Cu\" \"F.Paste\" \"F.Mask\") "
                           "(roundrect_rratio 0) (chamfer_ratio 0.292893)"));
  EXPECT_THAT(s, HasSubstr("(layers \"B.Cu\" \"B.Paste\" \"B.Mask\")"));
  // Angles as on the board (the part's 90 and the pad's 30 degrees); the
  // designator shown on U1 (option byte 1 set), hidden on U2.
  EXPECT_THAT(s, HasSubstr(" 90) (layer \"F.SilkS\")\n      (effects"));
  EXPECT_THAT(s, HasSubstr(" 90) (layer \"F.SilkS\") hide\n      (effects"));
  EXPECT_THAT(s, HasSubstr("(fp_text reference \"U1\" (at "));
  EXPECT_THAT(s, HasSubstr("(fp_text reference \"U2\" (at "));
}

TEST_F(KicadBoardTest, TheClosedKeepOutRunIsTheOutlineAndAFullArcTwoTrackArcs) {
  const std::string s = Board();
  auto count = [&](const std::string& what) {
    const std::regex re(what);
    return std::distance(std::sregex_iterator(s.begin(), s.end(), re), std::sregex_iterator());
  };
  EXPECT_EQ(count("\\(layer \"Edge.Cuts\"\\)"), 4);
  EXPECT_EQ(count("\\(gr_line [^\\n]*\\(layer \"Dwgs.User\"\\)"), 1);
  EXPECT_EQ(count("\\(arc \\(start"), 2);
}

// An outline that starts a little past where it ends: its last piece runs
// back along its first. The edge is the shape without that spike.
TEST_F(KicadExportTest, AnOutlineRunningBackAlongItselfWhereItClosesIsTheEdge) {
  Handle b = NewBoard();
  const int32_t w = 1000 * kMil, past = 100 * kMil;
  MakeTrack(b, 56, 0, 0, w, 0), MakeTrack(b, 56, w, 0, w, w), MakeTrack(b, 56, w, w, past, w);
  MakeTrack(b, 56, past, w, past, 0), MakeTrack(b, 56, past, 0, 0, 0);  // back along the first piece
  const std::string s = Board();
  const std::regex edge("\\(gr_line \\(start ([^)]*)\\) \\(end ([^)]*)\\) \\(layer \"Edge.Cuts\"\\)");
  std::vector<std::pair<std::string, std::string>> edges;
  for (auto it = std::sregex_iterator(s.begin(), s.end(), edge); it != std::sregex_iterator(); ++it)
    edges.push_back({(*it)[1], (*it)[2]});
  ASSERT_EQ(edges.size(), 4u) << s;
  EXPECT_THAT(s, Not(HasSubstr("(layer \"Dwgs.User\")")));
  // The mended piece runs from the last piece's start to the first piece's end.
  std::set<std::string> corners;
  for (auto& [a, e] : edges) corners.insert(a), corners.insert(e);
  EXPECT_EQ(corners.size(), 4u);
}

TEST_F(KicadBoardTest, RulesGoIntoTheProject) {
  const std::string p = kicad::ProjectText(*doc_, "Board.kicad_pro");
  EXPECT_THAT(p, HasSubstr("\"filename\": \"Board.kicad_pro\""));
  EXPECT_THAT(p, HasSubstr("\"min_clearance\": 0.254"));  // the new board's 10 mil
  EXPECT_THAT(p, HasSubstr("\"min_track_width\": 0.254"));
  EXPECT_THAT(p, HasSubstr("\"via_diameter\": 1.27"));                // 50 mil
  EXPECT_THAT(Board(), HasSubstr("(pad_to_mask_clearance 0.1016)"));  // 4 mil
}

// ---- the sheet and KiCad's coordinate range ----

// Every coordinate pair the board file writes, in millimetres.
std::vector<std::pair<double, double>> Points(const std::string& s) {
  std::vector<std::pair<double, double>> out;
  const std::regex re("\\((?:start|end|mid|center|at|xy) (-?[0-9.]+) (-?[0-9.]+)");
  for (auto it = std::sregex_iterator(s.begin(), s.end(), re); it != std::sregex_iterator(); ++it)
    out.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
  return out;
}

std::vector<std::pair<double, double>> EdgePoints(const std::string& s) {
  std::vector<std::pair<double, double>> out;
  std::istringstream lines(s);
  for (std::string line; std::getline(lines, line);)
    if (line.find("Edge.Cuts") != std::string::npos && line.find("gr_") != std::string::npos)
      for (auto p : Points(line)) out.push_back(p);
  return out;
}

constexpr int32_t kMm = 393701;  // host units, 1 mm to a nanometre and a bit

// A 100 x 80 mm board outline at the host's origin.
void Outline(Handle b, int32_t w = 100 * kMm, int32_t h = 80 * kMm) {
  MakeTrack(b, 56, 0, 0, w, 0), MakeTrack(b, 56, w, 0, w, h), MakeTrack(b, 56, w, h, 0, h),
      MakeTrack(b, 56, 0, h, 0, 0);
}

TEST_F(KicadExportTest, TheSheetFollowsTheOutlineNotArcCirclesOrStrayObjects) {
  struct Case {
    const char* what;
    std::function<void(Handle)> add;
  } cases[] = {
      {"a near-straight arc of 676 mm radius",
       [](Handle b) {
         // 0.03 degrees of a circle whose centre lies 676 mm below the board.
         MakeArc(b, 33, 50 * kMm, -626 * kMm, 676 * kMm, 89.985, 90.015);
       }},
      {"a free via 300 mm away", [](Handle b) { MakeVia(b, 400 * kMm, 40 * kMm); }},
      {"a legend marker far off", [](Handle b) { MakeTrack(b, 73, -500 * kMm, -400 * kMm, -499 * kMm, -400 * kMm); }},
  };
  for (const Case& c : cases) {
    korvex::CloseAllDocuments();
    Handle b = NewBoard();
    Outline(b);
    c.add(b);
    const std::string s = Board();
    EXPECT_THAT(s, HasSubstr("(paper \"A4\")")) << c.what;
    // The outline in the middle of the sheet.
    const auto edge = EdgePoints(s);
    ASSERT_EQ(edge.size(), 8u) << c.what;
    double x1 = 1e9, x2 = -1e9, y1 = 1e9, y2 = -1e9;
    for (auto [x, y] : edge) x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
    EXPECT_NEAR((x1 + x2) / 2, 297.0 / 2, 0.03) << c.what;
    EXPECT_NEAR((y1 + y2) / 2, 210.0 / 2, 0.03) << c.what;
  }
}

TEST_F(KicadExportTest, NoBoardOutlineTheCopperPlacesTheSheet) {
  Handle b = NewBoard();
  MakeTrack(b, 1, 0, 0, 50 * kMm, 0);
  MakeTrack(b, 57, 900 * kMm, 0, 901 * kMm, 0);  // a mechanical drawing far off
  EXPECT_THAT(Board(), HasSubstr("(paper \"A4\")"));
}

// KiCad 6 clamps every coordinate to +-1518.49 mm: a design is moved to fit,
// and what cannot fit is held at the rim, with a warning.
TEST_F(KicadExportTest, EveryCoordinateStaysInKicadsRange) {
  struct Case {
    const char* what;
    int32_t far1, far2;  // x of two stray tracks, host units
    bool fits;
  } cases[] = {
      {"a drawing 2 m right of the board", 2000 * kMm, 50 * kMm, true},
      {"drawings 2.5 m either side", 2500 * kMm, -2500 * kMm, false},
  };
  for (const Case& c : cases) {
    korvex::CloseAllDocuments();
    Handle b = NewBoard();
    Outline(b);
    MakeTrack(b, 57, c.far1, 0, c.far1 + kMm, 0);
    MakeTrack(b, 57, c.far2, 0, c.far2 + kMm, 0);
    std::vector<std::string> warnings;
    const std::string s = kicad::BoardText(*doc_, &warnings);
    double most = 0, left = 1e9, right = -1e9;
    for (auto [x, y] : Points(s)) {
      most = std::max({most, std::fabs(x), std::fabs(y)});
      left = std::min(left, x), right = std::max(right, x);
    }
    EXPECT_LE(most, 1518.49) << c.what;
    if (c.fits) {
      EXPECT_THAT(warnings, ::testing::IsEmpty()) << c.what;
      EXPECT_NEAR(right - left, 2001, 0.01) << c.what;  // moved whole, nothing held at the rim
    } else {
      ASSERT_EQ(warnings.size(), 1u) << c.what;
      EXPECT_THAT(warnings[0], HasSubstr("1518.49 mm")) << c.what;
    }
  }
}

// Arcs of an outline that miss the lines they join by a file unit (0.42 um
// on a board of 1/60000 inch) meet them in the file: KiCad finds the outline
// closed only where the ends are the same point.
TEST_F(KicadExportTest, OutlineEndsWithinAFileUnitAreJoined) {
  Handle b = NewBoard();
  const int32_t w = 100 * kMm, r = 10 * kMm, miss = 167;
  MakeTrack(b, 56, 0, 0, w - r + miss, 0);
  MakeArc(b, 56, w - r, r, r, 270, 360);  // the rounded corner
  MakeTrack(b, 56, w, r - miss, w, w);
  MakeTrack(b, 56, w, w, 0, w + miss);
  MakeTrack(b, 56, 0, w, 0, 0);
  const std::string s = Board();
  std::map<std::string, int> ends;
  const std::regex re("\\((?:start|end) (-?[0-9.]+ -?[0-9.]+)\\)");
  std::istringstream lines(s);
  int pieces = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("Edge.Cuts\") (width") == std::string::npos) continue;
    ++pieces;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), re); it != std::sregex_iterator(); ++it)
      ++ends[(*it)[1]];
  }
  EXPECT_EQ(pieces, 5);
  EXPECT_EQ(ends.size(), 5u);
  for (auto& [at, n] : ends) EXPECT_EQ(n, 2) << "an outline end at " << at << " meets no other";
}

// ---- reference and value fields ----

Handle AddText(Handle container, const std::string& text, uint8_t layer, int32_t x, int32_t y, double rotation = 0) {
  Handle h = PcbApi_CreateObject(5);
  TextData t;
  ExchangeText(kRead, h, t);
  t.text.Assign(text), t.layer = layer, t.x = x, t.y = y, t.rotation = rotation, t.height = 50 * kMil;
  ExchangeText(kWrite, h, t);
  PcbApi_AddObjectToContainer(container, h);
  return h;
}

void SetFieldText(Handle h, const std::string& text) {
  TextData t;
  ExchangeText(kRead, h, t);
  t.text.Assign(text);
  ExchangeText(kWrite, h, t);
}

// The point and angle KiCad gives the text ROLE "TEXT" (fp_text or gr_text),
// in mm; NaN when there is none.
struct TextAt {
  double x = std::nan(""), y = std::nan(""), angle = std::nan("");
};
TextAt FindTextAt(const std::string& s, const std::string& head) {
  const std::regex re(head + " \\((?:at|start) (-?[0-9.]+) (-?[0-9.]+)(?: (-?[0-9.]+))?\\)");
  std::smatch m;
  if (!std::regex_search(s, m, re)) return {};
  return {std::stod(m[1]), std::stod(m[2]), m[3].matched ? std::stod(m[3]) : 0.0};
}

// A text's KiCad point stays within its height of the text's own point: it
// moves only so that KiCad's characters fall where Layout draws them.
void ExpectNearPoint(const std::string& s, const std::string& head, double x, double y, double angle, double heightMm) {
  const TextAt at = FindTextAt(s, head);
  ASSERT_FALSE(std::isnan(at.x)) << "no " << head << " in\n" << s;
  EXPECT_LT(std::hypot(at.x - x, at.y - y), heightMm) << head;
  EXPECT_EQ(at.angle, angle) << head;
}

// Layout draws capitals 12/13.5 of the text's height high on a baseline 5/13.5
// of it above the text's point, narrowed by the aspect ratio; KiCad's text
// takes that height and stands so that its characters fall there: up the
// text's own "up" (turned with it), along its reading direction (reversed
// when mirrored), by the same distance whatever the turn.
TEST_F(KicadExportTest, TextsStandWhereLayoutDrawsTheirCharacters) {
  struct Case {
    double rotation;
    uint8_t layer;  // 33 top silkscreen, 34 bottom (mirrored)
    int32_t aspect;
    double upX, upY;  // the text's "up" in KiCad's frame (y down)
  };
  const Case cases[] = {{0, 33, 0, 0, -1}, {90, 33, 0, -1, 0}, {180, 33, 0, 0, 1},
                        {0, 34, 0, 0, -1}, {90, 34, 0, -1, 0}, {0, 33, 70, 0, -1}};
  double shiftLength = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("rotation " + std::to_string(c.rotation) + " layer " + std::to_string(c.layer));
    Handle b = NewBoard();
    MakeTrack(b, 1, 0, 0, 100 * kMil, 0);  // where the text's point lands
    Handle h = AddText(b, "ABC", c.layer, 0, 0, c.rotation);
    TextData t;
    ExchangeText(kRead, h, t);
    // 56.25 mil: Layout's 75 mil at three quarters.
    t.height = static_cast<int32_t>(56.25 * kMil), t.width = 6 * kMil, t.extra1 = c.aspect;
    ExchangeText(kWrite, h, t);
    const std::string s = Board();
    const TextAt origin = FindTextAt(s, "\\(segment");
    const TextAt at = FindTextAt(s, "\\(gr_text \"ABC\"");
    ASSERT_FALSE(std::isnan(at.x)) << s;
    EXPECT_EQ(at.angle, c.rotation);
    const double dx = at.x - origin.x, dy = at.y - origin.y;
    // Up by 5/13.5 h less KiCad's own 0.0476 of its size: 18.46 mil.
    EXPECT_NEAR(dx * c.upX + dy * c.upY, (5.0 / 13.5 * 56.25 - 0.0476 * 50) * 0.0254, 0.002);
    // Along: the reading direction is the "up" turned a quarter clockwise on
    // the page, reversed when mirrored; the point moves back against it.
    const double alongX = -c.upY * (c.layer == 34 ? -1 : 1), alongY = c.upX * (c.layer == 34 ? -1 : 1);
    const double along = dx * alongX + dy * alongY;
    EXPECT_LT(along, 0) << "the point moves back from the first character";
    if (c.aspect == 0) {
      if (shiftLength == 0) shiftLength = std::hypot(dx, dy);
      EXPECT_NEAR(std::hypot(dx, dy), shiftLength, 1e-4) << "the same distance at every turn";
      EXPECT_THAT(s, HasSubstr("(size 1.27 "));  // 50 mil capitals
    } else {
      // Narrower characters at 70 %: KiCad's width is Layout's pitch, 9
      // units of 56.25/13.5 mil at 70 % and twice the 6 mil stroke.
      const std::regex size("\\(size 1.27 ([0-9.]+)\\)");
      std::smatch m;
      ASSERT_TRUE(std::regex_search(s, m, size)) << s;
      EXPECT_NEAR(std::stod(m[1]), (9 * 0.7 * 56.25 / 13.5 + 12) * 0.0254, 0.001);
    }
    korvex::CloseAllDocuments();
  }
}

// A plane is plotted as its negative: a text on it is cut out of the copper.
// KiCad 6 has no knocked-out text, so each stroke of its characters is a
// keep-out of the plane named after the text, within the band Layout draws
// the characters in; a text on a signal layer stays a text.
TEST_F(KicadExportTest, ATextOnAPlaneIsCutOutOfItsCopper) {
  Handle b = BoardWithGndPlane();
  for (auto [text, layer] : {std::pair{"GND", 39}, std::pair{"TOP", 1}}) {
    Handle h = AddText(b, text, static_cast<uint8_t>(layer), 500 * kMil, 500 * kMil);
    TextData td;
    ExchangeText(kRead, h, td);
    td.height = static_cast<int32_t>(56.25 * kMil), td.width = 6 * kMil;
    ExchangeText(kWrite, h, td);
  }
  const std::string s = Board();
  EXPECT_THAT(s, Not(HasSubstr("(gr_text \"GND\"")));
  EXPECT_THAT(s, HasSubstr("(gr_text \"TOP\""));
  size_t segments = 0;
  for (char c : std::string("GND"))
    for (const auto& stroke : kicad::GlyphStrokes(static_cast<unsigned char>(c))) segments += stroke.size() - 1;
  ASSERT_GT(segments, 0u);
  // The board's corner (0, 0) in KiCad's frame, then the keep-outs' corners.
  const TextAt corner = FindTextAt(s, "\\(gr_line");
  const std::regex zone("\\(zone \\(net 0\\) \\(net_name \"\"\\) \\(layer \"In1.Cu\"\\) \\(name \"GND\"\\)");
  EXPECT_EQ(static_cast<size_t>(std::distance(std::sregex_iterator(s.begin(), s.end(), zone), std::sregex_iterator())),
            segments);
  const std::regex xy("\\(xy (-?[0-9.]+) (-?[0-9.]+)\\)");
  const double mil = 0.0254, unit = 56.25 / 13.5;
  size_t at = 0, points = 0;
  while ((at = s.find("(name \"GND\")", at)) != std::string::npos) {
    const size_t end = s.find("\n  )\n", at);
    const std::string body = s.substr(at, end - at);
    for (auto m = std::sregex_iterator(body.begin(), body.end(), xy); m != std::sregex_iterator(); ++m, ++points) {
      const double x = (std::stod((*m)[1]) - corner.x) / mil, y = -(std::stod((*m)[2]) - corner.y) / mil;
      // Capitals 12 units high on a baseline 5 units up, three characters
      // along; the strokes 6 mil wide (a square end reaches 3 mil times
      // the square root of 2 past a diagonal stroke's end).
      const double half = 3 * std::sqrt(2.0) + 0.01;
      EXPECT_GE(x, 500 - half) << body;
      EXPECT_LE(x, 500 + 3 * 0.88 * 56.25 + half) << body;
      EXPECT_GE(y, 500 + 5 * unit - half) << body;
      EXPECT_LE(y, 500 + 17 * unit + half) << body;
    }
    at = end;
  }
  EXPECT_EQ(points, 4 * segments);
}

// The part's designator and comment texts become KiCad's reference and value
// fields, at their places; the hidden fields at the origin are gone.
TEST_F(KicadExportTest, DesignatorAndCommentTextsAreTheFields) {
  Handle b = NewBoard();
  Handle comp = PcbApi_CreateObject(9);
  ComponentData cd;
  ExchangeComponent(kRead, comp, cd);
  SetFieldText(cd.nameText, "U7");
  SetFieldText(cd.commentText, "LM358");
  cd.pattern.Assign("SO8");
  ExchangeComponent(kWrite, comp, cd);
  MakePad(comp, 0, 0, "1", 1, 2, 50 * kMil);
  AddText(comp, "U7", 33, 100 * kMil, -100 * kMil);
  AddText(comp, "LM358", 33, 0, 200 * kMil);
  AddText(comp, "note", 33, 0, 300 * kMil);
  PcbApi_AddObjectToContainer(b, comp);
  const std::string s = Board();
  ExpectNearPoint(s, "\\(fp_text reference \"U7\"", 2.54, 2.54, 0, 1.27);
  ExpectNearPoint(s, "\\(fp_text value \"LM358\"", 0, -5.08, 0, 1.27);
  EXPECT_THAT(s, HasSubstr("(fp_text reference \"U7\" (at "));
  EXPECT_THAT(s, HasSubstr("0) (layer \"F.SilkS\")\n      (effects"));
  EXPECT_THAT(s, HasSubstr("(fp_text user \"note\""));
  EXPECT_THAT(s, Not(HasSubstr("(fp_text user \"U7\"")));
  EXPECT_THAT(s, Not(HasSubstr("(fp_text user \"LM358\"")));
}

// In a library the placeholders are the fields, and ".Legend" (Layout's drill
// chart, KiCad draws its own) is no text.
TEST_F(KicadExportTest, LibraryPlaceholdersAreTheFields) {
  doc_ = korvex::CreateDocument(korvex::DocumentKind::Library, "Lib.PcbLib");
  korvex::SetCurrentDocument(doc_);
  Handle lb = korvex::BoardHandleOf(doc_);
  std::string parameters = "FootPrint=DIP8";
  ASSERT_TRUE(korvex::RunProcess("PCB:CreateComponent", parameters));
  MakePad(lb, 0, 0, "1");
  AddText(lb, ".Designator", 57, 0, 0);  // the assembly drawing's copy
  AddText(lb, ".Designator", 33, 0, 150 * kMil);
  AddText(lb, ".Comment", 57, 0, -150 * kMil);
  AddText(lb, ".Legend", 73, 0, 0);
  const auto files = kicad::LibraryFiles(*doc_);
  ASSERT_EQ(files.size(), 2u);
  const std::string& s = files[1].second;
  ExpectNearPoint(s, "\\(fp_text reference \"REF\\*\\*\"", 0, -3.81, 0, 1.27);
  ExpectNearPoint(s, "\\(fp_text value \"DIP8\"", 0, 3.81, 0, 1.27);
  ExpectNearPoint(s, "\\(fp_text user \"\\$\\{REFERENCE\\}\"", 0, 0, 0, 1.27);
  EXPECT_THAT(s, Not(HasSubstr("\".Designator\"")));
  EXPECT_THAT(s, Not(HasSubstr("\".Comment\"")));
  EXPECT_THAT(s, Not(HasSubstr("\".Legend\"")));
}

TEST_F(KicadExportTest, TheLegendPlaceholderIsNoBoardText) {
  Handle b = NewBoard();
  AddText(b, ".Legend", 73, 0, 0);
  AddText(b, "DRILL CHART", 73, 0, 100 * kMil);
  const std::string s = Board();
  EXPECT_THAT(s, Not(HasSubstr("\".Legend\"")));
  EXPECT_THAT(s, HasSubstr("(gr_text \"DRILL CHART\""));
}

// ---- layers by what they hold ----

TEST_F(KicadExportTest, AssemblyDrawingsPlaceOutlinesAndTheDrillDrawingGoWhereKicadKeepsThem) {
  Handle b = NewBoard();
  for (uint8_t side : {1, 32}) {
    Handle comp = PcbApi_CreateObject(9);
    ComponentData cd;
    ExchangeComponent(kRead, comp, cd);
    cd.pattern.Assign(side == 1 ? "TOPPART" : "BOTPART");
    ExchangeComponent(kWrite, comp, cd);
    MakePad(comp, 0, 0, "1", side, 2, 50 * kMil);
    PcbApi_AddObjectToContainer(comp, MakeTrack(nullptr, side == 1 ? 57 : 58, 0, 0, 100 * kMil, 0));  // assembly
    PcbApi_AddObjectToContainer(comp, MakeTrack(nullptr, 56, 0, 10 * kMil, 100 * kMil, 10 * kMil));   // place outline
    PcbApi_AddObjectToContainer(b, comp);
    cd.layer = side;
    ExchangeComponent(kWriteAll, comp, cd);
  }
  MakeTrack(b, 73, 0, 500 * kMil, 100 * kMil, 500 * kMil);
  const std::string s = Board();
  auto layerOf = [&](const std::string& pattern, const std::string& start) {
    const size_t at = s.find("(footprint \"" + pattern + "\"");
    const size_t line = s.find("(fp_line (start " + start, at);
    if (at == std::string::npos || line == std::string::npos) return std::string("none");
    const size_t l = s.find("(layer \"", line) + 8;
    return s.substr(l, s.find('"', l) - l);
  };
  EXPECT_EQ(layerOf("TOPPART", "0 0)"), "F.Fab");
  EXPECT_EQ(layerOf("TOPPART", "0 -0.254)"), "F.CrtYd");
  EXPECT_EQ(layerOf("BOTPART", "0 0)"), "B.Fab");
  EXPECT_EQ(layerOf("BOTPART", "0 -0.254)"), "B.CrtYd");
  EXPECT_THAT(s, HasSubstr("(layer \"User.2\") (width"));
  EXPECT_THAT(s, HasSubstr("(51 \"User.2\" user \"Drill Drawing\")"));
}

// The board file goes to the disk in blocks as it is written: the file holds
// the same bytes as the text, over many blocks.
TEST_F(KicadExportTest, TheStreamedFileHoldsTheWholeText) {
  Handle b = NewBoard();
  Outline(b);
  for (int i = 0; i < 30000; ++i) MakeTrack(b, 1, i * 100, 0, i * 100 + 50 * kMil, 30 * kMil);
  const std::string text = Board();
  ASSERT_GT(text.size(), 2 * kicad::Output::kBlock);
  const std::string path = ::testing::TempDir() + "kicad_stream_test.kicad_pcb";
  std::string error;
  ASSERT_TRUE(kicad::ExportBoard(*doc_, path, &error)) << error;
  std::ifstream in(path, std::ios::binary);
  const std::string file{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(file.size(), text.size());
  EXPECT_TRUE(file == text);
  std::filesystem::remove(path);
  std::filesystem::path pro(path);
  std::filesystem::remove(pro.replace_extension(".kicad_pro"));
}

TEST(KicadNumbers, MillimetresAndDegreesAreWrittenExactly) {
  struct Case {
    int64_t nm;
    const char* text;
  } cases[] = {
      {0, "0"},
      {1, "0.000001"},
      {-1, "-0.000001"},
      {1000000, "1"},
      {-2540000, "-2.54"},
      {123456789, "123.456789"},
      {1518490000, "1518.49"},
      {100, "0.0001"},
      {-999999, "-0.999999"},
      {INT64_MIN + 1, "-9223372036854.775807"},
  };
  for (const Case& c : cases) EXPECT_EQ(kicad::Mm(c.nm), c.text) << c.nm;
  struct Turn {
    double degrees;
    const char* text;
  } turns[] = {
      {0, "0"},
      {90, "90"},
      {-90, "270"},
      {450, "90"},
      {30.5, "30.5"},
      {359.9999996, "0"},
      {-1e-9, "0"},
      {12.3456785, "12.345679"},
      {0.000001, "0.000001"},
  };
  for (const Turn& t : turns) EXPECT_EQ(kicad::Angle(t.degrees), t.text) << t.degrees;
  // Sizes: the metric value a host unit stands for, else the nanometre.
  struct Rule {
    double units;
    const char* text;
  } rules[] = {
      {196850, "0.5"}, {236220, "0.6"}, {314961, "0.8"}, {100000, "0.254"}, {133333, "0.338666"}, {1, "0.000003"},
  };
  for (const Rule& r : rules) EXPECT_EQ(kicad::MmOf(r.units), r.text) << r.units;
}

}  // namespace
}  // namespace korvex_test
