#include "max_builder.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fixture {

// Sets the exact length, so it can also cut bytes off; the writers below only let the buffer grow.
BodyWriter& BodyWriter::Resize(size_t size) {
  Bytes.resize(size, 0);
  return *this;
}

BodyWriter& BodyWriter::U8(size_t offset, uint8_t v) {
  // Grows the buffer to reach the offset and fills the gap with zeros, so fields may be written in
  // any order and may be skipped.
  if (Bytes.size() < offset + 1) Bytes.resize(offset + 1, 0);
  Bytes[offset] = v;
  return *this;
}

BodyWriter& BodyWriter::I16(size_t offset, int16_t v) {
  // Shifting the unsigned value avoids sign extension. -2 becomes 0xFFFE and is stored as FE FF,
  // low byte first.
  uint16_t u = static_cast<uint16_t>(v);
  U8(offset, static_cast<uint8_t>(u));
  return U8(offset + 1, static_cast<uint8_t>(u >> 8));
}

BodyWriter& BodyWriter::I32(size_t offset, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  // Low byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) U8(offset + i, static_cast<uint8_t>(u >> (8 * i)));
  return *this;
}

BodyWriter& BodyWriter::F64(size_t offset, double v) {
  uint64_t u;
  // memcpy takes over the bit pattern of the double without a numeric conversion or an aliasing
  // violation.
  std::memcpy(&u, &v, sizeof u);
  for (int i = 0; i < 8; ++i) U8(offset + i, static_cast<uint8_t>(u >> (8 * i)));
  return *this;
}

