// orcad-dump: lists the records of an OrCAD Layout .MAX or .LLB file, one
// line per record (file offset, kind, body size, the names of its name run,
// the fields the reader decodes) and one indented line per array entry
// (pad stack layers, pads, pins, vertices, outline points). Fields are read
// through the reader's own record views, so the listing shows what the
// importer sees.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "orcad/orcad_format.h"
#include "orcad/orcad_records.h"

namespace {

// Walks the whole file, held in memory, from one record header to the next. main checks each
// header against the bytes left, wraps the body in a view and has Decode turn it into one string
// of fields plus a list of entry lines. Name records are gathered until a record of another kind
// follows, whose line then shows them. The counters and the name run advance for every record,
// printed or not, so order matters: printing uses them before they are updated for the next
// record. A header that cannot be followed ends the run, since the next record's place is unknown.
const char* const Usage =
    "usage: orcad-dump [--hex] [--kind K] FILE\n"
    "  Lists the records of an OrCAD Layout .MAX or .LLB file: offset, kind,\n"
    "  body size, names and decoded fields.\n"
    "  --hex     also print each body in hexadecimal\n"
    "  --kind K  list only records of kind K (name records are still counted)\n";

// Puts a backslash before quotes and backslashes and writes bytes outside 0x20 to 0x7E as \xNN, so
// a name cannot break its output line. The loop variable is unsigned because a signed char would
// make bytes from 0x80 negative: byte 0xE9 comes out as \xE9.
std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Fields as "Name value" pairs joined by blanks.
class Fields {
 public:
  template <typename T>
  Fields& operator()(const char* name, T value) {
    // The unary plus promotes a one-byte integer to int; without it the stream would print a
    // uint8_t of 65 as the letter A. The blank is written only when the stream already holds
    // something, so the first pair has none in front.
    out_ << (out_.tellp() > 0 ? " " : "") << name << " " << +value;
    return *this;
  }
  // Strings need their own method, as unary plus does not apply to them and they must pass through
  // Quoted.
  Fields& Text(const char* name, const std::string& value) {
    out_ << (out_.tellp() > 0 ? " " : "") << name << " " << Quoted(value);
    return *this;
  }
  std::string Str() const { return out_.str(); }

