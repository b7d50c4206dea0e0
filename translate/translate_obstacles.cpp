// Obstacles: the board's free tracks, arcs and copper areas, and the
// geometry shared with the component and connection passes (the arc from
// three outline points, the angle of a point around a centre, the expansion
// of an arc into polygon outline segments).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

#include "orcad/orcad_pcb.h"
#include "pcbmodel/board.h"
#include "pcbmodel/groups.h"
#include "pcbmodel/layers.h"
#include "pcbmodel/objects.h"
#include "pcbmodel/pcbapi_binding.h"
#include "pcbmodel/wrap_object.h"
#include "translate/import_messages.h"
#include "translate/translator.h"

namespace {

constexpr long double RadiansPerDegree = 0.017453292519943295769L;
constexpr float RadiansPerDegreeSingle = 0.017453292519943295769f;
constexpr int16_t NoNet = -32767;
constexpr uint8_t PourNotBeyondEdge = 0x40;
// Segments an outline may use before its closing copy of segment 0; with the
// closing one they fill the host polygon's 501 entries.
constexpr int32_t OutlineSegmentLimit = tarsel::MaxPolygonSegments - 1;

// A rounded value (ties to even) as a 32-bit host integer: the low 32 bits,
// 0 when it is not finite.
int32_t RoundToHost(double v) {
  double r = std::nearbyint(v);
  if (!std::isfinite(r)) return 0;
  // A direct cast of a double outside the 32-bit range is undefined, so the value is first brought
  // into 0 to 2^32 - 1. For -3 the remainder is -3, the next line makes it 4294967293, and the
  // final cast reads that as -3 again.
  double m = std::fmod(r, 4294967296.0);
  if (m < 0) m += 4294967296.0;
  return static_cast<int32_t>(static_cast<uint32_t>(m));
}

// The smallest 32-bit value has no positive counterpart and plain negation would overflow, so it
// saturates to 2147483647.
int32_t Negated(int32_t v) {
  return v == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : -v;
}

// The points an obstacle really holds: PointCount, but never more than its
// body carries.
int32_t PointsOf(const TOrcadObstacleRec& obstacle) {
  return obstacle.EntriesInBody(obstacle.PointCount(), ObstacleFixedSize, ObstaclePointSize);
}

bool IsCopperArea(uint8_t type) { return type == 1 || type == 18; }

// The clearance a pour without one of its own keeps from other nets: it
// clears as a track does, by the largest of its layer's track-to-track,
// track-to-via and track-to-pad spacings (rule values 1 to 3; one figure,
// as the host's polygon holds one). 0 when the layer holds none.
int32_t PourSpacingOf(const TOrcadPCB* design, uint8_t layer) {
  const TOrcadRecord* record = design ? design->GetLayer(layer) : nullptr;
  if (!record) return 0;
  const TOrcadLayerRec rec(record->Body());
  if ((rec.LayerType() & 3) == 0) return 0;  // neither etch nor plane
  return std::max({rec.RuleValue1(), rec.RuleValue2(), rec.RuleValue3(), 0});
}
bool IsAntiCopper(uint8_t type) { return type >= 13 && type <= 17; }
bool IsOutline(uint8_t type) { return type == 0 || type == 4 || IsCopperArea(type); }
bool IsFirstFourPlanes(uint8_t layer) { return layer >= InternalPlane1 && layer <= InternalPlane1 + 3; }

// Appends a straight vertex; answers false (and appends nothing) when the
// outline has no room left for it.
bool AppendVertex(TPcbPolygon& polygon, int32_t x, int32_t y, int32_t limit) {
  // A negative count would become a huge index in the cast to size_t below, so it is taken as an
  // empty outline.
  if (polygon.SegmentCount < 0) polygon.SegmentCount = 0;
  if (polygon.SegmentCount >= limit) return false;
  tarsel::PolygonSegment& s = polygon.Segments[static_cast<size_t>(polygon.SegmentCount)];
  s.Kind = 0;
  s.X = x;
  s.Y = y;
  ++polygon.SegmentCount;
  return true;
}

// Set when an outline was cut at OutlineSegmentLimit; the obstacle pass
// reports it once per polygon.
bool outlineCut = false;

// A full outline keeps the vertices it has and drops the new one. The caller goes on, and the flag
// is the only trace of the loss.
void AppendOutlineVertex(TPcbPolygon& polygon, int32_t x, int32_t y) {
  if (!AppendVertex(polygon, x, y, OutlineSegmentLimit)) outlineCut = true;
}

// Closes the outline with a copy of segment 0 when it does not end there,
// then leaves the closing segment out of the count.
void CloseOutline(TPcbPolygon& polygon) {
  if (polygon.SegmentCount <= 0) return;
  const tarsel::PolygonSegment first = polygon.Segments[0];
  const tarsel::PolygonSegment& last = polygon.Segments[static_cast<size_t>(polygon.SegmentCount - 1)];
  if (last.X != first.X || last.Y != first.Y) {
    AppendVertex(polygon, first.X, first.Y, tarsel::MaxPolygonSegments);
  }
  --polygon.SegmentCount;
}

}  // namespace

