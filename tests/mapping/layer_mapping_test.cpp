// The stored layer mapping: look-ups, the built-in defaults written to a new
// settings file, loading what the file holds, and saving the user's choices.
#include "mapping/layer_mapping.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "mapping_fixture.h"
#include "pcbmodel/layers.h"
#include "platform/platform.h"

using mapping_test::ConfigFolder;
using mapping_test::DesignBuilder;

namespace {

const std::vector<std::pair<std::string, std::string>> kDefaultTable = {
    {"TOP", "Top Layer"},          {"INNER", "Mid Layer 1"},         {"INNER1", "Mid Layer 1"},
    {"INNER2", "Mid Layer 2"},     {"INNER3", "Mid Layer 3"},        {"INNER4", "Mid Layer 4"},
    {"INNER5", "Mid Layer 5"},     {"INNER6", "Mid Layer 6"},        {"INNER7", "Mid Layer 7"},
    {"INNER8", "Mid Layer 8"},     {"INNER9", "Mid Layer 9"},        {"INNER10", "Mid Layer 10"},
    {"INNER11", "Mid Layer 11"},   {"INNER12", "Mid Layer 12"},      {"INNER13", "Mid Layer 13"},
    {"INNER14", "Mid Layer 14"},   {"BOTTOM", "Bottom Layer"},       {"BOT", "Bottom Layer"},
    {"SMTOP", "Top Solder Mask"},  {"SMBOT", "Bottom Solder Mask"},  {"SSTOP", "Top Overlay"},
    {"SSBOT", "Bottom Overlay"},   {"ASYTOP", "Mechanical Layer 1"}, {"ASYBOT", "Mechanical Layer 2"},
    {"SPTOP", "Top Paste"},        {"SPBOT", "Bottom Paste"},        {"DRLDWG", "Drill Drawing"},
    {"DRILL", "Drill Guide"},      {"GND", "Internal Plane 1"},      {"POWER", "Internal Plane 2"},
    {"PLANE", "Internal Plane 3"}, {"Conn", "Connect Layer"},
};

TLayerMap MapOf(std::initializer_list<std::pair<int, uint8_t>> entries) {
  TLayerMap map{};
  for (auto [i, layer] : entries) map[static_cast<size_t>(i)] = layer;
  return map;
}

}  // namespace

TEST(LayerMappingTest, LooksUpByNameWithoutCaseAndByLayerFirstPairWins) {
  TLayerMapping mapping;
  mapping.Add("INNER", 2);
  mapping.Add("Inner1", 2);
  mapping.Add("inner", 9);  // a later pair of the same name is never found
  mapping.Add("Conn", 75);

  ASSERT_NE(mapping.FindByName("iNnEr"), nullptr);
  EXPECT_EQ(mapping.FindByName("iNnEr")->Name, "INNER");
  EXPECT_EQ(mapping.LayerOf("inner"), 2);
  EXPECT_EQ(mapping.LayerOf("CONN"), 75);
  EXPECT_EQ(mapping.LayerOf("INNER "), 0);  // the whole name must match
  EXPECT_EQ(mapping.LayerOf("missing"), 0);
  EXPECT_EQ(mapping.FindByName(""), nullptr);

  ASSERT_NE(mapping.FindByLayer(2), nullptr);
  EXPECT_EQ(mapping.FindByLayer(2)->Name, "INNER");
  EXPECT_EQ(mapping.FindByLayer(9)->Name, "inner");
  EXPECT_EQ(mapping.FindByLayer(1), nullptr);
}

