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

#include "orcad/orcad_format.h"
#include "tarsel/object.h"

class TOrcadPCB;

// The layer map handed from the translate dialog to the translator: the host
// layer chosen for OrCAD layer positions 0 to 30; 0 = not imported.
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

// Whether name -> layer is one of the built-in pairs (name in any case): a
// stored pair equal to a built-in one is the built-in choice, one the user
// never made.
bool IsBuiltInChoice(std::string_view name, uint8_t layer);

// Whether an OrCAD layer type carries copper: routing (1), plane (2),
// jumper (8: the jumper wires of a single-sided board) and spare (32: an
// unused routing layer).
bool IsRoutingOrPlaneType(int16_t layerType);

// Host layers that hold copper: the signal layers and the internal planes.
bool IsCopperLayer(uint8_t layer);

// The host layer an OrCAD layer of this type goes to when its name gives
// none that fits: routing (1) the first Mid Layer, plane (2) the first
// Internal Plane, any other the first Mechanical Layer that no entry of
// taken holds; 0 when all of that kind are taken.
uint8_t LayerForType(int16_t layerType, const TLayerMap& taken);

// A layer whose built-in by-name choice would have put it on copper though
// its type is neither routing nor plane: it starts on a layer of its type.
struct TTypeMappedLayer {
  int Position = 0;       // the OrCAD layer position
  uint8_t NameLayer = 0;  // the copper layer its name gave
  uint8_t TypeLayer = 0;  // the layer its type gave (0: none was free)
};

inline constexpr const char SettingsFolderName[] = "Quenary";
inline constexpr const char SettingsFileTitle[] = "Kestrune.ini";
inline constexpr const char LayerSection[] = "Layer";
constexpr size_t MaxSettingsPathLength = 255;

// The application-data folder + "/Quenary/Kestrune.ini", creating the folder
// "Quenary" and every missing folder above it. A path longer than 255
// characters is not cut to some other file's name: the answer is then empty
// and the settings file counts as missing and unwritable. error (when given)
// says why an answer is empty or a folder could not be made.
std::string SettingsFileName(std::string* error = nullptr);
// The same path uncut (for messages); creates nothing.
std::string SettingsFilePath();

// A new mapping of the 32 built-in pairs, written to the settings file in
// one step (merged into what it holds). A failed write does not stop it: the
// caller gets the pairs all the same, written (when given) says whether they
// reached the file and error (when given) why not.
std::unique_ptr<TLayerMapping> BuildDefaultLayerMapping(bool* written = nullptr, std::string* error = nullptr);

// The 32 built-in pairs alone; nothing is written.
std::unique_ptr<TLayerMapping> BuiltInLayerMapping();

// The mapping the settings file holds (its keys of section "Layer" in file
// order, the file read once), or the built-in defaults, written to a new
// file, when there is no file. A value that is not a display name gives 0.
// writeError (when given) is set to the reason when the defaults could not
// be written, else cleared. A file that is there but gives no pair (no
// section "Layer" or no key in it, or not readable as a settings file: not
// a regular file, larger than platform::ProfileFileLimit) is left as it is
// and gives the built-in pairs; unusable (when given) is then set to the
// reason, else cleared.
std::unique_ptr<TLayerMapping> LoadLayerMapping(std::string* writeError = nullptr, std::string* unusable = nullptr);

// Whether a layer name can be a key of the settings file and read back as
// the same key: not empty, no "=", line break or NUL, not starting with "["
// or ";", no blanks at either end.
bool IsStorableLayerName(std::string_view name);

struct TSaveLayerMappingResult {
  bool Written = true;               // the keys reached the file (or there were none)
  std::string Error;                 // why not, when they did not
  std::vector<std::string> Skipped;  // names left out: not storable as keys
};

// Writes key = name of each design layer (positions 0 to 30) whose layer map
// entry is not 0, value = the entry's display name. Layers mapped to 0 are
// not written, so "Not Imported" is never stored and the file keeps its old
// value for them. Names that IsStorableLayerName refuses are skipped and
// listed. Every key is written in one step, merged into what the file holds.
TSaveLayerMappingResult SaveLayerMapping(const TOrcadPCB& design, const TLayerMap& layerMap);

// Board units from the DB record's UnitCode: 0 (metric) for 4, 5 and 6,
// 1 (imperial) for every other value.
uint8_t BoardUnitsFromUnitCode(uint8_t unitCode);

// The name of the design layer at position i (its FullName in the name
// table); empty when there is no such layer.
std::string DesignLayerName(const TOrcadPCB& design, int i);
// The LayerType of the design layer at position i; 0 when there is none.
int16_t DesignLayerType(const TOrcadPCB& design, int i);
