// make-large-design: writes a large OrCAD Layout board for benchmarks and
// stress runs.
//
//   make-large-design N OUTPUT.MAX [--sorted] [--seed S]
//
// N components on a grid with footprints, pads, nets, routed connections
// (segments in every direction, arcs, vias, ground stubs), copper areas,
// texts and attributes. --sorted writes every routed segment above and right
// of the one before it, the worst case of the translator's duplicate filter.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "large_design.h"

int main(int argc, char** argv) {
  largedesign::Options options;
  const char* output = nullptr;
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sorted") == 0) {
      options.routing = largedesign::Routing::Sorted;
    } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      options.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (positional == 0) {
      options.components = std::atoi(argv[i]);
      ++positional;
    } else if (positional == 1) {
      output = argv[i];
      ++positional;
    } else {
      positional = 99;
    }
  }
  if (positional != 2 || options.components < 1 || options.components > largedesign::MaxComponents) {
    std::fprintf(stderr, "usage: make-large-design N OUTPUT.MAX [--sorted] [--seed S]  (1 <= N <= %d)\n",
                 largedesign::MaxComponents);
    return 2;
  }
  largedesign::Counts counts;
  const fixture::MaxFileBuilder design = largedesign::Build(options, &counts);
  if (design.WriteTo(output).empty()) {
    std::fprintf(stderr, "make-large-design: cannot write %s\n", output);
    return 1;
  }
  std::printf(
      "%s: %zu bytes, %zu records: %zu components, %zu pads, %zu nets, %zu connections, "
      "%zu segments, %zu arcs, %zu vias, %zu obstacles, %zu texts, %zu attributes\n",
      output, design.Bytes().size(), design.RecordCount(), counts.components, counts.pads, counts.nets,
      counts.connections, counts.segments, counts.arcs, counts.vias, counts.obstacles, counts.texts, counts.attributes);
  return 0;
}
