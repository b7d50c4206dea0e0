// Writes a board and a library whose names hold what a KiCad file must quote
// (quotes, backslashes, line breaks, tabs, Latin-1 letters, the characters a
// library name or a file name cannot hold), made through the editor's own
// functions as the importer makes them, and exports both for KiCad; the
// names go to names.json (UTF-8) for check_kicad_export.py to compare.
//
// usage: kicad_fixture FOLDER
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "host/kicad/kicad_export.h"
#include "tests/host/korvex/korvex_fixture.h"

using namespace korvex_test;

namespace {

// Maps each Latin-1 byte to the code point of the same value, so one byte gives at most two. For
// 0xe9, the top two bits give 0xc3 and the low six give 0xa9.
std::string Utf8(const std::string& latin1) {
  std::string out;
  for (unsigned char c : latin1) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xc0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  return out;
}

std::string Json(const std::vector<std::string>& list) {
  std::string s = "[";
  for (size_t i = 0; i < list.size(); ++i) {
    s += i ? ", \"" : "\"";
    // The unsigned type matters: as a signed char, a UTF-8 byte of 0x80 or more would be negative
    // and fall into the control character branch. Here such bytes pass through unescaped.
    for (unsigned char c : Utf8(list[i])) {
      if (c == '"' || c == '\\')
        s += '\\', s += static_cast<char>(c);
      else if (c < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        s += buf;
      } else
        s += static_cast<char>(c);
    }
    s += "\"";
  }
  return s + "]";
}

// Reads the text's data first, so that the write hands back the fields not set here as they were
// read.
void SetText(Handle text, const std::string& value, int32_t x, int32_t y) {
  TextData t;
  ExchangeText(kRead, text, t);
  t.text.Assign(value), t.x = x, t.y = y, t.height = 50 * kMil, t.width = 8 * kMil;
  ExchangeText(kWrite, text, t);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kicad_fixture FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::vector<std::string> nets = {"Q\"uote", "Back\\slash", "Line\nBreak", "Tab\there",
                                         "Caf\xe9", "(paren) x",   "A:B/C"};
  // A hex escape takes in every hex digit that follows it, so the character after one must not be
  // 0-9 or a-f; here it is V, t or the closing quote.
  const std::vector<std::string> texts = {"REF \"1\"", "Value\\2", "Two\nlines", "\xb5V \xe9t\xe9", "((x))"};
  const std::vector<std::string> pads = {"1\"", "\\", "\xe9", "a b"};

  korvex::Document* board = korvex::CreateDocument(korvex::DocumentKind::Board, "Names.PcbDoc");
  korvex::SetCurrentDocument(board);
  Handle b = korvex::BoardHandleOf(board);
  // Runs parallel to nets: the pads and tracks below find their net by index, so there may be no
  // more pads than nets.
  std::vector<Handle> netHandles;
  for (const std::string& n : nets) netHandles.push_back(MakeNet(b, n));
  Handle comp = PcbApi_CreateObject(9);
  ComponentData cd;
  // The read supplies the handles of the name and comment texts, which SetText then fills in
  // through those handles.
  ExchangeComponent(kRead, comp, cd);
  SetText(cd.nameText, texts[0], 0, 100 * kMil);
  SetText(cd.commentText, texts[1], 0, 200 * kMil);
  cd.pattern.Assign("Odd:\"Pattern\"/1");
  cd.option1 = cd.option2 = 1;
  ExchangeComponent(kWrite, comp, cd);
  for (size_t i = 0; i < pads.size(); ++i) {
    Handle p = MakePad(comp, static_cast<int32_t>(i) * 100 * kMil, 0, pads[i]);
    PcbApi_AddObjectToContainer(netHandles[i], p);
  }
  PcbApi_AddObjectToContainer(b, comp);
  // The first two texts went to the component. The cast comes before the minus because negating a
  // size_t would wrap; the rows land at -200, -300 and -400 mil.
  for (size_t i = 2; i < texts.size(); ++i) {
    Handle t = PcbApi_CreateObject(5);
    SetText(t, texts[i], 0, -static_cast<int32_t>(i) * 100 * kMil);
    PcbApi_AddObjectToContainer(b, t);
  }
  // Gives every net a track, also the last three, which have no pad.
  for (size_t i = 0; i < nets.size(); ++i) {
    Handle t = MakeTrack(b, 1, 0, -1000 * kMil - static_cast<int32_t>(i) * 50 * kMil, 500 * kMil,
                         -1000 * kMil - static_cast<int32_t>(i) * 50 * kMil);
    PcbApi_AddObjectToContainer(netHandles[i], t);
  }
  MakeTrack(b, 3, 0, -2000 * kMil, 500 * kMil, -2000 * kMil);  // three copper layers: KiCad wants an even count
  std::string error;
  if (!kicad::ExportBoard(*board, folder + "/Names.kicad_pcb", &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }

  // A library whose footprint names meet on one file name.
  korvex::Document* library = korvex::CreateDocument(korvex::DocumentKind::Library, "Names.PcbLib");
  korvex::SetCurrentDocument(library);
  Handle lb = korvex::BoardHandleOf(library);
  const std::vector<std::string> footprints = {"A/B", "A:B", "a_b", "Caf\xe9 \"x\""};
  std::vector<int> padsPer;
  for (size_t i = 0; i < footprints.size(); ++i) {
    std::string parameters = "FootPrint=" + footprints[i];
    korvex::RunProcess("PCB:CreateComponent", parameters);
    // Footprint i gets i + 1 pads, so the counts 1, 2, 3 and 4 tell the footprints apart without
    // their names.
    for (size_t k = 0; k <= i; ++k) MakePad(lb, static_cast<int32_t>(k) * 100 * kMil, 0, std::to_string(k + 1));
    padsPer.push_back(static_cast<int>(i) + 1);
  }
  // Added last, so the list reads 1, 2, 3, 4, 0 and does not follow the library's order.
  padsPer.push_back(0);  // the library's first component, "PCBComponent_1", holds nothing
  if (!kicad::ExportLibrary(*library, folder + "/Names.pretty", &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // An ofstream creates no folder, so FOLDER must exist by now.
  std::ofstream out(folder + "/names.json", std::ios::binary);
  // The bracket opened here is closed by the final literal of the output below.
  std::string pads1 = "[";
  for (size_t i = 0; i < padsPer.size(); ++i) pads1 += (i ? ", " : "") + std::to_string(padsPer[i]);
  out << "{\"nets\": " << Json(nets) << ", \"texts\": " << Json(texts) << ", \"pads\": " << Json(pads)
      << ", \"footprints\": " << padsPer.size() << ", \"padsPerFootprint\": " << pads1 << "]}\n";
  korvex::CloseAllDocuments();
  return out ? 0 : 1;
}
