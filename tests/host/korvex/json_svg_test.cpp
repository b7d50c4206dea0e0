// Saving: deterministic JSON that names objects by numbered ids, never by
// handle; SVG that a stock renderer accepts.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "host/korvex/model.h"
#include "korvex_fixture.h"
#include "support/document_json.h"
#include "support/file_size_limit.h"

namespace korvex_test {
namespace {

using document_json::Json;

class SaveTest : public EditorTest {
 protected:
  // A small board with something of every kind the importer makes.
  void BuildSample() {
    Handle board = NewBoard("C:\\Designs\\Sample.PcbDoc");
    Handle gnd = MakeNet(board, "GND");
    Handle sig = MakeNet(board, "SIG\"1\"");
    Handle comp = PcbApi_CreateObject(9);
    ComponentData cd;
    ExchangeComponent(kRead, comp, cd);
    TextData name;
    ExchangeText(kRead, cd.nameText, name);
    name.text.Assign("U1"), name.x = -20 * kMil, name.y = 120 * kMil, name.height = 50 * kMil;
    ExchangeText(kWrite, cd.nameText, name);
    cd.pattern.Assign("DIP4");
    ExchangeComponent(kWrite, comp, cd);
    const uint8_t shapes[] = {1, 2, 3, 4};
    for (int i = 0; i < 4; ++i) {
      Handle p = MakePad(comp, i * 100 * kMil, 0, std::to_string(i + 1), 74, shapes[i], 60 * kMil);
      PcbApi_AddObjectToContainer(i % 2 ? sig : gnd, p);
    }
    Handle oval = MakePad(comp, 150 * kMil, 60 * kMil, "5", 1, 1, 0);
    PadData od;
    ExchangePad(kRead, oval, od);
    od.tx = 80 * kMil, od.ty = 30 * kMil, od.hole = 0, od.rotation = 30;
    ExchangePad(kWrite, oval, od);
    MakeTrack(comp, 33, -30 * kMil, -40 * kMil, 330 * kMil, -40 * kMil, 8 * kMil);
    PcbApi_AddObjectToContainer(board, comp);
    cd.x = 500 * kMil, cd.y = 500 * kMil;
    ExchangeComponent(kWriteAll, comp, cd);

    Handle t = MakeTrack(board, 1, 500 * kMil, 500 * kMil, 800 * kMil, 800 * kMil, 12 * kMil);
    PcbApi_AddObjectToContainer(gnd, t);
    MakeTrack(board, 32, 600 * kMil, 500 * kMil, 600 * kMil, 900 * kMil, 20 * kMil);
    MakeArc(board, 1, 800 * kMil, 700 * kMil, 100 * kMil, 0, 90, 10 * kMil);
    MakeArc(board, 33, 300 * kMil, 300 * kMil, 50 * kMil, 0, 360, 5 * kMil);
    MakeVia(board, 800 * kMil, 800 * kMil, 40 * kMil);
    Handle fill = PcbApi_CreateObject(6);
    uint16_t fl = 0, sw = 0;
    uint8_t layer = 32, sb = 0;
    Handle n = nullptr, c = nullptr, poly = nullptr;
    int32_t x = 900 * kMil, y = 300 * kMil, x2 = 1000 * kMil, y2 = 350 * kMil;
    double rot = 15;
    PcbApi_QueryFill(kWrite, fill, &fl, &sw, &layer, &n, &sb, &c, &x, &y, &x2, &y2, &poly, &rot);
    PcbApi_AddObjectToContainer(board, fill);
    Handle pg = PcbApi_CreateObject(10);
    uint8_t o2 = 0, o3 = 0, tf = 1, hs = 1, o5 = 0, o1 = 0, player = 1;
    int32_t h1 = 0, h2 = 0, v3 = 0, count = 4;
    tarsel::PolygonSegment seg[4] = {};
    const int32_t pts[4][2] = {{1100, 400}, {1400, 400}, {1400, 700}, {1100, 700}};
    for (int i = 0; i < 4; ++i) seg[i].X = pts[i][0] * kMil, seg[i].Y = pts[i][1] * kMil;
    PcbApi_QueryPolygon(kWrite, pg, &fl, &sw, &player, &gnd, &sb, &o2, &o3, &tf, &h1, &h2, &hs, &o5, &v3, &o1, &count,
                        seg);
    PcbApi_AddObjectToContainer(board, pg);
    Handle text = PcbApi_CreateObject(5);
    TextData td;
    ExchangeText(kRead, text, td);
    std::string caf = "Caf\xe9 <1> & \"2\"";
    td.text.Assign(caf), td.x = 100 * kMil, td.y = 900 * kMil, td.height = 60 * kMil;
    ExchangeText(kWrite, text, td);
    PcbApi_AddObjectToContainer(board, text);
    Handle unplaced = MakeVia(nullptr, 0, 0);  // made, joined to its net, never placed
    PcbApi_AddObjectToContainer(sig, unplaced);
    Handle cls = PcbApi_CreateClassObjectEx(1);
    ShortString member("U1");
    PcbApi_AddMemberToClass(cls, &member);
    PcbApi_AddObjectToContainer(board, cls);
    PcbApi_EventRouter_SendMessage(0, 0, 12, board);
    std::string params = "Action=Redraw";
    korvex::RunProcess("PCB:Zoom", params);
  }

