// TReportManager in memory: dumps, load sections, load warnings and errors,
// the name table and the name look-ups.
#include "report/report_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "maxwriter/max_builder.h"
#include "orcad/orcad_format.h"
#include "pcbmodel/layers.h"
#include "support/report_texts.h"

using fixture::MaxFileBuilder;
using fixture::Texts;

namespace {

// Collects the level of each entry in order, so that a test can compare the levels of a whole list
// at once, apart from the texts.
std::vector<int> Levels(const TReportMessageList& l) {
  std::vector<int> t;
  for (const TReportEntry& e : l.Entries()) t.push_back(e.Level);
  return t;
}
// Passes a record body to AddLoadEvent with its kind as a plain number. The tests below use 1 for
// a name, 2 for a net class, 3 for a layer, 4 for a thru code, 9 for a connection and 16 for an
// error marker.
void Event(TReportManager& r, uint8_t kind, const std::vector<uint8_t>& body) {
  r.AddLoadEvent(static_cast<TLoadEventKind>(kind), body.data(), static_cast<int32_t>(body.size()));
}

}  // namespace

TEST(ReportManager, StartsWithItsInitialLevelsAndCounters) {
  TReportManager r;
  // Errors and warnings start at level 2 and events at 0, so a report written without any setting
  // shows no events.
  EXPECT_EQ(std::vector<int>({r.LoadErrorLevel, r.LoadWarningLevel, r.LoadEventLevel, r.ImportErrorLevel,
                              r.ImportWarningLevel, r.ImportEventLevel}),
            std::vector<int>({2, 2, 0, 2, 2, 0}));
  // The section starts at 16, which is also the kind of the error marker. An error marker that
  // comes first therefore sees no change of kind and gets no heading, as a later test shows.
  EXPECT_EQ(r.CurrentLoadSection, 16);
  EXPECT_EQ(r.LoadErrorCount + r.LoadWarningCount + r.ImportErrorCount + r.ImportWarningCount, 0);
  EXPECT_TRUE(r.ReportFileName.empty());
  // STREQ compares the characters; EXPECT_EQ on two C strings would compare their addresses.
  EXPECT_STREQ(ReportLevelName(4), "Detailed");
  EXPECT_STREQ(ReportLevelName(0), "None");
}

// A dump shows more lines the higher the level: the first line has level 2, the next two level 3
// and the following four level 4. It stops after seven lines, which is 112 bytes, however long the
// data is.
TEST(ReportManager, DumpBytesWritesSixteenBytesPerLineAtRisingLevels) {
  std::vector<uint8_t> data(200);
  // Each byte holds its own offset, so the first number of a dump line tells where that line
  // starts.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  TReportMessageList thirty;
  // 30 bytes make one full line of 16 and a short one of 14, which is not padded.
  TReportManager::DumpBytes(data.data(), 30, thirty);
  ASSERT_EQ(thirty.Count(), 2u);
  EXPECT_EQ(thirty[0].Text, " DUMP: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ");
  EXPECT_EQ(thirty[1].Text, " DUMP: 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D ");
  EXPECT_EQ(Levels(thirty), std::vector<int>({2, 3}));

  TReportMessageList full;
  // 200 bytes would fill 13 lines, but only seven are made. The last starts at offset 96, shown as
  // 60 in hex, and has 7 characters of prefix and 16 groups of 3.
  TReportManager::DumpBytes(data.data(), 200, full);
  EXPECT_EQ(Levels(full), std::vector<int>({2, 3, 3, 4, 4, 4, 4}));
  EXPECT_EQ(full[6].Text.substr(0, 10), " DUMP: 60 ");
  EXPECT_EQ(full[6].Text.size(), 7u + 16 * 3);

  TReportMessageList exact;
  // 48 bytes are exactly three lines; no empty fourth line may follow.
  TReportManager::DumpBytes(data.data(), 48, exact);
  EXPECT_EQ(Levels(exact), std::vector<int>({2, 3, 3}));
  TReportMessageList none;
  TReportManager::DumpBytes(data.data(), 0, none);
  // A null pointer gives no lines even with a length of 20, so callers without data need no check
  // of their own.
  TReportManager::DumpBytes(nullptr, 20, none);
  EXPECT_EQ(none.Count(), 0u);
}

