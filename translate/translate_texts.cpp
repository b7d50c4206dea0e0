// Texts and colours: the text builders shared by the component and library
// passes, the free text pass, the legend and the layer colours.
#include <cmath>
#include <cstdint>

#include "orcad/orcad_pcb.h"
#include "pcbmodel/board.h"
#include "pcbmodel/layers.h"
#include "pcbmodel/objects.h"
#include "pcbmodel/pcbapi_binding.h"
#include "translate/import_messages.h"
#include "translate/translator.h"

namespace {

constexpr uint8_t TextMirrored = 0x01;
// A text with this bit set is passed over by the free text pass.
constexpr uint8_t TextNotFree = 0x40;
constexpr uint32_t ColourHidden = 0x10000000u;  // any of the top 4 bits set
// Clears the four bits that mark a layer hidden, so 0x100000FF gives colour 0xFF on a hidden
// layer.
constexpr int32_t ColourBits = 0x0FFFFFFF;

// Text heights are drawn at three quarters of the OrCAD height.
int32_t TextHeight(int32_t convertedHeight) {
  // Ties round to even under the default rounding mode: 10 gives 7.5 and becomes 8, while 6 gives
  // 4.5 and becomes 4.
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(convertedHeight) * 0.75));
}

// The characters' aspect ratio (percent), kept in the text's first extra
// value; 0 where the record holds none that makes sense (read as 100).
int32_t AspectOf(const TOrcadTextRec& record) {
  const int16_t aspect = record.AspectRatio();
  return aspect > 0 && aspect <= 1000 ? aspect : 0;
}

}  // namespace

// Mirroring swaps the layer number first, so the overlay choice sees the opposite side: a filled
// mirrored text on layer 1 whose opposite is 2 lands on BottomOverlay. An unfilled text takes
// layers 1 and 2 through HostLayerOf, and only layer 0 falls back to TopOverlay.
uint8_t TOrcadTranslator::TextLayerOf(const TOrcadTextRec& record, bool filled, bool mirrored) const {
  int layer = record.Layer();
  if (mirrored) {
    const TOrcadRecord* layerRecord = design_->GetLayer(layer);
    const uint8_t opposite = layerRecord ? TOrcadLayerRec(layerRecord->Body()).OppositeLayer() : 0;
    // Without a layer record, or with an opposite of 0, the text stays on its own layer even when
    // mirrored.
    if (opposite != 0) layer = opposite;
  }
  if (filled) {
    if (layer == 1) return TopOverlay;
    if (layer == 2) return BottomOverlay;
    return HostLayerOf(layer);
  }
  return layer == 0 ? TopOverlay : HostLayerOf(layer);
}

namespace {

int32_t MirroredX(int32_t x, bool mirrored) {
  // Negating as unsigned avoids signed overflow for the smallest 32-bit value, which comes back
  // unchanged.
  return mirrored ? static_cast<int32_t>(0u - static_cast<uint32_t>(x)) : x;
}

// A mirrored copy of a mirrored text reads the right way round again.
void SetMirrorFlag(TPcbText& text, const TOrcadTextRec& record, bool mirrored) {
  const bool flagged = (record.TextFlags() & TextMirrored) != 0;
  // Unequal flags set the mirror and two true ones clear it. When both are false the field is left
  // alone, so whatever the text already held survives.
  if (flagged != mirrored) {
    text.TextFlag = 1;
  } else if (mirrored) {
    text.TextFlag = 0;
  }
}

}  // namespace

// The read before the assignments loads the new object's own values, so fields not set here keep
// them through the final write. The text is not put on the board; that is left to the caller.
std::unique_ptr<TPcbText> TOrcadTranslator::BuildText(const TOrcadTextRec& record, bool mirrored) {
  auto text = std::make_unique<TPcbText>(PcbApi.PcbApi_CreateObject(TextObject));
  text->Synchronise(SyncRead);
  text->X = MirroredX(ConvertCoord(record.X()), mirrored);
  text->Y = ConvertCoord(record.Y());
  text->Height = TextHeight(ConvertCoord(record.Height()));
  text->Width = ConvertCoord(record.StrokeWidth());
  // The record counts in sixtieths, so 5400 becomes 90; the floating divisor keeps fractions.
  text->Rotation = record.Rotation() / 60.0;
  text->Layer = TextLayerOf(record, false, mirrored);
  text->ExtraValue1 = AspectOf(record);
  SetMirrorFlag(*text, record, mirrored);
  text->Text.Assign(record.String(), TextMax);
  text->Synchronise(SyncWrite);
  return text;
}

