// Texts and colours: the text builders, the free text pass, the legend and
// the colours of the layers.
#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "pcbmodel/board.h"
#include "pcbmodel/objects.h"
#include "pcbmodel/pcbapi_binding.h"
#include "translator_fixture.h"

namespace {

// A test describes its records on the builder from Design, sets options if it needs them, calls
// LoadAndTranslateWith, and only then asks for Translator(). At this scale one file unit is 1 mil,
// or 10000 host units, which is the factor behind the expected numbers below.
class TextsTest : public TranslatorTest {
 protected:
  // Three layers (positions 0 to 2) at 1/1000 inch per unit, then what the
  // test adds.
  fixture::MaxFileBuilder Design() {
    // The builder is returned without an end of file, so a test can go on adding records;
    // LoadDesign ends it.
    fixture::MaxFileBuilder b;
    b.Header().Db({.inchFactor = 1.0 / 1000, .xMax = 12000, .yMax = 6000});
    b.NamedLayer("Conn").NamedLayer("TOP").NamedLayer("BOTTOM");
    return b;
  }
  // The mapping has to come before the first Translator() call, because MapLayer records a failure
  // once a translator exists. Position 0 is left unmapped, so it stays "Not Imported".
  void LoadAndTranslateWith(fixture::MaxFileBuilder& b) {
    LoadDesign(b);
    MapLayer(1, TopLayer);
    MapLayer(2, BottomLayer);
  }
  // A second wrapper on the same handle shows what the host object holds, independent of fields
  // set only in the wrapper under test.
  std::unique_ptr<TPcbText> ReadText(tarsel::Handle h) {
    auto t = std::make_unique<TPcbText>(h);
    t->Synchronise(SyncRead);
    return t;
  }
  std::vector<std::string> BoardTexts() {
    std::vector<std::string> out;
    for (auto h : Objects(TextObject)) out.push_back(ReadText(h)->Text.Str());
    return out;
  }
  // Records are numbered from 0 in the order of the Text calls on the builder.
  TOrcadTextRec TextRecord(int i) { return TOrcadTextRec(design->GetText(i)->Body()); }
};

TEST_F(TextsTest, BuildTextConvertsEveryField) {
  auto b = Design();
  // File angles count 60 to the degree, so 5400 becomes 90.0.
  b.Text({.text = "HELLO",
          .strokeWidth = 10,
          .height = 100,
          .x = 1000,
          .y = -2000,
          .rotation = 5400,
          .layer = 0,
          .flags = 0x01});
  b.Text({.text = "B", .height = 3, .layer = 2});
  LoadAndTranslateWith(b);

  // The unique_ptr frees the wrapper; the host object behind the handle is destroyed separately at
  // the end of the test.
  std::unique_ptr<TPcbText> made(Translator()->BuildText(TextRecord(0)));
  ASSERT_NE(made->Handle, nullptr);
  auto t = ReadText(made->Handle);  // what the host holds: BuildText wrote it
  EXPECT_EQ(t->X, 10000000);        // 1000 mil
  EXPECT_EQ(t->Y, -20000000);
  EXPECT_EQ(t->Height, 750000);  // 100 units = 100 mil, drawn at 75 mil
  EXPECT_EQ(t->Width, 100000);   // 10 mil
  EXPECT_DOUBLE_EQ(t->Rotation, 90.0);
  EXPECT_EQ(t->Layer, TopOverlay);  // layer 0 lands on the top overlay
  EXPECT_EQ(t->TextFlag, 1);
  EXPECT_EQ(t->Text.Str(), "HELLO");

  std::unique_ptr<TPcbText> other(Translator()->BuildText(TextRecord(1)));
  auto u = ReadText(other->Handle);
  EXPECT_EQ(u->Layer, BottomLayer);  // through the layer map
  EXPECT_EQ(u->Height, 22500);       // 3 mil x 0.75 = 2.25 mil
  EXPECT_EQ(u->TextFlag, 0);         // not mirrored: stays as read
  PcbApi.PcbApi_DestroyObject(made->Handle);
  PcbApi.PcbApi_DestroyObject(other->Handle);
}

// The characters' aspect ratio (percent) is kept in the text's first extra
// value, for both builders; a value no text can have reads as none (0).
TEST_F(TextsTest, AspectRatioIsKeptInTheFirstExtraValue) {
  // Negative and far too large values must both give 0, while 70 and 100 pass unchanged. Where the
  // upper limit lies is not pinned down by these cases.
  const struct {
    int16_t aspect;
    int32_t kept;
  } cases[] = {{70, 70}, {100, 100}, {0, 0}, {-20, 0}, {5000, 0}};
  auto b = Design();
  for (const auto& c : cases) b.Text({.text = "A", .height = 100, .layer = 1, .aspect = c.aspect});
  LoadAndTranslateWith(b);
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    SCOPED_TRACE(cases[i].aspect);
    std::unique_ptr<TPcbText> made(Translator()->BuildText(TextRecord(i)));
    EXPECT_EQ(ReadText(made->Handle)->ExtraValue1, cases[i].kept);
    // FillText leaves its results in the wrapper, so ExtraValue1 is checked there directly,
    // whereas the object from BuildText is read back from the host.
    TPcbText filled(PcbApi.PcbApi_CreateObject(TextObject));
    Translator()->FillText(filled, TextRecord(i));
    EXPECT_EQ(filled.ExtraValue1, cases[i].kept);
    PcbApi.PcbApi_DestroyObject(made->Handle);
    PcbApi.PcbApi_DestroyObject(filled.Handle);
  }
}