// Gives degrees from 0 up to 360, counter-clockwise from the positive X axis. The arctangent of
// the absolute distances yields an angle within one quadrant, which the signs then move to the
// right one: (-10, 10) around (0, 0) gives 45 and so 135, and (10, -10) gives 315.
double TOrcadTranslator::AngleAround(int32_t px, int32_t py, int32_t cx, int32_t cy) {
  // Points straight above or below are settled first because the division by dx would fail for
  // them. A point lying on the centre itself gets 90.
  if (px == cx) return py < cy ? 270.0 : 90.0;
  if (py == cy) return px < cx ? 180.0 : 0.0;
  // The subtraction is done in long double because the difference of two 32-bit coordinates may
  // not fit in 32 bits.
  long double dx = std::fabs(static_cast<long double>(px) - cx);
  long double dy = std::fabs(static_cast<long double>(py) - cy);
  double radians = static_cast<double>(std::atan(dy / dx));
  double t = static_cast<double>(static_cast<long double>(radians) / RadiansPerDegree);
  if (px >= cx && py >= cy) return t;
  if (px < cx && py >= cy) return 180.0 - t;
  if (px < cx && py < cy) return t + 180.0;
  return 360.0 - t;
}

// Builds and writes the track but puts it nowhere; the caller decides on net, board and polygon.
// The read comes before the fields are set, since it would overwrite them afterwards.
std::unique_ptr<TPcbTrack> TOrcadTranslator::BuildObstacleTrack(const TOrcadObstacleRec& obstacle, int a, int b) {
  TOrcadObstaclePoint from = obstacle.Point(a);
  TOrcadObstaclePoint to = obstacle.Point(b);
  auto track = std::make_unique<TPcbTrack>(PcbApi.PcbApi_CreateObject(TrackObject));
  track->Synchronise(SyncRead);
  track->X = ConvertCoord(from.X());
  track->Y = ConvertCoord(from.Y());
  track->X2 = ConvertCoord(to.X());
  track->Y2 = ConvertCoord(to.Y());
  // The width is the one that holds at the starting point, so it can differ between the segments
  // of one obstacle. A width that converts to zero is replaced by 10 mil.
  track->Width = ConvertCoord(obstacle.WidthAt(from));
  if (track->Width == 0) track->Width = MilsToCoordDefault(10);
  track->Layer = obstacle.Layer() == 0 ? KeepOutLayer : HostLayerOf(obstacle.Layer());
  track->Synchronise(SyncWrite);
  return track;
}

