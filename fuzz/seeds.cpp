// Writes the seed corpus of the load fuzzer: small designs built with the
// fixture writer, complete and broken.
#include <cstdio>
#include <string>

#include "maxwriter/max_builder.h"

using fixture::MaxFileBuilder;

// Builds seven small designs with MaxFileBuilder and writes them as seed-0.max to seed-6.max into
// the folder given as the only argument; any other argument count prints the usage and returns 2.
// The first design chains many record types up to the end of file, and the others each depart from
// that in one respect.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  std::string folder = argv[1];
  int n = 0;
  // Captures n by reference, so files are numbered in the order of the put calls; a design
  // inserted in the middle renumbers those after it.
  auto put = [&](const MaxFileBuilder& b) { b.WriteTo(folder + "/seed-" + std::to_string(n++) + ".max"); };

  MaxFileBuilder full;
  full.Header().Name("").Db({.xMax = 6000, .yMax = 5000}).NetClass().Name("P").Parameter();
  full.Names({"TOP", "T", "L"}).Layer().Name("T1").ThruCode({.layers = {{1, {.left = 5, .right = 5}}}});
  full.Names({"FP", "1", "2"}).Footprint({.pads = {{}, {.x = 100}}});
  full.Names({"PK", "1", "A", "2", "B"}).Package({.pins = {{}, {}}});
  full.Names({"U1", "x", "v"}).Component().Name("GND").Net();
  full.Connection({.net = 1, .vertices = {{.layer = 1}, {.x = 50, .via = 1, .layer = 1}}});
  full.Name("O").Obstacle({.points = {{}, {.x = 10}}}).Name("L").Text({.text = "T"}).Note("note");
  full.Color({.value = 255}).Names({"a", "b", "c", "d"}).Host().Name("BOTTOM");
  full.Attribute({.kind = 19, .majorKind = 10, .minorKind = 22, .majorId = 1}).Name("E").Error();
  full.Pin().SpareVia().ObstacleInstance().UntranslatedAttribute(22).EndOfFile();
  put(full);

  MaxFileBuilder truncated;
  truncated.Header().Db().Name("X").Truncated(11, 44, 7);
  put(truncated);
  MaxFileBuilder noEnd;
  noEnd.Header().Db().Name("A").Layer();
  put(noEnd);
  MaxFileBuilder bad;
  // Eight raw bytes follow, matching the 8 given to RecordHeader.
  bad.Header().Db().RecordHeader(0, 8).Raw({1, 2, 3, 4, 5, 6, 7, 8}).EndOfFile();
  put(bad);
  MaxFileBuilder version;
  version.Header({.major = 501}).EndOfFile();
  put(version);
  MaxFileBuilder layerFirst;
  // Swaps the order used by the other seeds, where Db directly follows the header.
  layerFirst.Header().Layer().Db().EndOfFile();
  put(layerFirst);
  MaxFileBuilder counts;
  // The counts contradict the lists: 2000 pads with one given, -3 pins, 9 vertices and 30000
  // points with none given.
  counts.Header().Db().Name("F").Footprint({.pads = {{}}, .padCount = 2000}).Package({.pinCount = -3});
  counts.Connection({.vertexCount = 9}).Obstacle({.pointCount = 30000}).EndOfFile();
  put(counts);
  return 0;
}
