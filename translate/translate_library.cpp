// Library import: one library component per base footprint, either into the
// current library document or, for a list of footprint names, each into a
// new library document of its own.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "clientapi/client.h"
#include "common/helpers.h"
#include "mapping/user_translate.h"
#include "orcad/orcad_pcb.h"
#include "pcbmodel/board.h"
#include "pcbmodel/groups.h"
#include "pcbmodel/layers.h"
#include "pcbmodel/objects.h"
#include "pcbmodel/pcbapi_binding.h"
#include "translate/import_messages.h"
#include "translate/translator.h"

namespace {

// Turns each footprint without a base into a library component: a loose host component is built,
// its members are moved into a new library component, and the emptied one is destroyed.
// TranslateLibrary fills the open library and takes its options from a dialog.
// TranslateLibraryComponents makes a document per name and shows no dialog, so design and options
// must be set first, as AttachDialog does. Both run SetupLibrary and TranslateLayers before
// building, and both delete the default component once the footprints are in.
constexpr int ModalResultOK = 1;
constexpr int32_t NoComponent = -1;  // footprints are never mirrored in a library
constexpr const char DefaultLibraryComponent[] = "PCBComponent_1";

// A host coordinate as whole mils: the mils with three decimals, then
// rounded half to even.
std::string WholeMilsText(int32_t coord) {
  // 12.5 mils gives "12" and 13.5 gives "14"; the integer cast keeps decimals out of the text.
  return std::to_string(static_cast<int64_t>(std::nearbyint(CoordToMilsRounded(coord))));
}

// Three boxes are cleared as well as hidden, because the options are later taken from this same
// dialog; the colour box is hidden but keeps its state.
void HideLibraryOptions(TTranslateDialog& dialog) {
  dialog.LabelOptions->Visible = false;
  dialog.CheckBoxImportSolderMaskRule->Visible = false;
  dialog.CheckBoxImportSolderMaskRule->Checked = false;
  dialog.CheckBoxImportSolderPasteRules->Visible = false;
  dialog.CheckBoxImportSolderPasteRules->Checked = false;
  dialog.CheckBoxAllowViaUnderPad->Visible = false;
  dialog.CheckBoxAllowViaUnderPad->Checked = false;
  dialog.CheckBoxColorRules->Visible = false;
  dialog.BevelOptions->Visible = false;
  dialog.BevelDesignRules->Visible = false;
  dialog.LabelDesignRules->Visible = false;
}

}  // namespace

// Inch factor and board origin from the design's DB record; the board is written.
void TOrcadTranslator::SetupLibrary(TOrcadTranslator& t) {
  // The DB record must exist; both callers check for it first. The inch factor is set before the
  // origin is converted.
  TOrcadDbRec db(t.design_->GetDb()->Body());
  t.inchFactor_ = db.InchFactor();
  t.board_->OriginX = t.ConvertCoord(db.OriginX());
  t.board_->OriginY = t.ConvertCoord(db.OriginY());
  t.board_->Synchronise(SyncWrite);
}

bool TOrcadTranslator::TranslateLibrary() {
  if (board_ == nullptr || board_->IsLibrary == 0 || design_ == nullptr || design_->GetDb() == nullptr) return false;

  // Opened before the dialog is shown, so the cancelled path has to close it with EndModify too.
  BeginModify();
  auto dialog = std::make_unique<TTranslateDialog>(nullptr, design_);
  HideLibraryOptions(*dialog);
  if (dialog->ShowModal() != ModalResultOK) {
    ReportDialogClosed(*dialog);  // a stopped import says why, as a board's does
    dialog.reset();
    EndModify();
    return false;
  }
  // The options are copied out while the dialog still exists.
  SetOptions(TranslateOptionsOf(*dialog));
  dialog.reset();

  SetupLibrary(*this);
  TranslateLayers();

  int number = 0;
  for (const auto& record : design_->Footprints) {
    // Counted before the skip below, since texts refer to footprints by their position among all
    // of them: if the second of three has a base, the third is still number 3.
    ++number;
    currentComponent_ = NoComponent;
    TOrcadFootprintRec footprint(record->Body());
    if (footprint.BaseFootprint() != 0) continue;
    std::unique_ptr<TPcbComponent> component = BuildLibraryComponent(footprint, number);
    component->Layer = TopLayer;
    component->Synchronise(SyncWriteAll);
    component->Rotation = 0;
    component->X = board_->OriginX;
    component->Y = board_->OriginY;
    component->Synchronise(SyncWriteAll);
    PlaceInLibrary(*component, component->X, component->Y);
    // Its members now belong to the library component; the emptied
    // component was never added to a container.
    PcbApi.PcbApi_DestroyObject(component->Handle);
  }

  board_->Synchronise(SyncWrite);
  RunHostProcess("PCB:DeleteComponentFromLibrary", {{"FootPrint", DefaultLibraryComponent}});
  RunHostProcess("PCB:FirstComponent", {});
  EndModify();
  return true;
}