  std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
};

TEST_F(SaveTest, SameDocumentSameBytes) {
  BuildSample();
  std::string dir = ::testing::TempDir();
  std::string error;
  ASSERT_TRUE(korvex::SaveJson(doc_, dir + "/korvex_a.json", &error)) << error;
  ASSERT_TRUE(korvex::SaveJson(doc_, dir + "/korvex_b.json", &error)) << error;
  std::string a = Read(dir + "/korvex_a.json");
  EXPECT_EQ(a, Read(dir + "/korvex_b.json"));
  EXPECT_EQ(a, korvex::ToJson(doc_));
  // The same building steps on a fresh editor (other handles) give the same bytes.
  korvex::CloseAllDocuments();
  MakeTrack(nullptr, 1, 0, 0, 1, 1);  // shifts every handle that follows
  BuildSample();
  EXPECT_EQ(korvex::ToJson(doc_), a);
  EXPECT_FALSE(korvex::SaveJson(doc_, dir + "/no/such/folder/x.json", &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(SaveTest, SavingAnotherDocumentInBetweenChangesNoId) {
  BuildSample();
  const std::string a = korvex::ToJson(doc_);
  korvex::Document* other = korvex::CreateDocument(korvex::DocumentKind::Board, "C:\\Designs\\Other.PcbDoc");
  for (int i = 0; i < 40; ++i) MakeTrack(korvex::BoardHandleOf(other), 1, i * kMil, 0, i * kMil, 5 * kMil);
  const std::string b = korvex::ToJson(other);
  Json parsed = document_json::Parse(b);
  ASSERT_FALSE(parsed.is_discarded());
  // The other document numbers its own objects from 1: 8 rules, then 40 tracks.
  std::vector<int64_t> ids = document_json::Ids(parsed);
  ASSERT_EQ(ids.size(), 48u);
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], int64_t(i + 1));
  EXPECT_EQ(korvex::ToJson(doc_), a);
  EXPECT_EQ(korvex::ToJson(other), b);
}

// Made as one string and saved in blocks by another thread, more of them
// than are ever on their way at once: the same bytes.
TEST_F(SaveTest, ALargeDocumentIsSavedPieceByPieceWithTheSameBytes) {
  BuildSample();
  Handle board = korvex::BoardHandleOf(doc_);
  for (int i = 0; i < 30000; ++i) MakeTrack(board, 1, i * kMil, 0, i * kMil, 50 * kMil);
  const std::string whole = korvex::ToJson(doc_);
  ASSERT_GT(whole.size(), 9u << 20) << "the document must span many written pieces";
  std::string dir = ::testing::TempDir();
  std::string error;
  ASSERT_TRUE(korvex::SaveJson(doc_, dir + "/korvex_large.json", &error)) << error;
  EXPECT_TRUE(Read(dir + "/korvex_large.json") == whole);
}

// A disk that fills part way through a save of several pieces: the save
// fails with the system's reason and the older file stays as it was.
TEST_F(SaveTest, ALargeSaveThatRunsOutOfSpaceKeepsTheOldFile) {
  BuildSample();
  Handle board = korvex::BoardHandleOf(doc_);
  for (int i = 0; i < 6000; ++i) MakeTrack(board, 1, i * kMil, 0, i * kMil, 50 * kMil);
  const std::string path = ::testing::TempDir() + "/korvex_full.json";
  {
    std::ofstream old(path, std::ios::binary | std::ios::trunc);
    old << "old";
  }
  std::string error;
  bool savedOk;
  {
    // A file size limit past the first piece makes a later one fail, as a full disk does.
    FileSizeLimit limit((1u << 20) + 1000);
    ASSERT_TRUE(limit.Set());
    savedOk = korvex::SaveJson(doc_, path, &error);
  }
  EXPECT_FALSE(savedOk);
  EXPECT_EQ(error, "File too large");
  EXPECT_EQ(Read(path), "old");
}

// A folder of its own for a test's files, removed afterwards.
class Folder {
 public:
  Folder() {
    std::string pattern = ::testing::TempDir() + "/korvex_blocksXXXXXX";
    path_ = ::mkdtemp(pattern.data());
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
};

// Blocks of every size, filled again as soon as they are handed back while
// the writing thread may still be at earlier ones: the file holds every
// byte in the order handed on, past the writeback step of 8 MiB.
TEST_F(SaveTest, BlocksHandedOnReachTheFileInOrderWhateverTheirSizes) {
  constexpr size_t kBlock = korvex::DocumentBlocks::BlockSize;
  const size_t sizes[] = {kBlock, 1, kBlock - 1, 3 * kBlock + 7, 0, 12345, kBlock, 2};
  Folder folder;
  std::string expected;
  std::string error;
  const bool saved = korvex::WriteDocumentFile(
      folder / "blocks.json",
      [&](korvex::DocumentBlocks& blocks) {
        std::string block(kBlock, '\0');
        for (size_t round = 0; expected.size() <= (16u << 20); ++round)
          for (size_t i = 0; i < std::size(sizes); ++i) {
            const size_t size = sizes[i];
            if (block.size() < size) block.resize(size);
            const char mark = static_cast<char>('a' + (round * std::size(sizes) + i) % 26);
            for (size_t b = 0; b < size; ++b) block[b] = static_cast<char>(mark + (b % 7 == 6));
            expected.append(block, 0, size);
            ASSERT_TRUE(blocks.Put(block, size));
            ASSERT_GE(block.size(), kBlock);
            std::fill(block.begin(), block.end(), '#');  // the block handed back is the maker's own
          }
      },
      &error);
  ASSERT_TRUE(saved) << error;
  ASSERT_GT(expected.size(), 16 * kBlock);
  ASSERT_GT(expected.size(), 16u << 20);
  EXPECT_TRUE(Read(folder / "blocks.json") == expected);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"blocks.json"});
}

// A write that fails in the writing thread: the maker learns of it within a
// few blocks, the save fails with the system's reason, the temporary file is
// gone and the older file stays as it was.
TEST_F(SaveTest, AWriteThatFailsInTheWritingThreadFailsTheSave) {
  constexpr size_t kBlock = korvex::DocumentBlocks::BlockSize;
  Folder folder;
  const std::string path = folder / "full.json";
  {
    std::ofstream old(path, std::ios::binary | std::ios::trunc);
    old << "old";
  }
  int accepted = 0;
  std::string error;
  bool savedOk;
  {
    FileSizeLimit limit(kBlock + 1000);  // the second block fails, as on a full disk
    ASSERT_TRUE(limit.Set());
    savedOk = korvex::WriteDocumentFile(
        path,
        [&](korvex::DocumentBlocks& blocks) {
          std::string block(kBlock, 'x');
          while (accepted < 1000 && blocks.Put(block, block.size())) ++accepted;
          EXPECT_EQ(block.size(), kBlock) << "a refused block stays with its maker";
        },
        &error);
  }
  EXPECT_FALSE(savedOk);
  EXPECT_EQ(error, "File too large");
  EXPECT_GE(accepted, 2);
  EXPECT_LE(accepted, 8) << "the maker goes on only while blocks are on their way";
  EXPECT_EQ(Read(path), "old");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"full.json"});
}

