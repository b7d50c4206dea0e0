// orcad-dump on designs written record by record: one line per record with
// its offset, kind, size, names and fields, the array entries below it, and
// a clear error where the framing breaks.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "maxwriter/max_builder.h"

namespace {

using fixture::MaxFileBuilder;

// Holds the result of one run of the tool. Status stays -1 when the process could not be started
// or did not exit by itself, so it matches none of the exit codes the tests expect (0, 1 and 2).
struct DumpRun {
  int Status = -1;
  std::vector<std::string> Lines;
};

// Runs orcad-dump with the arguments (paths of the test's own folder, no
// blanks or quotes), standard error joined to standard output.
DumpRun Dump(const std::string& args) {
  DumpRun run;
  // popen captures standard output alone; without the redirection, error messages would be missing
  // from Lines.
  const std::string command = std::string(ORCAD_DUMP_PATH) + " " + args + " 2>&1";
  FILE* out = popen(command.c_str(), "r");
  if (!out) return run;
  std::string text;
  char buffer[4096];
  // The pipe is read to its end before pclose, since closing it early would cut the listing short
  // and could end the tool with SIGPIPE.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
  const int status = pclose(out);
  // pclose gives a wait status, not the exit code: on Linux an exit with 2 arrives as 512, and
  // WEXITSTATUS turns it back into 2.
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream in(text);
  // getline adds no empty line after a final newline, so Lines.back() is the last text printed and
  // Lines.size() can be compared exactly.
  for (std::string line; std::getline(in, line);) run.Lines.push_back(line);
  return run;
}

// Builds the board that the listing tests share. The records refer to each other by number, and
// the expected lines quote numbers, sizes and names, so adding or reordering records here changes
// what both tests must expect.
MaxFileBuilder SmallBoard() {
  MaxFileBuilder b;
  b.Start({.inchFactor = 1.0 / 1000, .xMax = 1000, .yMax = 800});
  b.Names({"TOP", "T", "TOPLIB"}).Layer({.type = 1, .opposite = 2});
  b.Name("PAD60").ThruCode({.layers = {{1, {.left = 30, .below = 30, .right = 30, .above = 30, .shape = 2}}}});
  b.Names({"DIP2", "1", "2"}).Footprint({.pads = {{.x = 0, .y = 0}, {.x = 100, .y = 0}}});
  b.Names({"U1", "U1", "74HC00"}).Component({.x = 200, .y = 300, .sideFlags = 0x02, .footprint = 1});
  // The body is 40 bytes instead of 44, to bring out the "(expected 44)" remark.
  b.Name("GND").Net({.netFlags = 0x10, .size = 40});
  b.Connection({.component1 = 1,
                .component2 = 1,
                .pin1 = 1,
                .pin2 = 2,
                .net = 1,
                .vertices = {{.x = 200, .y = 300, .width = 20, .layer = 1}, {.x = 300, .y = 300, .via = 1}}});
  b.Note("a note");
  b.Name("OUTLINE").Obstacle({.width = 10, .layer = 1, .type = 4, .points = {{0, 0}, {1000, 0, 0, 16}, {1000, 800}}});
  // A kind the tool has no name for; its odd size of 3 also shows that the next record follows
  // without padding.
  b.Record(27, std::vector<uint8_t>{1, 2, 3});
  b.EndOfFile();
  return b;
}

TEST(OrcadDump, ListsEveryRecordWithItsFields) {
  fixture::TempDir dir;
  const std::string file = SmallBoard().WriteTo(dir.File("SMALL.MAX"));
  const DumpRun run = Dump(file);
  ASSERT_EQ(run.Status, 0);
  ASSERT_FALSE(run.Lines.empty());
  EXPECT_EQ(run.Lines[0],
            "000000 Header Kind (1) #1 size 44: HeaderName \"OrCAD INC., Layout Database V9.2.3\" MajorVersion 7 "
            "MinorVersion 3");
  // Gives the first line containing the part, or an empty string when there is none, which is why
  // comparing with "" checks presence.
  auto line = [&](const std::string& part) {
    for (const std::string& l : run.Lines)
      if (l.find(part) != std::string::npos) return l;
    return std::string();
  };
  // For an empty line, find gives npos and adding 1 wraps to 0, so the result is empty and the
  // comparison fails without an exception.
  auto after = [](const std::string& l) { return l.substr(l.find(' ') + 1); };  // without the offset
  EXPECT_EQ(after(line("Layer Kind")),
            "Layer Kind (6) #1 size 52 names \"TOP\" \"T\" \"TOPLIB\" position 0: LayerType 1 OppositeLayer 2 "
            "RoutingDirection 0 Rule1 0 Rule2 0 Rule3 0 Rule4 0 Rule5 0 Rule6 0");
  EXPECT_EQ(after(line("Name Kind (5) #4 ")), "Name Kind (5) #4 size 6 [3] \"PAD60\"");
  EXPECT_EQ(line("    layer 1:"), "    layer 1: Left 30 Below 30 Right 30 Above 30 Shape 2 Rotation 0");
  EXPECT_NE(line("Footprint Kind (8) #1 size 92 names \"DIP2\" \"1\" \"2\": PadCount 2 BaseFootprint 0"), "");
  // Pads are counted from 1, while vertices and points below are counted from 0: "vertex 1" is the
  // second one.
  EXPECT_EQ(line("    pad 2:"), "    pad 2: X 100 Y 0 ThruCode 1 Flags 0");
  EXPECT_NE(line("Component Kind (10) #1 size 60 names \"U1\" \"U1\" \"74HC00\": X 200 Y 300 PlaceFlags 0 "
                 "SideFlags 2 Footprint 1"),
            "");
  // A body of another size than its kind expects says so.
  EXPECT_NE(line("Net Kind (11) #1 size 40 (expected 44) names \"GND\": "), "");
  EXPECT_NE(line("Connection Kind (12) #1 size 76: Component1 1 Pin1 1 Component2 1 Pin2 2 Net 1 VertexCount 2"), "");
  EXPECT_EQ(line("    vertex 1:"), "    vertex 1: X 300 Y 300 Width 0 Via 1 Layer 0 VertexKind 0");
  EXPECT_NE(line("Note Kind (15) #1 size 7 [11] \"a note\""), "");
  EXPECT_EQ(line("    point 1:"), "    point 1: X 1000 Y 0 Width 0 PointKind 16");
  EXPECT_NE(line("Unknown Kind (27) #0 size 3"), "");
  EXPECT_NE(line("End Of File Kind (20) #1 size 44"), "");

  // Record lines follow the framing: each starts where the one before ends.
  long expected = 0;
  for (const std::string& l : run.Lines) {
    if (l.rfind("    ", 0) == 0) continue;
    // Offsets are printed in hexadecimal, sizes in decimal.
    const long offset = std::stol(l.substr(0, 6), nullptr, 16);
    EXPECT_EQ(offset, expected) << l;
    const size_t size = l.find(" size ");
    ASSERT_NE(size, std::string::npos) << l;
    // A record is a 4-byte header plus its body: the file header's 44 bytes put the next record at
    // 48, printed as 000030. Continuing from the printed offset keeps one wrong line from failing
    // all later ones.
    expected = offset + 4 + std::stol(l.substr(size + 6));
  }
  // Ending at the file's length shows that no record is left out at the end.
  EXPECT_EQ(expected, static_cast<long>(SmallBoard().Bytes().size()));
}

TEST(OrcadDump, ListsOneKindAndItsBodyBytes) {
  fixture::TempDir dir;
  const std::string file = SmallBoard().WriteTo(dir.File("SMALL.MAX"));
  const DumpRun run = Dump("--hex --kind 11 " + file);
  ASSERT_EQ(run.Status, 0);
  // 40 bytes make rows of 16, 16 and 8; the last starts at 0x20.
  ASSERT_EQ(run.Lines.size(), 4u);  // the net and its 40 bytes in rows of 16
  EXPECT_NE(run.Lines[0].find(" Net Kind (11) #1 size 40 (expected 44) names \"GND\""), std::string::npos);
  EXPECT_EQ(run.Lines[1].substr(0, 15), "          0000 ");
  EXPECT_NE(run.Lines[3].find("0020  00 00 00 00 00 00 00 00"), std::string::npos) << run.Lines[3];
}

// Where the framing breaks, the listing stops with the offset and the reason.
TEST(OrcadDump, NamesWhereTheFramingBreaks) {
  struct Case {
    const char* Name;
    MaxFileBuilder File;
    std::string Message;
  };
  MaxFileBuilder start;
  // The header alone fills 48 bytes, so each broken record starts at 000030. Each case extends its
  // own copy of this start.
  start.Header();
  std::vector<Case> cases;
  cases.push_back({"ShortBody", MaxFileBuilder(start).Truncated(11, 44, 10),
                   "orcad-dump: 000030: the body of 44 bytes runs past the end of the file"});
  cases.push_back({"BadHeader", MaxFileBuilder(start).RecordHeader(0, 12),
                   "orcad-dump: 000030: broken record header (kind 0, size 12)"});
  // With size -4, offset + 4 + size would lead back to the same record, so a reader that accepted
  // it would never advance.
  cases.push_back({"NegativeSize", MaxFileBuilder(start).RecordHeader(6, -4),
                   "orcad-dump: 000030: broken record header (kind 6, size -4)"});
  cases.push_back(
      {"ShortRecordHeader", MaxFileBuilder(start).Raw({6, 0}), "orcad-dump: 000030: 2 bytes left, no record header"});
  fixture::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const DumpRun run = Dump(c.File.WriteTo(dir.File(std::string(c.Name) + ".MAX")));
    EXPECT_EQ(run.Status, 1);
    ASSERT_FALSE(run.Lines.empty());
    // The error comes last, after the records read before the break.
    EXPECT_EQ(run.Lines.back(), c.Message);
    EXPECT_EQ(run.Lines.front().rfind("000000 Header Kind (1)", 0), 0u);
  }
  EXPECT_EQ(Dump(dir.File("MISSING.MAX")).Lines.back(), "orcad-dump: cannot open " + dir.File("MISSING.MAX"));
  // No file argument gives exit code 2, distinct from 1 for a broken file.
  EXPECT_EQ(Dump("").Status, 2);
}

}  // namespace
