// What the KiCad export makes of the objects that decide a board's artwork
// beyond its routing: filled areas off the copper, vias placed on their own,
// and holes that are not plated. Each board is built through the editor's
// functions, the way the importer builds it.
#include <regex>

#include "host/kicad/kicad_export.h"
#include "host/kicad/kicad_writer.h"
#include "tests/host/korvex/korvex_fixture.h"

namespace korvex_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class KicadArtworkTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    board_ = NewBoard("Board.PcbDoc");
    gnd_ = MakeNet(board_, "GND");
  }
  std::string Board() { return kicad::BoardText(*doc_); }
  // A board point (mils) as the file writes it: about the auxiliary origin, y down.
  static std::string At(const std::string& s, double xMil, double yMil) {
    std::smatch m;
    const std::regex aux("\\(aux_axis_origin ([-0-9.]+) ([-0-9.]+)\\)");
    if (!std::regex_search(s, m, aux)) return "(no origin)";
    auto mm = [](double v) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.6f", v);
      std::string t = buf;
      while (t.back() == '0') t.pop_back();
      if (t.back() == '.') t.pop_back();
      return t;
    };
    return mm(std::stod(m[1]) + xMil * 0.0254) + " " + mm(std::stod(m[2]) - yMil * 0.0254);
  }
  long Count(const std::string& s, const std::string& what) {
    const std::regex re(what);
    return std::distance(std::sregex_iterator(s.begin(), s.end(), re), std::sregex_iterator());
  }

  // A square area from (x, y), side a, on a layer, outlined by tracks of the given width, as the
  // importer makes a copper area: the polygon (with a pour's own clearance) and the outline
  // tracks that belong to it.
  Handle Area(uint8_t layer, int32_t x, int32_t y, int32_t a, int32_t edge, int32_t clearance = 0) {
    Handle p = PcbApi_CreateObject(10);
    uint16_t fl = 0, sw = 0;
    uint8_t sb = 0, o2 = 0, o3 = 0, tf = 0, hs = 0, o5 = 0, o1 = 0;
    Handle net = nullptr;
    int32_t h1 = 0, h2 = 0, v3 = clearance, count = 4;
    std::array<tarsel::PolygonSegment, 4> seg{};
    const int32_t xs[] = {x, x + a, x + a, x}, ys[] = {y, y, y + a, y + a};
    for (int i = 0; i < 4; ++i) seg[i].X = xs[i], seg[i].Y = ys[i];
    PcbApi_QueryPolygon(kWrite, p, &fl, &sw, &layer, &net, &sb, &o2, &o3, &tf, &h1, &h2, &hs, &o5, &v3, &o1, &count,
                        seg.data());
    PcbApi_AddObjectToContainer(board_, p);
    for (int i = 0; i < 4; ++i) {
      Handle t = MakeTrack(nullptr, layer, xs[i], ys[i], xs[(i + 1) % 4], ys[(i + 1) % 4], edge);
      TrackData td;
      ExchangeTrack(kRead, t, td);
      td.polygon = p;
      ExchangeTrack(kWrite, t, td);
      PcbApi_AddObjectToContainer(board_, t);
    }
    return p;
  }

  // A through pad of one size everywhere, with its hole and shape, opening the solder mask on
  // the sides its stack opens (1 top, 2 bottom) as the importer marks it.
  Handle ThroughPad(Handle container, int32_t x, int32_t y, const std::string& name, int32_t size, int32_t hole,
                    uint8_t shape = 1, Handle net = nullptr, uint8_t mask = 0) {
    Handle pad = MakePad(nullptr, x, y, name, 74, shape, size);
    PadData pd;
    ExchangePad(kRead, pad, pd);
    pd.hole = hole;
    ExchangePad(kWrite, pad, pd);
    PcbApi_QueryPadMaskOpening(kWrite, pad, &mask);
    if (net) PcbApi_AddObjectToContainer(net, pad);
    PcbApi_AddObjectToContainer(container, pad);
    return pad;
  }

  // A part named `ref` at (x, y) with one through pad; it is put on the board.
  Handle Part(const std::string& ref, const std::string& pattern, int32_t x, int32_t y, int32_t size, int32_t hole,
              Handle net = nullptr, uint8_t mask = 0) {
    Handle comp = PcbApi_CreateObject(9);
    ComponentData cd;
    ExchangeComponent(kRead, comp, cd);
    TextData t;
    ExchangeText(kRead, cd.nameText, t);
    t.text.Assign(ref);
    ExchangeText(kWrite, cd.nameText, t);
    cd.pattern.Assign(pattern);
    ExchangeComponent(kWrite, comp, cd);
    ThroughPad(comp, 0, 0, pattern == "VIA1" ? "FV" : "1", size, hole, 1, net, mask);
    PcbApi_AddObjectToContainer(board_, comp);
    cd.x = x, cd.y = y;
    ExchangeComponent(kWriteAll, comp, cd);
    return comp;
  }

  Handle board_ = nullptr, gnd_ = nullptr;
};