// Every byte, escaped or copied in runs, in a text longer than the pieces
// the file is written in: the file and the text are the same bytes, and read
// back as the host's Latin-1 characters.
TEST_F(SaveTest, EveryByteOfALongTextIsWrittenAndReadBack) {
  std::string name, expected;
  for (int round = 0; name.size() < (3u << 19); ++round)
    for (int b = 0; b < 256; ++b) {
      for (int run = 0; run < round % 5; ++run) name += 'a', expected += 'a';
      name += static_cast<char>(b);
      if (b < 0x80) {
        expected += static_cast<char>(b);
      } else {
        expected += static_cast<char>(0xc0 | (b >> 6));
        expected += static_cast<char>(0x80 | (b & 0x3f));
      }
    }
  doc_ = korvex::CreateDocument(korvex::DocumentKind::Board, name);
  const std::string whole = korvex::ToJson(doc_);
  EXPECT_TRUE(document_json::AllAscii(whole));
  ASSERT_GT(whole.size(), 2u << 20) << "the text must span several written pieces";
  Json parsed = document_json::Parse(whole);
  ASSERT_FALSE(parsed.is_discarded());
  EXPECT_TRUE(parsed["fileName"].get<std::string>() == expected);
  EXPECT_NE(whole.find(R"(\u0000\u0001)"), std::string::npos);
  EXPECT_NE(whole.find(R"(\t\n\u000b\u000c\r)"), std::string::npos);
  EXPECT_NE(whole.find(R"( !\"#)"), std::string::npos);
  EXPECT_NE(whole.find(R"([\\])"), std::string::npos);
  EXPECT_NE(whole.find(R"(~\u007f\u0080)"), std::string::npos);
  std::string dir = ::testing::TempDir();
  std::string error;
  ASSERT_TRUE(korvex::SaveJson(doc_, dir + "/korvex_bytes.json", &error)) << error;
  EXPECT_TRUE(Read(dir + "/korvex_bytes.json") == whole);
}

