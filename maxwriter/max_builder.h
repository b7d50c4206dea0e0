// Builds OrCAD Layout (.MAX / .LLB) byte streams record by record, for the
// tests and the tools.
//
//   fixture::MaxFileBuilder b;
//   b.Header().Db({.inchFactor = 1.0 / 60000, .xMax = 60000});
//   b.Name("TOP").Name("T").Name("LIB").Layer({.type = 1});
//   b.Names({"U1", "U1", "74HC00"}).Component({.x = 100, .y = 200, .footprint = 1});
//   b.EndOfFile();
//   fixture::TempDir dir;
//   std::string path = b.WriteTo(dir.File("BOARD.MAX"));
//
// Every record method writes a whole record (4-byte header and body) with
// the named fields at their offsets; name slots are left as given (the
// loader fills them). `size` in a field set forces another body size
// (zero-padded or cut) to make a size mismatch. The raw methods build broken
// framing: a bare record header, a truncated body, arbitrary bytes.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace fixture {

// A body being built: little-endian fields set at their offsets; the body
// grows to hold what is written.
class BodyWriter {
 public:
  explicit BodyWriter(size_t size = 0) : Bytes(size, 0) {}
  BodyWriter& U8(size_t offset, uint8_t v);
  BodyWriter& I16(size_t offset, int16_t v);
  BodyWriter& I32(size_t offset, int32_t v);
  BodyWriter& F64(size_t offset, double v);
  // Text of at most max bytes (the rest of the field stays zero).
  BodyWriter& Text(size_t offset, const std::string& text, size_t max);
  BodyWriter& Resize(size_t size);
  std::vector<uint8_t> Bytes;
};

struct HeaderFields {
  std::string text = "OrCAD INC., Layout Database V9.2.3";
  int16_t major = 7;
  int16_t minor = 3;
  int size = -1;
};

struct DbFields {
  std::string title = "Unnamed";
  double inchFactor = 1.0 / 60000;
  int32_t userDivisor = 0, connectionDivisor = 0;
  std::array<int32_t, 6> grids{};
  int32_t originX = 0, originY = 0;
  int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0, xShift = 0, yShift = 0;
  uint8_t unitCode = 1;
  int32_t legendX = 0, legendY = 0;
  std::array<int32_t, 3> planeRules{};
  int size = -1;
};

struct LayerFields {
  int16_t type = 1;
  uint8_t opposite = 0;
  uint8_t routingDirection = 0;
  std::array<int32_t, 6> rules{};
  int32_t fullName = 0, nickName = 0, libraryName = 0;  // name slots as in the file
  int size = -1;
};

struct PadShapeFields {
  int32_t left = 0, below = 0, right = 0, above = 0;
  uint8_t shape = 0;
  int16_t rotation = 0;
};

struct ThruCodeFields {
  uint8_t flags = 0;
  std::map<int, PadShapeFields> layers;  // layer position 0 to 30 -> shape
  int32_t name = 0;
  int size = -1;
};

struct PadFields {
  int32_t x = 0, y = 0;
  int16_t thruCode = 1;
  uint8_t flags = 0;
  int32_t name = 0;
};

struct FootprintFields {
  std::vector<PadFields> pads;
  int padCount = -1;  // -1: pads.size()
  int16_t baseFootprint = 0;
  int32_t name = 0;
  int size = -1;
};

struct PinFields {
  uint8_t pinType = 0;
  int32_t name1 = 0, name2 = 0;
};

struct PackageFields {
  std::vector<PinFields> pins;
  int pinCount = -1;  // -1: pins.size()
  int32_t name = 0;
  int size = -1;
};

struct ComponentFields {
  int32_t x = 0, y = 0;
  uint8_t placeFlags = 0, sideFlags = 0;
  int16_t footprint = 1, group = 0, cluster = 0, rotation = 0, package = 0;
  int32_t name = 0, comment = 0;
  int size = -1;
};

struct NetFields {
  int32_t totalLength = 0;
  int32_t enabledLayers = -1;
  int32_t minWidth = 0, stdWidth = 0, maxWidth = 0;
  uint8_t routeFlags = 0, netFlags = 0;
  int32_t name = 0;
  int size = -1;
};

struct VertexFields {
  int32_t x = 0, y = 0;
  int32_t width = 0;
  uint8_t via = 0, layer = 0;
  int16_t kind = 0;
};

struct ConnectionFields {
  int16_t component1 = 0, component2 = 0, pin1 = 0, pin2 = 0, net = 0;
  std::vector<VertexFields> vertices;
  int vertexCount = -1;  // -1: vertices.size()
  int size = -1;
};

struct PointFields {
  int32_t x = 0, y = 0;
  int32_t width = 0;
  int16_t kind = 0;
};

struct ObstacleFields {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t width = 0, fillWidth = 0;
  uint8_t layer = 0, type = 0, fillStyle = 0, hatchAngle = 0, flags = 0, pourFlags = 0;
  int16_t net = 0, owner = 0;
  int32_t pourClearance = 0;  // a copper pour's own clearance (offset 48)
  std::vector<PointFields> points;
  int pointCount = -1;  // -1: points.size()
  int32_t name = 0;
  int size = -1;
};

struct TextFields {
  std::string text;
  int32_t strokeWidth = 0, height = 0, x = 0, y = 0;
  int16_t rotation = 0, owner = 0;
  uint8_t layer = 0, kind = 0, flags = 0;
  int16_t aspect = 0;  // the characters' aspect ratio, percent (100 in real files)
  int32_t name = 0;
  int size = -1;
};

struct ColorFields {
  int16_t kind = 0, layer = 0;
  int32_t value = 0;
  int size = -1;
};

