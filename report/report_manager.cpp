#include "report/report_manager.h"

#include <cstdio>

#include "orcad/orcad_format.h"
#include "orcad/orcad_pcb.h"
#include "orcad/orcad_records.h"

namespace {

std::string Num(int64_t v) { return std::to_string(v); }

std::string Cut255(std::string s) {
  if (s.size() > 255) s.resize(255);
  return s;
}

const char* LoadSectionHeading(uint8_t kind) {
  switch (kind) {
    case 0: return "Load Events: Header Infomation.";
    case 3: return "Load Events: Layer Infomation.";
    case 4: return "Load Events: Thru Codes Infomation.";
    case 5: return "Load Events: Footprint Infomation.";
    case 6: return "Load Events: Package Infomation.";
    case 7: return "Load Events: Components Infomation.";
    case 8: return "Load Events: Net Infomation.";
    case 9: return "Load Events: Connection Infomation.";
    case 10: return "Load Events: Obstacle Infomation.";
    case 11: return "Load Events: Static Text Infomation.";
    case 12: return "Load Events: Attribute Infomation.";
    case 13: return "Load Events: Global DB Infomation.";
    case 14: return "Load Events: Parameters Infomation.";
    case 15: return "Load Events: Host Infomation.";
    case 16: return "Load Events: Error Infomation.";
    case 17: return "Load Events: Color Infomation.";
    case 18: return "Load Events: Pin Infomation.";
    case 19: return "Load Events: Spare Via Infomation.";
    case 20: return "Load Events: Obstacle Instance Infomation.";
    default: return nullptr;
  }
}

const char* const WarningHeadlines[] = {
    "WARNING: Design File Header Object is the Incorrect Size",
    "WARNING: Design File Global Record is the Incorrect Size",
    "WARNING: Net Class Record is the Incorrect Size",
    "WARNING: N Paramater Record is the Incorrect Size",
    "WARNING: Name Record is the Incorrect Size",
    "WARNING: Level/Layer Record is the Incorrect Size",
    "WARNING: Thru/Via Record is the Incorrect Size",
    "WARNING: Footprint Symbol Record is the Incorrect Size",
    "WARNING: Package Information Record is the Incorrect Size",
    "WARNING: Component Record is the Incorrect Size",
    "WARNING: Net Record is the Incorrect Size",
    "WARNING: Connection/From-To Record is the Incorrect Size",
    "WARNING: Obstacle Record is the Incorrect Size",
    "WARNING: Text Record is the Incorrect Size",
    "WARNING: Note Record is the Incorrect Size",
    "WARNING: Color Record is the Incorrect Size",
    "WARNING: Attribute Record is the Incorrect Size",
    "WARNING: Host Record is the Incorrect Size",
    "WARNING: Error Record is the Incorrect Size",
    "WARNING: Pin Kind Record is the Incorrect Size",
    "WARNING: Spare Via Record is the Incorrect Size",
    "WARNING: Obstacle Instance Record is the Incorrect Size",
    "WARNING: No Attribute Record Found : Unknown information not translated",
    "WARNING: Count Attribute Found : Unkown infomation is not translated",
    "WARNING: Pin Attribute Found : Unknown information is not translated",
};

}  // namespace

const char* ReportLevelName(int32_t level) {
  static const char* const names[] = {"None", "Brief", "Normal", "Full", "Detailed"};
  return level >= 0 && level <= 4 ? names[level] : "";
}

std::vector<std::string> TReportMessageList::Filtered(uint8_t level) const {
  std::vector<std::string> out;
  for (const TReportEntry& e : Entries)
    if (e.Level <= level) out.push_back(e.Text);
  return out;
}

TReportManager::TReportManager() = default;

void TReportManager::SetFileName(const std::string& path) { FileName = Cut255(path); }

std::string TReportManager::LookupName(int32_t n) const {
  if (n < 0 || static_cast<size_t>(n) >= Names.size()) return {};
  return Cut255(Names[static_cast<size_t>(n)]);
}

