// TOrcadLoader: framing, status codes, size checks, name binding, messages,
// the bottom-side rule and progress.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "load_helper.h"
#include "pcbmodel/host_progress.h"
#include "report/report_sinks.h"
#include "support/report_texts.h"

using fixture::MaxFileBuilder;
using fixture::Texts;

namespace {

// Reads a 32-bit value straight from a record's body at a byte offset. The parameter record's name
// at byte 52 is checked this way, without a typed record class.
int32_t Slot(const TOrcadRecord* r, int32_t offset) { return TOrcadBody(r).I32(offset); }

// The name table and the bytes of every stored record, list by list.
std::vector<std::string> Contents(const TOrcadPCB& p) {
  // The names are copied as strings, so two designs compare by their text and not by where their
  // bytes lie.
  std::vector<std::string> out(p.Names.begin(), p.Names.end());
  // Goes by kind number, so two designs match only if their lists hold the same bytes in the same
  // order. ListOf may give null for a number that has no list, and such a kind is passed over.
  for (int32_t kind = 1; kind <= rkLastKind; ++kind)
    if (const TOrcadRecordList* list = p.ListOf(kind))
      for (const auto& r : *list) out.emplace_back(reinterpret_cast<const char*>(r->Data), r->Size);
  return out;
}

}  // namespace

// On success LoadStatus is not a fixed code but the body size of the end record, 44 bytes as the
// builder writes it by default. Code that reads the status must therefore not compare it with a
// single success value.
TEST(Loader, CompleteFileLoadsWithTheEndRecordSizeAsStatus) {
  MaxFileBuilder b;
  b.Header().Db({.title = "MAIN", .xMax = 5000}).EndOfFile();
  auto r = LoadFixture(b);
  ASSERT_TRUE(r->Pcb);
  EXPECT_EQ(r->Status, 44);
  EXPECT_EQ(r->Report->LoadErrorCount, 0);
  EXPECT_EQ(r->Report->LoadWarningCount, 0);
  ASSERT_NE(r->Pcb->GetDb(), nullptr);
  EXPECT_EQ(TOrcadDbRec(r->Pcb->GetDb()).BoardTitle(), "MAIN");
  EXPECT_EQ(TOrcadDbRec(r->Pcb->GetDb()).BoardXMax(), 5000);
  EXPECT_TRUE(r->Messages().empty());

  // An end record of another size gives that size.
  MaxFileBuilder c;
  c.Header().Db().EndOfFile(3);
  EXPECT_EQ(LoadFixture(c)->Status, 3);
}

// The total is the file size divided by 128, rounded down, while the bar is stepped once for each
// record read. Many records here are far shorter than a block (a net body has 44 bytes), so the
// steps must carry the remainder from read to read. Rounding each record down by itself would
// leave the sum below the total.
TEST(Loader, ProgressRunsFromInitToFinishOnTheFileSizeInBlocks) {
  MaxFileBuilder b;
  b.Header().Db();
  // Eighty short records, none of them a whole block long, put the carrying of remainders to the
  // test.
  for (int i = 0; i < 40; ++i) b.Name(std::string("N").append(std::to_string(i))).Net();
  b.EndOfFile();
  auto r = LoadFixture(b);
  ASSERT_EQ(r->Progress.Captions.size(), 1u);
  EXPECT_EQ(r->Progress.Captions[0], "Loading " + r->Path + " (OrCAD-PCB)");
  ASSERT_EQ(r->Progress.Totals.size(), 1u);
  EXPECT_EQ(r->Progress.Totals[0], static_cast<int32_t>(b.Bytes().size() / 128));
  EXPECT_EQ(r->Progress.StepSum(), r->Progress.Totals[0]);
  EXPECT_EQ(r->Progress.Steps.size(), b.RecordCount());  // one step per read
  EXPECT_EQ(r->Progress.Finishes, 1);
}

// A file that cannot be opened is the one case here in which Load returns null. The status stays
// 0, no error is counted and the progress bar is never started. An empty file is different: it
// gives a design object and the status lsShortHeader.
TEST(Loader, MissingFileGivesNullAndKeepsTheStatus) {
  fixture::RecordingPresenter presenter;
  fixture::ProgressRecorder progress;
  THostProgress bar;
  TReportManager report;
  TOrcadLoader loader(report, bar);
  EXPECT_EQ(loader.Load("/nonexistent/folder/BOARD.MAX"), nullptr);
  EXPECT_EQ(loader.LoadStatus, 0);
  EXPECT_EQ(report.LoadErrorCount, 0);
  EXPECT_TRUE(report.LoadEvents.Empty());
  EXPECT_TRUE(progress.Captions.empty());
}

// The record header promises 44 bytes but only 10 follow. The load stops with lsShortBody, and
// what was read before it stays in the design. LoadErrorCount counts errors and not lines: the
// headline and its dump are two entries of one error.
TEST(Loader, TruncatedBodyIsOneLoadErrorWithTheLastGoodRecordDumped) {
  MaxFileBuilder b;
  b.Header().Db().Name("LAST").Truncated(rkNet, 44, 10);
  auto r = LoadFixture(b);
  EXPECT_EQ(r->Status, lsShortBody);
  EXPECT_EQ(r->Report->LoadErrorCount, 1);
  auto errors = Texts(r->Report->LoadErrors);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "ERROR: A General IO Error has occured with the file");
  EXPECT_EQ(errors[1], " DUMP: 4C 41 53 54 00 ");  // the name record "LAST"
  EXPECT_EQ(r->Pcb->Names.size(), 1u);
}