std::unique_ptr<TPcbArc> TOrcadTranslator::BuildObstacleArc(const TOrcadObstacleRec& obstacle, int a, int b, int c,
                                                            bool mirrored) {
  TOrcadObstaclePoint start = obstacle.Point(a);
  TOrcadObstaclePoint centre = obstacle.Point(b);
  TOrcadObstaclePoint end = obstacle.Point(c);
  auto x = [mirrored](const TOrcadObstaclePoint& p) { return mirrored ? Negated(p.X()) : p.X(); };
  int16_t kind = centre.PointKind();
  if (mirrored) {
    if (kind == pkArcCentreFromStart)
      kind = pkArcCentreFromEnd;
    else if (kind == pkArcCentreFromEnd)
      kind = pkArcCentreFromStart;
  }

  auto arc = std::make_unique<TPcbArc>(PcbApi.PcbApi_CreateObject(ArcObject));
  arc->Synchronise(SyncRead);
  arc->X = ConvertCoord(x(centre));
  arc->Y = ConvertCoord(centre.Y());
  arc->Width = ConvertCoord(obstacle.WidthAt(centre));
  // Differences wrap as the file's 32-bit arithmetic does.
  double dx = ConvertCoord(static_cast<int32_t>(static_cast<uint32_t>(centre.X()) - static_cast<uint32_t>(start.X())));
  double dy = ConvertCoord(static_cast<int32_t>(static_cast<uint32_t>(centre.Y()) - static_cast<uint32_t>(start.Y())));
  arc->Radius = RoundToHost(std::sqrt(dx * dx + dy * dy));
  double a1 = AngleAround(x(start), start.Y(), x(centre), centre.Y());
  double a2 = AngleAround(x(end), end.Y(), x(centre), centre.Y());
  if (kind == pkArcCentreFromStart) {
    arc->StartAngle = a1;
    arc->EndAngle = a2;
  } else {
    arc->StartAngle = a2;
    arc->EndAngle = a1;
  }
  arc->Layer = obstacle.Layer() == 0 ? KeepOutLayer : HostLayerOf(obstacle.Layer());
  arc->Synchronise(SyncWrite);
  return arc;
}

std::unique_ptr<TPcbPolygon> TOrcadTranslator::BuildPolygon(const TOrcadObstacleRec& obstacle) {
  auto polygon = std::make_unique<TPcbPolygon>(PcbApi.PcbApi_CreateObject(PolygonObject));
  polygon->Synchronise(SyncRead);
  polygon->TypeFlag = obstacle.ObstacleType() == 1 ? 1 : 0;
  polygon->Layer = HostLayerOf(obstacle.Layer());
  TOrcadObstaclePoint first = obstacle.Point(0);
  polygon->SegmentCount = 0;
  AppendVertex(*polygon, ConvertCoord(first.X()), ConvertCoord(first.Y()), OutlineSegmentLimit);
  int32_t fillWidth = ConvertCoord(obstacle.FillWidth());
  int32_t width = ConvertCoord(obstacle.Width());
  switch (obstacle.FillStyle()) {
    case 1:
    case 2: {
      polygon->HatchDimension1 = fillWidth != 0 ? fillWidth : polygonHatch1_;
      polygon->HatchDimension2 = width != 0 ? width : polygonHatch2_;
      if (obstacle.FillStyle() == 2) {
        polygon->HatchStyle = 0;
        break;
      }
      polygon->HatchStyle = 1;
      double x = obstacle.HatchAngle() / 60.0;
      if ((x > 0 && x < 30) || (x > 150 && x < 210) || (x > 330 && x < 360)) {
        polygon->HatchStyle = 3;
      } else if ((x > 60 && x < 120) || (x > 240 && x < 300)) {
        polygon->HatchStyle = 2;
      }
      break;
    }
    case 4:
      polygon->HatchStyle = 3;
      polygon->HatchDimension1 = fillWidth != 0 ? fillWidth : polygonHatch4a_;
      polygon->HatchDimension2 = fillWidth != 0 ? fillWidth : polygonHatch4b_;
      break;
    default:
      break;
  }
  // The pour's own clearance from other nets, kept where the host keeps a
  // value of the polygon's own; the exports read it (0: the board's rule).
  // A pour whose own is 0 clears by its layer's spacings.
  const int32_t own =
      obstacle.PourClearance() > 0 ? obstacle.PourClearance() : PourSpacingOf(design_, obstacle.Layer());
  polygon->Value3 = std::max<int32_t>(0, ConvertCoord(own));
  polygon->Synchronise(SyncWrite);
  return polygon;
}

