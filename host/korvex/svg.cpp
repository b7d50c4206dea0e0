// Rendering a document as SVG, one group per layer in the board's colours,
// lower layers first. Coordinates are written in mils with the y axis turned
// upward, as the board is seen from above.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>

#include "tarsel/types.h"
#pragma GCC visibility push(default)
#include "host/korvex/korvex.h"
#pragma GCC visibility pop
#include "host/korvex/model.h"

namespace korvex {

namespace {

// Turns the arc angles, stored in degrees, into the radians that std::cos and std::sin take.
constexpr double kDegToRad = std::numbers::pi / 180.0;

// Prints three decimals, then strips zeros from the right: 1.5 goes from "1.500" to "1.5", and 100
// from "100.000" to "100". The decimal point is always printed, so the stripping stops there and
// never eats zeros of the integer part.
std::string Num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  // A tiny negative such as -0.0004 prints as "-0.000" and is stripped to "-0".
  if (s == "-0") s = "0";
  return s;
}

// Red sits in the lowest byte, so 0x0000ff becomes "#ff0000". The masks hold each part to two
// digits, which makes the result exactly seven characters plus the terminator, the full size of
// buf.
std::string Colour(int32_t c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
  return buf;
}

// Host text is ANSI (Latin-1 here); XML wants UTF-8 without control characters.
std::string XmlText(std::string_view s) {
  std::string out;
  for (char ch : s) {
    // Where char is signed, bytes from 0x80 up are negative; without the cast they would pass the
    // c < 0x20 test and come out as '?'.
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        if (c < 0x20 || c == 0x7f)
          out += '?';
        else if (c < 0x80)
          out += ch;
        else {
          // A Latin-1 byte equals its code point, so two UTF-8 bytes are enough: 0xe9 gives 0xc3
          // 0xa9.
          out += static_cast<char>(0xc0 | (c >> 6));
          out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
  }
  return out;
}

// Drawing order: the far side first, then the inner layers, the near side,
// and the holes on top of everything.
std::vector<int> DrawOrder() {
  // Lists each code from 0 to 82 exactly once. Run writes only the layers named here, so a code
  // left out would lose its shapes without any error, and one listed twice would be painted twice.
  std::vector<int> order;
  for (int l = 57; l <= 72; ++l) order.push_back(l);
  for (int l : {55, 73, 56, 38, 36, 34, 32}) order.push_back(l);
  for (int l = 31; l >= 2; --l) order.push_back(l);
  for (int l = 39; l <= 54; ++l) order.push_back(l);
  for (int l : {1, 74, 35, 37, 33, 75, 76, 77, 78, 79, 80, 0, 81, 82}) order.push_back(l);
  return order;
}

// Serves one rendering. Run gathers the objects, fixes the origin and hairline width from their
// bounds, lets Draw append each shape to the text of its layer, and then joins those texts in
// drawing order. Draw depends on minX_, maxY_ and thin_, so it must not run before they are set.
// The document is held by reference and has to outlive the renderer.
class Renderer {
 public:
  explicit Renderer(const Document& d) : d_(d) {}

  std::string Run() {
    Gather();
    Box b;
    for (Object* o : objects_) b.Include(BoundsOf(*o));
    // With nothing to draw, a square of 1000 mils stands in, so that the page still has a sensible
    // size.
    if (b.Empty()) b = Box{0, 0, 1000 * Mil, 1000 * Mil};
    const int64_t margin = 50 * Mil;
    minX_ = b.x1 - margin;
    // The upper edge is kept, not the lower one, because Y measures downward from it.
    maxY_ = b.y2 + margin;
    // Host units become mils here, 10000 to one. Bounds 1000 mils wide give w = 1100 with the
    // margin on both sides.
    double w = (b.x2 - b.x1 + 2 * margin) / 1e4, h = (b.y2 - b.y1 + 2 * margin) / 1e4;
    // The longer side becomes 1600 pixels while the viewBox stays in mils, so the shapes need no
    // scaling of their own.
    double scale = 1600.0 / std::max(w, h);
    // Hairlines are 1/800 of the longer side, which is 2 pixels at the nominal size whatever the
    // size of the board.
    thin_ = std::max(w, h) / 800.0;

    std::string s;
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(w * scale) + "\" height=\"" + Num(h * scale) +
         "\" viewBox=\"0 0 " + Num(w) + " " + Num(h) + "\">\n";
    s += "<title>" + XmlText(d_.fileName) + "</title>\n";
    // SVG paints in document order, so the background must come before the layer groups.
    s += "<rect x=\"0\" y=\"0\" width=\"" + Num(w) + "\" height=\"" + Num(h) + "\" fill=\"" +
         Colour(d_.layers[76].colour) + "\"/>\n";
    // Objects arrive with their layers mixed. All of them are drawn into the per-layer texts
    // before the first group is written.
    for (Object* o : objects_) Draw(*o);
    for (int l : DrawOrder()) {
      auto it = layers_.find(l);
      if (it == layers_.end()) continue;
      // Code 0 has no colour of its own here and is shown in white.
      int32_t c = l >= 1 && l <= MaxLayer ? d_.layers[l].colour : 0xffffff;
      // Shapes inherit fill and stroke from the group and override only what they don't want.
      // Opacity acts on the finished group, so overlapping shapes of one layer don't build up
      // while lower layers still show through.
      s += "<g id=\"layer-" + std::to_string(l) + "\" data-name=\"" + XmlText(LayerDisplayName(l)) + "\" fill=\"" +
           Colour(c) + "\" stroke=\"" + Colour(c) + "\" opacity=\"0.85\">\n";
      s += it->second;
      s += "</g>\n";
    }
    s += "</svg>\n";
    return s;
  }

 private:
  // A library shows just its current component, or nothing if there is none. Otherwise the
  // components come first and the free primitives after them, so free ones paint over component
  // parts on the same layer.
  void Gather() {
    auto take = [&](const KindLists& lists) {
      std::vector<Object*> v;
      for (auto& list : lists)
        for (Object* o : list)
          if (IsPrimitiveKind(o->kind)) v.push_back(o);
      // The lists are separated by kind; sorting by placeSeq brings back one sequence across
      // kinds, which decides what covers what within a layer.
      std::sort(v.begin(), v.end(), [](Object* a, Object* b) { return a->placeSeq < b->placeSeq; });
      objects_.insert(objects_.end(), v.begin(), v.end());
    };
    auto component = [&](const Component* c) {
      take(c->members);
      // Option bytes 1 and 2: designator and comment shown.
      if (c->optionByte1) objects_.push_back(c->nameText);
      if (c->optionByte2) objects_.push_back(c->commentText);
    };
    if (d_.kind == DocumentKind::Library) {
      if (d_.current) component(d_.current);
      return;
    }
    for (Object* c : d_.objects[kComponent]) component(static_cast<Component*>(c));
    take(d_.objects);
  }

  double X(double x) const { return (x - minX_) / 1e4; }
  // The flip happens here: with bounds from 0 to 1000 mils and the 50 mil margin, the top edge
  // lands at 50 and the bottom edge at 1050.
  double Y(double y) const { return (maxY_ - y) / 1e4; }
  // For lengths, which have no origin to subtract; a negative size counts by its magnitude.
  static double L(double v) { return std::abs(v) / 1e4; }
  std::string P(double x, double y) const { return Num(X(x)) + " " + Num(Y(y)); }
  // Creates the layer's text on first use, so even a shape that is then skipped for zero size
  // leaves an empty group behind.
  std::string& On(int layer) { return layers_[layer]; }

  // The angle is negated because a positive SVG rotation turns clockwise on screen. The pivot is
  // given in page coordinates, and the leading space lets the result follow other attributes
  // directly.
  std::string Rotate(double degrees, double x, double y) const {
    if (degrees == 0) return "";
    return " transform=\"rotate(" + Num(-degrees) + " " + Num(X(x)) + " " + Num(Y(y)) + ")\"";
  }

  // Appends a pad-like shape centred on x, y, with sizes in host units. Codes 2, 3 and 4 give
  // rectangle, octagon and rounded rectangle; any other code gives a circle, or a pill when the
  // sides differ.
  void Shape(std::string& g, uint8_t shape, double x, double y, double w, double h, double rot) {
    w = L(w), h = L(h);
    if (w <= 0 || h <= 0) return;
    double cx = X(x), cy = Y(y), m = std::min(w, h);
    // The tag is left open so that a case can add its corner radius; tr closes it and therefore
    // has to come last.
    std::string rect = "<rect x=\"" + Num(cx - w / 2) + "\" y=\"" + Num(cy - h / 2) + "\" width=\"" + Num(w) +
                       "\" height=\"" + Num(h) + "\"";
    std::string tr = Rotate(rot, x, y) + " stroke=\"none\"/>\n";
    switch (shape) {
      case 2:
        g += rect + tr;
        break;
      case 3: {  // regular octagon for a square pad
        // 0.2929 is about 1 - 1/sqrt(2). A square of side 100 loses 29.29 at each corner, leaving
        // straight edges and diagonals of about 41.42 alike.
        double c = m * 0.2929, hw = w / 2, hh = h / 2;
        const double pts[8][2] = {{-hw + c, -hh}, {hw - c, -hh}, {hw, -hh + c}, {hw, hh - c},
                                  {hw - c, hh},   {-hw + c, hh}, {-hw, hh - c}, {-hw, -hh + c}};
        g += "<polygon points=\"";
        for (int i = 0; i < 8; ++i) g += (i ? " " : "") + Num(cx + pts[i][0]) + "," + Num(cy + pts[i][1]);
        g += "\"" + tr;
        break;
      }
      case 4:
        g += rect + " rx=\"" + Num(m / 4) + "\"" + tr;
        break;
      default:
        if (w == h)
          g += "<circle cx=\"" + Num(cx) + "\" cy=\"" + Num(cy) + "\" r=\"" + Num(w / 2) + "\"" + tr;
        else
          g += rect + " rx=\"" + Num(m / 2) + "\"" + tr;
        break;
    }
  }

  // Both hole layers come last in DrawOrder, which keeps holes visible above the copper. A size of
  // zero or less means no hole.
  void Hole(int layer, double x, double y, double size) {
    if (size <= 0) return;
    On(layer) +=
        "<circle cx=\"" + Num(X(x)) + "\" cy=\"" + Num(Y(y)) + "\" r=\"" + Num(L(size) / 2) + "\" stroke=\"none\"/>\n";
  }

  void Draw(const Object& o) {
    switch (o.kind) {
      case kTrack: {
        auto& t = static_cast<const Track&>(o);
        On(t.layer) += "<line x1=\"" + Num(X(t.x)) + "\" y1=\"" + Num(Y(t.y)) + "\" x2=\"" + Num(X(t.x2)) + "\" y2=\"" +
                       Num(Y(t.y2)) + "\" stroke-width=\"" + Num(L(t.width)) + "\" stroke-linecap=\"round\"/>\n";
        break;
      }
      case kArc: {
        auto& a = static_cast<const Arc&>(o);
        double r = std::abs(1.0 * a.radius);
        double s = std::fmod(a.startAngle, 360.0), e = std::fmod(a.endAngle, 360.0);
        // The sweep runs counter-clockwise from start to end: 270 to 90 gives -180, raised to 180.
        // Angles 0 and 360 both reduce to 0 and become a full turn.
        double sweep = e - s;
        while (sweep <= 0) sweep += 360.0;
        std::string stroke = "\" fill=\"none\" stroke-width=\"" + Num(L(a.width)) + "\" stroke-linecap=\"round\"/>\n";
        // An SVG arc whose end points coincide draws nothing, so a full turn needs a circle
        // element.
        if (sweep >= 360.0 - 1e-9) {
          On(a.layer) += "<circle cx=\"" + Num(X(a.x)) + "\" cy=\"" + Num(Y(a.y)) + "\" r=\"" + Num(L(r)) + stroke;
          break;
        }
        double sx = a.x + r * std::cos(s * kDegToRad), sy = a.y + r * std::sin(s * kDegToRad);
        double ex = a.x + r * std::cos(e * kDegToRad), ey = a.y + r * std::sin(e * kDegToRad);
        // Counter-clockwise on the board is clockwise once y points down.
        On(a.layer) += "<path d=\"M " + P(sx, sy) + " A " + Num(L(r)) + " " + Num(L(r)) + " 0 " +
                       (sweep > 180.0 ? "1" : "0") + " 0 " + P(ex, ey) + stroke;
        break;
      }
      case kVia: {
        auto& v = static_cast<const Via&>(o);
        // Shape 1 with equal sides takes the default case and comes out as a circle.
        Shape(On(v.layer), 1, v.x, v.y, v.size, v.size, 0);
        Hole(ViaHoleLayer, v.x, v.y, v.holeSize);
        break;
      }
      case kPad: {
        auto& p = static_cast<const Pad&>(o);
        // Only pads on the bottom layer use the bottom shape and size; pads on any other layer,
        // multi-layer ones included, show their top side.
        bool bottom = p.layer == BottomLayer;
        Shape(On(p.layer), bottom ? p.botShape : p.topShape, p.x, p.y, bottom ? p.botX : p.topX,
              bottom ? p.botY : p.topY, p.rotation);
        Hole(PadHoleLayer, p.x, p.y, p.holeSize);
        break;
      }
      case kFill: {
        auto& f = static_cast<const Fill&>(o);
        // The factor 1.0 moves the sum into double before adding, so it can't overflow or lose the
        // half. The corners may come in either order, hence std::abs on the sizes below.
        double cx = (1.0 * f.x + f.x2) / 2, cy = (1.0 * f.y + f.y2) / 2;
        Shape(On(f.layer), 2, cx, cy, std::abs(1.0 * f.x2 - f.x), std::abs(1.0 * f.y2 - f.y), f.rotation);
        break;
      }
      case kText: {
        auto& t = static_cast<const Text&>(o);
        if (t.text.empty()) break;
        On(t.layer) += "<text x=\"" + Num(X(t.x)) + "\" y=\"" + Num(Y(t.y)) +
                       "\" font-family=\"monospace\" font-size=\"" + Num(L(t.height) * 1.2) + "\" stroke=\"none\"" +
                       Rotate(t.rotation, t.x, t.y) + ">" + XmlText(t.text.str()) + "</text>\n";
        break;
      }
      case kPolygon:
      case kBoardOutline: {
        auto& p = static_cast<const Polygon&>(o);
        if (p.segments.size() < 2) break;
        std::string pts;
        for (auto& s : p.segments) pts += (pts.empty() ? "" : " ") + Num(X(s.X)) + "," + Num(Y(s.Y));
        // The element closes itself, so the last vertex need not repeat the first. A board outline
        // is left unfilled; a polygon is filled faintly.
        On(p.layer) += "<polygon points=\"" + pts + "\" fill-opacity=\"" + (o.kind == kPolygon ? "0.3" : "0") +
                       "\" stroke-width=\"" + Num(thin_) + "\"/>\n";
        break;
      }
      case kConnection: {
        auto& c = static_cast<const FromTo&>(o);
        // Connections go to layer 75 and not to any layer of their own.
        On(75) += "<line x1=\"" + Num(X(c.x)) + "\" y1=\"" + Num(Y(c.y)) + "\" x2=\"" + Num(X(c.x2)) + "\" y2=\"" +
                  Num(Y(c.y2)) + "\" stroke-width=\"" + Num(thin_) + "\"/>\n";
        break;
      }
      default:
        break;
    }
  }

  const Document& d_;
  // Borrowed pointers; nothing is freed here.
  std::vector<Object*> objects_;
  std::map<int, std::string> layers_;
  int64_t minX_ = 0, maxY_ = 0;
  double thin_ = 1;
};

}  // namespace

bool SaveSvg(const Document* document, const std::string& path, std::string* error) {
  if (!document) {
    if (error) *error = "no document";
    return false;
  }
  // The text is complete in memory before the writer is called, which also reports its own failure
  // through error.
  std::string text = Renderer(*document).Run();
  return WriteDocumentText(text, path, error);
}

}  // namespace korvex
