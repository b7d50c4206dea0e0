// The stored layer mapping: which Tarsel layer an OrCAD layer of a given
// name goes to, the built-in defaults, and the settings file that keeps them
// ("Quenary/Kestrune.ini" in the user's application-data folder, section
// "Layer": one key per OrCAD layer name, the value a host layer's display
// name).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tarsel/object.h"

class TOrcadPCB;

// The layer map handed from the translate dialog to the translator: the host
// layer chosen for OrCAD layer positions 0 to 30; 0 = not imported.
constexpr int LayerMapSize = 31;
using TLayerMap = std::array<uint8_t, LayerMapSize>;

// What a user sees for host layer 0 ("Any Layer").
inline constexpr const char NotImportedText[] = "Not Imported";

struct TLayerMappingPair {
  std::string Name;   // an OrCAD layer name
  uint8_t Layer = 0;  // host layer 0 to 82; 0 = not imported
};

// An ordered list of pairs. A name normally occurs once (the settings file
// has one key per name); the built-in defaults hold two names for Mid
// Layer 1 and two for Bottom Layer.
class TLayerMapping : public tarsel::TObject {
 public:
  void Add(std::string name, uint8_t layer) { Pairs.push_back({std::move(name), layer}); }
  int Count() const { return static_cast<int>(Pairs.size()); }

  // The first pair whose name equals name, letter case ignored; null when none.
  const TLayerMappingPair* FindByName(std::string_view name) const;
  // The first pair whose host layer is layer; null when none.
  const TLayerMappingPair* FindByLayer(uint8_t layer) const;
  // The host layer the mapping gives for name; 0 when it has none.
  uint8_t LayerOf(std::string_view name) const;

  std::vector<TLayerMappingPair> Pairs;
};

// The 32 built-in pairs, in the order they are written.
struct TDefaultLayerPair {
  const char* Name;
  uint8_t Layer;
};
extern const std::array<TDefaultLayerPair, 32> DefaultLayerPairs;

inline constexpr const char SettingsFolderName[] = "Quenary";
inline constexpr const char SettingsFileTitle[] = "Kestrune.ini";
inline constexpr const char LayerSection[] = "Layer";
constexpr size_t MaxSettingsPathLength = 255;

// The application-data folder + "/Quenary/Kestrune.ini", creating the folder
// "Quenary" (that one level) when it is missing. A path longer than 255
// characters is not cut to some other file's name: the answer is then empty
// and the settings file counts as missing and unwritable.
std::string SettingsFileName();
// The same path uncut (for messages); creates nothing.
std::string SettingsFilePath();

// A new mapping of the 32 built-in pairs; each pair is written to the
// settings file as it goes. A failed write does not stop it: the caller
// gets the pairs all the same, and written (when given) says whether every
// pair reached the file.
std::unique_ptr<TLayerMapping> BuildDefaultLayerMapping(bool* written = nullptr);

// The mapping the settings file holds (its keys of section "Layer" in file
// order), or the built-in defaults, written to a new file, when there is no
// file. A value that is not a display name gives 0.
std::unique_ptr<TLayerMapping> LoadLayerMapping();

// Whether a layer name can be a key of the settings file and read back as
// the same key: not empty, no "=", line break or NUL, not starting with "["
// or ";", no blanks at either end.
bool IsStorableLayerName(std::string_view name);

struct TSaveLayerMappingResult {
  bool Written = true;                // every write that was tried succeeded
  std::vector<std::string> Skipped;   // names left out: not storable as keys
};

// Writes key = name of each design layer (positions 0 to 30) whose layer map
// entry is not 0, value = the entry's display name. Layers mapped to 0 are
// not written, so "Not Imported" is never stored and the file keeps its old
// value for them. Names that IsStorableLayerName refuses are skipped and
// listed. Stops at the first failed write.
TSaveLayerMappingResult SaveLayerMapping(const TOrcadPCB& design, const TLayerMap& layerMap);

// Board units from the DB record's UnitCode: 0 (metric) for 4, 5 and 6,
// 1 (imperial) for every other value.
uint8_t BoardUnitsFromUnitCode(uint8_t unitCode);

// The name of the design layer at position i (its FullName in the name
// table); empty when there is no such layer.
std::string DesignLayerName(const TOrcadPCB& design, int i);
// The LayerType of the design layer at position i; 0 when there is none.
int16_t DesignLayerType(const TOrcadPCB& design, int i);
