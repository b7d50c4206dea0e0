// A plain single-stroke font of straight lines, for the texts the export must
// draw as shapes (a text on a plane, whose letters are cut out of the plane's
// copper). Its own design, in the manner of Layout's plotted letters: round
// shapes are octagons with their corners cut by 1 or 2 units.
#pragma once

#include <vector>

namespace kicad {

struct GlyphPoint {
  int x, y;
};

// The strokes of one character, each a polyline, on a grid 8 units wide
// (x 0..8) and 12 units high (y 0 baseline .. 12 cap height, y up). Lowercase
// letters stand on an x-height of 8, with ascenders to 12 and descenders down
// to -4; "_" lies at -2. Every printable ASCII character 0x21..0x7E has
// strokes; the space, control characters, DEL and everything above 0x7E
// (Latin-1 letters included) are empty. Dots are strokes one unit long.
const std::vector<std::vector<GlyphPoint>>& GlyphStrokes(unsigned char c);

}  // namespace kicad
