// The demo board through every pass: each routed segment and via of the
// design is on the board and on its net, and each pad that a connection
// names sits on that connection's net.
#include <strings.h>

#include <map>
#include <tuple>

#include "mapping/layer_mapping.h"
#include "orcad/orcad_loader.h"
#include "pcbmodel/groups.h"
#include "pcbmodel/layers.h"
#include "pcbmodel/objects.h"
#include "translator_fixture.h"

namespace {

class DemoBoardTest : public TranslatorTest {
 protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    path = std::string(IMPORTER_EXAMPLES_DIR) + "/DEMO.MAX";
    TOrcadLoader loader;
    loader.Report = &report;
    design.reset(loader.Load(path));
    ASSERT_NE(design, nullptr);
    ASSERT_LT(loader.LoadStatus, 392000);
    MakeTranslator();
    // The layer map the built-in defaults propose.
    for (int i = 0; i < static_cast<int>(design->Layers.size()) && i < 31; ++i) {
      std::string name = DesignLayerName(*design, i);
      for (const auto& pair : DefaultLayerPairs) {
        if (strcasecmp(pair.Name, name.c_str()) == 0) {
          translator->LayerMap[i] = pair.Layer;
          break;
        }
      }
    }
    translator->SetupBoard();
    ASSERT_TRUE(translator->TranslateLayers());
    ASSERT_TRUE(translator->TranslateNets());
    ASSERT_TRUE(translator->TranslateComponents());
    ASSERT_TRUE(translator->TranslateObstacles());
    ASSERT_TRUE(translator->TranslateConnections());
  }

  // Board tracks and vias (not component members) by their end points.
  using Ends = std::tuple<int32_t, int32_t, int32_t, int32_t>;
  struct Seen { tarsel::Handle net; uint8_t layer; };
  std::multimap<Ends, Seen> BoardTracks() {
    std::multimap<Ends, Seen> tracks;
    for (tarsel::Handle h : Objects(TrackObject)) {
      TPcbTrack t(h);
      t.Synchronise(tarsel::SyncRead);
      if (t.Component != nullptr) continue;
      tracks.insert({{t.X, t.Y, t.X2, t.Y2}, {t.Net, t.Layer}});
      tracks.insert({{t.X2, t.Y2, t.X, t.Y}, {t.Net, t.Layer}});
    }
    return tracks;
  }
};

TEST_F(DemoBoardTest, EveryRoutedSegmentIsATrackOnItsNet) {
  auto tracks = BoardTracks();
  int checked = 0;
  for (const auto& record : design->Connections) {
    TOrcadConnectionRec c(record->Body());
    tarsel::Handle net = translator->NetHandle(c.Net());
    for (int j = 0; j + 1 < c.VertexCount(); ++j) {
      TOrcadVertex a = c.Vertex(j), b = c.Vertex(j + 1);
      if (a.Layer() == 0 || a.IsArcCentre() || b.IsArcCentre()) continue;
      Ends ends{translator->ConvertCoord(a.X()), translator->ConvertCoord(a.Y()),
                translator->ConvertCoord(b.X()), translator->ConvertCoord(b.Y())};
      auto [first, last] = tracks.equal_range(ends);
      bool found = false;
      for (auto it = first; it != last; ++it) {
        if (it->second.net == net && it->second.layer == translator->HostLayerOf(a.Layer())) found = true;
      }
      EXPECT_TRUE(found) << "segment " << j << " of a connection on net " << c.Net();
      ++checked;
    }
  }
  EXPECT_GT(checked, 20) << "the demo board should carry routing";
}

TEST_F(DemoBoardTest, EveryViaIsOnTheBoardOnItsNet) {
  std::map<std::pair<int32_t, int32_t>, tarsel::Handle> vias;
  for (tarsel::Handle h : Objects(ViaObject)) {
    TPcbVia v(h);
    v.Synchronise(tarsel::SyncRead);
    vias[{v.X, v.Y}] = v.Net;
  }
  std::map<std::pair<int32_t, int32_t>, tarsel::Handle> viaPads;
  for (tarsel::Handle h : Objects(PadObject)) {
    TPcbPad p(h);
    p.Synchronise(tarsel::SyncRead);
    if (p.Component == nullptr) viaPads[{p.X, p.Y}] = p.Net;
  }
  int checked = 0;
  for (const auto& record : design->Connections) {
    TOrcadConnectionRec c(record->Body());
    tarsel::Handle net = translator->NetHandle(c.Net());
    for (int k = 1; k < c.VertexCount(); ++k) {
      TOrcadVertex v = c.Vertex(k);
      if (v.Via() == 0) continue;
      std::pair<int32_t, int32_t> at{translator->ConvertCoord(v.X()), translator->ConvertCoord(v.Y())};
      auto via = vias.find(at);
      auto pad = viaPads.find(at);
      ASSERT_TRUE(via != vias.end() || pad != viaPads.end()) << "no via at vertex " << k;
      EXPECT_EQ(via != vias.end() ? via->second : pad->second, net);
      ++checked;
    }
  }
  EXPECT_GT(checked, 3) << "the demo board should carry vias";
}

TEST_F(DemoBoardTest, EveryPadThatAConnectionNamesSitsOnItsNet) {
  // The pads of each component, in pad order.
  std::vector<std::vector<tarsel::Handle>> pads;
  for (tarsel::Handle component : Objects(ComponentObject)) {
    std::vector<tarsel::Handle> own;
    ForEachHostObject(component, PadObject, [&](tarsel::Handle h) {
      own.push_back(h);
      return true;
    });
    pads.push_back(own);
  }
  ASSERT_EQ(pads.size(), design->Components.size());
  // The first connection that names a pad decides its net.
  std::map<std::pair<int, int>, int> expected;
  for (const auto& record : design->Connections) {
    TOrcadConnectionRec c(record->Body());
    expected.insert({{c.Component1(), c.Pin1()}, c.Net()});
    expected.insert({{c.Component2(), c.Pin2()}, c.Net()});
  }
  int checked = 0;
  for (const auto& [pin, netNumber] : expected) {
    auto [component, padNumber] = pin;
    if (component < 1 || component > static_cast<int>(pads.size())) continue;
    const auto& own = pads[component - 1];
    if (padNumber < 1 || padNumber > static_cast<int>(own.size())) continue;
    TPcbPad pad(own[padNumber - 1]);
    pad.Synchronise(tarsel::SyncRead);
    EXPECT_EQ(pad.Net, translator->NetHandle(netNumber))
        << "pad " << padNumber << " of component " << component;
    ++checked;
  }
  EXPECT_GT(checked, 10);
}

}  // namespace