void TOrcadTranslator::AppendSegmentToOutline(TPCBObject& primitive, TPcbPolygon& polygon) {
  SetObjectPolygon(primitive.Handle, polygon.Handle);
  if (auto* arc = dynamic_cast<TPcbArc*>(&primitive)) {
    AppendArcToOutline(polygon, *arc);
  } else if (auto* track = dynamic_cast<TPcbTrack*>(&primitive)) {
    // The start of the track is already the outline's last vertex, so only its end is added.
    AppendOutlineVertex(polygon, track->X2, track->Y2);
  }
}

void TOrcadTranslator::AppendArcToOutline(TPcbPolygon& polygon, TPcbArc& arc) {
  int32_t px = 0, py = 0;
  if (polygon.SegmentCount > 0) {
    const tarsel::PolygonSegment& p = polygon.Segments[static_cast<size_t>(polygon.SegmentCount - 1)];
    px = p.X;
    py = p.Y;
  }
  auto distance = [px, py](int32_t x, int32_t y) {
    return std::max(std::llabs(static_cast<long long>(px) - x), std::llabs(static_cast<long long>(py) - y));
  };
  long long dS = distance(arc.ArcStartX(), arc.ArcStartY());
  long long dE = distance(arc.ArcEndX(), arc.ArcEndY());
  double step = polygon.HatchDimension2 > polygon.HatchDimension1 ? arcStep1_ : arcStep2_;
  if (!(step > 0)) step = 5.0;

  auto append = [&](double angle) {
    float theta = static_cast<float>(angle);
    while (theta > 360.0f) theta -= 360.0f;
    while (theta < 0.0f) theta += 360.0f;
    float r = theta * RadiansPerDegreeSingle;
    AppendOutlineVertex(polygon, RoundToHost(std::cos(static_cast<double>(r)) * arc.Radius) + arc.X,
                        RoundToHost(std::sin(static_cast<double>(r)) * arc.Radius) + arc.Y);
  };

  double t, stop;
  if (dS > dE) {
    t = arc.EndAngle;
    stop = arc.StartAngle;
    if (stop >= t) t += 360.0;
    for (; t > stop; t -= step) append(t);
  } else {
    t = arc.StartAngle;
    stop = arc.EndAngle;
    if (t >= stop) stop += 360.0;
    for (; t < stop; t += step) append(t);
  }
  append(stop);
}