// A list of many entries: texts short and long (past the room left in a
// text chunk, longer than a chunk), repeated, empty ones and coordinates,
// read back in order with their levels and kinds.
TEST(ReportManager, AMessageListOfManyEntriesReadsBackInOrder) {
  TReportMessageList list;
  std::vector<TReportEntry> expected;
  std::vector<int16_t> kinds;
  for (int i = 0; i < 20000; ++i) {
    // The list stamps each new entry with the CurrentKind in force when it is added, so it is set
    // before the add. The values run from -1 to 5.
    list.CurrentKind = static_cast<int16_t>(i % 7 - 1);
    const uint8_t level = static_cast<uint8_t>(1 + i % 4);
    std::string text;
    if (i % 5 == 1) {
      // Every fifth entry is given as numbers instead of text. The expected text is built with
      // CoordToText, so this checks that the list keeps the coordinates, not how they are
      // formatted.
      list.AddCoords(TReportMessageList::fVia, level, i * 1000, -i * 2000);
      text = "Via Added at " + CoordToText(true, i * 1000) + ", " + CoordToText(true, -i * 2000);
    } else {
      // Texts met again (kept once) among ones met once.
      text = i % 997 == 0  ? std::string(40000 + i, static_cast<char>('a' + i % 26))
             : i % 13 == 0 ? std::string()
             : i % 17 == 0 ? std::string(static_cast<size_t>(i % 10), static_cast<char>('A' + i % 3))
             : i % 5 == 2  ? "Component Pad Added: " + std::to_string(i % 40)
             : i % 5 == 3  ? std::string("Added To Component")
                           : "Net Added: N" + std::to_string(i);
      // Index 5000 is a multiple of 5, so it does reach this branch. Its text is replaced by one
      // far longer than the others.
      if (i == 5000) text.assign(200000, 'z');
      list.Add(text, level);
    }
    expected.push_back({text, level});
    kinds.push_back(list.CurrentKind);
  }
  ASSERT_EQ(list.Count(), expected.size());
  EXPECT_TRUE(list.Entries() == expected);
  // Single reads are sampled, since Entries has already compared the whole list. The step 977
  // shares no factor with the cycles of 5 and 7 above, so the 21 samples fall on different kinds
  // and forms of text.
  for (size_t i = 0; i < expected.size(); i += 977) {
    EXPECT_EQ(list[i], expected[i]) << i;
    EXPECT_EQ(list.KindOf(i), kinds[i]) << i;
  }
  // An index past the end gives -1 instead of failing.
  EXPECT_EQ(list.KindOf(expected.size()), -1);
  std::vector<std::string> brief;
  // Filtered(2) must return the texts of levels 1 and 2 in their original order.
  for (const TReportEntry& e : expected)
    if (e.Level <= 2) brief.push_back(e.Text);
  EXPECT_TRUE(list.Filtered(2) == brief);
}