 private:
  std::ostringstream out_;
};

// Prints 16 bytes a row, the last row shorter if need be. The offsets count from the start of the
// body, not of the file.
void Hex(const TOrcadBody& body) {
  for (int32_t row = 0; row < body.Size(); row += 16) {
    std::printf("          %04X ", row);
    for (int32_t i = row; i < row + 16 && i < body.Size(); ++i) std::printf(" %02X", body.U8(i));
    std::printf("\n");
  }
}

// The decoded fields of one body, and its array entries below it.
std::string Decode(int32_t kind, const TOrcadBody& b, std::vector<std::string>& entries) {
  // Appends to the caller's list, which main prints below the record's line. The number is the
  // caller's choice: pads and pins pass k + 1 and count from 1, while layers, vertices and points
  // count from 0.
  auto entry = [&](const char* what, int32_t k, const Fields& f) {
    entries.push_back(std::string("    ") + what + " " + std::to_string(k) + ": " + f.Str());
  };
  Fields f;
  // Each case lays a typed view over the same body. Kinds without fields, and unknown ones, leave
  // f empty, and main then leaves out the colon and what follows it.
  switch (kind) {
    case rkHeader: {
      TOrcadHeaderRec r(b);
      f.Text("HeaderName", r.Text(0, HeaderNameSize))("MajorVersion", r.MajorVersion())("MinorVersion",
                                                                                        r.MinorVersion());
      break;
    }
    case rkDb: {
      TOrcadDbRec r(b);
      char inch[32];
      // Seventeen significant digits identify a double exactly, where the stream's default of six
      // could hide a small difference. The result is text, so it is listed in quotes.
      std::snprintf(inch, sizeof inch, "%.17g", r.InchFactor());
      f.Text("BoardTitle", r.Text(0, 64));
      f.Text("InchFactor", inch)("UserDivisor", r.UserDivisor())("ConnectionDivisor", r.ConnectionDivisor());
      f("Grid1", r.GridSetting1())("Grid2", r.GridSetting2())("Grid3", r.GridSetting3())("Grid4", r.GridSetting4());
      f("Grid5", r.GridSetting5())("Grid6", r.GridSetting6())("OriginX", r.OriginX())("OriginY", r.OriginY());
      f("BoardXMin", r.BoardXMin())("BoardYMin", r.BoardYMin())("BoardXMax", r.BoardXMax())("BoardYMax", r.BoardYMax());
      f("UnitCode", r.UnitCode())("LegendX", r.LegendX())("LegendY", r.LegendY());
      f("PlaneRule1", r.PlaneRuleValue1())("PlaneRule2", r.PlaneRuleValue2())("PlaneRule3", r.PlaneRuleValue3());
      break;
    }
    case rkName:
    case rkNote:
    case rkEndOfFile:
      break;
    case rkLayer: {
      TOrcadLayerRec r(b);
      f("LayerType", r.LayerType())("OppositeLayer", r.OppositeLayer())("RoutingDirection", r.RoutingDirection());
      f("Rule1", r.RuleValue1())("Rule2", r.RuleValue2())("Rule3", r.RuleValue3())("Rule4", r.RuleValue4());
      f("Rule5", r.RuleValue5())("Rule6", r.RuleValue6());
      break;
    }
    case rkThruCode: {
      TOrcadThruCodeRec r(b);
      f("Flags", r.Flags());
      for (int32_t i = 0; i < LayerMapSize; ++i) {
        TOrcadThruCodeLayer e = r.Layer(i);
        // Empty layers are skipped but the others keep their index, so the numbers listed may have
        // gaps.
        if (e.IsEmpty()) continue;
        entry("layer", i,
              Fields()("Left", e.Left())("Below", e.Below())("Right", e.Right())("Above", e.Above())(
                  "Shape", e.Shape())("Rotation", e.Rotation()));
      }
      break;
    }
    case rkFootprint: {
      TOrcadFootprintRec r(b);
      f("PadCount", r.PadCount())("BaseFootprint", r.BaseFootprint());
      // The loop is bounded by PadsInBody, not by the PadCount printed above, which is shown as
      // the record gives it.
      for (int32_t k = 0; k < r.PadsInBody(); ++k) {
        TOrcadPadEntry p = r.Pad(k);
        entry("pad", k + 1, Fields()("X", p.X())("Y", p.Y())("ThruCode", p.ThruCode())("Flags", p.Flags()));
      }
      break;
    }
    case rkPackage: {
      TOrcadPackageRec r(b);
      f("PinCount", r.PinCount());
      for (int32_t k = 0; k < r.PinsInBody(); ++k) entry("pin", k + 1, Fields()("PinType", r.Pin(k).PinType()));
      break;
    }
    case rkComponent: {
      TOrcadComponentRec r(b);
      f("X", r.X())("Y", r.Y())("PlaceFlags", r.PlaceFlags())("SideFlags", r.SideFlags())("Footprint", r.Footprint());
      f("Group", r.Group())("Cluster", r.Cluster())("Rotation", r.Rotation())("Package", r.Package());
      break;
    }
    case rkNet: {
      TOrcadNetRec r(b);
      f("TotalLength", r.TotalLength())("EnabledLayers", r.EnabledLayers())("MinWidth", r.MinWidth());
      f("StdWidth", r.StdWidth())("MaxWidth", r.MaxWidth())("RouteFlags", r.RouteFlags())("NetFlags", r.NetFlags());
      break;
    }
    case rkConnection: {
      TOrcadConnectionRec r(b);
      f("Component1", r.Component1())("Pin1", r.Pin1())("Component2", r.Component2())("Pin2", r.Pin2());
      f("Net", r.Net())("VertexCount", r.VertexCount());
      // The stored count goes through EntriesInBody with the fixed and per-entry sizes, and its
      // result limits the loop; the count itself is printed unchanged.
      const int32_t n = r.EntriesInBody(r.VertexCount(), ConnectionFixedSize, ConnectionVertexSize);
      for (int32_t k = 0; k < n; ++k) {
        TOrcadVertex v = r.Vertex(k);
        entry("vertex", k,
              Fields()("X", v.X())("Y", v.Y())("Width", v.Width())("Via", v.Via())("Layer", v.Layer())("VertexKind",
                                                                                                       v.VertexKind()));
      }
      break;
    }
    case rkObstacle: {
      TOrcadObstacleRec r(b);
      // The commas are passed as field names, so a 2000 by 1500 box reads: Bounds 0 , 0 , 2000 ,
      // 1500.
      f("Bounds", r.BoundX1())(",", r.BoundY1())(",", r.BoundX2())(",", r.BoundY2());
      f("Width", r.Width())("FillWidth", r.FillWidth())("Layer", r.Layer())("ObstacleType", r.ObstacleType());
      f("FillStyle", r.FillStyle())("HatchAngle", r.HatchAngle())("ObstacleFlags", r.ObstacleFlags());
      f("PourFlags", r.PourFlags())("Net", r.Net())("OwnerComponent", r.OwnerComponent())("PointCount", r.PointCount());
      const int32_t n = r.EntriesInBody(r.PointCount(), ObstacleFixedSize, ObstaclePointSize);
      for (int32_t k = 0; k < n; ++k) {
        TOrcadObstaclePoint p = r.Point(k);
        entry("point", k, Fields()("X", p.X())("Y", p.Y())("Width", p.Width())("PointKind", p.PointKind()));
      }
      break;
    }
    case rkText: {
      TOrcadTextRec r(b);
      f("StrokeWidth", r.StrokeWidth())("Height", r.Height())("X", r.X())("Y", r.Y())("Rotation", r.Rotation());
      f("Owner", r.Owner())("Layer", r.Layer())("TextKind", r.TextKind())("TextFlags", r.TextFlags());
      f.Text("String", r.String());
      break;
    }
    case rkColor: {
      TOrcadColorRec r(b);
      char value[16];
      // The cast gives %X the unsigned type it expects; a value of 255 is listed as "000000FF".
      std::snprintf(value, sizeof value, "%08X", static_cast<uint32_t>(r.Value()));
      f("ColorKind", r.ColorKind())("Layer", r.Layer()).Text("Value", value);
      break;
    }
    case rkAttribute: {
      TOrcadAttributeRec r(b);
      f("AttributeKind", r.AttributeKind())("MajorKind", r.MajorKind())("MinorKind", r.MinorKind());
      f("MajorId", r.MajorId())("MinorId", r.MinorId())("Value", r.Value());
      break;
    }
    case rkHost: {
      TOrcadHostRec r(b);
      f("HostKind", r.HostKind())("HostSize", r.HostSize());
      break;
    }
    case rkError: {
      TOrcadErrorRec r(b);
      f("X", r.X())("Y", r.Y());
      break;
    }
    case rkPin: {
      TOrcadPinRec r(b);
      f("Component", r.Component())("Net", r.Net());
      break;
    }
    case rkSpareVia:
      f("Index", TOrcadSpareViaRec(b).Index());
      break;
    case rkObstacleInstance: {
      TOrcadObstacleInstanceRec r(b);
      f("Component", r.Component())("Obstacle", r.Obstacle())("Net", r.Net());
      break;
    }
    default:
      break;
  }
  return f.Str();
}

}  // namespace

