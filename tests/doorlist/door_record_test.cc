/*
 * Pins down the 59-byte layout of a door record by converting between raw bytes and DoorRecord in
 * both directions. The name's length byte is at offset 0 with 25 characters after it, five 16-bit
 * numbers start at offset 26, and the player's length byte is at 36 with 22 characters after it.
 * Most tests start from one sample record whose strings have leftover bytes behind them, which
 * shows whether unused bytes survive a round trip.
 */
#include "doorlist/door_record.h"

#include <gtest/gtest.h>

#include <string>

namespace doortally {
namespace {

std::string AsString(const RecordBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Door 7 of a board's file, spelled out field by field.
RecordBytes GalaxyBytes() {
  std::string bytes;
  bytes += '\x0F';                               // DoorName length 15
  // The 15 characters counted by the length byte, 3 leftover ones and 7 zeros fill the 25-byte
  // field.
  bytes += std::string("GALAXY OF CRAGS") + std::string("XYZ") + std::string(7, '\0');
  // The explicit length of 2 is needed: without it the string would stop at the zero byte.
  bytes += std::string("\x2A\x00", 2);           // TimesPlayed 42
  bytes += std::string("\xCB\x07", 2);           // LastPlayYear 1995
  bytes += std::string("\x03\x00", 2);           // LastPlayMonth 3
  bytes += std::string("\x07\x00", 2);           // LastPlayDay 7
  bytes += std::string("\x02\x00", 2);           // LastPlayWeekday 2 (Tuesday)
  bytes += '\x09';                               // LastPlayer length 9
  bytes += std::string("NIGHT OWL") + std::string("ING") + std::string(10, '\0');
  RecordBytes raw{};
  std::copy(bytes.begin(), bytes.end(), raw.begin());
  return raw;
}

TEST(DoorRecordTest, ReadsEveryFieldLittleEndian) {
  const DoorRecord record = DoorRecord::FromBytes(GalaxyBytes());
  EXPECT_EQ(record.DoorName.view(), "GALAXY OF CRAGS");
  EXPECT_EQ(record.TimesPlayed, 42);
  // The low byte comes first: 0xCB + 7 * 256 = 203 + 1792 = 1995.
  EXPECT_EQ(record.LastPlayYear, 1995);
  EXPECT_EQ(record.LastPlayMonth, 3);
  EXPECT_EQ(record.LastPlayDay, 7);
  EXPECT_EQ(record.LastPlayWeekday, 2);
  EXPECT_EQ(record.LastPlayer.view(), "NIGHT OWL");
  EXPECT_FALSE(record.IsFreeSlot());
}

TEST(DoorRecordTest, WritesBackEveryByteAsRead) {
  EXPECT_EQ(AsString(DoorRecord::FromBytes(GalaxyBytes()).ToBytes()), AsString(GalaxyBytes()));
}

TEST(DoorRecordTest, AChangedStringWritesOnlyItsLengthAndCharacters) {
  DoorRecord record = DoorRecord::FromBytes(GalaxyBytes());
  record.DoorName = "KEEP";
  record.TimesPlayed = 0xABCD;
  const RecordBytes bytes = record.ToBytes();
  EXPECT_EQ(bytes[0], 4);
  EXPECT_EQ(AsString(bytes).substr(1, 18), std::string("KEEPXY OF CRAGSXYZ"));  // old tail kept
  EXPECT_EQ(bytes[26], 0xCD);
  EXPECT_EQ(bytes[27], 0xAB);
}

TEST(DoorRecordTest, DamagedLengthBytesAreClampedWhenReadAndKeptWhenWritten) {
  RecordBytes bytes = GalaxyBytes();
  bytes[0] = 200;
  // One more than the 22 characters the player field holds, so this checks the limit right at its
  // edge.
  bytes[36] = 23;
  const DoorRecord record = DoorRecord::FromBytes(bytes);
  EXPECT_EQ(record.DoorName.size(), 25u);
  EXPECT_EQ(record.LastPlayer.size(), 22u);
  EXPECT_EQ(AsString(record.ToBytes()), AsString(bytes));
}

TEST(DoorRecordTest, BlankRecordBytes) {
  const RecordBytes bytes = BlankDoorRecord().ToBytes();
  std::string expected(59, '\0');
  // The blank name counts 21 characters, EMPTY and 16 spaces; the last 4 bytes of its 25-byte
  // field stay zero.
  expected[0] = 21;
  expected.replace(1, 21, "EMPTY                ");
  EXPECT_EQ(AsString(bytes), expected);
  EXPECT_TRUE(BlankDoorRecord().IsFreeSlot());
}

// The test is for a substring, so a real door whose name contains EMPTY in capitals also counts as
// free.
TEST(DoorRecordTest, EmptyAnywhereInTheNameMarksAFreeSlot) {
  DoorRecord record;
  record.DoorName = "EMPTYING THE VAULT";
  EXPECT_TRUE(record.IsFreeSlot());
  record.DoorName = "THE EMPTY TOWER";
  EXPECT_TRUE(record.IsFreeSlot());
  record.DoorName = "empty";  // comparisons are case-sensitive
  EXPECT_FALSE(record.IsFreeSlot());
}

}  // namespace
}  // namespace doortally
