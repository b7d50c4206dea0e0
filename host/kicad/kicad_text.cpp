// Texts as the KiCad files write them: host text (Latin-1) turned UTF-8,
// quoted and escaped.
#include <cmath>
#include <cstdio>

#include "host/kicad/kicad_stroke_font.h"
#include "host/kicad/kicad_writer.h"

namespace kicad {

std::string Utf8(std::string_view host) {
  std::string out;
  for (char ch : host) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xc0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  return out;
}

std::string SafeName(std::string_view name, bool forFile) {
  std::string out;
  for (char ch : name) {
    auto c = static_cast<unsigned char>(ch);
    const bool bad = c < 0x20 || c == 0x7f || ch == ':' || ch == '/' || ch == '\\' ||
                     (forFile && (ch == '*' || ch == '?' || ch == '"' || ch == '<' || ch == '>' || ch == '|'));
    out += bad ? '_' : ch;
  }
  if (out.empty() || out == "." || out == "..") out = "_" + out;
  return out;
}

std::string Quoted(std::string_view hostText) {
  std::string s = "\"";
  for (char ch : Utf8(hostText)) {
    switch (ch) {
      case '"':
        s += "\\\"";
        break;
      case '\\':
        s += "\\\\";
        break;
      case '\n':
        s += "\\n";
        break;
      case '\r':
        s += "\\r";
        break;
      case '\t':
        s += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(ch) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(ch));
          s += buf;
        } else {
          s += ch;
        }
    }
  }
  return s + "\"";
}

// Layout draws a text of height h (the host's) on a grid of h / 13.5: capitals
// 12 units high on a baseline 5 units above the text's point, each character
// 8 units times the aspect ratio wide, the first one unit (times the aspect
// ratio) past the point, one character every 9 units times the aspect ratio
// plus twice the stroke width (measured on its plots, and the extent box each
// text record holds agrees). KiCad's stroke font, justified left and bottom,
// draws capitals as high as its size on a baseline 0.0476 of it above the
// point, the first character centred 0.5238 of its width plus 0.65 of the
// stroke past it, one character about every width (1.0476 of it for "H",
// 0.98 for digits). KiCad's text takes Layout's capital height and pitch, and
// its point moves so that the characters' centres and baseline fall on
// Layout's.
namespace {

// Layout's grid for a text: its unit, the characters' aspect ratio and the
// pitch from one character to the next.
struct LayoutGrid {
  double unit, aspect, pitch;
};

LayoutGrid GridOf(const Text& t) {
  const double unit = t.height / 13.5, aspect = t.extra1 > 0 ? t.extra1 / 100.0 : 1.0;
  return {unit, aspect, 9.0 * aspect * unit + 2.0 * t.width};
}

}  // namespace

TextPlacement LayoutTextPlacement(const Text& t, bool mirror) {
  const LayoutGrid g = GridOf(t);
  TextPlacement place;
  place.sizeY = static_cast<int32_t>(std::llround(12.0 * g.unit));
  place.sizeX = static_cast<int32_t>(std::llround(g.pitch));
  const double along = 5.0 * g.aspect * g.unit - (0.5238 * place.sizeX + 0.65 * t.width);
  const double up = 5.0 * g.unit - 0.0476 * place.sizeY;
  const Pt shift = Rotate({mirror ? -along : along, up}, t.rotation);
  place.at = {t.x + shift.x, t.y + shift.y};
  return place;
}

std::vector<std::pair<Pt, Pt>> TextStrokes(const Text& t) {
  std::vector<std::pair<Pt, Pt>> out;
  const LayoutGrid g = GridOf(t);
  const std::string text = t.text.str();
  for (size_t i = 0; i < text.size(); ++i) {
    const double left = g.unit * g.aspect + g.pitch * static_cast<double>(i);
    auto place = [&](GlyphPoint q) {
      const Pt p = Rotate({left + q.x * g.unit * g.aspect, (5 + q.y) * g.unit}, t.rotation);
      return Pt{t.x + p.x, t.y + p.y};
    };
    for (const auto& stroke : GlyphStrokes(static_cast<unsigned char>(text[i])))
      for (size_t k = 1; k < stroke.size(); ++k) out.emplace_back(place(stroke[k - 1]), place(stroke[k]));
  }
  return out;
}

}  // namespace kicad
