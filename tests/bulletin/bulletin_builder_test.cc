/*
 * Runs BuildBulletin on small templates and door lists in a scratch folder and compares the
 * resulting bytes with bulletins worked out by hand, then makes the build fail in several ways.
 * The fixture starts with five doors in use, and a test that needs others calls UseDoors before
 * building. Build writes the template, runs the builder and returns the bulletin. Tests with an
 * earlier bulletin call BuildBulletin or ExpectError directly, so they can check that a failed run
 * leaves the old text and no extra file in the folder.
 */
#include "bulletin/bulletin_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bulletin/bulletin_builder_fixture.h"
#include "bulletin/row_line.h"
#include "files/break_flag.h"
#include "files/line_reader.h"
#include "files/run_error.h"
#include "test_files.h"

namespace doortally {
namespace {

using testing::BulletinBuilderTest;
using testing::DoorListBytes;
using testing::DoorListWithNames;
using testing::kBanner;
using testing::kBlankRow;
using testing::kBulletin;
using testing::kClosingLine;
using testing::kRow;
using testing::Lines;
using testing::Listing;
using testing::Names;
using testing::ReadFileBytes;
using testing::Row;
using testing::RunErrorOf;
using testing::TestDataPath;
using testing::WriteFileBytes;

TEST_F(BulletinBuilderTest, TemplateRepeatsAroundEachGroupOfRowsAndLeftoversAreBlanked) {
  // Doors 1 to 5 in use, door 6 free.
  const std::string bulletin = Build(Lines({"H1", "H2", kRow, kRow, kRow, "F1"}));
  // Three rows a pass and five doors need two passes: doors 1 to 3, then 4 and 5 with the third
  // row blanked. The rest of the template is still copied, so F1 comes before the closing line.
  EXPECT_EQ(bulletin, Lines({"H1", "H2", Row(1, "DOOR 1"), Row(2, "DOOR 2"), Row(3, "DOOR 3"), "F1",
                             "H1", "H2", Row(4, "DOOR 4"), Row(5, "DOOR 5"), kBlankRow, "F1"}) +
                          kClosingLine);
}

TEST_F(BulletinBuilderTest, FreeFirstDoorGivesTheTemplateBlanked) {
  // With no names door 1 is already free, yet the template is still copied once, header and footer
  // included.
  UseDoors({});
  EXPECT_EQ(Build(Lines({"H", kRow, kRow, "F"})),
            Lines({"H", kBlankRow, kBlankRow, "F"}) + kClosingLine);
}

TEST_F(BulletinBuilderTest, ListEndsAtTheFirstNameHoldingEmpty) {
  // The match is on part of the name, and it ends the list rather than skipping one door: BRE, as
  // door 3, gets no row although its name is in use.
  UseDoors({"LORD", "EMPTY TOWER", "BRE"});
  EXPECT_EQ(Build(Lines({kRow, kRow, kRow})),
            Lines({Row(1, "LORD"), kBlankRow, kBlankRow}) + kClosingLine);
}

TEST_F(BulletinBuilderTest, AllDoorsInUseFillFortyPassesOfTwentyFiveRows) {
  UseDoors(Names(kRecordCount));
  std::vector<std::string> page = {"\x1b[2J\x1b[1;37mDOORS"};
  page.insert(page.end(), 25, kRow);
  page.push_back("\x1b[0m--");
  std::vector<std::string> expected;
  // The header goes before doors 1, 26, up to 976, and the footer after doors 25, 50, up to 975.
  // Door 999 leaves the fortieth pass open, so its blank row and footer are added after the loop.
  for (int door = 1; door <= kRecordCount; ++door) {
    if ((door - 1) % 25 == 0) expected.push_back(page.front());
    expected.push_back(Row(door, "DOOR " + std::to_string(door)));
    if (door % 25 == 0) expected.push_back(page.back());
  }
  expected.push_back(kBlankRow);  // 999 = 39 x 25 + 24
  expected.push_back(page.back());
  EXPECT_EQ(Build(Lines(page)), Lines(expected) + kClosingLine);
}

TEST_F(BulletinBuilderTest, LastLineRowStartsTheTemplateAgainAtOnce) {
  UseDoors(Names(3));
  // The last door took the last line: the finish writes one empty line.
  EXPECT_EQ(Build("H\r\n" + kRow),
            Lines({"H", Row(1, "DOOR 1"), "H", Row(2, "DOOR 2"), "H", Row(3, "DOOR 3"), ""}) +
                kClosingLine);
}

// Five doors are waiting, but no line can take one, so repeating the template would not end.
TEST_F(BulletinBuilderTest, TemplateWithoutRowLineIsCopiedOnceThenTheFinish) {
  EXPECT_EQ(Build(Lines({"H", "F"})), Lines({"H", "F", ""}) + kClosingLine);
  EXPECT_EQ(Build(""), Lines({""}) + kClosingLine);
}

TEST_F(BulletinBuilderTest, HeaderHoldingTheYear2000IsARowLine) {
  UseDoors(Names(1));
  // The header's "000" is taken as the number's place, so "(C) 2000" becomes "(C) 2 1 " and uses
  // up door 1. The real row then finds no door left and is blanked.
  EXPECT_EQ(Build(Lines({"(C) 2000", kRow})),
            Lines({"(C) 2 1 ", "[   |" + std::string(25, ' ') + "]"}) + kClosingLine);
}

TEST_F(BulletinBuilderTest, LineEndsOfEveryKindBecomeCrLf) {
  UseDoors(Names(1));
  // The last line, D, has no line end in the template and still gets one in the bulletin.
  EXPECT_EQ(Build("A\nB\rC\r\n" + kRow + "\nD"),
            Lines({"A", "B", "C", Row(1, "DOOR 1"), "D"}) + kClosingLine);
}

TEST_F(BulletinBuilderTest, NothingAfterCtrlZIsReadAndTheTemplateStartsAgainThere) {
  UseDoors(Names(2));
  // The text after Ctrl-Z holds both a number and a name placeholder, so reading it would show as
  // an extra row. F has no line end before the Ctrl-Z but is written as a whole line.
  EXPECT_EQ(Build("H\r\n" + kRow + "\r\nF\x1a" + "SAUCE00 000 " + kRow),
            Lines({"H", Row(1, "DOOR 1"), "F", "H", Row(2, "DOOR 2"), "F"}) + kClosingLine);
}

// Real art with lines of 257 to 301 bytes, a Ctrl-Z and a SAUCE record: every
// line reaches the bulletin whole, as a header before each group of rows.
TEST_F(BulletinBuilderTest, RealArtLinesPassWholeAsHeader) {
  const std::string art = ReadFileBytes(TestDataPath("real/ans/ansilove-bs-ansilove.ans"));
  const std::size_t ctrl_z = art.find('\x1a');
  ASSERT_NE(ctrl_z, std::string::npos);
  const std::string picture = art.substr(0, ctrl_z);  // CR LF lines
  // The row line is joined straight onto the picture, so the picture must end its last line for
  // the row to stand alone.
  ASSERT_EQ(picture.substr(picture.size() - 2), "\r\n");
  UseDoors(Names(2));
  const std::string bulletin = Build(picture + kRow + "\r\n" + art.substr(ctrl_z));
  EXPECT_EQ(bulletin, picture + Lines({Row(1, "DOOR 1")}) + picture +
                          Lines({Row(2, "DOOR 2"), ""}) + kClosingLine);
}

TEST_F(BulletinBuilderTest, LongUnbrokenLineAndLfOnlyArt) {
  UseDoors(Names(1));
  const std::string art =
      ReadFileBytes(TestDataPath("real/ans/roo-MON2.ANS"));  // LF, one 15 kB line
  std::string picture = art.substr(0, art.find('\x1a'));
  std::string expected;
  // Only the line ends change, each LF becoming CR LF; every other byte is expected as it is in
  // the art.
  for (char c : picture) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(Build(picture + kRow), expected + Lines({Row(1, "DOOR 1"), ""}) + kClosingLine);
}

// A template past one read block is read again at each pass; a CR LF split
// across the block boundary is still one line end.
TEST_F(BulletinBuilderTest, TemplateLargerThanOneReadBlock) {
  UseDoors(Names(3));
  // The LF is the first byte of the second block. Counting it as a line end of its own would put
  // an empty line between the filler and the row.
  const std::string filler(LineReader::kBlockSize - 1, 'x');  // its CR ends the first block
  EXPECT_EQ(
      Build(filler + "\r\n" + kRow + "\r\n"),
      Lines({filler, Row(1, "DOOR 1"), filler, Row(2, "DOOR 2"), filler, Row(3, "DOOR 3"), ""}) +
          kClosingLine);
}

TEST_F(BulletinBuilderTest, TemplateFoundUnderAnotherLetterCase) {
  UseDoors(Names(1));
  // Build would write a lower-case qtbull.ans as well, so this test writes the template itself and
  // calls the builder directly.
  WriteFileBytes("QTBULL.ANS", Lines({"UPPER", kRow}));
  BuildBulletin(kBulletin, kBanner);
  EXPECT_EQ(ReadFileBytes(kBulletin), Lines({"UPPER", Row(1, "DOOR 1"), ""}) + kClosingLine);
}

TEST_F(BulletinBuilderTest, MissingTemplateIsError2AndTheOldBulletinStays) {
  WriteFileBytes(kBulletin, "old");
  ExpectError(kFileNotFound);
  EXPECT_EQ(ReadFileBytes(kBulletin), "old");
  EXPECT_EQ(Listing(), (std::vector<std::string>{kBulletin, "qtdrlist.dat"}));
}

TEST_F(BulletinBuilderTest, ShortListWithoutFreeDoorIsError100AndNothingIsLeft) {
  std::vector<DoorRecord> records = DoorListWithNames(Names(10));
  // Ten records, all in use, leave no free door to stop at, so the builder reads on past the end
  // of the file.
  records.resize(10);
  WriteFileBytes("qtdrlist.dat", DoorListBytes(records));
  WriteFileBytes("qtbull.ans", Lines({kRow}));
  WriteFileBytes(kBulletin, "old");
  ExpectError(kReadPastEnd);
  EXPECT_EQ(ReadFileBytes(kBulletin), "old");
  EXPECT_EQ(Listing(), (std::vector<std::string>{kBulletin, "qtbull.ans", "qtdrlist.dat"}));
  // A free door before the end ends the list in time.
  records[9] = BlankDoorRecord();
  // Door 10 is now free, so the same short file gives a bulletin that ends with door 9.
  WriteFileBytes("qtdrlist.dat", DoorListBytes(records));
  BuildBulletin(kBulletin, kBanner);
  EXPECT_NE(ReadFileBytes(kBulletin).find(Row(9, "DOOR 9")), std::string::npos);
}

TEST_F(BulletinBuilderTest, MissingDoorListIsError2AndTheOldBulletinStays) {
  std::filesystem::remove("qtdrlist.dat");
  WriteFileBytes("qtbull.ans", Lines({kRow}));
  WriteFileBytes(kBulletin, "old");
  ExpectError(kFileNotFound);
  EXPECT_EQ(ReadFileBytes(kBulletin), "old");
  EXPECT_EQ(Listing(), (std::vector<std::string>{kBulletin, "qtbull.ans"}));
}

TEST_F(BulletinBuilderTest, MissingBulletinDirectoryIsError3) {
  WriteFileBytes("qtbull.ans", Lines({kRow}));
  // The list and the template are both in place, so the folder is the only thing that can fail
  // here.
  EXPECT_EQ(RunErrorOf([] { BuildBulletin("no/such/bulletin.ans", kBanner); }), kPathNotFound);
  EXPECT_EQ(RunErrorOf([] { BuildBulletin("n/bulletin.ans", kBanner); }), kPathNotFound);
  // A folder of one letter is a folder like any other.
  std::filesystem::create_directory("n");
  EXPECT_EQ(RunErrorOf([] { BuildBulletin("n/bulletin.ans", kBanner); }), 0);
  EXPECT_NE(ReadFileBytes("n/bulletin.ans").find(kBanner), std::string::npos);
  // Nothing but the finished bulletin may remain in the folder it was written to.
  EXPECT_EQ(Listing("n"), std::vector<std::string>{"bulletin.ans"});
}

TEST_F(BulletinBuilderTest, BreakStopsTheWriteAndLeavesTheOldBulletin) {
  WriteFileBytes("qtbull.ans", Lines({kRow}));
  WriteFileBytes(kBulletin, "old");
  g_break_requested = 1;
  EXPECT_THROW(BuildBulletin(kBulletin, kBanner), UserBreak);
  // The flag is global and would stop builds in later tests of the same process. EXPECT_THROW
  // carries on after a failure, so this reset is reached either way.
  g_break_requested = 0;
  EXPECT_EQ(ReadFileBytes(kBulletin), "old");
  EXPECT_EQ(Listing(), (std::vector<std::string>{kBulletin, "qtbull.ans", "qtdrlist.dat"}));
}

}  // namespace
}  // namespace doortally
