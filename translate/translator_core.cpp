// The translator's core: construction, coordinate conversion, layer look-ups,
// host processes, notifications and iteration.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "clientapi/client.h"
#include "orcad/orcad_pcb.h"
#include "pcbmodel/board.h"
#include "pcbmodel/objects.h"
#include "pcbmodel/pcbapi_binding.h"
#include "translate/translator.h"

namespace {

constexpr size_t InitialNetTableSize = 16001;  // net numbers 1 to 16000; grows beyond
// Room for the design's own net numbers (1 to its net count) up to that.
size_t NetTableSize(const TOrcadPCB* design) {
  // One entry more than the net count, because net numbers index the table directly and entry 0 is
  // never used: 200 nets give 201 entries.
  return design ? std::min(InitialNetTableSize, design->Nets.size() + 1) : 1;
}
constexpr int32_t ProcessBufferSize = 4096;

// The low 32 bits of an integral double, as the processor's conversion of a
// 64-bit integer would keep them; 0 for values that are not finite.
int32_t Low32(double integral) {
  if (!std::isfinite(integral)) return 0;
  // Converting a double outside the range of the integer type is undefined in C++, so the value is
  // first reduced modulo 2^32. For example, 3000000000 is already in range and ends as -1294967296
  // once reinterpreted as signed.
  double m = std::fmod(integral, 4294967296.0);
  // fmod keeps the sign of its first operand, so a negative remainder is moved into 0 to 2^32 - 1:
  // -1 becomes 4294967295, which the casts turn back into -1.
  if (m < 0) m += 4294967296.0;
  return static_cast<int32_t>(static_cast<uint32_t>(m));
}

}  // namespace

void ForEachHostObject(tarsel::Handle container, uint8_t kind, const std::function<bool(tarsel::Handle)>& visit) {
  tarsel::Handle iterator = PcbApi.PcbApi_CreateIterator(container, kind, 0, 0);
  for (tarsel::Handle h = PcbApi.PcbApi_GetFirstObject(iterator); h != nullptr;
       h = PcbApi.PcbApi_GetNextObject(iterator)) {
    if (!visit(h)) break;
  }
  PcbApi.PcbApi_DestroyIterator(iterator);
}

TOrcadTranslator::TOrcadTranslator(TOrcadPCB* design, const std::string& fileName, tarsel::Handle boardHandle)
    : design_(design), fileName_(fileName) {
  tarsel::Handle handle = boardHandle;
  if (handle == nullptr) {
    tarsel::ShortString path(fileName);
    handle = PcbApi.PcbApi_GetBoardHandleFromFullFileName(&path);
  }
  BindPcbApi();
  if (handle == nullptr) handle = PcbApi.PcbApi_GetCurrentBoardHandle();
  board_ = std::make_unique<TPcbBoard>(handle);
  netHandles_.assign(NetTableSize(design_), nullptr);
  if (design_ && design_->GetDb()) inchFactor_ = TOrcadDbRec(design_->GetDb()->Body()).InchFactor();
  polygonHatch1_ = MilsToCoordDefault(20);
  polygonHatch2_ = MilsToCoordDefault(10);
  polygonHatch4a_ = MilsToCoordDefault(10);
  polygonHatch4b_ = MilsToCoordDefault(12);
  // SetupBoard writes this wrapper without reading it again, so the fields it leaves alone must
  // already hold the board's own values.
  board_->Synchronise(tarsel::SyncRead);
}

// board_ stays null and fileName_ empty here. BeginModify and EndModify allow for a null board_,
// while SetupBoard and SetBoardOrigin need a real one.
TOrcadTranslator::TOrcadTranslator(TOrcadPCB* design) : design_(design) {
  BindPcbApi();
  netHandles_.assign(NetTableSize(design_), nullptr);
  if (design_ && design_->GetDb()) inchFactor_ = TOrcadDbRec(design_->GetDb()->Body()).InchFactor();
  polygonHatch1_ = MilsToCoordDefault(20);
  polygonHatch2_ = MilsToCoordDefault(10);
  polygonHatch4a_ = MilsToCoordDefault(10);
  polygonHatch4b_ = MilsToCoordDefault(12);
}

// Defined here because the header only forward-declares types such as TPcbBoard, and unique_ptr
// needs the complete type to delete its object.
TOrcadTranslator::~TOrcadTranslator() = default;

int32_t TOrcadTranslator::MilsToCoordDefault(double mils) {
  return Low32(std::nearbyint(static_cast<double>(mils * 10000.0)));
}

int32_t TOrcadTranslator::ConvertCoord(int32_t value) const {
  long double mils = static_cast<long double>(value) * static_cast<long double>(inchFactor_) * 1000.0L;
  // The narrowing to double between the two products is part of the result: without it, a value
  // close to half a unit could round the other way. With an inch factor of 0.001, 25 becomes 25
  // mils and then 250000 units.
  long double units = static_cast<long double>(static_cast<double>(mils)) * 10000.0L;
  return Low32(std::nearbyint(static_cast<double>(units)));
}

int64_t TOrcadTranslator::OrcadToWholeMils(int32_t value) const {
  long double mils = static_cast<long double>(value) * static_cast<long double>(inchFactor_) * 1000.0L;
  long double r = std::nearbyintl(mils);
  // The limit lies just below the largest 64-bit integer, about 9.22e18, so the cast that follows
  // is always defined; anything larger or not finite gives 0.
  if (!std::isfinite(static_cast<double>(r)) || std::fabs(static_cast<double>(r)) > 9.0e18) return 0;
  return static_cast<int64_t>(r);
}