void TReportManager::DumpBytes(const uint8_t* data, int32_t length, TReportMessageList& list) {
  if (!data || length <= 0) return;
  int32_t n = length < 112 ? length : 112;
  for (int32_t start = 0; start < n; start += 16) {
    std::string line = " DUMP: ";
    for (int32_t i = start; i < n && i < start + 16; ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02X ", data[i]);
      line += hex;
    }
    uint8_t level = start < 16 ? 2 : start < 48 ? 3 : 4;
    list.Add(std::move(line), level);
  }
}

void TReportManager::StartLoadSection(uint8_t kind) {
  CurrentLoadSection = kind;
  LoadEvents.Add("", 1);
  if (const char* heading = LoadSectionHeading(kind)) LoadEvents.Add(heading, 1);
  LoadEvents.Add("", 1);
}

void TReportManager::AddLoadEvent(uint8_t kind, const uint8_t* record, int32_t size) {
  if (kind == 1) {
    Names.push_back(BodyText(record, size));
    return;
  }
  if (kind != CurrentLoadSection) StartLoadSection(kind);
  DumpRecord(kind, record, size);
}

void TReportManager::DumpRecord(uint8_t kind, const uint8_t* record, int32_t size) {
  TReportMessageList& l = LoadEvents;
  switch (kind) {
    case 0: {
      TOrcadHeaderRec r(record, size);
      l.Add("  OrCAD Design File Header Name: " + r.HeaderName(), 2);
      l.Add("    Major Version      : " + Num(r.MajorVersion()), 4);
      l.Add("    Minor Version      : " + Num(r.MinorVersion()), 4);
      break;
    }
    case 3: {
      TOrcadLayerRec r(record, size);
      l.Add("  Layer Full Name     : " + LookupName(r.FullName()), 2);
      l.Add("  Layer Nick Name     : " + LookupName(r.NickName()), 3);
      l.Add("  Layer Library Name  : " + LookupName(r.LibraryName()), 3);
      l.Add("", 2);
      break;
    }
    case 4:
      l.Add("  Thru Code Name       : " + LookupName(TOrcadThruCodeRec(record, size).Name()), 2);
      break;
    case 5: {
      TOrcadFootprintRec r(record, size);
      l.Add("  Footprint Name       : " + LookupName(r.Name()), 2);
      l.Add("    Number Of Pads     : " + Num(r.PadCount()), 3);
      break;
    }
    case 6: {
      TOrcadPackageRec r(record, size);
      l.Add("  Package Name         : " + LookupName(r.Name()), 2);
      l.Add("    Number Of Pads     : " + Num(r.PinCount()), 3);
      break;
    }
    case 7: {
      TOrcadComponentRec r(record, size);
      l.Add("  Component Name       : " + LookupName(r.Name()), 2);
      l.Add("    X Location         : " + Num(r.X()), 3);
      l.Add("    Y Location         : " + Num(r.Y()), 3);
      break;
    }
    case 8: {
      TOrcadNetRec r(record, size);
      l.Add("  Net Name             : " + LookupName(r.Name()), 2);
      l.Add("    Minimum Width      : " + Num(r.MinWidth()), 3);
      l.Add("    Standard Width     : " + Num(r.StdWidth()), 4);
      l.Add("    Maximum Width      : " + Num(r.MaxWidth()), 3);
      l.Add("    Total Length       : " + Num(r.TotalLength()), 4);
      l.Add("    Enabled Layers     : " + Num(r.EnabledLayers()), 4);
      break;
    }
    case 9: {
      TOrcadConnectionRec r(record, size);
      l.Add("  Orcad Connection Net : " + Num(r.Net()) + " (Index)", 2);
      l.Add("    Component 1        : " + Num(r.Component1()) + " (Index)", 4);
      l.Add("          Pin 1        : " + Num(r.Pin1()) + " (Index)", 4);
      l.Add("    Component 2        : " + Num(r.Component2()) + " (Index)", 4);
      l.Add("          Pin 2        : " + Num(r.Pin2()) + " (Index)", 4);
      break;
    }
    case 10: {
      TOrcadObstacleRec r(record, size);
      l.Add("  Obstacle Name        : " + LookupName(r.Name()), 4);
      l.Add("    Bounding Rect      : " + Num(r.BoundX1()) + ", " + Num(r.BoundY1()) + " To " +
                Num(r.BoundX2()) + ", " + Num(r.BoundY2()),
            4);
      l.Add("    Width              : " + Num(r.Width()), 4);
      break;
    }
    case 11: {
      TOrcadTextRec r(record, size);
      l.Add("  Text Name            : " + LookupName(r.Name()), 2);
      l.Add("    Location           : " + Num(r.X()) + ", " + Num(r.Y()), 4);
      l.Add("    Text String        : " + r.String(), 2);
      break;
    }
    case 12: {
      TOrcadAttributeRec r(record, size);
      l.Add("  Orcad Attribute      : " + AttributeTypeName(r.AttributeKind()), 2);
      l.Add("    Major Kind         : " + RecordKindName(r.MajorKind()), 3);
      l.Add("    Minor Kind         : " + RecordKindName(r.MinorKind()), 3);
      l.Add("    Major Id           : " + Num(r.MajorId()), 4);
      l.Add("    minor Id           : " + Num(r.MinorId()), 4);
      l.Add("    String Id          : " + LookupName(r.StringId()), 4);
      l.Add("    value              : " + Num(r.Value()), 4);
      break;
    }
    case 13: {
      TOrcadDbRec r(record, size);
      char factor[40];
      std::snprintf(factor, sizeof factor, "%.15g", r.InchFactor());
      l.Add("  Board Title          : " + r.BoardTitle(), 2);
      l.Add(std::string("    Inch Factor        : ") + factor, 3);
      l.Add("    User Divisor       : " + Num(r.UserDivisor()), 4);
      l.Add("    Connection Divisor : " + Num(r.ConnectionDivisor()), 4);
      l.Add("    Board X Min        : " + Num(r.BoardXMin()), 4);
      l.Add("    Board Y Min        : " + Num(r.BoardYMin()), 4);
      l.Add("    Board X Max        : " + Num(r.BoardXMax()), 4);
      l.Add("    Board Y Max        : " + Num(r.BoardYMax()), 4);
      l.Add("    Board X Shift      : " + Num(r.BoardXShift()), 4);
      l.Add("    Board Y Shift      : " + Num(r.BoardYShift()), 4);
      break;
    }
    case 14:
      l.Add("  Parameter Name       : " + LookupName(TOrcadParameterRec(record, size).Name()), 2);
      break;
    case 15: {
      TOrcadHostRec r(record, size);
      l.Add("  Host Kind            : " + Num(r.HostKind()), 2);
      l.Add("    Host Size          : " + Num(r.HostSize()), 4);
      l.Add("    Name 1             : " + LookupName(r.Name1()), 3);
      l.Add("    Name 2             : " + LookupName(r.Name2()), 3);
      l.Add("    Name 3             : " + LookupName(r.Name3()), 3);
      l.Add("    Name 4             : " + LookupName(r.Name4()), 3);
      break;
    }
    case 16: {
      TOrcadErrorRec r(record, size);
      l.Add(" Error Marker", 3);
      l.Add("   Location X          : " + Num(r.X()), 4);
      l.Add("   Location Y          : " + Num(r.Y()), 4);
      break;
    }
    case 17: {
      TOrcadColorRec r(record, size);
      char hex[12];
      std::snprintf(hex, sizeof hex, "%08X", static_cast<uint32_t>(r.Value()));
      l.Add("  Color kind           : " + Num(r.ColorKind()), 2);
      l.Add("    Layer              : " + Num(r.Layer()), 3);
      l.Add(std::string("    Value              : ") + hex, 3);
      break;
    }
    case 18: {
      TOrcadPinRec r(record, size);
      l.Add(" Pin On Comp           : " + Num(r.Component()) + " (Index)", 3);
      l.Add("   Associated Net      : " + Num(r.Net()) + " (Index)", 2);
      break;
    }
    case 19:
      l.Add("  SpareVia index       : " + Num(TOrcadSpareViaRec(record, size).Index()), 3);
      break;
    case 20: {
      TOrcadObstacleInstanceRec r(record, size);
      l.Add("   Obstacle Component  : " + Num(r.Component()), 3);
      l.Add("     Associated Obs    : " + Num(r.Obstacle()), 4);
      l.Add("     Associated Net    : " + Num(r.Net()), 4);
      break;
    }
    default:
      break;  // kind 2 (net class) and unknown kinds have no dump
  }
}