struct AttributeFields {
  uint8_t kind = 0, majorKind = 0, minorKind = 0;
  int16_t majorId = 0, minorId = 0;
  int32_t value = 0;
  int32_t stringId = 0;
  int size = -1;
};

struct HostFields {
  int16_t kind = 0, hostSize = 0;
  std::array<int32_t, 4> names{};
  int size = -1;
};

struct ErrorFields {
  int32_t x = 0, y = 0;
  int32_t name = 0;
  int size = -1;  // -1: 40 bytes, as Layout 9 writes them
};

struct PinRecFields {
  int32_t component = 0, net = 0;
  int size = -1;
};

struct SpareViaFields {
  int16_t index = 0;
  int size = -1;
};

struct ObstacleInstanceFields {
  int32_t component = 0, obstacle = 0, net = 0;
  int size = -1;
};

class MaxFileBuilder {
 public:
  MaxFileBuilder& Header(const HeaderFields& f = {});
  MaxFileBuilder& Db(const DbFields& f = {});
  MaxFileBuilder& NetClass(int size = 228);
  MaxFileBuilder& Parameter(int32_t name = 0, int size = 148);
  // A name record: the text and its terminating zero byte.
  MaxFileBuilder& Name(const std::string& text);
  MaxFileBuilder& Names(std::initializer_list<std::string> texts);
  MaxFileBuilder& Note(const std::string& text);
  MaxFileBuilder& Layer(const LayerFields& f = {});
  // A layer with its three names before it.
  MaxFileBuilder& NamedLayer(const std::string& name, int16_t type = 1);
  MaxFileBuilder& ThruCode(const ThruCodeFields& f = {});
  MaxFileBuilder& Footprint(const FootprintFields& f = {});
  MaxFileBuilder& Package(const PackageFields& f = {});
  MaxFileBuilder& Component(const ComponentFields& f = {});
  MaxFileBuilder& Net(const NetFields& f = {});
  MaxFileBuilder& Connection(const ConnectionFields& f = {});
  MaxFileBuilder& Obstacle(const ObstacleFields& f = {});
  MaxFileBuilder& Text(const TextFields& f = {});
  MaxFileBuilder& Color(const ColorFields& f = {});
  MaxFileBuilder& Attribute(const AttributeFields& f = {});
  MaxFileBuilder& Host(const HostFields& f = {});
  MaxFileBuilder& Error(const ErrorFields& f = {});
  MaxFileBuilder& Pin(const PinRecFields& f = {});
  MaxFileBuilder& SpareVia(const SpareViaFields& f = {});
  MaxFileBuilder& ObstacleInstance(const ObstacleInstanceFields& f = {});
  // Kinds 21 to 23: untranslated attribute records.
  MaxFileBuilder& UntranslatedAttribute(int16_t kind, std::vector<uint8_t> body = std::vector<uint8_t>(8, 0));
  // The end-of-file record: a copy of the header body, as Layout 9 writes it.
  MaxFileBuilder& EndOfFile(int size = 44);

  // Header(), Db(f): the usual start of a design.
  MaxFileBuilder& Start(const DbFields& f = {});

  // Any record: header and body as given.
  MaxFileBuilder& Record(int16_t kind, const std::vector<uint8_t>& body);
  MaxFileBuilder& Record(int16_t kind, const BodyWriter& body) { return Record(kind, body.Bytes); }
  // A record header alone (any kind and size, also invalid ones).
  MaxFileBuilder& RecordHeader(int16_t kind, int16_t size);
  // A record that declares size bytes but holds only present bytes.
  MaxFileBuilder& Truncated(int16_t kind, int16_t size, int present);
  MaxFileBuilder& Raw(const std::vector<uint8_t>& bytes);

  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  size_t RecordCount() const { return records_; }
  // Writes the bytes to path and answers path.
  std::string WriteTo(const std::string& path) const;

  // The bodies used by the record methods, for tests that need them alone.
  static std::vector<uint8_t> HeaderBody(const HeaderFields& f = {});
  static std::vector<uint8_t> DbBody(const DbFields& f = {});
  static std::vector<uint8_t> LayerBody(const LayerFields& f = {});
  static std::vector<uint8_t> ThruCodeBody(const ThruCodeFields& f = {});
  static std::vector<uint8_t> FootprintBody(const FootprintFields& f = {});
  static std::vector<uint8_t> PackageBody(const PackageFields& f = {});
  static std::vector<uint8_t> ComponentBody(const ComponentFields& f = {});
  static std::vector<uint8_t> NetBody(const NetFields& f = {});
  static std::vector<uint8_t> ConnectionBody(const ConnectionFields& f = {});
  static std::vector<uint8_t> ObstacleBody(const ObstacleFields& f = {});
  static std::vector<uint8_t> TextBody(const TextFields& f = {});
  static std::vector<uint8_t> ColorBody(const ColorFields& f = {});
  static std::vector<uint8_t> AttributeBody(const AttributeFields& f = {});
  static std::vector<uint8_t> HostBody(const HostFields& f = {});
  static std::vector<uint8_t> ErrorBody(const ErrorFields& f = {});
  static std::vector<uint8_t> NameBody(const std::string& text);

 private:
  std::vector<uint8_t> bytes_;
  size_t records_ = 0;
  HeaderFields lastHeader_;
};

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  // Path() + "/" + name.
  std::string File(const std::string& name) const;

 private:
  std::string path_;
};

// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);
// Splits a text at CR LF line ends (a trailing CR LF gives no extra line).
std::vector<std::string> SplitCrLf(const std::string& text);

}  // namespace fixture