// The dump shows the last good record as the file holds it, not with the
// name slots the load filled in.
TEST(Loader, TruncatedBodyDumpsTheLastRecordAsRead) {
  MaxFileBuilder b;
  // The name "B" stands at position 1 of the table, so filling it into the net changes a slot of
  // zero bytes. A net bound to position 0 could look the same before and after the load, and the
  // test would then prove nothing.
  b.Header().Name("A").Db().Name("B");
  // The net's body begins after the bytes written so far plus its own record header. The copy
  // taken from there to the end is the body exactly as the file holds it.
  const size_t start = b.Bytes().size() + RecordHeaderSize;
  b.Net();
  const std::vector<uint8_t> net(b.Bytes().begin() + static_cast<std::ptrdiff_t>(start), b.Bytes().end());
  // The cut record comes after the copy was taken. It makes the complete net the last good record,
  // the one the dump has to show.
  b.Truncated(rkNet, 44, 10);
  auto r = LoadFixture(b);
  EXPECT_EQ(r->Status, lsShortBody);
  ASSERT_EQ(r->Pcb->Nets.size(), 1u);
  const TOrcadRecord& stored = *r->Pcb->Nets[0];
  ASSERT_EQ(stored.Size, static_cast<int32_t>(net.size()));
  // Guards the test itself: if the stored net still equalled the file's bytes, a dump of either
  // would look the same.
  ASSERT_NE(std::vector<uint8_t>(stored.Data, stored.Data + stored.Size), net) << "the load fills the name slot";
  // The expected lines come from a second report that is given the untouched bytes, so the test
  // does not depend on how a dump is laid out.
  TReportManager expected;
  expected.AddLoadError(lxReadFailure, net.data(), static_cast<int32_t>(net.size()));
  EXPECT_EQ(Texts(r->Report->LoadErrors), Texts(expected.LoadErrors));
}

// Running out of bytes where the next record header should begin is a short header, and it counts
// as a load error once a first header has been read. Only an end record closes a file properly.
TEST(Loader, FileWithoutEndRecordIsBroken) {
  MaxFileBuilder b;
  b.Header().Db();
  auto r = LoadFixture(b);
  EXPECT_EQ(r->Status, lsShortHeader);
  EXPECT_EQ(r->Report->LoadErrorCount, 1);
  // The failure codes share one number range with the record sizes given on success.
  // LoadFailureLimit is the border, and this code lies on the failure side of it.
  EXPECT_GE(r->Status, LoadFailureLimit);
  ASSERT_NE(r->Pcb->GetDb(), nullptr);  // what was read stays

  // Two stray bytes after the last record: also a short header.
  MaxFileBuilder c;
  c.Header().Db().Raw({1, 0});
  EXPECT_EQ(LoadFixture(c)->Status, lsShortHeader);
}

// A record header is refused when its kind or its size is zero or negative. The size is a signed
// 16-bit value, so the bytes 0x8000 read as -32768 and not as 32768. A positive kind that the
// loader does not know is no error; UnknownKindsAreSkipped covers that.
TEST(Loader, BadKindOrSizeIsABrokenFile) {
  struct Case {
    int16_t kind, size;
  };
  const Case cases[] = {{0, 10}, {-1, 10}, {6, 0}, {6, -1}, {6, static_cast<int16_t>(0x8000)}, {-32768, 4}};
  for (const Case& c : cases) {
    MaxFileBuilder b;
    // The 64 zero bytes and the end record give the loader enough to read on. The failure can then
    // come only from the values in the record header, not from a file that is too short.
    b.Header().Db().RecordHeader(c.kind, c.size).Raw(std::vector<uint8_t>(64, 0)).EndOfFile();
    auto r = LoadFixture(b);
    EXPECT_EQ(r->Status, lsBadHeader) << c.kind << "/" << c.size;
    EXPECT_EQ(r->Report->LoadErrorCount, 1);
  }
}

// An empty file gets the same status as a file that lacks its end record, but without a load
// error, because no first record was read.
TEST(Loader, FirstRecordFailureOrNonHeaderStopsSilently) {
  MaxFileBuilder empty;
  auto r = LoadFixture(empty);
  ASSERT_TRUE(r->Pcb);
  EXPECT_EQ(r->Status, lsShortHeader);
  EXPECT_EQ(r->Report->LoadErrorCount, 0);

  MaxFileBuilder db;
  // The DB record stands where the header belongs, so the load ends right after it. The status is
  // then the size of that record, 1054, just as a complete load gives the size of its end record.
  // The DB record is not kept.
  db.Db().Header().EndOfFile();
  auto s = LoadFixture(db);
  EXPECT_EQ(s->Status, 1054);
  EXPECT_EQ(s->Pcb->GetDb(), nullptr);
  EXPECT_TRUE(s->Report->LoadEvents.Empty());
  // The progress bar is finished even when the load ends at the first record; otherwise it would
  // stay open on the early way out.
  EXPECT_EQ(s->Progress.Finishes, 1);
}

// A refused version stops the load at the header, so the DB record behind it is not read. The user
// gets exactly one message box, with the carriage return between its two lines. Version 501 has a
// text of its own, and other refused numbers, negative ones too, are printed as signed values.
TEST(Loader, VersionCheckRefusesOtherMajorVersions) {
  struct Case {
    int16_t major;
    const char* message;
  };
  const Case cases[] = {
      {501, "Version 7 File Format Found\rSave file as OrCAD Version 9 before Importing"},
      {8, "Unknown File Version: 8\rTry Saving File in OrCAD Version 9"},
      {-3, "Unknown File Version: -3\rTry Saving File in OrCAD Version 9"},
  };
  for (const Case& c : cases) {
    MaxFileBuilder b;
    b.Header({.major = c.major}).Db().EndOfFile();
    auto r = LoadFixture(b);
    EXPECT_EQ(r->Status, lsBadVersion);
    ASSERT_EQ(r->Presenter.Messages.size(), 1u) << c.major;
    EXPECT_EQ(r->Presenter.Messages[0].Text, c.message);
    EXPECT_EQ(r->Presenter.Messages[0].Caption, "Selvane Error");
    EXPECT_EQ(r->Pcb->GetDb(), nullptr);
    // The header is still reported.
    const std::vector<TReportEntry> events = r->Report->LoadEventEntries().Entries();
    EXPECT_NE(
        std::find(events.begin(), events.end(), TReportEntry{"    Major Version      : " + std::to_string(c.major), 4}),
        events.end());
  }
  // Any minor version passes.
  MaxFileBuilder minor;
  minor.Header({.minor = 99}).Db().EndOfFile();
  EXPECT_EQ(LoadFixture(minor)->Status, 44);
}

