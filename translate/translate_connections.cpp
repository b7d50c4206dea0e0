// Signal connections: routed segments become tracks and arcs, vias become
// vias (or pads on plane nets), all joined to the nets of the net pass.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/helpers.h"
#include "orcad/orcad_pcb.h"
#include "pcbmodel/board.h"
#include "pcbmodel/groups.h"
#include "pcbmodel/layers.h"
#include "pcbmodel/objects.h"
#include "pcbmodel/pcbapi_binding.h"
#include "translate/import_messages.h"
#include "translate/translator.h"

namespace {

constexpr uint8_t PlaneNetFlag = 0x10;  // NetFlags
constexpr double DuplicateSearchMils = 50.0;

int32_t Clamp32(double v) {
  if (!(v < 2147483647.0)) return 2147483647;
  if (v < -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(v);
}

// The width of a track from this vertex: its own, or 10 mil when it has none.
int32_t ConnectionTrackWidth(const TOrcadTranslator& translator, const TOrcadVertex& vertex) {
  return vertex.Width() != 0 ? translator.ConvertCoord(vertex.Width()) : TOrcadTranslator::MilsToCoordDefault(10);
}

// A vertex of the chain, or none outside it.
std::optional<TOrcadVertex> At(const TOrcadConnectionRec& record, int k) {
  if (k < 0 || k >= record.VertexCount()) return std::nullopt;
  return record.Vertex(k);
}

// Visits the board's objects of one kind on one layer within the duplicate
// search square around (x, y); stops at the first object visit accepts.
template <typename Visit>
bool FindNear(tarsel::Handle board, int32_t x, int32_t y, uint8_t layer, uint8_t kind, Visit visit) {
  const int64_t d = TOrcadTranslator::MilsToCoordDefault(DuplicateSearchMils);
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  tarsel::LayerSet layers;
  layers.Include(layer);
  tarsel::Handle iterator =
      PcbApi.PcbApi_CreateSpatialIterator(board, clamp(int64_t{x} - d), clamp(int64_t{y} - d), clamp(int64_t{x} + d),
                                          clamp(int64_t{y} + d), layers, ObjectKindMask(kind));
  bool found = false;
  uint8_t sought = kind;
  for (tarsel::Handle h = PcbApi.PcbApi_GetFirstSpatialObject(iterator, &sought); h != nullptr && !found;
       sought = kind, h = PcbApi.PcbApi_GetNextSpatialObject(iterator, &sought)) {
    found = visit(h);
  }
  PcbApi.PcbApi_DestroySpatialIterator(iterator);
  return found;
}

}  // namespace

bool TOrcadTranslator::TranslateConnections() {
  report_->StartImportSection(isSignalTrack);
  const TOrcadRecord* dbRecord = design_->GetDb();
  TOrcadDbRec db(dbRecord ? dbRecord->Body() : TOrcadBody());
  trackTree_ = std::make_unique<TTrackTree>(Wrap32(int64_t{db.BoardXMax()} - db.BoardXMin()),
                                            Wrap32(int64_t{db.BoardYMax()} - db.BoardYMin()));
  // The straight segments the records ask for, shared ones included: the
  // loop below inserts one for each pair of vertices neither of which is an
  // arc's centre, the first on a layer. Only vertices a record's bytes hold
  // are counted, whatever its count says.
  size_t segments = 0;
  for (const auto& rec : design_->Connections) {
    const TOrcadConnectionRec connection(rec->Body());
    const int32_t vertices =
        connection.EntriesInBody(connection.VertexCount(), ConnectionFixedSize, ConnectionVertexSize);
    for (int32_t k = 0; k + 1 < vertices; ++k) {
      const TOrcadVertex first = connection.Vertex(k);
      if (!first.IsArcCentre() && first.Layer() != 0 && !connection.Vertex(k + 1).IsArcCentre()) ++segments;
    }
  }
  trackTree_->Reserve(segments);
  planeNetByNumber_.assign(design_->Nets.size() + 1, -1);
  for (const auto& rec : design_->Connections) TranslateConnection(TOrcadConnectionRec(rec->Body()));
  trackTree_.reset();
  std::vector<int8_t>().swap(planeNetByNumber_);
  return true;
}

void TOrcadTranslator::TranslateConnection(const TOrcadConnectionRec& record) {
  const tarsel::Handle netHandle = NetHandle(record.Net());
  std::optional<TPcbNet> net;
  if (netHandle) {
    net.emplace(netHandle);
    net->Synchronise(SyncRead);
  }
  std::optional<bool> planeNet;  // asked once, at the first via

  // A via or via pad at a vertex, or nil when its stack is missing or it
  // duplicates one on the board (then it is destroyed in the host).
  auto makeVia = [&](const TOrcadVertex& vertex) -> std::unique_ptr<TPCBObject> {
    if (vertex.Via() == 0) return nullptr;  // the first vertex's flag alone makes none
    if (!planeNet) {
      const int number = record.Net();
      if (number >= 0 && static_cast<size_t>(number) < planeNetByNumber_.size()) {
        int8_t& known = planeNetByNumber_[static_cast<size_t>(number)];
        if (known < 0) known = IsPlaneNet(record) ? 1 : 0;
        planeNet = known == 1;
      } else {
        planeNet = IsPlaneNet(record);
      }
    }
    if (!design_->GetThruCode(vertex.Via())) {
      report_->AddMissingRecord(iwMissingViaPadStack, vertex.Via(), net ? net->Name.Str() : std::string());
      return nullptr;
    }
    if (*planeNet) {
      std::unique_ptr<TPcbPad> pad = BuildViaPad(vertex);
      if (PadExists(*pad)) {
        PcbApi.PcbApi_DestroyObject(pad->Handle);
        return nullptr;
      }
      report_->AddImportEvent(iePad, pad->Handle);
      board_->AddObject(pad->Handle);
      return pad;
    }
    std::unique_ptr<TPcbVia> via = BuildVia(vertex);
    if (ViaExists(*via)) {
      PcbApi.PcbApi_DestroyObject(via->Handle);
      return nullptr;
    }
    report_->AddImportEvent(ieVia, via->Handle);
    board_->AddObject(via->Handle);
    return via;
  };

  const int n = record.VertexCount();
  for (int j = n - 2; j >= 0; --j) {
    const TOrcadVertex first = record.Vertex(j);
    const TOrcadVertex second = record.Vertex(j + 1);

    // The track's wrapper lies here, the arc's on the heap (it may be none).
    std::unique_ptr<TPcbArc> arc;
    std::optional<TPcbTrack> track;
    TPCBObject* primitive = nullptr;
    if (second.IsArcCentre() && !first.IsArcCentre()) {
      if (std::unique_ptr<TPcbArc> built = BuildConnectionArc(record, j)) {
        if (ArcExists(*built)) {
          PcbApi.PcbApi_DestroyObject(built->Handle);
        } else {
          report_->AddImportEvent(ieArc, built->Handle);
          if (built->Layer != 0) board_->AddObject(built->Handle);
          arc = std::move(built);
          primitive = arc.get();
        }
      }
    } else if (!first.IsArcCentre() && first.Layer() != 0) {
      // Keyed on what the track is made from: its ends, its layer and its
      // width. No filter outside the pass: every segment is made; else a
      // segment equal to one made already makes none.
      if (!trackTree_ || trackTree_->Insert(TTrackNode::Keys(first.X(), first.Y(), second.X(), second.Y(),
                                                             ConnectionTrackWidth(*this, first), first.Layer()))) {
        track.emplace(PcbApi.PcbApi_CreateObject(TrackObject));
        BuildConnectionTrack(record, j, *track);
        report_->AddImportEvent(ieTrack, track->Handle);
        if (track->Layer != 0) board_->AddObject(track->Handle);
        primitive = &*track;
      }
    }

    // The via at the vertex the segment ends at. A via flag on the first
    // vertex asks for it on the last segment too; the first vertex is the
    // pin the connection starts at, so no via is placed there.
    std::unique_ptr<TPCBObject> via;
    if (second.Via() != 0 || (j == 0 && first.Via() != 0)) via = makeVia(second);

    if (net) {
      for (TPCBObject* object : {primitive, via.get()}) {
        if (!object) continue;
        object->Net = netHandle;
        object->Synchronise(SyncWrite);
        PcbApi.PcbApi_AddObjectToContainer(netHandle, object->Handle);
      }
    }
  }
}

void TOrcadTranslator::BuildConnectionTrack(const TOrcadConnectionRec& record, int j, TPcbTrack& track) {
  const TOrcadVertex first = record.Vertex(j);
  const TOrcadVertex second = record.Vertex(j + 1);
  track.Synchronise(SyncRead);
  track.X = ConvertCoord(first.X());
  track.Y = ConvertCoord(first.Y());
  track.X2 = ConvertCoord(second.X());
  track.Y2 = ConvertCoord(second.Y());
  track.Width = ConnectionTrackWidth(*this, first);
  track.Layer = HostLayerOf(first.Layer() != 0 ? first.Layer() : second.Layer());
  track.Synchronise(SyncWrite);
}

std::unique_ptr<TPcbArc> TOrcadTranslator::BuildConnectionArc(const TOrcadConnectionRec& record, int j) {
  // An arc needs its start, its centre and its end inside the chain.
  if (j < 0 || j + 2 >= record.VertexCount()) return nullptr;
  const TOrcadVertex start = record.Vertex(j);
  const TOrcadVertex centre = record.Vertex(j + 1);
  const TOrcadVertex end = record.Vertex(j + 2);
  auto arc = std::make_unique<TPcbArc>(PcbApi.PcbApi_CreateObject(ArcObject));
  arc->Synchronise(SyncRead);
  arc->X = ConvertCoord(centre.X());
  arc->Y = ConvertCoord(centre.Y());
  arc->Width = centre.Width() != 0 ? ConvertCoord(centre.Width()) : MilsToCoordDefault(10);
  const double dx = ConvertCoord(Wrap32(int64_t{centre.X()} - start.X()));
  const double dy = ConvertCoord(Wrap32(int64_t{centre.Y()} - start.Y()));
  arc->Radius = Clamp32(std::nearbyint(std::sqrt(dx * dx + dy * dy)));
  const double a1 = AngleAround(start.X(), start.Y(), centre.X(), centre.Y());
  const double a2 = AngleAround(end.X(), end.Y(), centre.X(), centre.Y());
  if (ArcStartsAtFirst(record, j)) {
    arc->StartAngle = a1;
    arc->EndAngle = a2;
  } else {
    arc->StartAngle = a2;
    arc->EndAngle = a1;
  }
  arc->Layer = HostLayerOf(start.Layer() != 0 ? start.Layer() : centre.Layer());
  arc->Synchronise(SyncWrite);
  return arc;
}

// The arc's direction from the slope of a straight segment next to it. A
// neighbour outside the chain gives no slope: the ratio keeps the value it
// has at that point (1.0, or 0.0 after an arc centre), as when the segment
// is upright. Without an end vertex the ratio alone decides.
bool TOrcadTranslator::ArcStartsAtFirst(const TOrcadConnectionRec& record, int j) const {
  auto slope = [](const std::optional<TOrcadVertex>& a, const std::optional<TOrcadVertex>& b, bool inverse, double& r) {
    if (!a || !b) return;
    const double da = inverse ? a->Y() : a->X(), db = inverse ? b->Y() : b->X();
    const double na = inverse ? a->X() : a->Y(), nb = inverse ? b->X() : b->Y();
    if (da != db) r = std::fabs(na - nb) / std::fabs(da - db);
  };
  const auto vj = At(record, j);
  if (!vj) return false;
  double r = 1.0;
  if (j == 0) {
    slope(At(record, j + 3), At(record, j + 2), false, r);
  } else if (const auto before = At(record, j - 1); before && before->IsArcCentre()) {
    r = 0.0;
    if (j < 3) {
      slope(At(record, j + 3), At(record, j + 2), true, r);
    } else {
      slope(At(record, j - 2), At(record, j - 3), true, r);
    }
  } else {
    slope(At(record, j - 1), vj, false, r);
  }
  bool f = r > 0.5;
  if (const auto end = At(record, j + 2)) {
    if (end->Y() >= vj->Y() && end->X() >= vj->X()) {
      f = !f;
    } else if (end->Y() < vj->Y() && end->X() < vj->X()) {
      f = !f;
    }
  }
  return f;
}

bool TOrcadTranslator::IsPlaneNet(const TOrcadConnectionRec& record) {
  const TOrcadRecord* netRecord = design_->GetNet(record.Net());
  if (!netRecord) return false;
  TOrcadNetRec net(netRecord->Body());
  if (net.NetFlags() & PlaneNetFlag) return true;
  const std::string name = design_->GetName(net.Name());
  if (board_) {
    for (int plane = 1; plane <= 4; ++plane)
      if (board_->GetPlaneNetName(plane) == name) return true;
  }
  return std::find(planeNets_.begin(), planeNets_.end(), name) != planeNets_.end();
}

std::unique_ptr<TPcbVia> TOrcadTranslator::BuildVia(const TOrcadVertex& vertex) {
  const TOrcadRecord* stack = design_->GetThruCode(vertex.Via());
  if (!stack) return nullptr;
  TOrcadThruCodeRec thruCode(stack->Body());
  const TOrcadThruCodeLayer top = thruCode.Layer(OrcadLayerOf(TopLayer));
  const TOrcadThruCodeLayer drill = thruCode.Layer(OrcadLayerOf(DrillGuide));
  auto via = std::make_unique<TPcbVia>(PcbApi.PcbApi_CreateObject(ViaObject));
  via->Synchronise(SyncRead);
  via->X = ConvertCoord(vertex.X());
  via->Y = ConvertCoord(vertex.Y());
  via->Size = ConvertCoord(Wrap32(int64_t{top.Left()} + top.Right()));
  via->HoleSize = ConvertCoord(Wrap32(int64_t{drill.Left()} + drill.Right()));
  via->Synchronise(SyncWrite);
  return via;
}

bool TOrcadTranslator::ArcExists(TPcbArc& arc) {
  return FindNear(board_->Handle, arc.X, arc.Y, arc.Layer, ArcObject, [&](tarsel::Handle h) {
    if (h == arc.Handle) return false;
    TPcbArc other(h);
    other.Synchronise(SyncRead);
    return other.X == arc.X && other.Y == arc.Y && other.StartAngle == arc.StartAngle &&
           other.EndAngle == arc.EndAngle && other.Layer == arc.Layer && other.Width == arc.Width;
  });
}

bool TOrcadTranslator::ViaExists(TPcbVia& via) {
  return FindNear(board_->Handle, via.X, via.Y, via.Layer, ViaObject, [&](tarsel::Handle h) {
    if (h == via.Handle) return false;
    TPcbVia other(h);
    other.Synchronise(SyncRead);
    return other.HoleSize == via.HoleSize && other.X == via.X && other.Y == via.Y;
  });
}

bool TOrcadTranslator::PadExists(TPcbPad& pad) {
  return FindNear(board_->Handle, pad.X, pad.Y, pad.Layer, PadObject, [&](tarsel::Handle h) {
    if (h == pad.Handle) return false;
    TPcbPad other(h);
    other.Synchronise(SyncRead);
    return other.HoleSize == pad.HoleSize && other.X == pad.X && other.Y == pad.Y;
  });
}