TEST(SettingsFileTest, PathIsInTheAppDataFolderAndCreatesTheWholePath) {
  ConfigFolder config;
  ASSERT_FALSE(std::filesystem::exists(config.Folder()));
  EXPECT_EQ(SettingsFileName(), config.AppData() + "/Quenary/Kestrune.ini");
  EXPECT_TRUE(std::filesystem::is_directory(config.Folder()));
  EXPECT_FALSE(std::filesystem::exists(config.File()));  // the name alone writes nothing

  // A missing application-data folder is made too, every level of it.
  ConfigFolder missing(config.Root() + "/not/there");
  EXPECT_EQ(SettingsFileName(), config.Root() + "/not/there/Quenary/Kestrune.ini");
  EXPECT_TRUE(std::filesystem::is_directory(config.Root() + "/not/there/Quenary"));
  auto mapping = LoadLayerMapping();
  EXPECT_EQ(platform::ReadProfileKeys(config.Root() + "/not/there/Quenary/Kestrune.ini", "Layer").size(), 32u);

  // A file in the way: no folder, and the reason.
  const std::string blocked = config.Root() + "/file";
  std::FILE* f = std::fopen(blocked.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  ConfigFolder underFile(blocked + "/cfg");
  std::string error;
  EXPECT_EQ(SettingsFileName(&error), blocked + "/cfg/Quenary/Kestrune.ini");
  EXPECT_EQ(error, "cannot make the folder " + blocked);
}

TEST(SettingsFileTest, AnOverlongPathIsNeverCutToAnotherFile) {
  ConfigFolder root;
  const std::string deep = root.Root() + "/" + std::string(250, 'd');
  std::filesystem::create_directories(deep);
  ConfigFolder config(deep);
  EXPECT_EQ(SettingsFileName(), "");
  EXPECT_EQ(SettingsFilePath(), deep + "/Quenary/Kestrune.ini");
  EXPECT_FALSE(std::filesystem::exists(deep + "/Quenary"));

  // The defaults still come back in memory; nothing reached a file.
  bool written = true;
  auto defaults = BuildDefaultLayerMapping(&written);
  EXPECT_FALSE(written);
  EXPECT_EQ(defaults->Count(), 32);
  EXPECT_EQ(LoadLayerMapping()->Count(), 32);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root.Root()))
    EXPECT_FALSE(entry.is_regular_file()) << entry.path();
}

TEST(SettingsFileTest, FirstLoadWritesTheDefaultsInTableOrder) {
  ConfigFolder config;
  auto mapping = LoadLayerMapping();
  ASSERT_TRUE(std::filesystem::is_regular_file(config.File()));

  const auto keys = config.Keys();
  ASSERT_EQ(keys.size(), kDefaultTable.size());
  ASSERT_EQ(mapping->Count(), 32);
  for (size_t i = 0; i < kDefaultTable.size(); ++i) {
    SCOPED_TRACE(kDefaultTable[i].first);
    EXPECT_EQ(keys[i], kDefaultTable[i].first);
    EXPECT_EQ(config.Value(keys[i]), kDefaultTable[i].second);
    EXPECT_EQ(mapping->Pairs[i].Name, kDefaultTable[i].first);
    EXPECT_EQ(LayerToDisplayName(mapping->Pairs[i].Layer), kDefaultTable[i].second);
  }
  EXPECT_EQ(mapping->LayerOf("top"), TopLayer);
  // Nothing but the one section.
  EXPECT_EQ(fixture::ReadFile(config.File()).rfind("[Layer]", 0), 0u);
}

TEST(SettingsFileTest, ALaterLoadReadsTheFileWithoutMergingDefaults) {
  ConfigFolder config;
  config.WriteSettings("[Layer]\r\nGND=Internal Plane 4\r\n");
  auto mapping = LoadLayerMapping();
  ASSERT_EQ(mapping->Count(), 1);
  EXPECT_EQ(mapping->LayerOf("gnd"), 42);
  EXPECT_EQ(mapping->LayerOf("TOP"), 0);
  // Reading never writes: the file is as it was.
  EXPECT_EQ(fixture::ReadFile(config.File()), "[Layer]\r\nGND=Internal Plane 4\r\n");
}

TEST(SettingsFileTest, ValuesConvertThroughTheDisplayNames) {
  ConfigFolder config;
  config.WriteSettings(
      "[Other]\r\nX=Top Layer\r\n"
      "[layer]\r\nK1=Keep Out Layer\r\nK2=keep OUT layer\r\nBOGUS=Keepout\r\nNI=Not Imported\r\n"
      "ANY=Any Layer\r\nEMPTY=\r\nNOVALUE\r\nLEAD= Mid Layer 2\r\n");
  auto mapping = LoadLayerMapping();
  struct Case {
    const char* name;
    uint8_t layer;
  };
  // NOVALUE, a line without "=", is no key, as the Windows functions read it.
  const std::vector<Case> cases = {{"K1", 56}, {"K2", 56},   {"BOGUS", 0}, {"NI", 0},
                                   {"ANY", 0}, {"EMPTY", 0}, {"LEAD", 3}};
  ASSERT_EQ(mapping->Count(), static_cast<int>(cases.size()));  // no key of [Other]
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(mapping->Pairs[i].Name, cases[i].name);  // file order
    EXPECT_EQ(mapping->Pairs[i].Layer, cases[i].layer);
  }
}

