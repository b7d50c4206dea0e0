// Texts and colours: the text builders shared by the component and library
// passes, the free text pass, the legend and the layer colours.
#include <cmath>
#include <cstdint>

#include "orcad/orcad_pcb.h"
#include "pcbmodel/board.h"
#include "pcbmodel/layers.h"
#include "pcbmodel/objects.h"
#include "pcbmodel/pcbapi_binding.h"
#include "report/report_manager.h"
#include "translate/translator.h"

namespace {

constexpr uint8_t TextMirrored = 0x01;
constexpr uint8_t TextNotFree = 0x40;
constexpr uint32_t ColourHidden = 0x10000000u;  // any of the top 4 bits set
constexpr int32_t ColourBits = 0x0FFFFFFF;

// Text heights are drawn at three quarters of the OrCAD height.
int32_t TextHeight(int32_t convertedHeight) {
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(convertedHeight) * 0.75));
}

}  // namespace

TPcbText* TOrcadTranslator::BuildText(const TOrcadTextRec& record) {
  auto* text = new TPcbText(PcbApi.PcbApi_CreateObject(TextObject));
  text->Synchronise(SyncRead);
  text->X = ConvertCoord(record.X());
  text->Y = ConvertCoord(record.Y());
  text->Height = TextHeight(ConvertCoord(record.Height()));
  text->Width = ConvertCoord(record.StrokeWidth());
  text->Rotation = record.Rotation() / 60.0;
  text->Layer = record.Layer() == 0 ? TopOverlay : HostLayerOf(record.Layer());
  if (record.TextFlags() & TextMirrored) text->TextFlag = 1;
  text->Text.Assign(record.String(), TextMax);
  text->Synchronise(SyncWrite);
  return text;
}

void TOrcadTranslator::FillText(TPcbText& text, const TOrcadTextRec& record) {
  text.Text.Assign(record.String(), TextMax);
  text.X = ConvertCoord(record.X());
  text.Y = ConvertCoord(record.Y());
  text.Rotation = record.Rotation() / 60.0;
  text.Width = ConvertCoord(record.StrokeWidth());
  text.Height = TextHeight(ConvertCoord(record.Height()));
  switch (record.Layer()) {
    case 1: text.Layer = TopOverlay; break;
    case 2: text.Layer = BottomOverlay; break;
    default: text.Layer = HostLayerOf(record.Layer()); break;
  }
  if (record.TextFlags() & TextMirrored) text.TextFlag = 1;
}

bool TOrcadTranslator::TranslateFreeTexts() {
  if (report_) report_->StartImportSection(12);
  for (const auto& rec : design_->Texts) {
    TOrcadTextRec record(rec->Body());
    if (record.TextKind() == 0 && record.Owner() == 0 && (record.TextFlags() & TextNotFree) == 0) {
      TPcbText* text = BuildText(record);
      if (report_) report_->AddImportEvent(12, text->Handle);
      board_->AddObject(text->Handle);
      delete text;
    }
    PcbApi.PcbApi_Percent_Update();
  }
  return true;
}

void TOrcadTranslator::AddLegend(int32_t x, int32_t y) {
  TPcbText text(PcbApi.PcbApi_CreateObject(TextObject));
  text.Synchronise(SyncRead);
  text.Text.Assign(".Legend", TextMax);
  text.X = x;
  text.Y = y;
  text.Layer = DrillDrawing;
  text.Synchronise(SyncWrite);
  board_->AddObject(text.Handle);
}

void TOrcadTranslator::ApplyColours() {
  for (const auto& rec : design_->Colors) {
    TOrcadColorRec record(rec->Body());
    const int32_t value = record.Value();
    const int32_t colour = value & ColourBits;
    if (!useOrcadColours_) {
      if (record.ColorKind() == 1) {
        const uint8_t layer = HostLayerOf(record.Layer());
        if (layer != 0) board_->SetLayerDisplayed(layer, static_cast<uint32_t>(value) < ColourHidden);
      }
      continue;
    }
    switch (record.ColorKind()) {
      case 0: board_->LayerColours[BackGroundLayer] = colour; break;
      case 1: {
        const uint8_t layer = HostLayerOf(record.Layer());
        if (layer != 0) {
          board_->SetLayerDisplayed(layer, static_cast<uint32_t>(value) < ColourHidden);
          board_->LayerColours[layer] = colour;
        }
        break;
      }
      case 2: board_->LayerColours[ViaHoleLayer] = colour; break;
      case 3: board_->LayerColours[PadHoleLayer] = colour; break;
      case 7: board_->LayerColours[HighlightLayer] = colour; break;
      case 9: board_->LayerColours[DRCErrorLayer] = colour; break;
      case 11: board_->LayerColours[GridColor1] = colour; break;
      default: break;
    }
  }
  board_->Synchronise(SyncWrite);
}