// Coordinates at the ends of the 32-bit range, in every format, with each
// number jumping across the whole range from one entry to the next (the
// largest differences the stream holds), read back in order, out of order
// and across the blocks its index starts at.
TEST(ReportManager, ExtremeCoordinatesReadBackInAnyOrder) {
  using L = TReportMessageList;
  const int32_t lo = INT32_MIN, hi = INT32_MAX;
  // Neighbours jump between the ends of the range. The step from lo to hi is 4294967295, which
  // does not fit in 32 bits, so differences between entries need a wider type.
  const int32_t values[] = {lo, hi, 0, -1, 1, hi, lo, lo, hi - 1, lo + 1};
  const L::Format formats[] = {L::fTrack, L::fArc, L::fVia, L::fPolygon};
  L list;
  std::vector<TReportEntry> expected;
  std::vector<int16_t> kinds;
  // Uses the same formatting function as the report, which leaves the stored numbers as the thing
  // under test.
  auto mils = [](int32_t v) { return CoordToText(true, v); };
  for (int i = 0; i < 3000; ++i) {
    // The four numbers walk through the table at different paces. At i = 0 they are lo, -1, hi and
    // 0; at i = 1 they are hi, 1, hi - 1 and hi. The factors 7 and 3 share no divisor with 10, so
    // c and d also reach all ten values.
    const int32_t a = values[i % 10], b = values[(i + 3) % 10], c = values[(i * 7 + 1) % 10],
                  d = values[(i * 3 + 2) % 10];
    // The level changes only every third entry, so runs of equal levels and changes of level both
    // occur.
    const uint8_t level = static_cast<uint8_t>(1 + (i / 3) % 4);
    // Puts both ends of the 16-bit range among the small kinds, so that the kind is also tested
    // with its largest jumps.
    list.CurrentKind = static_cast<int16_t>(i % 11 == 0 ? INT16_MIN : i % 11 == 1 ? INT16_MAX : i % 5 - 1);
    std::string text;
    if (i % 9 == 4) {
      text = "Text " + std::to_string(i);
      list.Add(text, level);
    } else {
      // Each format is taken for two indexes in a row, which gives neighbours of the same format
      // as well as changes of format.
      const L::Format f = formats[(i / 2) % 4];
      // All four numbers are handed over for every format, but the arc and via texts show only the
      // first two.
      list.AddCoords(f, level, a, b, c, d);
      switch (f) {
        case L::fTrack:
          text = "Track Added At: " + mils(a) + ", " + mils(b) + " To " + mils(c) + ", " + mils(d);
          break;
        case L::fArc:
          text = "Arc Added At: " + mils(a) + ", " + mils(b);
          break;
        case L::fVia:
          text = "Via Added at " + mils(a) + ", " + mils(b);
          break;
        default:
          text = "Polygon Added: Bouding Rect: " + mils(a) + ", " + mils(b) + "   " + mils(c) + ", " + mils(d);
      }
    }
    expected.push_back({text, level});
    kinds.push_back(list.CurrentKind);
  }
  ASSERT_EQ(list.Count(), expected.size());
  EXPECT_TRUE(list.Entries() == expected);
  // Reads backwards, so no read can simply carry on from where the one before ended. The test i--
  // > 0 checks before it decrements, which lets the unsigned index reach 0 and stop there.
  for (size_t i = expected.size(); i-- > 0;) {
    ASSERT_EQ(list[i], expected[i]) << i;
    ASSERT_EQ(list.KindOf(i), kinds[i]) << i;
  }
  // Jumps forward in steps of 127 right after the backward pass, so reads must not depend on the
  // direction of the previous ones.
  for (size_t i = 0; i < expected.size(); i += 127) ASSERT_EQ(list[i], expected[i]) << i;
  std::vector<std::string> headlines;
  for (const TReportEntry& e : expected)
    if (e.Level == 1) headlines.push_back(e.Text);
  EXPECT_TRUE(list.Filtered(1) == headlines);
  // The levels used start at 1, so level 0 lets nothing through.
  EXPECT_TRUE(list.Filtered(0).empty());
  // Entries added after a read are read back as well.
  list.AddCoords(L::fTrack, 3, hi, lo, lo, hi);
  // The new entry has index 3000. Reading must leave the list open for more, with the next
  // coordinates stored correctly after the last ones.
  EXPECT_EQ(list[expected.size()].Text,
            "Track Added At: " + mils(hi) + ", " + mils(lo) + " To " + mils(lo) + ", " + mils(hi));
}

// Names only fill the table, in order of arrival from index 0. Any other record here is of a new
// kind and opens a section of a blank, a heading and a blank, followed by its dump.
TEST(ReportManager, NamesFeedTheTableAndSectionsOpenOnAChangeOfKind) {
  TReportManager r;
  Event(r, 1, MaxFileBuilder::NameBody("TOP"));
  Event(r, 1, MaxFileBuilder::NameBody("T"));
  EXPECT_EQ(r.CurrentLoadSection, 16);  // names open no section
  // Index 9 lies outside a table of two names, so the library name prints as an empty text and the
  // line itself stays.
  Event(r, 3, MaxFileBuilder::LayerBody({.fullName = 0, .nickName = 1, .libraryName = 9}));
  Event(r, 4, MaxFileBuilder::ThruCodeBody({.name = 1}));
  EXPECT_EQ(r.Names.Texts(), (std::vector<std::string>{"TOP", "T"}));
  EXPECT_EQ(Texts(r.LoadEventEntries()),
            (std::vector<std::string>{"", "Load Events: Layer Infomation.", "", "  Layer Full Name     : TOP",
                                      "  Layer Nick Name     : T", "  Layer Library Name  : ", "", "",
                                      "Load Events: Thru Codes Infomation.", "", "  Thru Code Name       : T"}));
  // Section lines have level 1 and a record's main name level 2, while the layer's other two names
  // have level 3. The blank that ends a layer dump goes back to level 2.
  EXPECT_EQ(Levels(r.LoadEventEntries()), std::vector<int>({1, 1, 1, 2, 3, 3, 2, 1, 1, 1, 2}));
}