// One board obstacle (OwnerComponent 0).
void TOrcadTranslator::TranslateBoardObstacle(TOrcadTranslator& t, const TOrcadRecord& record) {
  TOrcadObstacleRec obstacle(record.Body());
  const uint8_t type = obstacle.ObstacleType();
  if (IsAntiCopper(type)) {
    TranslateAntiCopper(t, record);
    return;
  }
  if (!IsOutline(type)) return;
  const int32_t points = PointsOf(obstacle);
  // A copper area without points has no outline to start from.
  if (IsCopperArea(type) && points == 0) return;

  tarsel::Handle net = nullptr;
  std::string netName;
  if (obstacle.Net() != 0 && obstacle.Net() != NoNet) {
    net = t.NetHandle(obstacle.Net());
    if (net != nullptr) {
      TPcbNet wrapper(net);
      wrapper.Synchronise(SyncRead);
      netName = wrapper.Name.Str();
    }
  }

  std::unique_ptr<TPcbPolygon> polygon;
  outlineCut = false;
  if (IsCopperArea(type)) {
    polygon = t.BuildPolygon(obstacle);
    if (obstacle.PourFlags() & PourNotBeyondEdge) {
      t.report_->AddImportWarning(iwFillBeyondEdge, &record, 0);
      t.report_->AddWarningPlace({}, {}, t.ConvertCoord(obstacle.BoundX1()), t.ConvertCoord(obstacle.BoundY1()));
    }
  }

  auto place = [&](std::unique_ptr<TPCBObject> primitive) {
    bool placed = false;
    if (net != nullptr && polygon == nullptr) {
      placed = PcbApi.PcbApi_AddObjectToContainer(net, primitive->Handle) == 0;
    }
    if (polygon != nullptr) {
      t.AppendSegmentToOutline(*primitive, *polygon);
      t.board_->RemoveObject(primitive->Handle);
    } else {
      t.report_->AddImportEvent(iePrimitive, primitive->Handle);
    }
    if (primitive->Layer != 0) placed = t.board_->AddObject(primitive->Handle) == 0 || placed;
    // Neither on the board nor in a net: nothing owns it.
    if (!placed) PcbApi.PcbApi_DestroyObject(primitive->Handle);
  };

  for (int32_t i = 1; i < points; ++i) {
    bool centre = obstacle.Point(i).IsArcCentre();
    bool previousCentre = obstacle.Point(i - 1).IsArcCentre();
    if (centre && !previousCentre) {
      // An outline that ends on a centre has no end point for its arc.
      if (i + 1 < points) place(t.BuildObstacleArc(obstacle, i - 1, i, i + 1));
    } else if (!previousCentre) {
      place(t.BuildObstacleTrack(obstacle, i - 1, i));
    }
  }

  if (polygon != nullptr) {
    CloseOutline(*polygon);
    polygon->Synchronise(SyncWrite);
    if (outlineCut) t.report_->AddImportWarning(iwOutlineCut, &record, 0);
    t.report_->AddImportEvent(iePolygon, polygon->Handle);
    if (IsFirstFourPlanes(polygon->Layer)) {
      polygon->Option1 = 1;
      if (net != nullptr) t.planeNets_.push_back(netName);
    }
    if (polygon->Layer != 0) {
      polygon->Synchronise(SyncWrite);
      t.board_->AddObject(polygon->Handle);
      polygon->Synchronise(SyncRead);
    }
    if (net != nullptr) {
      polygon->Net = net;
      polygon->Synchronise(SyncWrite);
      PcbApi.PcbApi_AddObjectToContainer(net, polygon->Handle);
    }
  }

  if (type == 4 && points >= 2) {
    TOrcadObstaclePoint last = obstacle.Point(points - 1);
    TOrcadObstaclePoint first = obstacle.Point(0);
    if (last.X() != first.X() || last.Y() != first.Y()) place(t.BuildObstacleTrack(obstacle, points - 1, 0));
  }
}

// --- filled shapes of footprints --------------------------------------------------

tarsel::Handle TOrcadTranslator::FootprintObstacleNet(const TOrcadObstacleRec& obstacle) const {
  const int16_t net = obstacle.Net();
  if (net == 0 || net == NoNet) return nullptr;
  if (net > 0) return NetHandle(net);
  const PadPin* pin = FirstPadConnection(currentComponent_, -static_cast<int32_t>(net));
  return pin ? NetHandle(pin->net) : nullptr;
}