// A text of height 1 is drawn at 0.75 of the unit; the unit is 1, 2 or 6
// host units by the design's inch factor.
TEST_F(TextsTest, HeightRoundsHalvesToEven) {
  // An inch is 10000000 host units, so a factor of 6.0 / 10000000 makes one file unit 6 host units
  // and the height 6 x 0.75 = 4.5. Only this case tells half-to-even (4) from half-up (5); the
  // first one rules out truncation, which would give 0.
  struct Case {
    double inchFactor;
    int32_t height;
  } cases[] = {{1.0 / 10000000, 1},   // 0.75 rounds to 1
               {2.0 / 10000000, 2},   // 1.5 -> 2
               {6.0 / 10000000, 4}};  // 4.5 -> 4
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    // Each case needs its own design because the inch factor belongs to the file. TearDown drops
    // the previous translator, design and documents before SetUp prepares a new folder.
    TearDown();
    SetUp();
    fixture::MaxFileBuilder b;
    b.Header().Db({.inchFactor = c.inchFactor, .xMax = 12000, .yMax = 6000});
    b.NamedLayer("Conn").NamedLayer("TOP").NamedLayer("BOTTOM");
    b.Text({.text = "A", .height = 1});
    LoadAndTranslateWith(b);
    std::unique_ptr<TPcbText> made(Translator()->BuildText(TextRecord(0)));
    EXPECT_EQ(ReadText(made->Handle)->Height, c.height);
    PcbApi.PcbApi_DestroyObject(made->Handle);
    TPcbText fill(PcbApi.PcbApi_CreateObject(TextObject));
    Translator()->FillText(fill, TextRecord(0));
    EXPECT_EQ(fill.Height, c.height);
    PcbApi.PcbApi_DestroyObject(fill.Handle);
  }
}

// FillText differs from BuildText here: layers 1 and 2 go to the overlays although the map sends
// them to TopLayer and BottomLayer, and layer 0 follows the map instead of landing on the top
// overlay.
TEST_F(TextsTest, FillTextPutsLayersOneAndTwoOnTheOverlays) {
  auto b = Design();
  struct Case {
    uint8_t orcadLayer;
    uint8_t host;
  } cases[] = {{1, TopOverlay}, {2, BottomOverlay}, {0, 0}, {3, MidLayer1}, {40, 0}};
  // The fourth name takes position 3, the one mapped to MidLayer1 below. Position 40 has no layer
  // in this design and no choice in the map, so 0 is expected.
  b.NamedLayer("MID");
  for (const auto& c : cases) b.Text({.text = "T", .layer = c.orcadLayer});
  LoadAndTranslateWith(b);
  MapLayer(0, 0);
  MapLayer(3, MidLayer1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    // No host object is needed, since only the wrapper's layer field is examined.
    TPcbText text(nullptr);
    // A start value that no case expects proves that FillText stored the 0 results and did not
    // just leave the field alone.
    text.Layer = 99;
    Translator()->FillText(text, TextRecord(static_cast<int>(i)));
    EXPECT_EQ(text.Layer, cases[i].host) << "OrCAD layer " << int(cases[i].orcadLayer);
  }
}

