// The stored layer mapping and its settings file.
#include "mapping/layer_mapping.h"

#include <algorithm>

#include "common/helpers.h"
#include "orcad/orcad_pcb.h"
#include "orcad/orcad_records.h"
#include "pcbmodel/layers.h"
#include "platform/platform.h"

namespace {

// Line breaks are not counted as blanks here; IsStorableLayerName refuses them anywhere in a name,
// not just at its ends.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// The scan runs in the order the pairs were added, so when two names differ in letter case alone
// the earlier one wins. The pointer goes into Pairs and is dead after the next Add that makes the
// vector grow.
const TLayerMappingPair* TLayerMapping::FindByName(std::string_view name) const {
  for (const auto& pair : Pairs)
    if (SameTextNoCase(pair.Name, name)) return &pair;
  return nullptr;
}

// Order decides when two names share a layer: with the built-in pairs, layer 2 gives "INNER" and
// not "INNER1", and BottomLayer gives "BOTTOM" and not "BOT".
const TLayerMappingPair* TLayerMapping::FindByLayer(uint8_t layer) const {
  for (const auto& pair : Pairs)
    if (pair.Layer == layer) return &pair;
  return nullptr;
}

// A name that is missing and a name stored with layer 0 both give 0; a caller that must tell them
// apart has to use FindByName.
uint8_t TLayerMapping::LayerOf(std::string_view name) const {
  const TLayerMappingPair* pair = FindByName(name);
  return pair ? pair->Layer : 0;
}

// The order matters to FindByLayer, which returns the first match, so a second name for a layer
// belongs after the preferred one. INNERn goes to host layer n + 1, from INNER1 at 2 to INNER14 at
// 15.
const std::array<TDefaultLayerPair, 32> DefaultLayerPairs = {{
    {"TOP", TopLayer},
    {"INNER", 2},
    {"INNER1", 2},
    {"INNER2", 3},
    {"INNER3", 4},
    {"INNER4", 5},
    {"INNER5", 6},
    {"INNER6", 7},
    {"INNER7", 8},
    {"INNER8", 9},
    {"INNER9", 10},
    {"INNER10", 11},
    {"INNER11", 12},
    {"INNER12", 13},
    {"INNER13", 14},
    {"INNER14", 15},
    {"BOTTOM", BottomLayer},
    {"BOT", BottomLayer},
    {"SMTOP", TopSolder},
    {"SMBOT", BottomSolder},
    {"SSTOP", TopOverlay},
    {"SSBOT", BottomOverlay},
    {"ASYTOP", Mechanical1},
    {"ASYBOT", 58},
    {"SPTOP", TopPaste},
    {"SPBOT", BottomPaste},
    {"DRLDWG", DrillDrawing},
    {"DRILL", DrillGuide},
    {"GND", InternalPlane1},
    {"POWER", 40},
    {"PLANE", 41},
    {"Conn", ConnectLayer},
}};

// Name and layer must match in the same entry: "inner6" with 7 is a built-in choice, "INNER6" with
// 8 is not, though 8 is in the table for INNER7.
bool IsBuiltInChoice(std::string_view name, uint8_t layer) {
  for (const auto& pair : DefaultLayerPairs)
    if (pair.Layer == layer && SameTextNoCase(pair.Name, name)) return true;
  return false;
}

bool IsRoutingOrPlaneType(int16_t layerType) {
  return layerType == 1 || layerType == 2 || layerType == 8 || layerType == 32;
}

bool IsCopperLayer(uint8_t layer) {
  return (layer >= TopLayer && layer <= BottomLayer) || (layer >= InternalPlane1 && layer <= InternalPlane16);
}

// Types 8 and 32 also fall into the mechanical range here. FillMappingGrid calls this just for
// layers that are neither routing nor plane, so it gets mechanical layers.
uint8_t LayerForType(int16_t layerType, const TLayerMap& taken) {
  uint8_t first = Mechanical1, last = Mechanical16;
  if (layerType == 1) {
    first = MidLayer1;
    last = MidLayer30;
  } else if (layerType == 2) {
    first = InternalPlane1;
    last = InternalPlane16;
  }
  // Lowest free number first: for type 1, with 2 and 3 already in taken, the answer is 4. The
  // caller has to enter the answer in taken before it asks again, or it gets the same layer twice.
  for (int layer = first; layer <= last; ++layer)
    if (std::find(taken.begin(), taken.end(), static_cast<uint8_t>(layer)) == taken.end())
      return static_cast<uint8_t>(layer);
  return NoLayer;
}

// Joins the same parts as SettingsFileName, and the two must stay alike, or an error message would
// name another file than the one used.
std::string SettingsFilePath() {
  const std::string sep(1, platform::PathSeparator);
  return platform::SpecialFolderPath(platform::AppDataFolder) + sep + SettingsFolderName + sep + SettingsFileTitle;
}

namespace {

// Makes folder and every missing folder above it; false, with the reason,
// when one cannot be made.
bool MakeFolderPath(const std::string& folder, std::string* error) {
  // Each round handles the path up to the next separator: "/a/b/c" gives "/a", "/a/b" and then the
  // whole. The search starts at 1 so that a leading separator does not yield an empty first part.
  for (size_t at = folder.find(platform::PathSeparator, 1);; at = folder.find(platform::PathSeparator, at + 1)) {
    const std::string part = at == std::string::npos ? folder : folder.substr(0, at);
    // Parents come before children, since a folder can be made only inside one that exists. Those
    // already there are passed over, so a repeated call does no harm.
    if (!part.empty() && !platform::DirectoryExists(part) && !platform::CreateDirectory(part)) {
      if (error) *error = "cannot make the folder " + part;
      return false;
    }
    // No separator is left, so the round just done was for the whole folder. Leaving here also
    // keeps at + 1 from wrapping round to 0 and starting over.
    if (at == std::string::npos) return true;
  }
}

}  // namespace

// On success error is left untouched, not cleared, so callers pass in an empty string.
std::string SettingsFileName(std::string* error) {
  const std::string sep(1, platform::PathSeparator);
  const std::string appData = platform::SpecialFolderPath(platform::AppDataFolder);
  const std::string folder = appData + sep + SettingsFolderName;
  const std::string path = folder + sep + SettingsFileTitle;
  // Checked before any folder is made, so a refused path leaves nothing behind on the disk.
  if (path.size() > MaxSettingsPathLength) {
    if (error) *error = "the path is longer than 255 characters";
    return {};
  }
  // Without this test the path would start with the separator and lead to the root of the drive or
  // file system.
  if (appData.empty()) {
    if (error) *error = "there is no application-data folder";
    return {};
  }
  // The whole path is made: a new account may not have its application-data
  // folder yet.
  if (!platform::DirectoryExists(folder)) MakeFolderPath(folder, error);
  return path;
}

std::unique_ptr<TLayerMapping> BuiltInLayerMapping() {
  auto mapping = std::make_unique<TLayerMapping>();
  for (const auto& pair : DefaultLayerPairs) mapping->Add(pair.Name, pair.Layer);
  return mapping;
}

std::unique_ptr<TLayerMapping> BuildDefaultLayerMapping(bool* written, std::string* error) {
  auto mapping = BuiltInLayerMapping();
  std::vector<std::pair<std::string, std::string>> keys;
  for (const auto& pair : DefaultLayerPairs) keys.emplace_back(pair.Name, LayerToDisplayName(pair.Layer));
  // All 32 keys in one write: a reader at the same time finds no file or
  // the whole table, never a part of it.
  std::string reason;
  // The reason lands in a local string because error may be null and because a folder message must
  // not outlive a write that succeeds.
  const std::string file = SettingsFileName(&reason);
  // An empty file name skips the write, which keeps the reason SettingsFileName gave.
  const bool allWritten = !file.empty() && platform::WriteProfileSection(file, LayerSection, keys, &reason);
  if (written) *written = allWritten;
  if (error) *error = allWritten ? std::string() : reason;
  return mapping;
}

std::unique_ptr<TLayerMapping> LoadLayerMapping(std::string* writeError, std::string* unusable) {
  // Both are cleared before the first return, so a caller may pass strings left from an earlier
  // load.
  if (writeError) writeError->clear();
  if (unusable) unusable->clear();
  const std::string file = SettingsFileName();
  // The reason was not asked for above; BuildDefaultLayerMapping asks for the file name again and
  // passes the reason on through writeError.
  if (file.empty()) return BuildDefaultLayerMapping(nullptr, writeError);
  // One read of the whole file, however many keys it holds.
  const platform::ProfileSection read = platform::ReadProfileSection(file, LayerSection, NotImportedText);
  if (read.Result == platform::ProfileSection::Missing) return BuildDefaultLayerMapping(nullptr, writeError);
  // A file that is there but gives no pair is left as it is (a save of the
  // defaults is the user's to make) and the built-in pairs serve.
  if (read.Result == platform::ProfileSection::Refused || read.Keys.empty()) {
    if (unusable)
      *unusable = read.Result == platform::ProfileSection::Refused ? read.Error
                  : read.Found                                     ? "its section \"Layer\" holds no key"
                                                                   : "it has no section \"Layer\"";
    return BuiltInLayerMapping();
  }
  auto mapping = std::make_unique<TLayerMapping>();
  // The built-in pairs are not mixed in: a file with one key gives a mapping of one pair, and
  // LayerOf gives 0 for every other name.
  for (const auto& [key, value] : read.Keys) mapping->Add(key, DisplayNameToLayer(CutTo255(value)));
  return mapping;
}

bool IsStorableLayerName(std::string_view name) {
  // Has to come first, because front and back of an empty view are undefined.
  if (name.empty()) return false;
  // In a settings file these two characters start a section heading and a comment line.
  if (name.front() == '[' || name.front() == ';') return false;
  if (IsBlank(name.front()) || IsBlank(name.back())) return false;
  // The length 4 is given because a view made from the literal alone would end before the NUL and
  // not search for it.
  return name.find_first_of(std::string_view("=\r\n\0", 4)) == std::string_view::npos;
}

TSaveLayerMappingResult SaveLayerMapping(const TOrcadPCB& design, const TLayerMap& layerMap) {
  TSaveLayerMappingResult result;
  std::vector<std::pair<std::string, std::string>> keys;
  // The design may have more layers than the map has entries; those beyond are not saved.
  const int count = std::min(static_cast<int>(design.Layers.size()), LayerMapSize);
  for (int i = 0; i < count; ++i) {
    const uint8_t layer = layerMap[static_cast<size_t>(i)];
    if (layer == 0) continue;
    const std::string value = LayerToDisplayName(layer);
    if (value.empty()) continue;  // no host layer of that number
    const std::string name = DesignLayerName(design, i);
    if (!IsStorableLayerName(name)) {
      // One refused name does not stop the others from being saved.
      result.Skipped.push_back(name);
      continue;
    }
    keys.emplace_back(name, value);
  }
  // Written stays true here even when Skipped holds names, so callers have to look at both.
  if (keys.empty()) return result;
  // One new file with every key merged into what the file holds.
  const std::string file = SettingsFileName(&result.Error);
  if (file.empty() || !platform::WriteProfileSection(file, LayerSection, keys, &result.Error)) result.Written = false;
  return result;
}

uint8_t BoardUnitsFromUnitCode(uint8_t unitCode) { return unitCode >= 4 && unitCode <= 6 ? 0 : 1; }

std::string DesignLayerName(const TOrcadPCB& design, int i) {
  const TOrcadRecord* record = design.GetLayer(i);
  if (!record) return {};
  return design.GetName(TOrcadLayerRec(record->Body()).FullName());
}

// Callers read type 0 as "not used", so a missing layer is treated like an unused one and needs no
// mapping.
int16_t DesignLayerType(const TOrcadPCB& design, int i) {
  const TOrcadRecord* record = design.GetLayer(i);
  return record ? TOrcadLayerRec(record->Body()).LayerType() : 0;
}