// Dumps are made when the list is read; a name read then is the one the table
// held when the record came, and the record's bytes are the ones handed in.
TEST(ReportManager, LoadEventsDumpTheRecordAndNameTableAsTheyWereWhenTheRecordCame) {
  TReportManager r;
  Event(r, 1, MaxFileBuilder::NameBody("A"));
  // When this record comes, the table holds only A, so indexes 1 and 2 have no name yet. B and C
  // take those places later but must not show up in this dump.
  std::vector<uint8_t> layer = MaxFileBuilder::LayerBody({.fullName = 0, .nickName = 1, .libraryName = 2});
  Event(r, 3, layer);
  layer.assign(layer.size(), 0xFF);  // the caller's buffer changes afterwards
  Event(r, 1, MaxFileBuilder::NameBody("B"));
  Event(r, 1, MaxFileBuilder::NameBody("C"));
  EXPECT_EQ(Texts(r.LoadEventEntries()),
            (std::vector<std::string>{"", "Load Events: Layer Infomation.", "", "  Layer Full Name     : A",
                                      "  Layer Nick Name     : ", "  Layer Library Name  : ", ""}));
  // Shows that the table itself did grow, so the empty names above come from the moment of the
  // record and not from a missing name.
  EXPECT_EQ(r.LookupName(2), "C");
  // A connection keeps only its fixed part; its dump still reads every field.
  std::vector<uint8_t> connection(36 + 20 * 3, 0);
  // Sets only the low byte of a little-endian number and leaves the rest zero, so the field reads
  // as 7.
  connection[28] = 7;  // Net
  connection[20] = 4;  // Component1
  r.SetLoadEventLevel(4);
  Event(r, 9, connection);
  std::vector<std::string> lines;
  r.AppendLoadEvents(4, lines);
  // Takes the last five lines, which are the whole dump of the connection. Unlike a layer dump it
  // ends without a blank.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()),
            (std::vector<std::string>{"  Orcad Connection Net : 7 (Index)", "    Component 1        : 4 (Index)",
                                      "          Pin 1        : 0 (Index)", "    Component 2        : 0 (Index)",
                                      "          Pin 2        : 0 (Index)"}));
  // AppendLoadEvents adds to the lines it is given, so they have to be emptied between the calls.
  lines.clear();
  r.AppendLoadEvents(2, lines);
  EXPECT_EQ(lines.back(), "  Orcad Connection Net : 7 (Index)");
  lines.clear();
  // The level passed in decides what is returned, even though the report's own event level was set
  // to 4 above.
  r.AppendLoadEvents(0, lines);
  EXPECT_TRUE(lines.empty());
}

// Two exceptions to the usual section heading. Kind 16 equals the initial section, so a first
// error marker prints its three lines at once; a net class opens a section but has neither a
// heading nor a dump.
TEST(ReportManager, ErrorMarkerFirstGetsNoHeadingAndNetClassesOnlyBlanks) {
  TReportManager r;
  Event(r, 16, MaxFileBuilder::ErrorBody({.x = 1, .y = 2}));
  EXPECT_EQ(Texts(r.LoadEventEntries()),
            (std::vector<std::string>{" Error Marker", "   Location X          : 1", "   Location Y          : 2"}));
  TReportManager s;
  Event(s, 3, MaxFileBuilder::LayerBody());
  Event(s, 2, std::vector<uint8_t>(228));
  // The net class in between changed the current section, so the second layer gets its own
  // heading. Two layers in a row would be of the same kind and open no new one.
  Event(s, 3, MaxFileBuilder::LayerBody());
  auto t = Texts(s.LoadEventEntries());
  EXPECT_EQ(std::count(t.begin(), t.end(), "Load Events: Layer Infomation."), 2);
  // Layer dump (4 entries) after its section, then the net class's two blanks.
  ASSERT_GE(t.size(), 9u);
  // Entries 0 to 6 are the first layer's section and dump. 7 and 8 belong to the net class, and 9
  // is the blank that opens the next section, so the heading comes at 10.
  EXPECT_EQ(t[7], "");
  EXPECT_EQ(t[8], "");
  EXPECT_EQ(t[9], "");
  EXPECT_EQ(t[10], "Load Events: Layer Infomation.");
}

