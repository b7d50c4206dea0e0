// A large OrCAD Layout board of a chosen size, for benchmarks and stress
// runs: n components on a grid, each with its footprint and pads, nets that
// join neighbouring pads, routed connections with segments in every
// direction, arcs and vias, stubs to the ground plane, copper areas, texts
// and attributes.
//
//   fixture::MaxFileBuilder b = largedesign::Build({.components = 4000});
//   b.WriteTo("LARGE.MAX");
#pragma once

#include <cstddef>
#include <cstdint>

#include "maxwriter/max_builder.h"

namespace largedesign {

enum class Routing {
  Mixed,   // segments in all directions and in no particular order
  Sorted,  // every routed segment lies above and right of the one the
           // translator met before it: the duplicate filter's worst case
};

// Component, net and pin numbers are int16 in the file.
constexpr int MaxComponents = 32767;

struct Options {
  int components = 1000;
  Routing routing = Routing::Mixed;
  uint32_t seed = 1;
};

// What was written, by kind.
struct Counts {
  size_t components = 0, pads = 0, nets = 0, connections = 0, segments = 0, arcs = 0, vias = 0, obstacles = 0,
         texts = 0, attributes = 0;
};

// options.components is clamped to 1 .. MaxComponents.
fixture::MaxFileBuilder Build(const Options& options, Counts* counts = nullptr);

}  // namespace largedesign