uint8_t TOrcadTranslator::HostLayerOf(int orcadLayer) const {
  if (orcadLayer < 0 || orcadLayer >= LayerMapSize) return 0;
  return options_.LayerMap[static_cast<size_t>(orcadLayer)];
}

const uint8_t* TOrcadTranslator::OrcadLayerTable() const {
  int count = design_ ? static_cast<int>(design_->Layers.size()) : 0;
  if (count > LayerMapSize) count = LayerMapSize;
  // The count alone decides whether the table is stale, so a changed layer map with the same
  // number of layers goes unnoticed unless orcadLayerOfCount_ is set to -1, which no real count
  // equals.
  if (count != orcadLayerOfCount_) {
    std::fill(std::begin(orcadLayerOf_), std::end(orcadLayerOf_), uint8_t{0});
    // Walking down lets the lowest position write last: if positions 2 and 5 are both bound to
    // host layer 1, entry 1 first gets 5 and then 2.
    for (int i = count - 1; i >= 0; --i)
      orcadLayerOf_[options_.LayerMap[static_cast<size_t>(i)]] = static_cast<uint8_t>(i);  // the first wins
    orcadLayerOfCount_ = count;
  }
  return orcadLayerOf_;
}

int TOrcadTranslator::OrcadLayerOf(uint8_t hostLayer) const { return OrcadLayerTable()[hostLayer]; }

tarsel::Handle TOrcadTranslator::NetHandle(int netNumber) const {
  if (netNumber <= 0 || static_cast<size_t>(netNumber) >= netHandles_.size()) return nullptr;
  return netHandles_[static_cast<size_t>(netNumber)];
}

void TOrcadTranslator::SetNetHandle(int netNumber, tarsel::Handle net) {
  if (netNumber <= 0) return;
  // Grows just far enough for this number: setting net 500 in a table of 201 entries makes it 501
  // long, with the numbers skipped in between left nil.
  if (static_cast<size_t>(netNumber) >= netHandles_.size()) {
    netHandles_.resize(static_cast<size_t>(netNumber) + 1, nullptr);
  }
  netHandles_[static_cast<size_t>(netNumber)] = net;
}

bool TOrcadTranslator::RunHostProcess(const std::string& command,
                                      const std::vector<std::pair<std::string, std::string>>& parameters) {
  std::string text;
  for (const auto& [name, value] : parameters) SetParameter(text, name, value);
  std::vector<char> buffer(ProcessBufferSize, '\0');
  // At most 4095 bytes are copied into the zero-filled buffer, so its last byte always remains as
  // the terminator; longer parameter text is cut there.
  std::memcpy(buffer.data(), text.data(), text.size() < buffer.size() - 1 ? text.size() : buffer.size() - 1);
  tarsel::IServerModule* context = nullptr;
  if (tarsel::IClient* client = Client()) {
    if (tarsel::IServerDocument* document = client->FindOpenDocument(fileName_.c_str())) {
      context = document->GetServerModule();
    }
  }
  // The process runs even when there is no client or the file is not open; its context is then
  // null.
  return RunProcess(command, buffer.data(), ProcessBufferSize, context);
}

// Translate pairs this with EndModify on both the accepted and the cancelled path, so the host
// gets the closing messages either way.
void TOrcadTranslator::BeginModify() {
  tarsel::Handle board = board_ ? board_->Handle : nullptr;
  PcbApi.PcbApi_EventRouter_SendMessage(0, 0, 14, nullptr);
  PcbApi.PcbApi_EventRouter_SendMessage(0, 0, 12, board);
  PcbApi.PcbApi_EventRouter_SendMessage(0, 0, 7, nullptr);
}

void TOrcadTranslator::EndModify() {
  tarsel::Handle board = board_ ? board_->Handle : nullptr;
  PcbApi.PcbApi_EventRouter_SendMessage(0, 0, 8, nullptr);
  PcbApi.PcbApi_EventRouter_SendMessage(0, 0, 10, nullptr);
  PcbApi.PcbApi_EventRouter_SendMessage(0, 0, 11, board);
}

void TOrcadTranslator::ZoomToDesign() {
  // Needs a loaded database and inchFactor_ already set, since the corners are sent as whole mils
  // and not as host units.
  TOrcadDbRec db(design_->GetDb()->Body());
  RunHostProcess("PCB:Zoom", {{"Location1.X", std::to_string(OrcadToWholeMils(db.BoardXMin()))},
                              {"Location1.Y", std::to_string(OrcadToWholeMils(db.BoardYMin()))},
                              {"Location2.X", std::to_string(OrcadToWholeMils(db.BoardXMax()))},
                              {"Location2.Y", std::to_string(OrcadToWholeMils(db.BoardYMax()))},
                              {"Action", "Area"}});
}

void TOrcadTranslator::RedrawDocument() {
  tarsel::IClient* client = Client();
  if (client == nullptr) return;
  tarsel::IServerDocument* document = client->FindOpenDocument(fileName_.c_str());
  if (document == nullptr) return;
  client->MakeDocumentCurrent(document);
  RunHostProcess("PCB:Zoom", {{"Action", "Redraw"}});
}

void TOrcadTranslator::SetBoardOrigin() {
  TOrcadDbRec db(design_->GetDb()->Body());
  // The passes have changed the board since the wrapper was last filled, so it is read again
  // before the write; otherwise older values could be written back along with the origin.
  board_->Synchronise(tarsel::SyncRead);
  board_->OriginX = ConvertCoord(db.OriginX());
  board_->OriginY = ConvertCoord(db.OriginY());
  board_->Synchronise(tarsel::SyncWrite);
}