TEST(ReportManager, DumpsOfShortBodiesReadZerosAndUnknownKindsAddOnlyASection) {
  TReportManager r;
  uint8_t one = 0x7F;
  r.AddLoadEvent(leNet, &one, 1);  // a net of one byte: name slot reads 0x7F, nothing past it
  // Index 3 is the first line after the three of the section. The name index reads as 127, which
  // the empty table cannot resolve, and the width lies past the single byte and reads as 0.
  EXPECT_EQ(r.LoadEventEntries()[3].Text, "  Net Name             : ");
  EXPECT_EQ(r.LoadEventEntries()[4].Text, "    Minimum Width      : 0");
  // A null body of size 0 still gives the full dump, down to its last line, with every number read
  // as 0.
  r.AddLoadEvent(leDb, nullptr, 0);
  EXPECT_EQ(r.LoadEventEntries().Entries().back().Text, "    Board Y Shift      : 0");
  size_t before = r.LoadEventEntries().Count();
  r.AddLoadEvent(static_cast<TLoadEventKind>(99), &one, 1);
  EXPECT_EQ(r.LoadEventEntries().Count(), before + 2);  // two blanks, no heading, no dump
}

// Each kind writes its own pattern: a headline with a dump, a headline with two lines of
// explanation, or a dump alone. An unknown kind is counted but writes nothing, so four errors give
// six lines.
TEST(ReportManager, LoadErrors) {
  TReportManager r;
  const uint8_t data[] = {0xDE, 0xAD};
  r.AddLoadError(lxReadFailure, data, 2);
  r.AddLoadError(lxLayerBeforeDb, nullptr, 0);
  r.AddLoadError(lxDump, data, 1);
  r.AddLoadError(static_cast<TLoadErrorKind>(7), data, 2);
  EXPECT_EQ(r.LoadErrorCount, 4);
  EXPECT_EQ(
      Texts(r.LoadErrors),
      (std::vector<std::string>{"ERROR: A General IO Error has occured with the file", " DUMP: DE AD ",
                                "ERROR: Layer Records found before Main Database", "       Invalid OrCAD Design File",
                                "       Unable to continue the translation", " DUMP: DE "}));
  // Only headlines have level 1. The dump line of lxDump keeps level 2, so at level 1 that error
  // shows in the count alone.
  EXPECT_EQ(Levels(r.LoadErrors), std::vector<int>({1, 2, 1, 2, 2, 2}));
}

// A refused version and a load without DB record say why, in the words of
// the loader's message boxes; each counts as one load error.
TEST(ReportManager, RefusedVersionsAndAMissingDbRecordAreLoadErrors) {
  TReportManager r;
  auto header = [](int16_t major, int size) {
    return fixture::MaxFileBuilder::HeaderBody({.major = major, .size = size});
  };
  // Both go in with the same error kind, so the header body decides the words. Major 501 in 44
  // bytes is reported as a version 7 file, while major 6 in 48 bytes is unknown and its number is
  // quoted.
  const auto old = header(501, 44), unknown = header(6, 48);
  r.AddLoadError(lxBadVersion, old.data(), static_cast<int32_t>(old.size()));
  r.AddLoadError(lxBadVersion, unknown.data(), static_cast<int32_t>(unknown.size()));
  r.AddLoadError(lxNoDb, nullptr, 0);
  EXPECT_EQ(r.LoadErrorCount, 3);
  EXPECT_EQ(Texts(r.LoadErrors),
            (std::vector<std::string>{
                "ERROR: Version 7 File Format Found", "       Save file as OrCAD Version 9 before Importing",
                "       Unable to continue the translation", "ERROR: Unknown File Version: 6",
                "       Try Saving File in OrCAD Version 9", "       Unable to continue the translation",
                "ERROR: No Main Database Record found", "       Invalid OrCAD Design File",
                "       Unable to continue the translation"}));
  EXPECT_EQ(Levels(r.LoadErrors), std::vector<int>({1, 2, 2, 1, 2, 2, 1, 2, 2}));
}

