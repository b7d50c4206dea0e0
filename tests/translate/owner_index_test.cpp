// The component pass finds each component's texts and footprint drawings
// through indexes by owner: the same records, in the same file order, as a
// scan of every text and obstacle record gives.
#include <gmock/gmock.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pcbmodel/layers.h"
#include "pcbmodel/objects.h"
#include "translator_fixture.h"

namespace {

constexpr int PosTop = 1, PosSilkTop = 2;
constexpr int Footprints = 3, Components = 6;

std::string Numbered(const std::string& text, int n) {
  std::string out = text;
  out += std::to_string(n);
  return out;
}

class OwnerIndexTest : public TranslatorTest {
 protected:
  // Components at the origin, so that their members keep the coordinates
  // the records give; texts and drawings of every owner interleaved.
  void Build(uint32_t seed) {
    std::mt19937 rng(seed);
    fixture::MaxFileBuilder b;
    b.Header().Db({.inchFactor = 1.0 / 1200, .xMax = 12000, .yMax = 12000});
    b.NamedLayer("Conn").NamedLayer("TOP").Names({"SSTOP", "SSTOP", "SSTOP"}).Layer({.type = 4});
    for (int f = 1; f <= Footprints; ++f) b.Name(Numbered("FP", f)).Footprint({});
    for (int k = 1; k <= Components; ++k)
      b.Names({Numbered("U", k), Numbered("U", k), "V"})
          .Component({.footprint = static_cast<int16_t>(1 + k % Footprints)});
    for (int i = 1; i <= 80; ++i) {
      const uint8_t kinds[] = {1, 5, 2, 6, 0};
      const uint8_t kind = kinds[rng() % 5];
      const bool ofFootprint = kind == 2 || kind == 6;
      const int owner = 1 + static_cast<int>(rng() % (ofFootprint ? Footprints : Components));
      b.Name("t").Text({.text = "T",
                        .height = 12,
                        .x = i * 12,
                        .owner = static_cast<int16_t>(-owner),
                        .layer = PosSilkTop,
                        .kind = kind});
      if (i % 2 == 0) {
        const int fp = 1 + static_cast<int>(rng() % (Footprints + 1));  // Footprints + 1: no such footprint
        b.Name("o").Obstacle({.width = 12,
                              .layer = PosSilkTop,
                              .type = 0,
                              .owner = static_cast<int16_t>(fp),
                              .points = {{.x = i * 12, .y = 0}, {.x = i * 12, .y = 120}}});
      }
    }
    LoadDesign(b);
    MapLayer(PosTop, TopLayer);
    MapLayer(PosSilkTop, TopOverlay);
  }

  // X (host units) of each text and track of a component, in member order.
  std::vector<int32_t> MemberXs(tarsel::Handle component, uint8_t kind) {
    std::vector<int32_t> xs;
    ForEachHostObject(component, kind, [&](tarsel::Handle h) {
      if (kind == TextObject) {
        TPcbText t(h);
        t.Synchronise(SyncRead);
        xs.push_back(t.X);
      } else {
        TPcbTrack t(h);
        t.Synchronise(SyncRead);
        xs.push_back(t.X);
      }
      return true;
    });
    return xs;
  }
};

TEST_F(OwnerIndexTest, TextsAndDrawingsComeInFileOrderForEveryOwner) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    Build(seed);
    Translator()->TranslateComponents();

    // What a scan of every record gives, component by component.
    std::vector<std::vector<int32_t>> texts(Components + 1), tracks(Components + 1);
    for (int k = 1; k <= Components; ++k) {
      const int fp = TOrcadComponentRec(design->GetComponent(k - 1)->Body()).Footprint();
      for (const auto& r : design->Texts) {  // instance texts first
        TOrcadTextRec t(r->Body());
        if (t.Owner() == -k &&
            (t.TextKind() == tkComponentName || t.TextKind() == tkComponentText || t.TextKind() == tkFree))
          texts[k].push_back(Translator()->ConvertCoord(t.X()));
      }
      // Then the footprint's: the part's own copies, else the footprint's own.
      auto footprintKind = [](const TOrcadTextRec& t) {
        return t.TextKind() == tkFootprintName || t.TextKind() == tkFootprintText;
      };
      bool own = false;
      for (const auto& r : design->Texts) {
        TOrcadTextRec t(r->Body());
        own = own || (t.Owner() == -k && footprintKind(t));
      }
      for (const auto& r : design->Texts) {
        TOrcadTextRec t(r->Body());
        if (t.Owner() == (own ? -k : fp) && footprintKind(t)) texts[k].push_back(Translator()->ConvertCoord(t.X()));
      }
      for (const auto& r : design->Obstacles) {
        TOrcadObstacleRec o(r->Body());
        if (o.OwnerComponent() == fp) tracks[k].push_back(Translator()->ConvertCoord(o.Point(0).X()));
      }
    }

    const auto components = Objects(ComponentObject);
    ASSERT_EQ(components.size(), static_cast<size_t>(Components));
    size_t textsSeen = 0;
    for (int k = 1; k <= Components; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(MemberXs(components[k - 1], TextObject), texts[k]);
      EXPECT_EQ(MemberXs(components[k - 1], TrackObject), tracks[k]);
      textsSeen += texts[k].size();
    }
    EXPECT_GT(textsSeen, 20u);  // the design gave every component something to find
    TearDown();
    SetUp();
  }
}

TEST_F(OwnerIndexTest, RecordsAddedAfterTheFirstLookUpAreFound) {
  Build(7);
  const size_t before = Translator()->TextsOwnedBy(-1).size();
  const size_t drawings = Translator()->ObstaclesOwnedBy(1).size();
  auto body = fixture::MaxFileBuilder::TextBody({.text = "late", .owner = -1, .kind = 5});
  design->AddRecord(body.data(), static_cast<int32_t>(body.size()), 14);
  auto obstacle = fixture::MaxFileBuilder::ObstacleBody({.owner = 1, .points = {{}, {.x = 5}}});
  design->AddRecord(obstacle.data(), static_cast<int32_t>(obstacle.size()), 13);
  ASSERT_EQ(Translator()->TextsOwnedBy(-1).size(), before + 1);
  EXPECT_EQ(Translator()->TextsOwnedBy(-1).back(), design->Texts.back().get());
  EXPECT_EQ(Translator()->ObstaclesOwnedBy(1).size(), drawings + 1);
  EXPECT_TRUE(Translator()->TextsOwnedBy(-999).empty());
}

}  // namespace