TEST_F(KicadArtworkTest, AreasOffTheCopperAreFilledOnTheirLayerWithTheirEdge) {
  Area(37, 0, 0, 100 * kMil, 8 * kMil);   // a mask opening over a heat sink
  Area(33, 0, 0, 200 * kMil, 10 * kMil);  // a filled box on the legend
  Area(59, 0, 0, 300 * kMil, 0);          // a mechanical drawing
  Area(1, 0, 0, 400 * kMil, 10 * kMil);   // copper: a zone, as before
  const std::string s = Board();
  EXPECT_EQ(Count(s,
                  "\\(gr_poly \\(pts( \\(xy [-0-9.]+ [-0-9.]+\\)){4}\\) \\(layer \"F.Mask\"\\) \\(width 0.2032\\) "
                  "\\(fill solid\\)\\)"),
            1);
  EXPECT_EQ(Count(s, "\\(gr_poly [^\\n]*\\(layer \"F.SilkS\"\\) \\(width 0.254\\) \\(fill solid\\)\\)"), 1);
  EXPECT_EQ(Count(s, "\\(gr_poly [^\\n]*\\(layer \"User.5\"\\) \\(width 0\\) \\(fill solid\\)\\)"), 1);
  EXPECT_EQ(Count(s, "\\(gr_poly "), 3);
  EXPECT_EQ(Count(s, "\\(zone "), 1);
  // The outlines' own tracks are the areas' edges, not drawings of their own.
  EXPECT_EQ(Count(s, "\\(gr_line [^\\n]*\\(layer \"(F.Mask|F.SilkS|User.5)\"\\)"), 0);
}

// A pour clears other nets by its own clearance or the board's rule, and
// relieves every pad of its net, surface pads too, by that same gap.
TEST_F(KicadArtworkTest, APourClearsOtherNetsByItsOwnClearanceOrTheBoardsRule) {
  Area(1, 0, 0, 400 * kMil, 10 * kMil, 15 * kMil);
  Area(32, 0, 0, 400 * kMil, 10 * kMil);
  const std::string s = Board();
  EXPECT_EQ(Count(s,
                  "\\(layer \"F.Cu\"\\)[^\\n]*\\n    \\(connect_pads \\(clearance 0.381\\)\\)\\n[^\\n]*\\n"
                  "    \\(fill \\(thermal_gap 0.381\\)"),
            1);
  EXPECT_EQ(Count(s,
                  "\\(layer \"B.Cu\"\\)[^\\n]*\\n    \\(connect_pads \\(clearance 0.254\\)\\)\\n[^\\n]*\\n"
                  "    \\(fill \\(thermal_gap 0.254\\)"),
            1);
}