// A warning finds the name by the kind of record: from the body itself, through the name table,
// or, for a connection, as its pins and components. AddLoadWarning does not judge the size; that
// is up to the caller, and a layer passed with 52 bytes is reported too.
TEST(ReportManager, LoadWarningsNameTheRecord) {
  TReportManager r;
  // Fills the table directly, so the indexes 0, 1 and 2 used below are fixed without any name
  // records.
  r.Names = {"L0", "P1", "H2"};
  auto db = MaxFileBuilder::DbBody({.title = "Unnamed"});
  auto layer = MaxFileBuilder::LayerBody({.fullName = 0});
  // The title is stored in the record, so the table is not consulted for it.
  r.AddLoadWarning(lwDb, db.data(), 1000);
  r.AddLoadWarning(lwLayer, layer.data(), 52);
  std::vector<uint8_t> param(148);
  // The name index of a parameter record is at byte 52; the value 1 leads to P1.
  param[52] = 1;
  r.AddLoadWarning(lwParameter, param.data(), 148);
  // Of the four names of a host record the warning shows only the first, here index 2.
  auto host = MaxFileBuilder::HostBody({.names = {2, 0, 0, 0}});
  r.AddLoadWarning(lwHost, host.data(), 848);
  // The name line stays, with nothing after the colon, when the index cannot be resolved.
  auto net = MaxFileBuilder::NetBody({.name = 42});  // outside the table
  r.AddLoadWarning(lwNet, net.data(), 44);
  // A color has no name to show, so its headline stands alone.
  auto color = MaxFileBuilder::ColorBody();
  r.AddLoadWarning(lwColor, color.data(), 12);
  // The two ends are written as one entry with a carriage return inside, not as two. The four
  // different numbers would show a pin and a component being swapped.
  auto conn = MaxFileBuilder::ConnectionBody({.component1 = 3, .component2 = 4, .pin1 = 5, .pin2 = 6});
  r.AddLoadWarning(lwConnection, conn.data(), 36);
  r.AddLoadWarning(static_cast<TLoadWarningKind>(30), conn.data(), 36);  // counted, nothing written
  // Seven warnings with text and the unknown one make eight, so the count follows the calls and
  // not the lines.
  EXPECT_EQ(r.LoadWarningCount, 8);
  EXPECT_EQ(Texts(r.LoadWarnings),
            (std::vector<std::string>{"WARNING: Design File Global Record is the Incorrect Size", "  Name : Unnamed",
                                      "WARNING: Level/Layer Record is the Incorrect Size", "  Name : L0",
                                      "WARNING: N Paramater Record is the Incorrect Size", "  Name : P1",
                                      "WARNING: Host Record is the Incorrect Size", "  Name : H2",
                                      "WARNING: Net Record is the Incorrect Size",
                                      "  Name : ", "WARNING: Color Record is the Incorrect Size",
                                      "WARNING: Connection/From-To Record is the Incorrect Size",
                                      "  From-To On Pin 5 of Comp : 3\r      And On Pin 6 of Comp : 4"}));
}

// Names read from the file's bytes the report shares stay right when a
// second file's bytes are shared afterwards, and the bytes stay readable
// after the loader has let go of them.
TEST(ReportManager, NamesInSharedBytesSurviveASecondShare) {
  TReportManager r;
  // Makes a shared copy of the bytes on the heap. The tests' own pointers go out of scope with
  // their blocks, after which only what the report holds can keep the bytes alive.
  auto image = [](const std::string& bytes) {
    std::shared_ptr<uint8_t[]> b(new uint8_t[bytes.size()]);
    std::memcpy(b.get(), bytes.data(), bytes.size());
    return b;
  };
  {
    // The explicit length 4 keeps the NUL after TOP, which a plain C string would lose. With 300
    // letters and a last NUL the total is 305 bytes, and the second name starts at offset 4.
    auto first = image(std::string("TOP\0", 4) + std::string(300, 'x') + '\0');
    r.ShareFileImage(first, 305);
    r.AddLoadEvent(leName, first.get(), 4);
    r.AddLoadEvent(leName, first.get() + 4, 301);
  }
  const uint8_t outside[] = {'O', 'U', 'T'};
  // These bytes lie in no shared image, yet the name must take its place between those that do.
  r.AddLoadEvent(leName, outside, 3);
  {
    auto second = image(std::string("NEXT", 4));
    r.ShareFileImage(second, 4);
    r.AddLoadEvent(leName, second.get(), 4);
    // Starts inside the previous name, so two names may overlap in the same bytes. There is no NUL
    // here either; the size given ends the text.
    r.AddLoadEvent(leName, second.get() + 1, 3);
  }
  EXPECT_EQ(r.Names.Texts(), (std::vector<std::string>{"TOP", std::string(300, 'x'), "OUT", "NEXT", "EXT"}));
  // The table keeps all 300 characters, as the line above shows, and only the look-up cuts the
  // name to 255.
  EXPECT_EQ(r.LookupName(1), std::string(255, 'x'));
  EXPECT_EQ(r.LookupName(5), "");
}