void TReportManager::AddLoadError(uint8_t kind, const uint8_t* data, int32_t size) {
  ++LoadErrorCount;
  switch (kind) {
    case 0:
      LoadErrors.Add("ERROR: A General IO Error has occured with the file", 1);
      DumpBytes(data, size, LoadErrors);
      break;
    case 1:
      LoadErrors.Add("ERROR: Layer Records found before Main Database", 1);
      LoadErrors.Add("       Invalid OrCAD Design File", 2);
      LoadErrors.Add("       Unable to continue the translation", 2);
      break;
    case 2:
      DumpBytes(data, size, LoadErrors);
      break;
    case 3: {
      // The two lines of the message box the loader shows.
      const int16_t major = TOrcadHeaderRec(data, size).MajorVersion();
      if (major == Layout7MajorVersion) {
        LoadErrors.Add("ERROR: Version 7 File Format Found", 1);
        LoadErrors.Add("       Save file as OrCAD Version 9 before Importing", 2);
      } else {
        LoadErrors.Add("ERROR: Unknown File Version: " + std::to_string(major), 1);
        LoadErrors.Add("       Try Saving File in OrCAD Version 9", 2);
      }
      LoadErrors.Add("       Unable to continue the translation", 2);
      break;
    }
    case 4:
      LoadErrors.Add("ERROR: No Main Database Record found", 1);
      LoadErrors.Add("       Invalid OrCAD Design File", 2);
      LoadErrors.Add("       Unable to continue the translation", 2);
      break;
    default:
      break;
  }
}