TEST_F(KicadArtworkTest, AFreeViaIsAKicadViaWhenItCanBeOne) {
  ThroughPad(board_, 0, 0, "", 30 * kMil, 12 * kMil, 1, gnd_);              // a via of the plane net
  ThroughPad(board_, 100 * kMil, 0, "", 30 * kMil, 12 * kMil, 2, gnd_);     // square: no via
  ThroughPad(board_, 500 * kMil, 0, "", 30 * kMil, 12 * kMil, 1, gnd_, 1);  // its stack opens the top mask
  Part("~FV1", "VIA1", 200 * kMil, 0, 24 * kMil, 10 * kMil, gnd_);          // Layout's free-via part
  Part("~FV2", "VIA1", 300 * kMil, 0, 0, 10 * kMil);                        // a stack without copper
  Part("~FV3", "VIA1", 600 * kMil, 0, 24 * kMil, 10 * kMil, gnd_, 3);       // a stack open on both sides
  Part("TP1", "TESTPOINT", 400 * kMil, 0, 24 * kMil, 10 * kMil, gnd_, 3);   // a one-pad part of the design
  const std::string s = Board();
  EXPECT_THAT(
      s, HasSubstr("(via (at " + At(s, 0, 0) + ") (size 0.762) (drill 0.3048) (layers \"F.Cu\" \"B.Cu\") (net 1))"));
  EXPECT_THAT(
      s, HasSubstr("(via (at " + At(s, 200, 0) + ") (size 0.6096) (drill 0.254) (layers \"F.Cu\" \"B.Cu\") (net 1))"));
  EXPECT_EQ(Count(s, "\\(via "), 2);
  EXPECT_THAT(s, Not(HasSubstr("\"~FV1\"")));
  // What is no via stays a footprint, its pad joined solid to the pours and
  // opening the mask where its stack does.
  EXPECT_EQ(Count(s, "\\(footprint \"FreePad_2\""), 1);
  EXPECT_EQ(Count(s, "\\(footprint \"FreePad_1\""), 0);
  EXPECT_EQ(
      Count(s, "\\(pad \"\" thru_hole circle [^\\n]*\\(layers \\*.Cu \"F.Mask\"\\) [^\\n]*\\(zone_connect 2\\)\\)"), 1);
  EXPECT_EQ(Count(s, "\\(fp_text reference \"~FV2\""), 1);
  EXPECT_EQ(
      Count(s, "\\(pad \"FV\" thru_hole circle [^\\n]*\\(layers \\*.Cu \\*.Mask\\) [^\\n]*\\(zone_connect 2\\)\\)"), 1);
  EXPECT_EQ(Count(s, "\\(zone_connect 2\\)"), 4);
  EXPECT_EQ(Count(s, "\\(pad \"1\" thru_hole circle [^\\n]*\\(layers \\*.Cu \\*.Mask\\) \\(net 1 \"GND\"\\)\\)\\n"),
            1);  // TP1 as it was
  EXPECT_EQ(Count(s, "\\(footprint "), 5);
  // The free vias kept as footprints are no parts to buy or place; TP1 is one.
  EXPECT_EQ(Count(s, "\\(attr through_hole board_only exclude_from_pos_files exclude_from_bom\\)"), 4);
  EXPECT_EQ(Count(s, "\\(attr through_hole\\)"), 1);
}

TEST_F(KicadArtworkTest, AHoleLayoutDoesNotPlateIsNotPlatedWithTheMaskOfItsStack) {
  struct Case {
    const char* ref;
    int32_t size, hole;
    bool plated;
    const char* pad;
    uint8_t mask = 0;
  } cases[] = {
      {"MH1", 126 * kMil, 126 * kMil, false,
       "np_thru_hole circle (at 0 0 0) (size 3.2004 3.2004) (drill 3.2004) "
       "(layers *.Cu))"},
      {"MH2", 140 * kMil, 126 * kMil, false,
       "np_thru_hole circle (at 0 0 0) (size 3.556 3.556) (drill 3.2004) "
       "(layers *.Cu))"},
      // The mask as the stack has it: open over the hole on the bottom only.
      {"MH3", 126 * kMil, 126 * kMil, false,
       "np_thru_hole circle (at 0 0 0) (size 3.2004 3.2004) (drill 3.2004) "
       "(layers *.Cu \"B.Mask\"))",
       2},
      // A plated hole without a ring stays plated: only the pad's own mark counts.
      {"P1", 126 * kMil, 126 * kMil, true,
       "thru_hole circle (at 0 0 0) (size 3.2004 3.2004) (drill 3.2004) "
       "(layers *.Cu *.Mask))",
       3},
  };
  for (const Case& c : cases) {
    korvex::CloseAllDocuments();
    SetUp();
    Handle part = Part(c.ref, "HOLE", 0, 0, c.size, c.hole, nullptr, c.mask);
    uint8_t plated = c.plated ? 1 : 0;
    ASSERT_EQ(PcbApi_QueryPadPlated(kWrite, Iterate(part, 2).at(0), &plated), 0);
    EXPECT_THAT(Board(), HasSubstr("(pad \"1\" " + std::string(c.pad) + "\n")) << c.ref;
  }
}