// However many keys the file holds, it is read once per load, and each
// listed key keeps the value a read of it gives.
TEST(SettingsFileTest, TheFileIsReadOncePerLoad) {
  ConfigFolder config;
  std::string content = "[Layer]\r\n";
  for (int i = 0; i < 20000; ++i)
    content += "L" + std::to_string(100000 + i) + "=" + (i % 2 ? "Bottom Layer" : "Mid Layer 3") + "\r\n";
  config.WriteSettings(content);
  const uint64_t before = platform::ProfileFileReads();
  const auto mapping = LoadLayerMapping();
  EXPECT_EQ(platform::ProfileFileReads() - before, 1u);
  // The key list's limit: 2047 whole names of 7 characters, then one cut.
  ASSERT_EQ(mapping->Count(), 2048);
  for (int i = 0; i < 2047; ++i) {
    EXPECT_EQ(mapping->Pairs[i].Name, "L" + std::to_string(100000 + i));
    EXPECT_EQ(mapping->Pairs[i].Layer, i % 2 ? BottomLayer : 4) << i;
  }
  EXPECT_EQ(mapping->Pairs[2047].Name, "L10204");
  EXPECT_EQ(mapping->Pairs[2047].Layer, 0) << "a cut name is no key of the file";
}

// A file that gives no pair (no section "Layer", an empty one, nothing a
// profile file holds, NUL bytes) is said to hold no usable mapping, is left
// as it is, and the built-in pairs serve; a section with one key is a
// mapping of one pair, the built-in ones not merged in.
TEST(SettingsFileTest, AFileThatGivesNoPairGivesTheBuiltInMappingAndIsLeftAlone) {
  struct Case {
    std::string Content;
    std::string Unusable;  // empty: usable
    int Count;
  };
  const Case cases[] = {
      {"[Colours]\r\nTOP=Red\r\n", "it has no section \"Layer\"", 32},
      {"", "it has no section \"Layer\"", 32},
      {std::string("\x7f\x45\x4c\x46\0\0\0garbage\0[Layer\0]\n", 24), "it has no section \"Layer\"", 32},
      {"[Layer]\r\n; nothing\r\n", "its section \"Layer\" holds no key", 32},
      {"[Layer]\r\nGND=Internal Plane 4\r\n", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Content);
    ConfigFolder config;
    config.WriteSettings(c.Content);
    std::string writeError, unusable;
    const auto mapping = LoadLayerMapping(&writeError, &unusable);
    EXPECT_EQ(unusable, c.Unusable);
    EXPECT_EQ(writeError, "");
    ASSERT_EQ(mapping->Count(), c.Count);
    EXPECT_EQ(mapping->LayerOf("TOP"), c.Count == 32 ? TopLayer : 0);
    std::ifstream in(config.File(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.Content) << "left as it was";
  }
}

TEST(SaveLayerMappingTest, AddsAndUpdatesKeysAndNeverStoresNotImported) {
  ConfigFolder config;
  LoadLayerMapping();  // the defaults
  DesignBuilder b;
  b.Layer("Conn", 0).Layer("TOP").Layer("FOO").Layer("gnd", 2).Layer("EMPTYMAP", 1);
  auto design = b.Build();
  // TOP not imported, FOO to Mid Layer 3, gnd to Internal Plane 4.
  const auto result = SaveLayerMapping(*design, MapOf({{0, 75}, {1, 0}, {2, 4}, {3, 42}, {4, 0}}));
  EXPECT_TRUE(result.Written);
  EXPECT_TRUE(result.Skipped.empty());

  const auto keys = config.Keys();
  ASSERT_EQ(keys.size(), 33u);
  EXPECT_EQ(keys.back(), "FOO");
  EXPECT_EQ(config.Value("FOO"), "Mid Layer 3");
  EXPECT_EQ(config.Value("TOP"), "Top Layer");  // kept its old value
  EXPECT_EQ(config.Value("GND"), "Internal Plane 4");
  EXPECT_EQ(keys[28], "GND");  // updated in place, old spelling kept
  EXPECT_EQ(config.Value("EMPTYMAP"), "<missing>");
  EXPECT_EQ(config.Value("POWER"), "Internal Plane 2");  // not in the design: unchanged
  EXPECT_EQ(fixture::ReadFile(config.File()).find("Not Imported"), std::string::npos);

  // The next load proposes the saved choice.
  EXPECT_EQ(LoadLayerMapping()->LayerOf("foo"), 4);
}

TEST(SaveLayerMappingTest, OnlyTheFirst31PositionsHaveEntries) {
  ConfigFolder config;
  config.WriteSettings("[Layer]\r\n");
  DesignBuilder b;
  for (int i = 0; i < 33; ++i) b.Layer("L" + std::to_string(i));
  auto design = b.Build();
  TLayerMap map;
  map.fill(TopLayer);
  ASSERT_TRUE(SaveLayerMapping(*design, map).Written);
  const auto keys = config.Keys();
  ASSERT_EQ(keys.size(), 31u);
  EXPECT_EQ(keys.back(), "L30");
}

TEST(SaveLayerMappingTest, AFailedWriteIsReported) {
  ConfigFolder config;
  // "Quenary" is a file: no settings file can be made in it.
  std::filesystem::create_directories(config.AppData());
  std::FILE* f = std::fopen(config.Folder().c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);

  DesignBuilder b;
  b.Layer("TOP");
  auto design = b.Build();
  EXPECT_FALSE(SaveLayerMapping(*design, MapOf({{0, 1}})).Written);
  // Nothing to write is no failure.
  EXPECT_TRUE(SaveLayerMapping(*design, MapOf({})).Written);
  bool written = true;
  EXPECT_EQ(BuildDefaultLayerMapping(&written)->Count(), 32);
  EXPECT_FALSE(written);
}

// Names from the design file become keys; any that the settings file would
// read back as something else is left out.
TEST(SaveLayerMappingTest, NamesThatCannotBeKeysAreSkippedAndListed) {
  struct Case {
    std::string name;
    bool storable;
  };
  const std::vector<Case> cases = {
      {"A=B", false},      {std::string("X\rY"), false},
      {"X\nY", false},     {"[Layer2]", false},
      {";comment", false}, {" LEAD", false},
      {"TRAIL ", false},   {"\tTAB", false},
      {"", false},         {"GND", true},
      {"A B", true},       {"x]y", true},
      {"SM[TOP", true},    {"TOP;1", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsStorableLayerName(c.name), c.storable) << '"' << c.name << '"';
  EXPECT_FALSE(IsStorableLayerName(std::string("NU\0L", 4)));

  ConfigFolder config;
  config.WriteSettings("[Layer]\r\nTOP=Top Layer\r\n");
  DesignBuilder b;
  for (const Case& c : cases) b.Layer(c.name);
  auto design = b.Build();
  TLayerMap map{};
  for (size_t i = 0; i < cases.size(); ++i) map[i] = 4;  // Mid Layer 3
  const auto result = SaveLayerMapping(*design, map);
  EXPECT_TRUE(result.Written);

  std::vector<std::string> skipped;
  for (const Case& c : cases)
    if (!c.storable) skipped.push_back(c.name);
  EXPECT_EQ(result.Skipped, skipped);
  EXPECT_EQ(config.Keys(), (std::vector<std::string>{"TOP", "GND", "A B", "x]y", "SM[TOP", "TOP;1"}));
  // No section or comment was made by a name.
  const std::string text = fixture::ReadFile(config.File());
  EXPECT_EQ(text.find("[Layer2]"), std::string::npos);
  EXPECT_EQ(text.find(";comment"), std::string::npos);
  EXPECT_EQ(LoadLayerMapping()->LayerOf("TOP"), TopLayer);
}

TEST(BoardUnitsTest, MetricOnlyForUnitCodes4To6) {
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(BoardUnitsFromUnitCode(static_cast<uint8_t>(code)), code >= 4 && code <= 6 ? 0 : 1) << code;
}