void TReportManager::AddLoadWarning(uint8_t kind, const uint8_t* record, int32_t size) {
  ++LoadWarningCount;
  if (kind > 24) return;
  LoadWarnings.Add(WarningHeadlines[kind], 1);
  TOrcadBody body(record, size);
  switch (kind) {
    case 0:
    case 1:
    case 2:
    case 4:
      LoadWarnings.Add("  Name : " + body.Text(0, body.Size()), 2);
      break;
    case 3:
      LoadWarnings.Add("  Name : " + LookupName(body.I32(TOrcadParameterRec::NameOffset)), 2);
      break;
    case 17:
      LoadWarnings.Add("  Name : " + LookupName(body.I32(TOrcadHostRec::Name1Offset)), 2);
      break;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 12:
    case 13:
    case 14:
      LoadWarnings.Add("  Name : " + LookupName(body.I32(0)), 2);
      break;
    case 11: {
      TOrcadConnectionRec c(record, size);
      LoadWarnings.Add("  From-To On Pin " + Num(c.Pin1()) + " of Comp : " + Num(c.Component1()) + "\r" +
                           "      And On Pin " + Num(c.Pin2()) + " of Comp : " + Num(c.Component2()),
                       2);
      break;
    }
    case 22:
    case 23:
    case 24:
      DumpBytes(record, size, LoadWarnings);
      break;
    default:
      break;  // 15, 16, 18 to 21: headline only
  }
}