// Takes over the dialog's design, inch factor and options without showing it; a null dialog leaves
// the translator as it was.
void TOrcadTranslator::AttachDialog(TTranslateDialog* dialog) {
  if (dialog == nullptr) return;
  design_ = dialog->Design();
  if (design_ && design_->GetDb()) inchFactor_ = TOrcadDbRec(design_->GetDb()->Body()).InchFactor();
  SetOptions(TranslateOptionsOf(*dialog));
}

bool TOrcadTranslator::TranslateLibraryComponents(const std::vector<std::string>& names) {
  // The result says whether names were given, not whether a library was made.
  if (design_ == nullptr || design_->GetDb() == nullptr) return !names.empty();
  tarsel::IClient* client = Client();
  for (const std::string& name : names) {
    if (client == nullptr) break;
    tarsel::IServerDocument* document = client->CreateNewDocument("PCBLib", "PCBLib", name.c_str());
    // Without a new document the current board is someone else's: leave it alone.
    if (document == nullptr || document->GetDocumentHandle() == nullptr) continue;
    // Must come before the board handle is fetched, which is that of the current document.
    client->MakeDocumentCurrent(document);
    board_ = std::make_unique<TPcbBoard>(PcbApi.PcbApi_GetCurrentBoardHandle());
    board_->Synchronise(SyncRead);

    BeginModify();
    SetupLibrary(*this);
    TranslateLayers();

    int number = 0;
    for (const auto& record : design_->Footprints) {
      ++number;
      TOrcadFootprintRec footprint(record->Body());
      // The name must match exactly, case included; each base footprint bearing it gets a
      // component.
      if (footprint.BaseFootprint() != 0 || design_->GetName(footprint.Name()) != name) continue;
      currentComponent_ = NoComponent;
      std::unique_ptr<TPcbComponent> component = BuildLibraryComponent(footprint, number);
      component->Layer = TopLayer;
      component->Synchronise(SyncWriteAll);
      component->Rotation = 0;
      component->X = 0;
      component->Y = 0;
      component->Synchronise(SyncWriteAll);
      PlaceInLibrary(*component, 0, 0);
      PcbApi.PcbApi_DestroyObject(component->Handle);
    }

    RunHostProcess("PCB:DeleteComponentFromLibrary", {{"FootPrint", DefaultLibraryComponent}});
    EndModify();
    board_->Synchronise(SyncWriteAll);
    // Dropped before the next name, whose document brings a board of its own.
    board_.reset();
  }
  return !names.empty();
}