// Fills a field of exactly max bytes. Shorter text is padded with zeros; longer text is cut and
// then has no terminating zero, so "abcd" with a max of 3 leaves "abc".
BodyWriter& BodyWriter::Text(size_t offset, const std::string& text, size_t max) {
  if (Bytes.size() < offset + max) Bytes.resize(offset + max, 0);
  for (size_t i = 0; i < max; ++i) Bytes[offset + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
  return *this;
}

namespace {

// Gives the body its final length: the caller's size if it is 0 or more, otherwise the natural
// one. Size 10 on a 44-byte body keeps the first 10 bytes, and size 50 adds 6 zeros. The writer is
// passed by value, so the caller's copy keeps its length.
std::vector<uint8_t> Sized(BodyWriter w, size_t natural, int size) {
  w.Bytes.resize(size >= 0 ? static_cast<size_t>(size) : natural, 0);
  return w.Bytes;
}

// A negative count means "as many as there are entries". Any other count is stored as given: 5
// with two entries claims five although two follow.
int Count(int given, size_t entries) { return given >= 0 ? given : static_cast<int>(entries); }

}  // namespace

std::vector<uint8_t> MaxFileBuilder::HeaderBody(const HeaderFields& f) {
  BodyWriter w(44);
  w.Text(0, f.text, 40).I16(40, f.major).I16(42, f.minor);
  return Sized(w, 44, f.size);
}

std::vector<uint8_t> MaxFileBuilder::DbBody(const DbFields& f) {
  BodyWriter w(1054);
  w.Text(0, f.title, 64).F64(64, f.inchFactor).I32(72, f.userDivisor).I32(76, f.connectionDivisor);
  // Listed one by one because the offsets are not evenly spaced: the step from 88 to 96 leaves out
  // 92.
  const size_t grid[6] = {80, 84, 88, 96, 100, 104};
  for (int i = 0; i < 6; ++i) w.I32(grid[i], f.grids[i]);
  w.I32(112, f.originX).I32(116, f.originY);
  w.I32(156, f.xMin).I32(160, f.yMin).I32(164, f.xMax).I32(168, f.yMax).I32(172, f.xShift).I32(176, f.yShift);
  w.U8(260, f.unitCode).I32(272, f.legendX).I32(276, f.legendY);
  w.I32(964, f.planeRules[0]).I32(968, f.planeRules[1]).I32(972, f.planeRules[2]);
  return Sized(w, 1054, f.size);
}

std::vector<uint8_t> MaxFileBuilder::LayerBody(const LayerFields& f) {
  BodyWriter w(52);
  w.I32(0, f.fullName).I32(4, f.nickName).I32(8, f.libraryName);
  for (int i = 0; i < 6; ++i) w.I32(16 + 4 * i, f.rules[i]);
  w.I16(48, f.type).U8(50, f.opposite).U8(51, f.routingDirection);
  return Sized(w, 52, f.size);
}

std::vector<uint8_t> MaxFileBuilder::ThruCodeBody(const ThruCodeFields& f) {
  BodyWriter w(756);
  w.I32(0, f.name).U8(8, f.flags);
  for (const auto& [i, s] : f.layers) {
    // The body has room for 31 slots of 24 bytes after the first 12, and 12 + 24 * 31 = 756.
    // Position 30 starts at 732 and ends exactly there; a higher one would be written past the end
    // and then cut off by Sized.
    if (i < 0 || i > 30) throw std::out_of_range("thru code layer position");
    size_t at = 12 + 24 * static_cast<size_t>(i);
    w.I32(at, s.left).I32(at + 4, s.below).I32(at + 8, s.right).I32(at + 12, s.above);
    w.U8(at + 20, s.shape).I16(at + 22, s.rotation);
  }
  return Sized(w, 756, f.size);
}

std::vector<uint8_t> MaxFileBuilder::FootprintBody(const FootprintFields& f) {
  BodyWriter w(52);
  // The stored count can differ from the number of pads written below, since padCount takes
  // precedence when it is not negative.
  w.I32(0, f.name).I16(8, static_cast<int16_t>(Count(f.padCount, f.pads.size()))).I16(14, f.baseFootprint);
  for (size_t k = 0; k < f.pads.size(); ++k) {
    size_t at = 52 + 20 * k;
    const PadFields& p = f.pads[k];
    w.I32(at, p.name).I32(at + 4, p.x).I32(at + 8, p.y).I16(at + 12, p.thruCode).U8(at + 15, p.flags);
    // The last field written ends 16 bytes into the entry, so this extends it to its full 20. The
    // max keeps Resize from shortening a body that is already longer.
    w.Resize(std::max(w.Bytes.size(), at + 20));
  }
  return Sized(w, 52 + 20 * f.pads.size(), f.size);
}

std::vector<uint8_t> MaxFileBuilder::PackageBody(const PackageFields& f) {
  BodyWriter w(32);
  w.I32(0, f.name).I16(8, static_cast<int16_t>(Count(f.pinCount, f.pins.size())));
  for (size_t k = 0; k < f.pins.size(); ++k) {
    size_t at = 32 + 16 * k;
    w.I32(at, f.pins[k].name1).I32(at + 4, f.pins[k].name2).U8(at + 11, f.pins[k].pinType);
    // Pins take 16 bytes each and the last field sits at byte 11, so the entry is filled up as in
    // FootprintBody.
    w.Resize(std::max(w.Bytes.size(), at + 16));
  }
  return Sized(w, 32 + 16 * f.pins.size(), f.size);
}

std::vector<uint8_t> MaxFileBuilder::ComponentBody(const ComponentFields& f) {
  BodyWriter w(60);
  w.I32(0, f.name).I32(24, f.x).I32(28, f.y).U8(36, f.placeFlags).U8(37, f.sideFlags);
  w.I16(38, f.footprint).I16(40, f.group).I16(42, f.cluster).I16(44, f.rotation).I16(48, f.package);
  w.I32(52, f.comment);
  return Sized(w, 60, f.size);
}

std::vector<uint8_t> MaxFileBuilder::NetBody(const NetFields& f) {
  BodyWriter w(44);
  w.I32(0, f.name).I32(8, f.totalLength).I32(12, f.enabledLayers).I32(16, f.minWidth);
  w.I32(20, f.stdWidth).I32(24, f.maxWidth).U8(31, f.routeFlags).U8(41, f.netFlags);
  return Sized(w, 44, f.size);
}

std::vector<uint8_t> MaxFileBuilder::ConnectionBody(const ConnectionFields& f) {
  BodyWriter w(36);
  w.I16(20, f.component1).I16(22, f.component2).I16(24, f.pin1).I16(26, f.pin2).I16(28, f.net);
  w.I16(34, static_cast<int16_t>(Count(f.vertexCount, f.vertices.size())));
  for (size_t k = 0; k < f.vertices.size(); ++k) {
    size_t at = 36 + 20 * k;
    const VertexFields& v = f.vertices[k];
    w.I32(at, v.x).I32(at + 4, v.y).I32(at + 8, v.width).U8(at + 12, v.via).U8(at + 13, v.layer);
    w.I16(at + 14, v.kind);
    w.Resize(std::max(w.Bytes.size(), at + 20));
  }
  // The natural size is the fixed 36 bytes plus 20 per vertex, so two vertices give 76. It follows
  // the real entries and not an overridden vertexCount.
  return Sized(w, 36 + 20 * f.vertices.size(), f.size);
}

std::vector<uint8_t> MaxFileBuilder::ObstacleBody(const ObstacleFields& f) {
  BodyWriter w(52);
  w.I32(0, f.name).I32(8, f.x1).I32(12, f.y1).I32(16, f.x2).I32(20, f.y2).I32(24, f.width);
  w.I32(28, f.fillWidth).U8(32, f.layer).U8(33, f.type).U8(34, f.fillStyle).U8(35, f.hatchAngle);
  w.U8(36, f.flags).U8(37, f.pourFlags).I16(38, f.net).I16(40, f.owner);
  w.I16(46, static_cast<int16_t>(Count(f.pointCount, f.points.size()))).I32(48, f.pourClearance);
  for (size_t k = 0; k < f.points.size(); ++k) {
    size_t at = 52 + 20 * k;
    const PointFields& p = f.points[k];
    w.I32(at, p.x).I32(at + 4, p.y).I32(at + 8, p.width).I16(at + 14, p.kind);
    w.Resize(std::max(w.Bytes.size(), at + 20));
  }
  return Sized(w, 52 + 20 * f.points.size(), f.size);
}

std::vector<uint8_t> MaxFileBuilder::TextBody(const TextFields& f) {
  BodyWriter w(156);
  w.I32(0, f.name).I32(24, f.strokeWidth).I32(28, f.height).I32(32, f.x).I32(36, f.y);
  w.I16(48, f.aspect);
  w.I16(44, f.rotation).I16(46, f.owner).U8(52, f.layer).U8(53, f.kind).U8(54, f.flags);
  w.Text(55, f.text, 101);
  return Sized(w, 156, f.size);
}

std::vector<uint8_t> MaxFileBuilder::ColorBody(const ColorFields& f) {
  BodyWriter w(12);
  w.I16(0, f.kind).I16(2, f.layer).I32(8, f.value);
  return Sized(w, 12, f.size);
}

std::vector<uint8_t> MaxFileBuilder::AttributeBody(const AttributeFields& f) {
  BodyWriter w(52);
  w.U8(0, f.kind).U8(1, f.majorKind).U8(2, f.minorKind).I16(4, f.majorId).I16(6, f.minorId);
  w.I32(8, f.stringId).I32(16, f.value);
  return Sized(w, 52, f.size);
}

std::vector<uint8_t> MaxFileBuilder::HostBody(const HostFields& f) {
  BodyWriter w(848);
  w.I16(0, f.kind).I16(2, f.hostSize);
  for (int i = 0; i < 4; ++i) w.I32(4 + 4 * i, f.names[i]);
  return Sized(w, 848, f.size);
}

std::vector<uint8_t> MaxFileBuilder::ErrorBody(const ErrorFields& f) {
  BodyWriter w(40);
  w.I32(0, f.x).I32(4, f.y).I32(36, f.name);
  return Sized(w, 40, f.size);
}

std::vector<uint8_t> MaxFileBuilder::NameBody(const std::string& text) {
  std::vector<uint8_t> b(text.begin(), text.end());
  // Names are stored with a terminating zero that counts towards the record size: "TOP" gives 4
  // bytes and an empty name gives 1.
  b.push_back(0);
  return b;
}

MaxFileBuilder& MaxFileBuilder::Record(int16_t kind, const std::vector<uint8_t>& body) {
  if (body.size() > 32767) throw std::length_error("record body over 32767 bytes");
  RecordHeader(kind, static_cast<int16_t>(body.size()));
  bytes_.insert(bytes_.end(), body.begin(), body.end());
  return *this;
}

MaxFileBuilder& MaxFileBuilder::RecordHeader(int16_t kind, int16_t size) {
  uint16_t k = static_cast<uint16_t>(kind), s = static_cast<uint16_t>(size);
  bytes_.push_back(static_cast<uint8_t>(k));
  bytes_.push_back(static_cast<uint8_t>(k >> 8));
  bytes_.push_back(static_cast<uint8_t>(s));
  bytes_.push_back(static_cast<uint8_t>(s >> 8));
  ++records_;
  return *this;
}

MaxFileBuilder& MaxFileBuilder::Truncated(int16_t kind, int16_t size, int present) {
  RecordHeader(kind, size);
  bytes_.insert(bytes_.end(), static_cast<size_t>(present), 0x5A);
  return *this;
}

MaxFileBuilder& MaxFileBuilder::Raw(const std::vector<uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

MaxFileBuilder& MaxFileBuilder::Header(const HeaderFields& f) {
  lastHeader_ = f;
  return Record(1, HeaderBody(f));
}
MaxFileBuilder& MaxFileBuilder::Db(const DbFields& f) { return Record(2, DbBody(f)); }
MaxFileBuilder& MaxFileBuilder::Start(const DbFields& f) { return Header().Db(f); }
MaxFileBuilder& MaxFileBuilder::NetClass(int size) {
  return Record(3, std::vector<uint8_t>(static_cast<size_t>(size), 0));
}
MaxFileBuilder& MaxFileBuilder::Parameter(int32_t name, int size) {
  BodyWriter w(148);
  w.I32(52, name);
  return Record(4, Sized(w, 148, size));
}
MaxFileBuilder& MaxFileBuilder::Name(const std::string& text) { return Record(5, NameBody(text)); }
MaxFileBuilder& MaxFileBuilder::Names(std::initializer_list<std::string> texts) {
  for (const std::string& t : texts) Name(t);
  return *this;
}
MaxFileBuilder& MaxFileBuilder::Note(const std::string& text) { return Record(15, NameBody(text)); }
MaxFileBuilder& MaxFileBuilder::Layer(const LayerFields& f) { return Record(6, LayerBody(f)); }
MaxFileBuilder& MaxFileBuilder::NamedLayer(const std::string& name, int16_t type) {
  return Names({name, name, name}).Layer({.type = type});
}
MaxFileBuilder& MaxFileBuilder::ThruCode(const ThruCodeFields& f) { return Record(7, ThruCodeBody(f)); }
MaxFileBuilder& MaxFileBuilder::Footprint(const FootprintFields& f) { return Record(8, FootprintBody(f)); }
MaxFileBuilder& MaxFileBuilder::Package(const PackageFields& f) { return Record(9, PackageBody(f)); }
MaxFileBuilder& MaxFileBuilder::Component(const ComponentFields& f) { return Record(10, ComponentBody(f)); }
MaxFileBuilder& MaxFileBuilder::Net(const NetFields& f) { return Record(11, NetBody(f)); }
MaxFileBuilder& MaxFileBuilder::Connection(const ConnectionFields& f) { return Record(12, ConnectionBody(f)); }
MaxFileBuilder& MaxFileBuilder::Obstacle(const ObstacleFields& f) { return Record(13, ObstacleBody(f)); }
MaxFileBuilder& MaxFileBuilder::Text(const TextFields& f) { return Record(14, TextBody(f)); }
MaxFileBuilder& MaxFileBuilder::Color(const ColorFields& f) { return Record(16, ColorBody(f)); }
MaxFileBuilder& MaxFileBuilder::Attribute(const AttributeFields& f) { return Record(17, AttributeBody(f)); }
MaxFileBuilder& MaxFileBuilder::Host(const HostFields& f) { return Record(18, HostBody(f)); }
MaxFileBuilder& MaxFileBuilder::Error(const ErrorFields& f) { return Record(19, ErrorBody(f)); }
MaxFileBuilder& MaxFileBuilder::Pin(const PinRecFields& f) {
  BodyWriter w(16);
  w.I32(0, f.component).I32(4, f.net);
  return Record(24, Sized(w, 16, f.size));
}
MaxFileBuilder& MaxFileBuilder::SpareVia(const SpareViaFields& f) {
  BodyWriter w(4);
  w.I16(0, f.index);
  return Record(25, Sized(w, 4, f.size));
}
MaxFileBuilder& MaxFileBuilder::ObstacleInstance(const ObstacleInstanceFields& f) {
  BodyWriter w(12);
  w.I32(0, f.component).I32(4, f.obstacle).I32(8, f.net);
  return Record(26, Sized(w, 12, f.size));
}
MaxFileBuilder& MaxFileBuilder::UntranslatedAttribute(int16_t kind, std::vector<uint8_t> body) {
  return Record(kind, body);
}
MaxFileBuilder& MaxFileBuilder::EndOfFile(int size) {
  HeaderFields f = lastHeader_;
  f.size = size;
  return Record(20, HeaderBody(f));
}

std::string MaxFileBuilder::WriteTo(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "orcad-fixture-XXXXXX").string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::File(const std::string& name) const { return path_ + "/" + name; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives the same empty string as an empty file; a caller that must
  // tell them apart has to check for itself.
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Ending on start < size means a final CR LF adds no empty last line: "a\r\nb\r\n" gives "a" and
  // "b". An empty line in between is kept, and a lone "\n" stays inside its line.
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace fixture
