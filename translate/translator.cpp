// The translation sequence of a board import: the dialog, the options it
// gives, the board set-up and the passes in their binding order.
#include "translate/translator.h"

#include <memory>
#include <string>
#include <vector>

#include "mapping/user_translate.h"
#include "orcad/orcad_pcb.h"
#include "pcbmodel/board.h"
#include "pcbmodel/pcbapi_binding.h"
#include "tarsel/types.h"
#include "translate/import_messages.h"

namespace {

constexpr int ModalResultOK = 1;

// The board's editor window is repainted and pending messages are let
// through at the two points where the host may redraw. The editor of this
// host draws nothing on screen and runs no message queue of its own, so
// there is nothing to repaint or dispatch.
void LetHostRepaint() {}

}  // namespace

bool TOrcadTranslator::Translate() {
  if (design_ == nullptr || design_->GetDb() == nullptr) return false;

  // The zoom converts the board's extent, so the inch factor is needed first.
  inchFactor_ = TOrcadDbRec(design_->GetDb()->Body()).InchFactor();
  ZoomToDesign();
  BeginModify();
  const size_t total = design_->Layers.size() + design_->Components.size() + design_->Nets.size() +
                       design_->Connections.size() + design_->Obstacles.size() + design_->Texts.size();
  const tarsel::ShortString caption("Translating " + fileName_ + " (OrCAD-PCB)");
  PcbApi.PcbApi_Percent_Init(&caption, static_cast<int32_t>(total));

  auto dialog = std::make_unique<TTranslateDialog>(nullptr, design_);
  dialog->SetFileNameLabel(fileName_);
  bool accepted = dialog->ShowModal() == ModalResultOK;
  if (accepted) {
    LetHostRepaint();
    SetOptions(TranslateOptionsOf(*dialog));
    dialog.reset();
    SetupBoard();
    TranslateLayers();
    TranslateNets();
    TranslateComponents();
    TranslateObstacles();
    TranslateConnections();
    TranslateFreeTexts();
    SetBoardOrigin();
    LetHostRepaint();
  } else {
    ReportDialogClosed(*dialog);
    dialog.reset();
  }

  PcbApi.PcbApi_Percent_Finish();
  EndModify();
  RedrawDocument();
  return accepted;
}

// Why the import stopped when the dialog closed without "OK": closed while
// "OK" still refuses unmapped layers, the import stopped for them and nobody
// chose to cancel it.
void TOrcadTranslator::ReportDialogClosed(const TTranslateDialog& dialog) {
  const std::vector<std::string> refused = dialog.RefusedLayers();
  if (refused.empty())
    report_->AddImportError(ixUserCancel);
  else
    report_->AddUnmappedLayersError(refused);
}

void TOrcadTranslator::SetOptions(const TTranslateOptions& options) {
  options_ = options;
  orcadLayerOfCount_ = -1;  // OrcadLayerOf's answers are made again from the new map
  report_->SetDetailLevels(options_.DetailLevel, options_.ViewErrors, options_.ViewWarnings, options_.ViewEvents);
}

void TOrcadTranslator::SetupBoard() {
  TOrcadDbRec db(design_->GetDb()->Body());
  inchFactor_ = db.InchFactor();
  SetupRules();
  AddLegend(ConvertCoord(db.LegendX()), ConvertCoord(db.LegendY()));
  board_->MeasurementUnit = options_.BoardUnits;
  board_->GridUnit1 = options_.BoardUnits;
  board_->GridUnit2 = options_.BoardUnits;
  board_->GridUnit3 = options_.BoardUnits;
  board_->GridValue1 = ConvertCoord(db.GridSetting5());
  board_->GridValue2 = ConvertCoord(db.GridSetting3());
  board_->GridValue5 = ConvertCoord(db.GridSetting1());
  board_->GridValue6 = ConvertCoord(db.GridSetting2());
  board_->Synchronise(SyncWrite);
}