// A pour reaches the outer edge of its outline's track, half its width past
// the outline, whichever way the outline runs and at an inner corner too;
// a pour without outline tracks stops at its outline.
TEST_F(KicadArtworkTest, APourReachesTheOuterEdgeOfItsOutline) {
  Area(1, 0, 0, 400 * kMil, 10 * kMil);
  const std::string s = Board();
  for (auto [x, y] : {std::pair{-5, -5}, {405, -5}, {405, 405}, {-5, 405}})
    EXPECT_THAT(s, HasSubstr("        (xy " + At(s, x, y) + ")\n")) << x << " " << y;
  // An L whose points run clockwise: every side out by 4 mil, the inner corner in.
  const std::vector<kicad::Pt> l = {{0, 0}, {0, 200}, {100, 200}, {100, 100}, {200, 100}, {200, 0}};
  const std::vector<kicad::Pt> grown = kicad::GrownOutline(l, 4);
  const std::vector<kicad::Pt> want = {{-4, -4}, {-4, 204}, {104, 204}, {104, 104}, {204, 104}, {204, -4}};
  ASSERT_EQ(grown.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(grown[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(grown[i].y, want[i].y, 1e-9) << i;
  }
  // The closing copy of the first point is dropped; no outline width, no growth.
  EXPECT_EQ(kicad::GrownOutline({{0, 0}, {10, 0}, {10, 10}, {0, 0}}, 1).size(), 3u);
  Area(32, 0, 0, 400 * kMil, 0);
  EXPECT_THAT(Board(), HasSubstr("        (xy " + At(s, 0, 0) + ")\n"));
}

// A drilled pad of another net than the plane's keeps no copper on the
// plane: its layers are listed without it, and a keep-out of the part, the
// pad's outline and the clearance round, clears the plane as Layout's antipad
// does. A pad of the plane's net, and one whose net has copper of its own on
// the plane, reach it as before.
TEST_F(KicadArtworkTest, APlaneClearsADrilledPadOfAnotherNetByItsOutline) {
  Handle board = board_;
  ShortString name, planeNet("GND");
  int32_t copper = 0;
  uint8_t option = 0, displayed = 0, prev = 0, next = 0;
  PcbApi_QueryInternalPlane(kWrite, 39, board, &name, &copper, &option, &displayed, &prev, &next, &planeNet);
  PcbApi_AddObjectToContainer(gnd_, MakeTrack(board, 3, 0, 0, 100 * kMil, 0));  // a used mid layer
  const int32_t w = 2000 * kMil;
  MakeTrack(board, 56, 0, 0, w, 0), MakeTrack(board, 56, w, 0, w, w), MakeTrack(board, 56, w, w, 0, w);
  MakeTrack(board, 56, 0, w, 0, 0);  // the board's outline
  Handle vcc = MakeNet(board, "VCC"), aux = MakeNet(board, "AUX");
  PcbApi_AddObjectToContainer(aux, MakeTrack(board, 39, 0, 100 * kMil, 100 * kMil, 100 * kMil));
  Handle comp = PcbApi_CreateObject(9);
  ComponentData cd;
  ExchangeComponent(kRead, comp, cd);
  cd.pattern.Assign("DIP");
  ExchangeComponent(kWrite, comp, cd);
  const struct {
    const char* name;
    Handle net;
  } pads[] = {{"1", nullptr}, {"2", vcc}, {"3", aux}, {"4", gnd_}};
  int32_t x = 0;
  for (const auto& p : pads) {
    Handle pad = MakePad(comp, x, 0, p.name, 74, 1, 60 * kMil);
    if (p.net == vcc) {  // smaller inside the board: the plane clears its inner size
      PadData pd;
      ExchangePad(kRead, pad, pd);
      pd.mx = pd.my = 40 * kMil;
      ExchangePad(kWrite, pad, pd);
    }
    if (p.net) PcbApi_AddObjectToContainer(p.net, pad);
    x += 200 * kMil;
  }
  PcbApi_AddObjectToContainer(board, comp);
  cd.x = 1000 * kMil, cd.y = 1000 * kMil;
  ExchangeComponent(kWriteAll, comp, cd);
  const std::string s = Board();
  // Pads 1 (no net) and 2 (VCC): every copper layer but the GND plane.
  EXPECT_EQ(Count(s, "\\(pad \"[12]\" thru_hole circle [^\\n]*\\(layers \"F.Cu\" \"In2.Cu\" \"B.Cu\" \\*.Mask\\)"), 2);
  EXPECT_EQ(Count(s, "\\(pad \"[34]\" thru_hole circle [^\\n]*\\(layers \\*.Cu \\*.Mask\\)"), 2);
  // Their antipads: keep-outs on the plane, half the pad's inner size (30 and 20 mil) and the
  // plane rule's relief expansion (a new board's 20 mil) round their centres.
  EXPECT_EQ(Count(s,
                  "    \\(zone \\(net 0\\) \\(net_name \"\"\\) \\(layer \"In1.Cu\"\\)[^\\n]*\\n(    [^\\n]*\\n)*?"
                  "      \\(keepout [^\\n]*\\(copperpour not_allowed\\)"),
            2);
  EXPECT_THAT(s, HasSubstr("        (xy " + At(s, 1050, 1000) + ")\n"));
  EXPECT_THAT(s, HasSubstr("        (xy " + At(s, 1240, 1000) + ")\n"));
  EXPECT_THAT(s, Not(HasSubstr("        (xy " + At(s, 1450, 1000) + ")\n")));
  EXPECT_THAT(s, Not(HasSubstr("        (xy " + At(s, 1650, 1000) + ")\n")));
  // The plane relieves its own net's pads by that expansion too, not by the air gap (10 mil).
  EXPECT_EQ(Count(s,
                  "\\(zone \\(net 1\\) \\(net_name \"GND\"\\) \\(layer \"In1.Cu\"\\)[^\\n]*\\n[^\\n]*\\n[^\\n]*\\n"
                  "    \\(fill \\(thermal_gap 0.508\\)"),
            1);
}

// A surface pad's paste and mask as its stack has them: the pad marked closed
// (0) leaves that layer out on whichever side the pad lies.
TEST_F(KicadArtworkTest, ASurfacePadOpensThePasteAndMaskItsStackOpens) {
  struct Case {
    uint8_t layer, mask, paste;
    const char* layers;
  } cases[] = {
      {1, 3, 3, "(layers \"F.Cu\" \"F.Paste\" \"F.Mask\")"},
      {1, 3, 0, "(layers \"F.Cu\" \"F.Mask\")"},  // a test point: no paste
      {1, 0, 3, "(layers \"F.Cu\" \"F.Paste\")"},
      {32, 0, 0, "(layers \"B.Cu\")"},
      {32, 3, 0, "(layers \"B.Cu\" \"B.Mask\")"},
  };
  for (const Case& c : cases) {
    korvex::CloseAllDocuments();
    SetUp();
    Handle pad = MakePad(nullptr, 0, 0, "1", c.layer, 2, 40 * kMil);
    PadData pd;
    ExchangePad(kRead, pad, pd);
    pd.hole = 0;
    ExchangePad(kWrite, pad, pd);
    uint8_t mask = c.mask, paste = c.paste;
    ASSERT_EQ(PcbApi_QueryPadMaskOpening(kWrite, pad, &mask), 0);
    ASSERT_EQ(PcbApi_QueryPadPasteOpening(kWrite, pad, &paste), 0);
    // Each mark keeps to its own bits.
    uint8_t back = 7;
    ASSERT_EQ(PcbApi_QueryPadMaskOpening(kRead, pad, &back), 0);
    EXPECT_EQ(back, c.mask);
    Handle comp = PcbApi_CreateObject(9);
    PcbApi_AddObjectToContainer(comp, pad);
    PcbApi_AddObjectToContainer(board_, comp);
    EXPECT_THAT(Board(), HasSubstr("(pad \"1\" smd rect (at 0 0 0) (size 1.016 1.016) " + std::string(c.layers) + ")"))
        << int(c.layer) << " " << int(c.mask) << " " << int(c.paste);
  }
}

// A surface pad whose stack's paste differs from its copper: KiCad's margin
// and ratio give each side's size (size + 2 (margin + ratio size)).
TEST_F(KicadArtworkTest, ASurfacePadsPasteKeepsItsStacksSize) {
  struct Case {
    uint8_t layer;
    int32_t px, py;  // the paste's size, mils (copper 40 x 20)
    const char* margins;
  } cases[] = {
      {1, 50, 30, " (solder_paste_margin 0.127)"},                                // 5 mil round
      {32, 30, 10, " (solder_paste_margin -0.127)"},                              // on the bottom
      {1, 20, 10, " (solder_paste_margin 0) (solder_paste_margin_ratio -0.25)"},  // half each way
      {1, 40, 20, ""},                                                            // as the copper
  };
  for (const Case& c : cases) {
    korvex::CloseAllDocuments();
    SetUp();
    Handle pad = MakePad(nullptr, 0, 0, "1", c.layer, 2, 40 * kMil);
    PadData pd;
    ExchangePad(kRead, pad, pd);
    pd.hole = 0, pd.ty = pd.by = pd.my = 20 * kMil;
    ExchangePad(kWrite, pad, pd);
    ASSERT_EQ(PcbApi_SetPadSizeOnLayer(pad, 35, c.px * kMil, c.py * kMil), 0);
    Handle comp = PcbApi_CreateObject(9);
    PcbApi_AddObjectToContainer(comp, pad);
    PcbApi_AddObjectToContainer(board_, comp);
    const std::string side = c.layer == 1 ? "F" : "B";
    EXPECT_THAT(Board(), HasSubstr("(size 1.016 0.508) (layers \"" + side + ".Cu\" \"" + side + ".Paste\" \"" + side +
                                   ".Mask\")" + c.margins + ")"))
        << c.px << " " << c.py;
  }
}

}  // namespace
}  // namespace korvex_test