// The returned wrapper does not free the host component: the caller destroys its handle after
// PlaceInLibrary has moved the members out.
std::unique_ptr<TPcbComponent> TOrcadTranslator::BuildLibraryComponent(const TOrcadFootprintRec& footprint,
                                                                       int number) {
  auto component = std::make_unique<TPcbComponent>(PcbApi.PcbApi_CreateObject(ComponentObject));
  component->Synchronise(SyncRead);
  // The component's own name and comment are blanked; the texts added by AddLibraryTexts take
  // their place.
  for (tarsel::Handle handle : {component->NameText, component->CommentText}) {
    TPcbText text(handle);
    text.Synchronise(SyncRead);
    text.Text.Assign("", TextMax);
    text.Layer = TopOverlay;
    text.Synchronise(SyncWrite);
  }
  component->OptionByte1 = 0;
  component->OptionByte2 = 0;
  component->Pattern.Assign(design_->GetName(footprint.Name()), PatternMax);

  // Only the pad entries the body really holds; the loader reports a short body.
  const int32_t pads = footprint.PadsInBody();
  for (int32_t p = 1; p <= pads; ++p) {
    // Pad numbers start at 1 while the record's entries start at 0. The number is set before
    // BuildPad runs, and a pad that is not built still uses up its number.
    currentPad_ = p;
    std::unique_ptr<TPcbPad> pad = BuildPad(footprint.Pad(p - 1));
    if (pad == nullptr) continue;
    report_->AddImportEvent(iePad, pad->Handle);
    component->AddPrimitive(pad->Handle);
  }
  component->Layer = TopLayer;
  AddFootprintPrimitives(*component, number);
  AddLibraryTexts(*component, number);
  component->Synchronise(SyncWrite);
  return component;
}

// Adds the texts that belong to a footprint. The owner's sign tells the two sources apart: for
// footprint 3, owner -3 marks a footprint text and owner 3 a library text, and each source accepts
// its own text kinds.
void TOrcadTranslator::AddLibraryTexts(TPcbComponent& component, int number) {
  for (const TOrcadRecord* rec : LibraryTextsOf(number)) {
    TOrcadTextRec record(rec->Body());
    const int owner = record.Owner();
    const int kind = record.TextKind();
    const bool ofFootprint = owner == -number;
    const bool ofLibrary = number > 0 && owner == number;

    std::unique_ptr<TPcbText> text;
    if ((ofFootprint || ofLibrary) && kind == tkComponentName) {
      text = BuildText(record);
      // The placeholder is matched in any case, so "&comp" also becomes ".Designator", the host's
      // special string that shows the component's designator.
      if (Upper(text->Text.Str()) == "&COMP") text->Text.Assign(".Designator", TextMax);
      text->Synchronise(SyncWrite);
    } else if ((ofFootprint && kind == tkFootprintText) ||
               (ofLibrary && (kind == tkFree || kind == tkFootprintName || kind == tkComponentText))) {
      text = std::make_unique<TPcbText>(PcbApi.PcbApi_CreateObject(TextObject));
      text->Synchronise(SyncRead);
      FillText(*text, record);
      text->Synchronise(SyncWrite);
    } else if (ofLibrary && kind == tkValue) {
      text = BuildText(record);
      // Likewise, ".Comment" shows the component's comment.
      if (Upper(text->Text.Str()) == "&VALUE") text->Text.Assign(".Comment", TextMax);
      text->Synchronise(SyncWrite);
    }
    // Any other mix of owner and kind has made no text.
    if (text == nullptr) continue;

    const uint8_t layer = HostLayerOf(record.Layer());
    // A text whose layer has no host layer goes to the top overlay instead of being lost.
    text->Layer = layer == 0 ? TopOverlay : layer;
    text->Synchronise(SyncWrite);
    report_->AddImportEvent(ieComponentText, text->Handle);
    component.AddPrimitive(text->Handle);
  }
}

// Moves the members of a loose component into a new library component named after its pattern. The
// new one is created first so that the members added to the board land in it; the reference point
// is set last, in whole mils.
void TOrcadTranslator::PlaceInLibrary(TPcbComponent& component, int32_t x, int32_t y) {
  RunHostProcess("PCB:CreateComponent", {{"FootPrint", component.Pattern.Str()}});
  // Polygons too: a footprint's filled shapes and anti-copper areas.
  for (uint8_t kind : {ArcObject, PadObject, ViaObject, TrackObject, TextObject, FillObject, PolygonObject}) {
    ForEachHostObject(component.Handle, kind, [&](tarsel::Handle member) {
      report_->AddImportEvent(ieLibraryComponent, member);
      board_->AddObject(member);
      return true;
    });
  }
  RunHostProcess("PCB:SetComponentReference", {{"Location.X", WholeMilsText(x)}, {"Location.Y", WholeMilsText(y)}});
}