// Fills a text the caller already holds and, unlike BuildText, does not synchronise it, so the
// caller must write it to the host afterwards. It also asks for the filled layer mapping, which
// sends layers 1 and 2 to the overlays.
void TOrcadTranslator::FillText(TPcbText& text, const TOrcadTextRec& record, bool mirrored) {
  text.Text.Assign(record.String(), TextMax);
  text.X = MirroredX(ConvertCoord(record.X()), mirrored);
  text.Y = ConvertCoord(record.Y());
  text.Rotation = record.Rotation() / 60.0;
  text.Width = ConvertCoord(record.StrokeWidth());
  text.Height = TextHeight(ConvertCoord(record.Height()));
  text.Layer = TextLayerOf(record, true, mirrored);
  text.ExtraValue1 = AspectOf(record);
  SetMirrorFlag(text, record, mirrored);
}

bool TOrcadTranslator::TranslateFreeTexts() {
  report_->StartImportSection(isText);
  for (const auto& rec : design_->Texts) {
    TOrcadTextRec record(rec->Body());
    // A text on a layer that is not imported is not made.
    if (record.TextKind() == tkFree && record.Owner() == 0 && (record.TextFlags() & TextNotFree) == 0 &&
        TextLayerOf(record, false) != 0) {
      std::unique_ptr<TPcbText> text = BuildText(record);
      report_->AddImportEvent(ieText, text->Handle);
      board_->AddObject(text->Handle);
    }
    // Counted for skipped texts too, so progress follows the number of records.
    PcbApi.PcbApi_Percent_Update();
  }
  return true;
}

// The position is used without ConvertCoord, so it must already be in host units.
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

// With UseOrcadColours off, only the visibility of layers is taken over and the board's colours
// stay as they are. Records are applied in order, so a later one for the same layer wins.
void TOrcadTranslator::ApplyColours() {
  for (const auto& rec : design_->Colors) {
    TOrcadColorRec record(rec->Body());
    const int32_t value = record.Value();
    const int32_t colour = value & ColourBits;
    if (!options_.UseOrcadColours) {
      if (record.ColorKind() == 1) {
        const uint8_t layer = HostLayerOf(record.Layer());
        // The unsigned cast matters: a value with its top bit set is negative as int32_t and would
        // otherwise pass as displayed. Layer 0 means there is no host layer to change.
        if (layer != 0) board_->SetLayerDisplayed(layer, static_cast<uint32_t>(value) < ColourHidden);
      }
      continue;
    }
    switch (record.ColorKind()) {
      case 0:
        board_->LayerColours[BackGroundLayer] = colour;
        break;
      case 1: {
        const uint8_t layer = HostLayerOf(record.Layer());
        if (layer != 0) {
          board_->SetLayerDisplayed(layer, static_cast<uint32_t>(value) < ColourHidden);
          // A hidden layer still receives its colour, ready for when it is shown.
          board_->LayerColours[layer] = colour;
        }
        break;
      }
      case 2:
        board_->LayerColours[ViaHoleLayer] = colour;
        break;
      case 3:
        board_->LayerColours[PadHoleLayer] = colour;
        break;
      case 7:
        board_->LayerColours[HighlightLayer] = colour;
        break;
      case 9:
        board_->LayerColours[DRCErrorLayer] = colour;
        break;
      case 11:
        board_->LayerColours[GridColor1] = colour;
        break;
      default:
        break;
    }
  }
  // One write after the loop carries the changes of both modes to the host.
  board_->Synchronise(SyncWrite);
}