TEST(ReportManager, RecordTextStopsAtTheBodyEnd) {
  TReportManager r;
  const uint8_t text[] = {'A', 'B', 'C'};
  // The body is given as two bytes, so the C after it must not be read although it is in the
  // array.
  r.AddLoadWarning(lwHeader, text, 2);
  EXPECT_EQ(r.LoadWarnings[1].Text, "  Name : AB");
  r.AddLoadEvent(leName, text, 3);
  EXPECT_EQ(r.LookupName(0), "ABC");
  // Added to the table directly, after ABC, which makes it index 1. Indexes -1 and 2 below are the
  // first ones outside on either side.
  r.Names.Add(std::string(400, 'n'));
  EXPECT_EQ(r.LookupName(1).size(), 255u);
  EXPECT_EQ(r.LookupName(-1), "");
  EXPECT_EQ(r.LookupName(2), "");
}

TEST(ReportManager, ImportSectionsAndErrors) {
  TReportManager r;
  r.StartImportSection(isNet);
  r.StartImportSection(static_cast<TImportSection>(3));
  r.StartImportSection(isSignalTrack);
  // The three calls give 3, 2 and 3 lines. Section 3 has no heading text, so only its two blanks
  // appear between the named ones.
  EXPECT_EQ(Texts(r.ImportEvents), (std::vector<std::string>{"", "Import Events: Net Infomation.", "", "", "", "",
                                                             "Import Events: Signal Track Information.", ""}));
  r.AddImportError(ixUserCancel);
  // An unknown kind raises the count to 2 but adds no line, as with the load errors.
  r.AddImportError(static_cast<TImportErrorKind>(5));
  EXPECT_EQ(r.ImportErrorCount, 2);
  EXPECT_EQ(Texts(r.ImportErrors), (std::vector<std::string>{"ERROR: User Canceled Abort."}));
}

// Checks the first and last named codes and the first one beyond them. Past the end, a rule kind
// gives "Unknown Rule Kind" but a record kind gives an empty text.
TEST(ReportNames, RuleRecordAndAttributeKinds) {
  EXPECT_EQ(RuleKindName(0), "Clearance Rule");
  EXPECT_EQ(RuleKindName(30), "Max Overshoot on Rising Edge  Rule");
  EXPECT_EQ(RuleKindName(39), "Max Slop on Riding Edge Rule");
  EXPECT_EQ(RuleKindName(41), "Supply Nets Rule");
  EXPECT_EQ(RuleKindName(42), "Unknown Rule Kind");
  EXPECT_EQ(RuleKindName(255), "Unknown Rule Kind");
  EXPECT_EQ(RecordKindName(0), "IO Error Kind");
  EXPECT_EQ(RecordKindName(10), "Component Kind");
  EXPECT_EQ(RecordKindName(26), "Obstacle Instance Kind");
  EXPECT_EQ(RecordKindName(27), "");
  // Attribute codes without a name of their own have two different results, which must not be
  // merged: 12, 14, 15, 17, 20 and 30 give an empty text, while 21 and 25 give "Unknown
  // Attribute".
  const std::pair<int, const char*> attributes[] = {{0, "Error Attribute"},
                                                    {11, "Net Parallel Attribute"},
                                                    {12, ""},
                                                    {14, ""},
                                                    {15, ""},
                                                    {16, "Net Space Attribute"},
                                                    {17, ""},
                                                    {19, "Named Attribute"},
                                                    {20, ""},
                                                    {21, "Unknown Attribute"},
                                                    {25, "Unknown Attribute"},
                                                    {29, "Net Class Attribute"},
                                                    {30, ""}};
  // Prints the code with a failure, since an empty name alone would not tell which of the pairs
  // was wrong.
  for (auto [code, name] : attributes) EXPECT_EQ(AttributeTypeName(code), name) << code;
}