TEST_F(TextsTest, FillTextFillsWithoutWriting) {
  auto b = Design();
  // At 10000 host units per file unit, height 40 gives 40 x 10000 x 0.75 = 300000, and rotation 60
  // gives one degree.
  b.Text({.text = "REF", .strokeWidth = 5, .height = 40, .x = 10, .y = 20, .rotation = 60, .layer = 1, .flags = 0x01});
  LoadAndTranslateWith(b);
  TPcbText text(PcbApi.PcbApi_CreateObject(TextObject));
  text.Synchronise(SyncRead);
  Translator()->FillText(text, TextRecord(0));
  EXPECT_EQ(text.Text.Str(), "REF");
  EXPECT_EQ(text.X, 100000);
  EXPECT_EQ(text.Y, 200000);
  EXPECT_DOUBLE_EQ(text.Rotation, 1.0);
  EXPECT_EQ(text.Width, 50000);
  EXPECT_EQ(text.Height, 300000);
  EXPECT_EQ(text.TextFlag, 1);
  EXPECT_EQ(ReadText(text.Handle)->Text.Str(), "");  // the host text is not written yet
  PcbApi.PcbApi_DestroyObject(text.Handle);
}

// OWNED, KIND and FLAGGED each differ from a free text in one respect: an owner, another kind, or
// flag 0x40. MIRRORED shows that flag 0x01 does not exclude a text, nor does an unmapped layer 0.
TEST_F(TextsTest, FreeTextPassTakesOnlyFreeBoardTexts) {
  auto b = Design();
  b.Text({.text = "FREE", .layer = 1});
  b.Text({.text = "OWNED", .owner = 1, .layer = 1});
  b.Text({.text = "KIND", .layer = 1, .kind = 2});
  b.Text({.text = "FLAGGED", .layer = 1, .flags = 0x40});
  b.Text({.text = "MIRRORED", .layer = 0, .flags = 0x01});
  LoadAndTranslateWith(b);
  // The progress is opened here so that the steps of the pass can be counted; the position is read
  // before Percent_Finish ends it.
  PcbApi.PcbApi_Percent_Init(nullptr, 100);

  EXPECT_TRUE(Translator()->TranslateFreeTexts());

  EXPECT_EQ(korvex::CurrentProgress().position, 5);  // one step per record
  PcbApi.PcbApi_Percent_Finish();
  EXPECT_THAT(BoardTexts(), ::testing::UnorderedElementsAre("FREE", "MIRRORED"));
  EXPECT_EQ(ImportEvents(), (std::vector<std::string>{"", "Import Events: Static Text Infomation.", "",
                                                      "Text Added: FREE", "Text Added: MIRRORED"}));
  // Entries 0 to 2 are the heading with its blank lines, so index 3 is the first added text.
  EXPECT_EQ(report.ImportEvents[3].Level, 2);
}

TEST_F(TextsTest, LegendGoesOnTheDrillDrawingWithoutReportEntry) {
  auto b = Design();
  LoadAndTranslateWith(b);
  // The position is already in host units: 123 and -456 arrive unscaled, unlike the coordinates of
  // a text record.
  Translator()->AddLegend(123, -456);
  auto texts = Objects(TextObject);
  ASSERT_EQ(texts.size(), 1u);
  auto t = ReadText(texts[0]);
  EXPECT_EQ(t->Text.Str(), ".Legend");
  EXPECT_EQ(t->X, 123);
  EXPECT_EQ(t->Y, -456);
  EXPECT_EQ(t->Layer, DrillDrawing);
  EXPECT_TRUE(ImportEvents().empty());
}

// --- colours ------------------------------------------------------------------

class ColoursTest : public TextsTest {
 protected:
  // Each call makes a new wrapper, so a board read before ApplyColours keeps its old values for
  // comparison with one read afterwards.
  std::unique_ptr<TPcbBoard> ReadBoard() {
    auto board = std::make_unique<TPcbBoard>(Board());
    board->Synchronise(SyncRead);
    return board;
  }
};

TEST_F(ColoursTest, WithOrcadColoursEveryKindSetsItsLayer) {
  auto b = Design();
  // The low bytes of the values differ from kind to kind, so a colour stored on the wrong layer
  // fails the check. The background value also has a top bit set: 0x20123456 must arrive as
  // 0x00123456.
  struct Case {
    int16_t kind;
    int hostLayer;
    int32_t value;
  } cases[] = {{0, BackGroundLayer, 0x20123456}, {2, ViaHoleLayer, 0x00000102},  {3, PadHoleLayer, 0x00000103},
               {7, HighlightLayer, 0x00000107},  {9, DRCErrorLayer, 0x00000109}, {11, GridColor1, 0x0000010B}};
  for (const auto& c : cases) b.Color({.kind = c.kind, .value = c.value});
  // This must be set before the first Translator() call, which hands over the options; loading the
  // design leaves the box as it is.
  options.UseOrcadColours = true;
  LoadAndTranslateWith(b);
  Translator()->ApplyColours();
  auto board = ReadBoard();
  for (const auto& c : cases) EXPECT_EQ(board->LayerColours[c.hostLayer], c.value & 0x0FFFFFFF) << "kind " << c.kind;
}