TEST_F(SaveTest, JsonIsValidAndNamesObjectsByNumberedIds) {
  BuildSample();
  const std::string text = korvex::ToJson(doc_);
  EXPECT_TRUE(document_json::AllAscii(text));
  Json doc = document_json::Parse(text);
  ASSERT_FALSE(doc.is_discarded());
  // Ids run 1, 2, 3 ... in the order of writing: no handle ever shows.
  // 2 nets, 1 class, 8 rules, the component with 2 texts and 6 members,
  // 8 free primitives, 1 unplaced via.
  const std::vector<int64_t> ids = document_json::Ids(doc);
  ASSERT_EQ(ids.size(), size_t{2 + 1 + 8 + 1 + 2 + 6 + 8 + 1});
  for (size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(ids[i], int64_t(i + 1));

  EXPECT_EQ(doc["format"], "korvex-document");
  EXPECT_EQ(doc["kind"], "board");
  EXPECT_EQ(doc["fileName"], "C:\\Designs\\Sample.PcbDoc");
  ASSERT_EQ(doc["layers"].size(), 82u);
  Json& top = doc["layers"][0];
  EXPECT_EQ(top["code"], 1);
  EXPECT_EQ(top["name"], "TopLayer");
  EXPECT_EQ(top["displayName"], "Top Layer");
  EXPECT_EQ(top["colour"], "#ff0000");
  EXPECT_EQ(document_json::Find(doc["layers"], "code", 39)["planeNet"], "(No Net)");
  EXPECT_EQ(doc["layerStack"], Json::array({1, 32}));

  Json gnd = document_json::Find(doc["nets"], "name", "GND");
  ASSERT_TRUE(gnd.is_object());
  EXPECT_TRUE(document_json::Find(doc["nets"], "name", "SIG\"1\"").is_object());
  EXPECT_EQ(doc["classes"][0]["members"], Json::array({"U1"}));

  Json clearance = document_json::Find(doc["rules"], "ruleName", "Clearance");
  EXPECT_EQ(clearance["values"]["clearance"], 100000);
  EXPECT_EQ(document_json::Find(doc["rules"], "ruleName", "SolderMaskExpansion")["values"]["expansion"], 40000);

  // The component moved by (500, 500) mil with its members.
  ASSERT_EQ(doc["components"].size(), 1u);
  Json& comp = doc["components"][0];
  EXPECT_EQ(comp["designator"], "U1");
  EXPECT_EQ(comp["pattern"], "DIP4");
  EXPECT_EQ(comp["x"], 500 * kMil);
  EXPECT_EQ(comp["y"], 500 * kMil);
  std::vector<Json> pads = document_json::OfKind(comp["primitives"], "Pad");
  ASSERT_EQ(pads.size(), 5u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pads[i]["name"], std::to_string(i + 1));
    EXPECT_EQ(pads[i]["x"], (500 + i * 100) * kMil) << i;
    EXPECT_EQ(pads[i]["y"], 500 * kMil) << i;
    EXPECT_EQ(pads[i]["net"], i % 2 ? document_json::Find(doc["nets"], "name", "SIG\"1\"")["id"] : gnd["id"]);
    EXPECT_EQ(pads[i]["netName"], i % 2 ? "SIG\"1\"" : "GND");
  }
  std::vector<Json> ownTracks = document_json::OfKind(comp["primitives"], "Track");
  ASSERT_EQ(ownTracks.size(), 1u);
  EXPECT_EQ(ownTracks[0]["x1"], 470 * kMil);
  EXPECT_EQ(ownTracks[0]["y1"], 460 * kMil);

  // The saved text is the host's Latin-1, read back as the same characters.
  std::vector<Json> texts = document_json::OfKind(doc["primitives"], "Text");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]["text"], "Caf\u00e9 <1> & \"2\"");

  ASSERT_EQ(doc["events"].size(), 1u);
  EXPECT_EQ(doc["events"][0]["code"], 12);
  EXPECT_EQ(doc["events"][0]["board"], "this");
  ASSERT_EQ(doc["processes"].size(), 1u);
  EXPECT_EQ(doc["processes"][0]["name"], "PCB:Zoom");
  EXPECT_EQ(doc["processes"][0]["parameters"], "Action=Redraw");
  EXPECT_EQ(doc["board"]["view"]["redraws"], 1);
  ASSERT_EQ(doc["unplacedNetMembers"].size(), 1u);
  EXPECT_EQ(doc["unplacedNetMembers"][0]["kind"], "Via");
}