// Returns 0 after a full listing or --help, 1 when the file cannot be opened or its records cannot
// be followed, and 2 for wrong arguments.
int main(int argc, char** argv) {
  bool hex = false;
  // Negative means no filter. Record kinds are above 0 by the time this is compared.
  int32_t only = -1;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(Usage, stdout);
      return 0;
    } else if (arg == "--hex") {
      hex = true;
    } else if (arg == "--kind" && i + 1 < argc) {
      // The increment consumes the value, which would otherwise be taken for the path. A --kind
      // with nothing after it drops through to the usage message.
      only = std::atoi(argv[++i]);
    } else if (path.empty() && (arg.empty() || arg[0] != '-')) {
      path = arg;
    } else {
      std::fputs(Usage, stderr);
      return 2;
    }
  }
  if (path.empty()) {
    std::fputs(Usage, stderr);
    return 2;
  }
  // Binary mode keeps Windows from translating line ends, which would shift every offset.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "orcad-dump: cannot open %s\n", path.c_str());
    return 1;
  }
  // The record views point into this buffer, so it must outlive them and not be resized during the
  // walk.
  const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), {});

  int names = 0;                 // positions in the name table
  std::vector<std::string> run;  // the name run before the next record
  // Indexed by the kind itself, hence one slot more than the last kind; slot 0 stays unused.
  std::vector<int> numbers(rkLastKind + 1, 0);
  size_t at = 0;
  while (at < data.size()) {
    std::fflush(stdout);  // what was listed comes before an error
    if (data.size() - at < RecordHeaderSize) {
      std::fprintf(stderr, "orcad-dump: %06zX: %zu bytes left, no record header\n", at, data.size() - at);
      return 1;
    }
    const TOrcadBody header(data.data() + at, RecordHeaderSize);
    const int16_t kind = header.I16(0);
    const int16_t size = header.I16(2);
    // Both fields are signed 16-bit. Turning away negative sizes here is what makes the later
    // casts to size_t valid.
    if (kind <= 0 || size <= 0) {
      std::fprintf(stderr, "orcad-dump: %06zX: broken record header (kind %d, size %d)\n", at, kind, size);
      return 1;
    }
    // Written as a subtraction from the bytes left, which cannot wrap because the header check
    // above has passed.
    if (data.size() - at - RecordHeaderSize < static_cast<size_t>(size)) {
      std::fprintf(stderr, "orcad-dump: %06zX: the body of %d bytes runs past the end of the file\n", at, size);
      return 1;
    }
    const TOrcadBody body(data.data() + at + RecordHeaderSize, size);
    const char* label = OrcadKindName(kind);
    // Counts from 1 within each kind. A kind above rkLastKind has no counter and is shown as #0.
    const int number = kind <= rkLastKind ? ++numbers[static_cast<size_t>(kind)] : 0;

    std::string line;
    char head[96];
    std::snprintf(head, sizeof head, "%06zX %s (%d) #%d size %d", at, *label ? label : "Unknown Kind", kind, number,
                  size);
    line = head;
    const int32_t expected = ExpectedBodySize(kind, body.Data(), size);
    // A size mismatch only adds a remark and the walk goes on by the stored size. A negative
    // expected size gives no remark.
    if (!BodySizeMatches(kind, body.Data(), size) && expected >= 0)
      line += " (expected " + std::to_string(expected) + ")";
    if (kind == rkName || kind == rkNote) line += " [" + std::to_string(names) + "] " + Quoted(body.Text(0, size));
    // After the names U1, U1 and 74HC00, the next record's line gains: names "U1" "U1" "74HC00".
    if (kind != rkName && !run.empty()) {
      line += " names";
      for (const std::string& n : run) line += " " + Quoted(n);
    }
    std::vector<std::string> entries;
    const std::string fields = Decode(kind, body, entries);
    // Layer positions start at 0 while the count starts at 1, so layer #2 is at position 1.
    if (kind == rkLayer) line += " position " + std::to_string(number - 1);
    if (!fields.empty()) line += ": " + fields;

    // The filter acts on printing alone, so record numbers and name positions are the same with
    // and without --kind.
    if (only < 0 || only == kind) {
      std::printf("%s\n", line.c_str());
      for (const std::string& e : entries) std::printf("%s\n", e.c_str());
      if (hex) Hex(body);
    }
    if (kind == rkName) {
      run.push_back(body.Text(0, size));
      ++names;
    } else {
      // A note takes a position in the name table like a name, but it does not join the run; it
      // ends it.
      if (kind == rkNote) ++names;
      run.clear();
    }
    // Moves on before the end-of-file test below, so that the last line measures only what follows
    // that record.
    at += RecordHeaderSize + static_cast<size_t>(size);
    if (kind == rkEndOfFile) break;
  }
  if (at < data.size()) std::printf("%06zX %zu bytes after the end-of-file record\n", at, data.size() - at);
  return 0;
}
