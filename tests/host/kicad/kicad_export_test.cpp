// The KiCad export's own rules, on documents built through the editor's
// functions: quoting, unique file names, the same bytes for the same
// document, the layer stack, sides, shapes, the outline and plane splits.
// KiCad's reading of the files is checked by check_kicad_export.py.
#include <regex>
#include <set>

#include "host/kicad/kicad_export.h"
#include "tests/host/korvex/korvex_fixture.h"

namespace korvex_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(KicadQuoted, EscapesWhatTheParserReadsBack) {
  struct Case { const char* host; const char* quoted; } cases[] = {
      {"GND", "\"GND\""},
      {"", "\"\""},
      {"a\"b", "\"a\\\"b\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"two\nlines\r", "\"two\\nlines\\r\""},
      {"tab\t", "\"tab\\t\""},
      {"\x01", "\"\\x01\""},
      {"Caf\xe9", "\"Caf\xc3\xa9\""},   // Latin-1 to UTF-8
      {"(x) y", "\"(x) y\""},
  };
  for (const Case& c : cases) EXPECT_EQ(kicad::Quoted(c.host), c.quoted) << c.host;
}

class KicadExportTest : public EditorTest {
 protected:
  std::string Board() { return kicad::BoardText(*doc_); }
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

// A board with a bound plane, a used mid layer, parts on both sides, a closed
// outline and a dimension line on the keep-out layer, a split line on the
// plane and an arc that closes on itself.
class KicadBoardTest : public KicadExportTest {
 protected:
  void SetUp() override {
    KicadExportTest::SetUp();
    Handle b = NewBoard("Board.PcbDoc");
    Handle gnd = MakeNet(b, "GND");
    ShortString name, net("GND");
    int32_t copper = 0;
    uint8_t option = 0, displayed = 0, prev = 0, next = 0;
    PcbApi_QueryInternalPlane(kWrite, 39, b, &name, &copper, &option, &displayed, &prev, &next, &net);
    PcbApi_AddObjectToContainer(gnd, MakeTrack(b, 3, 0, 0, 100 * kMil, 0));
    const int32_t w = 2000 * kMil;
    MakeTrack(b, 56, 0, 0, w, 0), MakeTrack(b, 56, w, 0, w, w), MakeTrack(b, 56, w, w, 0, w), MakeTrack(b, 56, 0, w, 0, 0);
    MakeTrack(b, 56, 0, -200 * kMil, w, -200 * kMil);  // open: not part of the outline
    MakeTrack(b, 39, 1000 * kMil, 0, 1000 * kMil, w);   // a split of the plane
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
  EXPECT_THAT(s, HasSubstr("(fp_text reference \"U1\" (at 0 0 90) (layer \"F.SilkS\")\n"));
  EXPECT_THAT(s, HasSubstr("(fp_text reference \"U2\" (at 0 0 90) (layer \"F.SilkS\") hide\n"));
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
  EXPECT_THAT(p, HasSubstr("\"min_clearance\": 0.254"));     // the new board's 10 mil
  EXPECT_THAT(p, HasSubstr("\"min_track_width\": 0.254"));
  EXPECT_THAT(p, HasSubstr("\"via_diameter\": 1.27"));       // 50 mil
  EXPECT_THAT(Board(), HasSubstr("(pad_to_mask_clearance 0.1016)"));  // 4 mil
}

}  // namespace
}  // namespace korvex_test