std::unique_ptr<TPcbPolygon> TOrcadTranslator::BuildAreaOutline(const TOrcadRecord& record, uint8_t layer,
                                                                bool mirrored,
                                                                const std::function<void(TPCBObject&)>& place) {
  TOrcadObstacleRec obstacle(record.Body());
  const int32_t points = PointsOf(obstacle);
  if (points < 3) return nullptr;
  outlineCut = false;
  std::unique_ptr<TPcbPolygon> polygon = BuildPolygon(obstacle);
  const uint8_t type = obstacle.ObstacleType();
  // A copper area (type 1) and a filled outline are solid; a pour (type 18)
  // is poured round what it meets; an anti-copper area keeps pours out.
  polygon->TypeFlag = IsAntiCopper(type) ? tarsel::PolygonKeepOut : type == 18 ? 0 : 1;
  polygon->Layer = layer;
  if (mirrored) polygon->Segments[0].X = Negated(polygon->Segments[0].X);
  polygon->Synchronise(SyncWrite);
  auto add = [&](TPCBObject& primitive) {
    primitive.Layer = layer;
    primitive.Synchronise(SyncWrite);
    AppendSegmentToOutline(primitive, *polygon);
    place(primitive);
  };
  for (int32_t i = 1; i < points; ++i) {
    const bool centre = obstacle.Point(i).IsArcCentre();
    const bool previousCentre = obstacle.Point(i - 1).IsArcCentre();
    if (centre && !previousCentre) {
      if (i + 1 < points) add(*BuildObstacleArc(obstacle, i - 1, i, i + 1, mirrored));
    } else if (!previousCentre) {
      std::unique_ptr<TPcbTrack> track = BuildObstacleTrack(obstacle, i - 1, i);
      if (mirrored) track->X = Negated(track->X), track->X2 = Negated(track->X2);
      add(*track);
    }
  }
  CloseOutline(*polygon);
  polygon->Synchronise(SyncWrite);
  if (outlineCut) report_->AddImportWarning(iwOutlineCut, &record, 0);
  return polygon;
}

void TOrcadTranslator::AddFootprintArea(TPcbComponent& component, const TOrcadRecord& record, uint8_t layer,
                                        bool mirrored) {
  // The outline's tracks and arcs belong to the part: they tie the polygon to it.
  std::unique_ptr<TPcbPolygon> polygon = BuildAreaOutline(
      record, layer, mirrored, [&](TPCBObject& primitive) { component.AddPrimitive(primitive.Handle); });
  if (!polygon) return;
  TOrcadObstacleRec obstacle(record.Body());
  tarsel::Handle net = IsAntiCopper(obstacle.ObstacleType()) ? nullptr : FootprintObstacleNet(obstacle);
  if (net != nullptr) {
    polygon->Net = net;
    polygon->Synchronise(SyncWrite);
    PcbApi.PcbApi_AddObjectToContainer(net, polygon->Handle);
  }
  // Held by the part until it is placed, so that it moves and turns with it.
  component.AddPrimitive(polygon->Handle);
}

void TOrcadTranslator::TranslateAntiCopper(TOrcadTranslator& t, const TOrcadRecord& record) {
  TOrcadObstacleRec obstacle(record.Body());
  const uint8_t layer = t.HostLayerOf(obstacle.Layer());
  t.report_->AddImportWarning(iwAnticopper, &record, obstacle.Layer() == 0 ? 0 : layer);
  t.report_->AddWarningPlace({}, {}, t.ConvertCoord(obstacle.BoundX1()), t.ConvertCoord(obstacle.BoundY1()));
  if (obstacle.Layer() == 0 || layer == 0) return;
  std::vector<tarsel::Handle> outline;
  std::unique_ptr<TPcbPolygon> polygon =
      t.BuildAreaOutline(record, layer, false, [&](TPCBObject& primitive) { outline.push_back(primitive.Handle); });
  if (!polygon) return;
  for (tarsel::Handle h : outline) t.board_->AddObject(h);
  t.report_->AddImportEvent(iePolygon, polygon->Handle);
  t.board_->AddObject(polygon->Handle);
}

void TOrcadTranslator::MoveFootprintAreasToBoard(TPcbComponent& component) {
  std::vector<tarsel::Handle> areas;
  ForEachHostObject(component.Handle, PolygonObject, [&](tarsel::Handle h) {
    areas.push_back(h);
    return true;
  });
  for (tarsel::Handle h : areas) {
    board_->AddObject(h);
    report_->AddImportEvent(iePolygon, h);
  }
}

bool TOrcadTranslator::TranslateObstacles() {
  report_->StartImportSection(isDetailTrack);
  for (const auto& record : design_->Obstacles) {
    if (TOrcadObstacleRec(record->Body()).OwnerComponent() == 0) TranslateBoardObstacle(*this, *record);
    PcbApi.PcbApi_Percent_Update();
  }
  return true;
}