// A header of another size is checked as long as it holds the major version
// (bytes 40 and 41); a shorter one cannot be and is only a size warning.
TEST(Loader, VersionCheckCoversHeadersOfAnySizeThatHoldTheField) {
  // The status and the number of message boxes are checked together, since a refused header must
  // give both and an accepted one neither.
  struct Case {
    int size;
    int16_t major;
    int32_t status;
    size_t messages;
  };
  // A header of 42 bytes is the shortest that holds bytes 40 and 41, so its version 8 is refused.
  // With 41 bytes half of the field is missing, and the same version 8 passes. At 48 bytes version
  // 7 loads while 6 and 501 do not, so the size alone decides nothing.
  const Case cases[] = {
      {48, 6, lsBadVersion, 1}, {48, 501, lsBadVersion, 1}, {42, 8, lsBadVersion, 1}, {48, 7, 44, 0}, {41, 8, 44, 0},
      {40, 0, 44, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    SCOPED_TRACE(c.major);
    MaxFileBuilder b;
    b.Header({.major = c.major, .size = c.size}).Db().EndOfFile();
    auto r = LoadFixture(b);
    EXPECT_EQ(r->Status, c.status);
    EXPECT_EQ(r->Messages().size(), c.messages);
    // The DB record is there only if the load went past the header, which here means the status 44
    // of the end record.
    EXPECT_EQ(r->Pcb->GetDb() != nullptr, c.status == 44);
  }
  // A later header record of 48 bytes is checked too.
  MaxFileBuilder later;
  later.Header().Db().Header({.major = 6, .size = 48}).EndOfFile();
  EXPECT_EQ(LoadFixture(later)->Status, lsBadVersion);
}

// The check applies to every header record and not just to the first. The load error carries the
// version text in place of the general read failure, and it is still one error with one box.
TEST(Loader, LaterHeaderWithBadVersionStopsTheLoadAsAReadFailure) {
  MaxFileBuilder b;
  b.Header().Db().Header({.major = 8}).Name("X").EndOfFile();
  auto r = LoadFixture(b);
  EXPECT_EQ(r->Status, lsBadVersion);
  EXPECT_EQ(r->Report->LoadErrorCount, 1);
  ASSERT_FALSE(r->Report->LoadErrors.Entries().empty());
  // The report takes the first line of the message, up to the carriage return, behind its "ERROR:
  // " mark.
  EXPECT_EQ(r->Report->LoadErrors[0].Text, "ERROR: Unknown File Version: 8");
  EXPECT_EQ(r->Messages().size(), 1u);
  // The name "X" follows the refused header, so an empty table shows that nothing more was read.
  EXPECT_TRUE(r->Pcb->Names.empty());
}

// A design that cannot be translated says why in its report: a refused
// version, or no DB record; one error each, never two for one cause.
TEST(Loader, ARefusedOrIncompleteDesignHasItsReasonAsALoadError) {
  struct Case {
    const char* what;
    std::function<void(MaxFileBuilder&)> build;
    std::string headline;
  };
  // Several of these files have two faults at once: a refused version, a misplaced layer or a cut
  // file also leaves the design without a DB record. The first cause is the one reported, and the
  // missing DB record is named only when nothing else explains it.
  const Case cases[] = {
      {"version 501", [](MaxFileBuilder& b) { b.Header({.major = 501}).Db().EndOfFile(); },
       "ERROR: Version 7 File Format Found"},
      {"version 6 in a 48-byte header", [](MaxFileBuilder& b) { b.Header({.major = 6, .size = 48}).Db().EndOfFile(); },
       "ERROR: Unknown File Version: 6"},
      {"no DB record", [](MaxFileBuilder& b) { b.Header().Name("X").Net().EndOfFile(); },
       "ERROR: No Main Database Record found"},
      {"a first record that is no header", [](MaxFileBuilder& b) { b.Db().EndOfFile(); },
       "ERROR: No Main Database Record found"},
      {"a layer before the DB record", [](MaxFileBuilder& b) { b.Header().NamedLayer("TOP").Db().EndOfFile(); },
       "ERROR: Layer Records found before Main Database"},
      {"cut before the DB record", [](MaxFileBuilder& b) { b.Header().Name("X").Truncated(2, 1054, 10); },
       "ERROR: A General IO Error has occured with the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MaxFileBuilder b;
    c.build(b);
    auto r = LoadFixture(b);
    EXPECT_EQ(r->Pcb->GetDb(), nullptr);
    EXPECT_EQ(r->Report->LoadErrorCount, 1);
    ASSERT_FALSE(r->Report->LoadErrors.Entries().empty());
    EXPECT_EQ(r->Report->LoadErrors[0].Text, c.headline);
  }
  // A complete design has none.
  MaxFileBuilder good;
  good.Header().Db().EndOfFile();
  EXPECT_EQ(LoadFixture(good)->Report->LoadErrorCount, 0);
}

// The layer is stored first and the load ends after it, so the DB record that follows in the file
// is not reached. The status 52 is the size of the record the load stopped at, not a failure code.
// The three lines count as one error.
TEST(Loader, LayerBeforeDbIsALoadErrorAndTheLoadStopsAfterIt) {
  MaxFileBuilder b;
  b.Header().NamedLayer("TOP").Db().EndOfFile();
  auto r = LoadFixture(b);
  EXPECT_EQ(r->Status, 52);
  EXPECT_EQ(r->Report->LoadErrorCount, 1);
  EXPECT_EQ(Texts(r->Report->LoadErrors), (std::vector<std::string>{"ERROR: Layer Records found before Main Database",
                                                                    "       Invalid OrCAD Design File",
                                                                    "       Unable to continue the translation"}));
  EXPECT_EQ(r->Pcb->Layers.size(), 1u);
  EXPECT_EQ(r->Pcb->GetDb(), nullptr);
}

// One record of a wrong size: "add" appends it to a file that is otherwise complete, "warning" is
// the index of its headline, and "kind" finds the list that must hold it afterwards.
struct MismatchCase {
  const char* what;
  std::function<void(MaxFileBuilder&)> add;
  uint8_t warning;
  int32_t kind;
};

TEST(Loader, SizeMismatchesWarnAndStillStoreTheRecord) {
  // For kinds with a count, the expected size follows from it. A footprint takes 52 bytes and 20
  // more for each pad, so two pads make 92. A count of -1 gives 52 - 20 = 32, which equals the
  // 32-byte body of that case, so comparing sizes would miss it. A negative count must be a
  // mismatch by itself.
  const MismatchCase cases[] = {
      {"header", [](MaxFileBuilder& b) { b.Header({.text = "OrCAD copy", .size = 50}); }, 0, rkHeader},
      {"db", [](MaxFileBuilder& b) { b.Db({.size = 1000}); }, 1, rkDb},
      {"net class", [](MaxFileBuilder& b) { b.NetClass(200); }, 2, rkNetClass},
      {"parameter", [](MaxFileBuilder& b) { b.Parameter(0, 100); }, 3, rkParameter},
      {"layer", [](MaxFileBuilder& b) { b.Layer({.size = 60}); }, 5, rkLayer},
      {"thru code", [](MaxFileBuilder& b) { b.ThruCode({.size = 700}); }, 6, rkThruCode},
      {"footprint", [](MaxFileBuilder& b) { b.Footprint({.pads = {{}}, .size = 80}); }, 7, rkFootprint},
      {"package", [](MaxFileBuilder& b) { b.Package({.pinCount = 1}); }, 8, rkPackage},
      {"component", [](MaxFileBuilder& b) { b.Component({.size = 59}); }, 9, rkComponent},
      {"net", [](MaxFileBuilder& b) { b.Net({.size = 45}); }, 10, rkNet},
      {"connection", [](MaxFileBuilder& b) { b.Connection({.vertexCount = 2}); }, 11, rkConnection},
      {"obstacle", [](MaxFileBuilder& b) { b.Obstacle({.points = {{}}, .size = 52}); }, 12, rkObstacle},
      {"text", [](MaxFileBuilder& b) { b.Text({.size = 157}); }, 13, rkText},
      {"colour", [](MaxFileBuilder& b) { b.Color({.size = 8}); }, 15, rkColor},
      {"attribute", [](MaxFileBuilder& b) { b.Attribute({.size = 50}); }, 16, rkAttribute},
      {"host", [](MaxFileBuilder& b) { b.Host({.size = 800}); }, 17, rkHost},
      {"error", [](MaxFileBuilder& b) { b.Error({.size = 44}); }, 18, rkError},
      {"pin", [](MaxFileBuilder& b) { b.Pin({.size = 20}); }, 19, rkPin},
      {"spare via", [](MaxFileBuilder& b) { b.SpareVia({.size = 2}); }, 20, rkSpareVia},
      {"obstacle instance", [](MaxFileBuilder& b) { b.ObstacleInstance({.size = 16}); }, 21, rkObstacleInstance},
      // Negative counts, also one whose computed size equals the body's.
      {"footprint, pad count -3", [](MaxFileBuilder& b) { b.Record(8, fixture::BodyWriter(52).I16(8, -3)); }, 7,
       rkFootprint},
      {"footprint, pad count -1 in 32 bytes",
       [](MaxFileBuilder& b) { b.Record(8, fixture::BodyWriter(32).I16(8, -1)); }, 7, rkFootprint},
      {"package, pin count -2", [](MaxFileBuilder& b) { b.Record(9, fixture::BodyWriter(32).I16(8, -2)); }, 8,
       rkPackage},
      {"connection, vertex count -2", [](MaxFileBuilder& b) { b.Record(12, fixture::BodyWriter(36).I16(34, -2)); }, 11,
       rkConnection},
      {"obstacle, point count -3", [](MaxFileBuilder& b) { b.Record(13, fixture::BodyWriter(52).I16(46, -3)); }, 12,
       rkObstacle},
  };
  // Indexed by the warning number. The empty strings at 4 and 14 keep the later entries in place,
  // and no case refers to them. The texts are compared letter by letter, so the spelling here has
  // to be the report's.
  static const char* const headlines[] = {"WARNING: Design File Header Object is the Incorrect Size",
                                          "WARNING: Design File Global Record is the Incorrect Size",
                                          "WARNING: Net Class Record is the Incorrect Size",
                                          "WARNING: N Paramater Record is the Incorrect Size",
                                          "",
                                          "WARNING: Level/Layer Record is the Incorrect Size",
                                          "WARNING: Thru/Via Record is the Incorrect Size",
                                          "WARNING: Footprint Symbol Record is the Incorrect Size",
                                          "WARNING: Package Information Record is the Incorrect Size",
                                          "WARNING: Component Record is the Incorrect Size",
                                          "WARNING: Net Record is the Incorrect Size",
                                          "WARNING: Connection/From-To Record is the Incorrect Size",
                                          "WARNING: Obstacle Record is the Incorrect Size",
                                          "WARNING: Text Record is the Incorrect Size",
                                          "",
                                          "WARNING: Color Record is the Incorrect Size",
                                          "WARNING: Attribute Record is the Incorrect Size",
                                          "WARNING: Host Record is the Incorrect Size",
                                          "WARNING: Error Record is the Incorrect Size",
                                          "WARNING: Pin Kind Record is the Incorrect Size",
                                          "WARNING: Spare Via Record is the Incorrect Size",
                                          "WARNING: Obstacle Instance Record is the Incorrect Size"};
  for (const MismatchCase& c : cases) {
    MaxFileBuilder b;
    // The file already holds one proper header and one proper DB record, so the single warning can
    // only come from the record under test.
    b.Header().Db();
    c.add(b);
    b.EndOfFile();
    auto r = LoadFixture(b);
    // A wrong size is no reason to stop: the load goes on to the end record and returns its size.
    EXPECT_EQ(r->Status, 44) << c.what;
    EXPECT_EQ(r->Report->LoadWarningCount, 1) << c.what;
    ASSERT_FALSE(r->Report->LoadWarnings.Entries().empty()) << c.what;
    EXPECT_EQ(r->Report->LoadWarnings[0].Text, headlines[c.warning]) << c.what;
    if (c.kind == rkHeader) {  // checked and dropped
      EXPECT_EQ(r->Report->LoadWarnings[1].Text, "  Name : OrCAD copy");
      continue;
    }
    // The DB case adds a second DB record to the proper one, so its list holds two. The other
    // lists hold only the record under test.
    size_t expected = c.kind == rkDb ? 2 : 1;
    EXPECT_EQ(r->Pcb->ListOf(c.kind)->size(), expected) << c.what;
  }
}

// Error records have two accepted lengths. Other sizes, such as 44 in the mismatch cases above,
// give a warning. Name and position are read the same way from both.
TEST(Loader, ErrorMarkersOfFortyOrFiftyTwoBytesAreExpected) {
  for (int size : {40, 52}) {
    MaxFileBuilder b;
    b.Header().Db().Name("E1").Error({.x = 7, .y = 8, .size = size}).EndOfFile();
    auto r = LoadFixture(b);
    EXPECT_EQ(r->Report->LoadWarningCount, 0) << size;
    ASSERT_EQ(r->Pcb->Errors.size(), 1u);
    EXPECT_EQ(r->Pcb->GetName(TOrcadErrorRec(r->Pcb->Errors[0].get()).Name()), "E1");
    EXPECT_EQ(TOrcadErrorRec(r->Pcb->Errors[0].get()).Y(), 8);
  }
}

// These three kinds are recognised but have no place in the design. The warning therefore dumps
// the whole body, here the two bytes AB CD, as the only trace of what was left out. Headline and
// dump count as one warning.
TEST(Loader, UntranslatedAttributeKindsWarnWithADumpAndAreDropped) {
  const std::pair<int16_t, const char*> cases[] = {
      {rkNoAttribute, "WARNING: No Attribute Record Found : Unknown information not translated"},
      {rkCountAttribute, "WARNING: Count Attribute Found : Unkown infomation is not translated"},
      {rkPinAttribute, "WARNING: Pin Attribute Found : Unknown information is not translated"},
  };
  for (auto [kind, headline] : cases) {
    MaxFileBuilder b;
    b.Header().Db().UntranslatedAttribute(kind, {0xAB, 0xCD}).EndOfFile();
    auto r = LoadFixture(b);
    EXPECT_EQ(r->Status, 44);
    EXPECT_EQ(r->Report->LoadWarningCount, 1);
    EXPECT_EQ(Texts(r->Report->LoadWarnings), (std::vector<std::string>{headline, " DUMP: AB CD "}));
    EXPECT_TRUE(r->Pcb->Attributes.empty());
  }
}

// A record of an unknown positive kind is stepped over by its size, without a warning. The name
// and the net behind the two unknown records still find each other, which shows that the reading
// position stayed right.
TEST(Loader, UnknownKindsAreSkipped) {
  MaxFileBuilder b;
  b.Header()
      .Db()
      .Record(27, std::vector<uint8_t>(9, 1))
      .Record(3000, std::vector<uint8_t>{1})
      .Name("after")
      .Net()
      .EndOfFile();
  auto r = LoadFixture(b);
  EXPECT_EQ(r->Status, 44);
  EXPECT_EQ(r->Report->LoadWarningCount, 0);
  EXPECT_EQ(r->Pcb->GetName(TOrcadNetRec(r->Pcb->GetNet(1)).Name()), "after");
}

// A layer takes three consecutive table positions, starting with its run of names. At most two
// "none" entries are added for missing names, and they take positions like real names, moving the
// later ones on. With one name (D at 3) they fill 4 and 5. With no name they are 6 and 7, and the
// third slot points to 8, which the next name read, "E", then takes.
TEST(Loader, LayerNamesAndPlaceholders) {
  MaxFileBuilder b;
  b.Header().Db();
  b.Names({"A", "B", "C"}).Layer();  // 0 1 2
  b.Name("D").Layer();               // 3 + none 4, none 5
  b.Layer();                         // none 6, none 7, next 8
  b.Name("E").Net();                 // 8
  b.EndOfFile();
  auto r = LoadFixture(b);
  const TOrcadPCB& p = *r->Pcb;
  ASSERT_EQ(p.Layers.size(), 3u);
  TOrcadLayerRec l0(p.GetLayer(0)), l1(p.GetLayer(1)), l2(p.GetLayer(2));
  EXPECT_EQ(std::vector<int32_t>({l0.FullName(), l0.NickName(), l0.LibraryName()}), std::vector<int32_t>({0, 1, 2}));
  EXPECT_EQ(std::vector<int32_t>({l1.FullName(), l1.NickName(), l1.LibraryName()}), std::vector<int32_t>({3, 4, 5}));
  EXPECT_EQ(p.GetName(l1.NickName()), "none");
  EXPECT_EQ(p.GetName(l1.LibraryName()), "none");
  EXPECT_EQ(std::vector<int32_t>({l2.FullName(), l2.NickName(), l2.LibraryName()}), std::vector<int32_t>({6, 7, 8}));
  EXPECT_EQ(p.GetName(8), "E");
  EXPECT_EQ(p.Names, (std::vector<std::string_view>{"A", "B", "C", "D", "none", "none", "none", "none", "E"}));
  // The report's name table stays in step with the design's.
  EXPECT_EQ(r->Report->Names.Texts(), std::vector<std::string>(p.Names.begin(), p.Names.end()));
}

// The second name of the run is not used for the comment. With fewer than three names the comment
// slot gets the position of the component's own name, so it never points at a name of another
// record.
TEST(Loader, ComponentCommentIsTheThirdNameOnlyWhenThereAreThree) {
  MaxFileBuilder b;
  b.Header().Db();
  b.Names({"U1", "x", "74HC00"}).Component();
  b.Names({"U2", "y"}).Component();
  b.EndOfFile();
  auto r = LoadFixture(b);
  TOrcadComponentRec c1(r->Pcb->GetComponent(0)), c2(r->Pcb->GetComponent(1));
  EXPECT_EQ(r->Pcb->GetName(c1.Name()), "U1");
  EXPECT_EQ(r->Pcb->GetName(c1.Comment()), "74HC00");
  EXPECT_EQ(r->Pcb->GetName(c2.Name()), "U2");
  EXPECT_EQ(c2.Comment(), c2.Name());
}

// The first name of the run is the footprint's and the following ones go to its pads in order.
// DIP3 has four names for three pads, which is enough. SHORT has two names for three pads, so a
// box is shown, but the footprint is still stored.
TEST(Loader, FootprintPadNamesAndNotices) {
  MaxFileBuilder b;
  b.Header().Db();
  b.Names({"DIP3", "1", "2", "3"}).Footprint({.pads = {{}, {}, {}}});
  b.Names({"SHORT", "a"}).Footprint({.pads = {{}, {}, {}}});  // PadCount 3 > run of 2
  b.EndOfFile();
  auto r = LoadFixture(b);
  const TOrcadPCB& p = *r->Pcb;
  TOrcadFootprintRec f1(p.GetFootprint(1));
  EXPECT_EQ(p.GetName(f1.Name()), "DIP3");
  EXPECT_EQ(p.GetName(f1.Pad(0).Name()), "1");
  EXPECT_EQ(p.GetName(f1.Pad(2).Name()), "3");
  EXPECT_EQ(r->Messages(), (std::vector<std::string>{"Not Enought Names Located for sym SHORT"}));
  ASSERT_EQ(p.Footprints.size(), 2u);
  TOrcadFootprintRec f2(p.GetFootprint(2));
  EXPECT_EQ(p.GetName(f2.Pad(0).Name()), "a");
  // SHORT is at position 4 and "a" at 5, so the three pads get 5, 6 and 7. The table ends at 5
  // here; looking up a position behind its end gives an empty name and does not fail.
  EXPECT_EQ(f2.Pad(2).Name(), 7);  // beyond the table: an empty name
  EXPECT_EQ(p.GetName(f2.Pad(2).Name()), "");
}

// The count in the record may promise more than its body holds: 1800 pads in 92 bytes, which is
// room for (92 - 52) / 20 = 2. Names are bound only to entries that lie inside the body, since a
// write for the others would go past its end. Each such record gives two boxes, one for the names
// and one for the count.
TEST(Loader, PadCountBeyondTheBodyBindsOnlyThePadsPresent) {
  MaxFileBuilder b;
  b.Header().Db();
  b.Names({"BIG", "p1", "p2"}).Footprint({.pads = {{.x = 5}, {.x = 6}}, .padCount = 1800});
  b.Names({"PK", "a1", "a2"}).Package({.pins = {{.pinType = 1}}, .pinCount = 30000});
  b.EndOfFile();
  auto r = LoadFixture(b);
  EXPECT_EQ(r->Messages(),
            (std::vector<std::string>{"Not Enought Names Located for sym BIG", "Too Many Pads Defined 1800",
                                      "Not Enought Names Located for sym PK", "Too Many Pads Defined 30000"}));
  TOrcadFootprintRec f(r->Pcb->GetFootprint(1));
  EXPECT_EQ(f.Size(), 92);
  EXPECT_EQ(r->Pcb->GetName(f.Pad(1).Name()), "p2");
  EXPECT_EQ(f.Pad(1).X(), 6);
  TOrcadPackageRec k(r->Pcb->GetPackage(1));
  // A package has 32 bytes and 16 more for each pin, so 48 bytes hold one pin whatever the count
  // of 30000 says.
  EXPECT_EQ(k.Size(), 48);
  EXPECT_EQ(r->Pcb->GetName(k.Pin(0).PinName1()), "a1");
  EXPECT_EQ(r->Pcb->GetName(k.Pin(0).PinName2()), "a2");
  EXPECT_EQ(k.Pin(0).PinType(), 1);
  EXPECT_EQ(r->Report->LoadWarningCount, 2);  // both sizes differ from their counts
}

// After the package's own name each pin takes two names. The check halves the length of the run
// and rounds down: SO8 has 5 / 2 = 2 pairs for two pins, while SO9 has 3 / 2 = 1 and gives the
// message.
TEST(Loader, PackagePinNamesComeInPairs) {
  MaxFileBuilder b;
  b.Header().Db();
  b.Names({"SO8", "1", "A", "2", "B"}).Package({.pins = {{}, {}}});
  b.Names({"SO9", "1", "A"}).Package({.pins = {{}, {}}});  // 2 pins > 3 / 2
  b.EndOfFile();
  auto r = LoadFixture(b);
  TOrcadPackageRec k(r->Pcb->GetPackage(1));
  EXPECT_EQ(r->Pcb->GetName(k.Name()), "SO8");
  EXPECT_EQ(r->Pcb->GetName(k.Pin(0).PinName1()), "1");
  EXPECT_EQ(r->Pcb->GetName(k.Pin(0).PinName2()), "A");
  EXPECT_EQ(r->Pcb->GetName(k.Pin(1).PinName1()), "2");
  EXPECT_EQ(r->Pcb->GetName(k.Pin(1).PinName2()), "B");
  EXPECT_EQ(r->Messages(), (std::vector<std::string>{"Not Enought Names Located for sym SO9"}));
}

// Slots for which the run has no name keep what the file held. The second host has two names, so
// -5 and -6 are replaced by the positions 4 and 5, while 77 and 88 stay as read.
TEST(Loader, HostNamesFillOnlyAsManySlotsAsTheRunHolds) {
  MaxFileBuilder b;
  b.Header().Db();
  b.Names({"h1", "h2", "h3", "h4"}).Host();
  b.Names({"g1", "g2"}).Host({.names = {-5, -6, 77, 88}});
  b.EndOfFile();
  auto r = LoadFixture(b);
  TOrcadHostRec h(r->Pcb->Hosts[0].get()), g(r->Pcb->Hosts[1].get());
  EXPECT_EQ(std::vector<int32_t>({h.Name1(), h.Name2(), h.Name3(), h.Name4()}), std::vector<int32_t>({0, 1, 2, 3}));
  EXPECT_EQ(std::vector<int32_t>({g.Name1(), g.Name2(), g.Name3(), g.Name4()}), std::vector<int32_t>({4, 5, 77, 88}));
}

// A note ends the run of names before it. Without that, the footprint would take its name from
// "old" at position 0 instead of "FP" at position 3, and its pad would become "older".
TEST(Loader, NoteCutsTheNameRun) {
  MaxFileBuilder b;
  b.Header().Db();
  b.Names({"old", "older"}).Note("converted").Names({"FP", "1"}).Footprint({.pads = {{}}});
  b.EndOfFile();
  auto r = LoadFixture(b);
  TOrcadFootprintRec f(r->Pcb->GetFootprint(1));
  EXPECT_EQ(r->Pcb->GetName(f.Name()), "FP");
  EXPECT_EQ(r->Pcb->GetName(f.Pad(0).Name()), "1");
  EXPECT_EQ(r->Pcb->GetName(2), "converted");  // the note takes a table position
  EXPECT_TRUE(r->Messages().empty());
}

// Each record uses up the run before it, so the next one begins with its own name. The names all
// differ, so a record bound to its neighbour's name would be noticed.
TEST(Loader, SingleNameKindsTakeTheFirstNameOfTheRun) {
  MaxFileBuilder b;
  b.Header().Db();
  b.Name("PARAM").Parameter(999);
  b.Name("T1").ThruCode();
  b.Name("GND").Net();
  b.Name("OUTLINE").Obstacle();
  b.Name("LABEL").Text({.text = "hi"});
  b.Name("BOTTOM").Attribute({.kind = 4});
  b.Name("ERR").Error();
  b.EndOfFile();
  auto r = LoadFixture(b);
  const TOrcadPCB& p = *r->Pcb;
  EXPECT_EQ(p.GetName(Slot(p.Parameters[0].get(), 52)), "PARAM");
  EXPECT_EQ(p.GetName(TOrcadThruCodeRec(p.GetThruCode(1)).Name()), "T1");
  EXPECT_EQ(p.GetName(TOrcadNetRec(p.GetNet(1)).Name()), "GND");
  EXPECT_EQ(p.GetName(TOrcadObstacleRec(p.GetObstacle(0)).Name()), "OUTLINE");
  EXPECT_EQ(p.GetName(TOrcadTextRec(p.GetText(0)).Name()), "LABEL");
  EXPECT_EQ(p.GetName(TOrcadAttributeRec(p.GetAttribute(0)).StringId()), "BOTTOM");
  EXPECT_EQ(p.GetName(TOrcadErrorRec(p.Errors[0].get()).Name()), "ERR");
}

// A name slot is filled only if it lies wholly inside the body, because the stored record has just
// the bytes the file gave. Missing bytes read as zero. The short records are still stored, with
// one size warning each.
TEST(Loader, NameSlotsBeyondAShortBodyAreSkipped) {
  MaxFileBuilder b;
  b.Header().Db();
  b.Name("P").Parameter(0, 20);  // slot at 52 lies beyond
  b.Names({"a", "b", "c"}).Layer({.size = 6});
  b.Name("E").Error({.size = 38});
  b.Names({"U1", "x", "v"}).Component({.size = 54});
  b.EndOfFile();
  auto r = LoadFixture(b);
  EXPECT_EQ(r->Status, 44);
  EXPECT_EQ(r->Pcb->Parameters[0]->Size, 20);
  TOrcadLayerRec l(r->Pcb->GetLayer(0));
  EXPECT_EQ(l.FullName(), 1);  // the position of "a"
  EXPECT_EQ(l.NickName(), 0);  // bytes 4 and 5 stay as read, 6 and 7 are missing
  EXPECT_EQ(l.LibraryName(), 0);
  // The third name "v" stands at position 7 and would be the comment, but that slot does not fit
  // into 54 bytes, so it reads as 0.
  EXPECT_EQ(TOrcadComponentRec(r->Pcb->GetComponent(0)).Comment(), 0);
  EXPECT_EQ(r->Report->LoadWarningCount, 4);
}

// The attribute acts when it is read, and only on a component already in the list. It has to name
// the component kind and carry the exact text "BOTTOM". Each attribute after the first breaks one
// of these rules and must leave the components as they are.
TEST(Loader, BottomAttributePutsAnEarlierComponentOnTheBottomSide) {
  MaxFileBuilder b;
  b.Header().Db();
  b.Name("U1").Component();
  b.Name("U2").Component({.placeFlags = 0x10});
  // The id counts components from 1 while GetComponent counts from 0, so id 2 means U2, the
  // component at index 1.
  b.Name("BOTTOM").Attribute({.kind = 19, .majorKind = 10, .minorKind = 22, .majorId = 2});
  b.Name("BOTTOM").Attribute({.kind = 19, .majorKind = 10, .minorKind = 22, .majorId = 3});  // not read yet
  b.Name("bottom").Attribute({.kind = 19, .majorKind = 10, .minorKind = 22, .majorId = 1});  // not exact
  b.Name("BOTTOM").Attribute({.kind = 19, .majorKind = 11, .minorKind = 22, .majorId = 1});  // not a component
  // Zero and negative ids point at no component. Taken as an index without a range check, id 0
  // would become -1.
  b.Name("BOTTOM").Attribute({.kind = 19, .majorKind = 10, .minorKind = 22, .majorId = 0});
  b.Name("BOTTOM").Attribute({.kind = 19, .majorKind = 10, .minorKind = 22, .majorId = -4});
  b.Name("U3").Component();
  b.EndOfFile();
  auto r = LoadFixture(b);
  TOrcadComponentRec u1(r->Pcb->GetComponent(0)), u2(r->Pcb->GetComponent(1)), u3(r->Pcb->GetComponent(2));
  EXPECT_FALSE(u1.IsBottom());
  EXPECT_TRUE(u2.IsBottom());
  EXPECT_EQ(u2.PlaceFlags(), 0x10);  // the other byte keeps its bits
  EXPECT_FALSE(u3.IsBottom());
}

// The load is the same whichever log listens: the report, one that keeps
// nothing but still shows the error boxes (a design handed to a caller), or a
// silent one, which shows no box either.
TEST(Loader, TheLogListensAndChangesNothing) {
  struct Case {
    const char* what;
    std::function<void(MaxFileBuilder&)> build;
  };
  // The files end in different ways: at the end record, by a cut body, by a misplaced layer or by
  // a refused version. Some also give warnings or message boxes, so the logs have something to
  // disagree about on each path.
  const Case cases[] = {
      {"complete", [](MaxFileBuilder& b) { b.Header().Db().Name("N").Net().EndOfFile(); }},
      {"a header alone", [](MaxFileBuilder& b) { b.Header().EndOfFile(); }},
      {"wrong sizes, a cut body",
       [](MaxFileBuilder& b) { b.Header().Db({.size = 10}).Names({"a"}).Layer().Truncated(rkNet, 44, 3); }},
      {"a layer before the DB record", [](MaxFileBuilder& b) { b.Header().NamedLayer("TOP").Db().EndOfFile(); }},
      {"a refused version", [](MaxFileBuilder& b) { b.Header({.major = 501}).Db().EndOfFile(); }},
      {"too few names",
       [](MaxFileBuilder& b) {
         b.Header().Db().Names({"BIG", "p1"}).Footprint({.pads = {{.x = 5}, {.x = 6}}, .padCount = 1800});
         b.EndOfFile();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MaxFileBuilder b;
    c.build(b);
    // The same bytes are loaded three times, each into a result with its own presenter and
    // progress recorder. The load with the report is the measure for the other two.
    auto reported = LoadFixture(b);
    TUnreportedLoadLog unreported;
    auto boxes = LoadFixture(b, &unreported);
    TSilentLoadLog silent;
    auto quiet = LoadFixture(b, &silent);
    for (const LoadResult* r : {boxes.get(), quiet.get()}) {
      EXPECT_EQ(r->Status, reported->Status);
      ASSERT_TRUE(r->Pcb);
      // Compares names and record bytes, so a change made only while a certain log is attached,
      // such as a filled name slot, would show.
      EXPECT_EQ(Contents(*r->Pcb), Contents(*reported->Pcb));
      EXPECT_EQ(r->Progress.Steps, reported->Progress.Steps);
      EXPECT_EQ(r->Report->LoadEvents.Records(), 0u);  // nothing reached the unused report
    }
    EXPECT_EQ(boxes->Messages(), reported->Messages());
    EXPECT_TRUE(quiet->Messages().empty());
  }
}

// The report reads the load events' records and its names in the file's
// bytes it shares with the design; they stay readable once the design is
// gone and read as they were when each record came: names patched in before
// the event, placeholders that are not in the file, a name of 300
// characters (cut to 255), a name slot at the next name to be read (empty in
// the dump), and a component whose side flag the loader sets afterwards.
TEST(Loader, TheReportReadsTheSharedFileBytesAfterTheDesignIsGone) {
  MaxFileBuilder b;
  b.Header().Db();
  // Both placeholders take positions, 0 and 1, so the names that follow are U1 at 2, the long one
  // at 3, C1 at 4, BOTTOM at 5 and LATER at 6. The library slot holds 2, which is not yet in the
  // table when the layer's event is recorded.
  b.Layer();  // no names: two placeholders, its library name is the next name read
  b.Names({"U1", std::string(300, 'L'), "C1"}).Component({.x = 125, .y = -7});
  b.Name("BOTTOM").Attribute({.kind = 19, .majorKind = 10, .minorKind = 22, .majorId = 1});
  b.Name("LATER").ThruCode();
  b.EndOfFile();
  auto r = LoadFixture(b);
  ASSERT_TRUE(r->Pcb);
  EXPECT_TRUE(TOrcadComponentRec(r->Pcb->GetComponent(0)).IsBottom());
  // The design's names are only views of its bytes, so they are copied into strings before the
  // design is released.
  const std::vector<std::string> names(r->Pcb->Names.begin(), r->Pcb->Names.end());
  r->Pcb.reset();  // the design goes before the report is read, as in an import
  EXPECT_EQ(r->Report->Names.Texts(), names);
  EXPECT_EQ(r->Report->LookupName(0), "none");
  // Only the lookup cuts the name. The table itself keeps the 300 characters, as the comparison
  // with the design's names has shown.
  EXPECT_EQ(r->Report->LookupName(3), std::string(255, 'L'));
  EXPECT_EQ(r->Report->LookupName(6), "LATER");
  EXPECT_EQ(r->Report->LookupName(7), "");
  std::vector<std::string> lines;
  r->Report->AppendLoadEvents(4, lines);
  // Gives the lines from the first match on, or an empty list if the line is missing. A missing
  // line then fails the comparison with readable output.
  auto after = [&](const std::string& line, size_t n) {
    auto at = std::find(lines.begin(), lines.end(), line);
    return at == lines.end() ? std::vector<std::string>() : std::vector<std::string>(at, std::min(at + n, lines.end()));
  };
  // The library name stays empty although position 2 has long been "U1" by now. The event must
  // read the table as it was when the layer came.
  EXPECT_EQ(after("  Layer Full Name     : none", 3),
            (std::vector<std::string>{"  Layer Full Name     : none", "  Layer Nick Name     : none",
                                      "  Layer Library Name  : "}));
  EXPECT_EQ(after("  Component Name       : U1", 3),
            (std::vector<std::string>{"  Component Name       : U1", "    X Location         : 125",
                                      "    Y Location         : -7"}));
  EXPECT_EQ(after("    String Id          : BOTTOM", 1).size(), 1u);
  EXPECT_EQ(after("  Thru Code Name       : LATER", 1).size(), 1u);
}