TEST_F(ColoursTest, KindsWithoutEffectChangeNothing) {
  auto b = Design();
  // The records name layer 1, which is mapped, so a kind wrongly handled as a layer colour would
  // show up on TopLayer.
  for (int16_t kind : {4, 5, 6, 8, 10, 12, 99, -1}) b.Color({.kind = kind, .layer = 1, .value = 0x00ABCDEF});
  options.UseOrcadColours = true;
  LoadAndTranslateWith(b);
  auto before = ReadBoard();
  Translator()->ApplyColours();
  auto after = ReadBoard();
  EXPECT_EQ(before->LayerColours, after->LayerColours);
  for (int l = 1; l < LayerCount; ++l)
    EXPECT_EQ(before->LayerObject(l)->IsDisplayed, after->LayerObject(l)->IsDisplayed) << l;
}

// The top four bits only decide visibility and are cut from the colour: 0x10FF00FF hides the layer
// and stores 0x00FF00FF.
TEST_F(ColoursTest, LayerColourWithTopBitsHidesTheLayerAndSetsTheLowBits) {
  auto b = Design();
  b.Color({.kind = 1, .layer = 1, .value = 0x10FF00FF});
  b.Color({.kind = 1, .layer = 2, .value = 0x0000FF00});
  options.UseOrcadColours = true;
  LoadAndTranslateWith(b);
  // The layer must be visible beforehand, or finding it hidden later would prove nothing.
  ASSERT_EQ(ReadBoard()->LayerObject(TopLayer)->IsDisplayed, 1);
  Translator()->ApplyColours();
  auto board = ReadBoard();
  EXPECT_EQ(board->LayerObject(TopLayer)->IsDisplayed, 0);
  EXPECT_EQ(board->LayerColours[TopLayer], 0x00FF00FF);
  EXPECT_EQ(board->LayerObject(BottomLayer)->IsDisplayed, 1);
  EXPECT_EQ(board->LayerColours[BottomLayer], 0x0000FF00);
}

TEST_F(ColoursTest, NegativeValueCountsAsHidden) {
  auto b = Design();
  // As a signed number this is -268435440, so a plain "greater than 0x0FFFFFFF" test would miss
  // it. The low 28 bits leave the colour 0x10.
  b.Color({.kind = 1, .layer = 1, .value = static_cast<int32_t>(0xF0000010u)});
  options.UseOrcadColours = true;
  LoadAndTranslateWith(b);
  Translator()->ApplyColours();
  auto board = ReadBoard();
  EXPECT_EQ(board->LayerObject(TopLayer)->IsDisplayed, 0);
  EXPECT_EQ(board->LayerColours[TopLayer], 0x10);
}

// Visibility from kind 1 records is applied whatever the box says, while colours of every kind
// used here are ignored without it.
TEST_F(ColoursTest, WithoutOrcadColoursOnlyTheDisplayChanges) {
  auto b = Design();
  b.Color({.kind = 0, .value = 0x00123456});
  b.Color({.kind = 1, .layer = 1, .value = 0x10FF00FF});
  b.Color({.kind = 1, .layer = 2, .value = 0x00000001});
  b.Color({.kind = 2, .value = 0x00000002});
  LoadAndTranslateWith(b);
  auto before = ReadBoard();
  Translator()->ApplyColours();  // the box left unchecked
  auto after = ReadBoard();
  EXPECT_EQ(after->LayerColours, before->LayerColours);  // background included
  EXPECT_EQ(after->LayerObject(TopLayer)->IsDisplayed, 0);
  EXPECT_EQ(after->LayerObject(BottomLayer)->IsDisplayed, 1);
}

TEST_F(ColoursTest, UnmappedLayerChangesNothing) {
  auto b = Design();
  b.Color({.kind = 1, .layer = 0, .value = 0x10FF00FF});   // position 0: not imported
  b.Color({.kind = 1, .layer = 45, .value = 0x10FF00FF});  // beyond the map
  LoadAndTranslateWith(b);
  for (bool colours : {true, false}) {
    SCOPED_TRACE(colours);
    MakeTranslator();  // a fresh board and a translator given the options again
    // Setting the option after MakeTranslator still works, because the translator is not built
    // until the Translator() call below.
    options.UseOrcadColours = colours;
    auto before = ReadBoard();
    Translator()->ApplyColours();
    auto after = ReadBoard();
    EXPECT_EQ(after->LayerColours, before->LayerColours);
    for (int l = 1; l < LayerCount; ++l)
      EXPECT_EQ(after->LayerObject(l)->IsDisplayed, before->LayerObject(l)->IsDisplayed) << l;
  }
}

}  // namespace