// Integers of every width and sign, and doubles whole and not, small and
// large: each is written as its shortest exact text (the doubles as
// std::to_chars gives them) and reads back as itself.
TEST_F(SaveTest, EveryNumberIsWrittenAsItsShortestExactText) {
  Handle board = NewBoard("N.PcbDoc");
  std::vector<int32_t> ints = {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
  for (int64_t p = 1; p <= 1000000000; p *= 10)
    for (int64_t v : {p - 1, p, p + 1, 2 * p + 3})
      if (v <= std::numeric_limits<int32_t>::max()) ints.push_back(int32_t(v)), ints.push_back(int32_t(-v));
  for (int32_t v : ints) MakeTrack(board, 1, v, v == std::numeric_limits<int32_t>::min() ? 0 : -v, 0, 0);
  const std::vector<double> reals = {0.0,       -0.0,   1.0,     90.0,     -45.0,    180.5, 0.1,    1e-7,
                                     359.99999, 9999.0, 99999.0, 100000.0, 120000.0, 1e6,   -1e6,   1234567.0,
                                     -99999.0,  1e15,   4.5e15,  1e16,     1e21,     1e300, 5e-324, 2.5e-5};
  for (double r : reals) MakeArc(board, 1, 0, 0, 10 * kMil, r, 360);
  // The view's corners are 64-bit: up to 10^9 mil, 10^13 units.
  std::string zoom =
      "Action=Area|Location1.X=-999999999.9999|Location1.Y=123456789.1234|"
      "Location2.X=1000000000|Location2.Y=0.0001";
  korvex::RunProcess("PCB:Zoom", zoom);

  const std::string text = korvex::ToJson(doc_);
  Json doc = document_json::Parse(text);
  ASSERT_FALSE(doc.is_discarded());
  const Json& view = doc["board"]["view"];
  EXPECT_EQ(view["x1"].get<int64_t>(), -9999999999999);
  EXPECT_EQ(view["y1"].get<int64_t>(), 1);
  EXPECT_EQ(view["x2"].get<int64_t>(), 10000000000000);
  EXPECT_EQ(view["y2"].get<int64_t>(), 1234567891234);
  std::vector<Json> tracks = document_json::OfKind(doc["primitives"], "Track");
  ASSERT_EQ(tracks.size(), ints.size());
  for (size_t i = 0; i < ints.size(); ++i) {
    EXPECT_EQ(tracks[i]["x1"].get<int64_t>(), ints[i]) << i;
    EXPECT_EQ(tracks[i]["y1"].get<int64_t>(), ints[i] == std::numeric_limits<int32_t>::min() ? 0 : -int64_t(ints[i]));
  }
  size_t at = 0;
  for (double r : reals) {
    const std::string key = "\"startAngle\": ";
    at = text.find(key, at);
    ASSERT_NE(at, std::string::npos) << r;
    at += key.size();
    char expected[32];
    const std::string want(expected, std::to_chars(expected, expected + sizeof expected, r).ptr);
    EXPECT_EQ(text.substr(at, text.find(',', at) - at), want) << r;
  }
  std::vector<Json> arcs = document_json::OfKind(doc["primitives"], "Arc");
  ASSERT_EQ(arcs.size(), reals.size());
  for (size_t i = 0; i < reals.size(); ++i) EXPECT_EQ(arcs[i]["startAngle"].get<double>(), reals[i]) << i;
}

TEST_F(SaveTest, LibraryJsonNamesItsCurrentComponent) {
  doc_ = korvex::CreateDocument(korvex::DocumentKind::Library, "L.PcbLib");
  Json doc = document_json::Parse(korvex::ToJson(doc_));
  ASSERT_FALSE(doc.is_discarded());
  EXPECT_EQ(doc["kind"], "library");
  ASSERT_EQ(doc["components"].size(), 1u);
  EXPECT_EQ(doc["components"][0]["pattern"], "PCBComponent_1");
  // 8 rules, then the component: id 9.
  EXPECT_EQ(doc["components"][0]["id"], 9);
  EXPECT_EQ(doc["currentComponent"], 9);
}

TEST_F(SaveTest, SvgRendersWithoutComplaint) {
  BuildSample();
  std::string dir = ::testing::TempDir();
  std::string svg = dir + "/korvex_sample.svg", png = dir + "/korvex_sample.png", err = dir + "/korvex_rsvg.err";
  std::string error;
  ASSERT_TRUE(korvex::SaveSvg(doc_, svg, &error)) << error;
  std::string text = Read(svg);
  for (const char* needle :
       {"stroke-linecap=\"round\"", "id=\"layer-1\"", "id=\"layer-32\"", "id=\"layer-74\"", "id=\"layer-33\"",
        "<polygon", "<path d=\"M ", "Caf\xc3\xa9 &lt;1&gt; &amp; &quot;2&quot;", "rx=", "rotate("})
    EXPECT_NE(text.find(needle), std::string::npos) << needle;
  // Lower layers come first: bottom before top before the holes.
  EXPECT_LT(text.find("id=\"layer-32\""), text.find("id=\"layer-1\""));
  EXPECT_LT(text.find("id=\"layer-1\""), text.find("id=\"layer-81\""));
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "rsvg-convert is not installed (tools/deps.sh installs librsvg2-bin)";
  std::remove(png.c_str());
  int rc = std::system(("rsvg-convert -o '" + png + "' '" + svg + "' 2>'" + err + "'").c_str());
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(Read(err), "");
  std::string image = Read(png);
  ASSERT_GT(image.size(), 8u);
  EXPECT_EQ(image.substr(1, 3), "PNG");
}

TEST_F(SaveTest, AnEmptyBoardStillRenders) {
  NewBoard();
  std::string svg = ::testing::TempDir() + "/korvex_empty.svg";
  ASSERT_TRUE(korvex::SaveSvg(doc_, svg, nullptr));
  EXPECT_NE(Read(svg).find("viewBox=\"0 0 1100 1100\""), std::string::npos);
}

// Option bytes 1 and 2 say whether the designator and the comment are shown;
// the importer writes 0 and draws the part's own texts instead.
TEST_F(SaveTest, DesignatorAndCommentAreDrawnOnlyWhenShown) {
  Handle board = NewBoard();
  Handle comp = PcbApi_CreateObject(9);
  ComponentData cd;
  ExchangeComponent(kRead, comp, cd);
  for (auto [text, value] : {std::pair{cd.nameText, "REFDES7"}, std::pair{cd.commentText, "VALUE7"}}) {
    TextData t;
    ExchangeText(kRead, text, t);
    t.text.Assign(value);
    ExchangeText(kWrite, text, t);
  }
  ExchangeComponent(kWrite, comp, cd);
  PcbApi_AddObjectToContainer(board, comp);
  const std::string svg = ::testing::TempDir() + "/korvex_shown.svg";
  struct Case {
    uint8_t option1, option2;
    bool designator, comment;
  } cases[] = {{0, 0, false, false}, {1, 0, true, false}, {0, 1, false, true}, {1, 1, true, true}};
  for (const Case& c : cases) {
    cd.option1 = c.option1, cd.option2 = c.option2;
    ASSERT_EQ(ExchangeComponent(kWrite, comp, cd), 0);
    ASSERT_TRUE(korvex::SaveSvg(doc_, svg, nullptr));
    const std::string text = Read(svg);
    EXPECT_EQ(text.find("REFDES7") != std::string::npos, c.designator) << int(c.option1);
    EXPECT_EQ(text.find("VALUE7") != std::string::npos, c.comment) << int(c.option2);
  }
}

}  // namespace
}  // namespace korvex_test
