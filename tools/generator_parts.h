// Pieces the design generators share (make-demo and the large design): the
// layer table's positions, pad shapes as OrCAD numbers them, a pad shape
// box and a footprint under construction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "maxwriter/max_builder.h"

namespace generator {

// Layer positions of the generated layer table.
enum Layer : uint8_t {
  kConn = 0,
  kTop,
  kBottom,
  kGnd,
  kPower,
  kSmTop,
  kSmBot,
  kSpTop,
  kSpBot,
  kSsTop,
  kSsBot,
  kAsyTop,
  kAsyBot,
  kDrlDwg,
  kDrill,
  kLayerCount
};

// Pad shapes as OrCAD numbers them.
constexpr uint8_t kShapeRound = 1, kShapeSquare = 2, kShapeOval = 5;

// A pad shape of the given width and height, moved dx to the right.
inline fixture::PadShapeFields Box(int32_t width, int32_t height, uint8_t shape, int32_t dx = 0) {
  return {.left = width / 2 - dx, .below = height / 2, .right = width / 2 + dx, .above = height / 2, .shape = shape};
}

// A footprint's name and pads, and the footprint it derives from (0: none).
struct Footprint {
  std::string name;
  std::vector<fixture::PadFields> pads;
  int16_t base = 0;
};

}  // namespace generator
