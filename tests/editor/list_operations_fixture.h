// The list operations' fixture, shared by their tests that run everywhere
// (list_operations_test.cc) and those that need POSIX
// (list_operations_posix_test.cc): played doors with bytes behind their
// names, the list made of them, and where two lists part.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "doorlist/door_record.h"
#include "editor/list_operations.h"
#include "test_files.h"
#include "text/text_fields.h"

namespace doortally::testing {

// A played door with bytes behind both names, so a move that copies less than
// the whole record shows.
inline DoorRecord PlayedDoor(int k) {
  DoorRecord r;
  std::array<char, 25> name;
  name.fill(static_cast<char>('a' + k % 26));  // the tail behind the name
  char text[32];
  std::snprintf(text, sizeof text, "DOOR %03d", k + 1);
  std::copy_n(text, 8, name.begin());
  r.DoorName.SetRaw(8, name);
  r.DoorName = PadRight(r.DoorName.view(), 20).view();  // 21 long, the tail stays
  r.TimesPlayed = static_cast<std::uint16_t>(1000 + k);
  r.LastPlayYear = 2026;
  r.LastPlayMonth = static_cast<std::uint16_t>(1 + k % 12);
  r.LastPlayDay = static_cast<std::uint16_t>(1 + k % 28);
  r.LastPlayWeekday = static_cast<std::uint16_t>(k % 7);
  std::array<char, 22> player;
  player.fill(static_cast<char>('A' + k % 26));
  r.LastPlayer.SetRaw(5, player);
  return r;
}

inline std::vector<DoorRecord> PlayedList(int count) {
  std::vector<DoorRecord> records;
  for (int k = 0; k < count; ++k) records.push_back(PlayedDoor(k));
  return records;
}

inline std::string Bytes(const DoorRecord& record) {
  const RecordBytes raw = record.ToBytes();
  return std::string(raw.begin(), raw.end());
}

inline DoorRecord RecordFrom(const std::string& bytes) {
  RecordBytes raw;
  std::copy_n(bytes.begin(), kRecordSize, raw.begin());
  return DoorRecord::FromBytes(raw);
}

// The file's record k, byte for byte.
inline std::string FileRecord(const std::string& file, int k) {
  return file.substr(static_cast<std::size_t>(k) * kRecordSize, kRecordSize);
}

// The file holds exactly these records; a mismatch names the first record.
inline void ExpectListIs(const std::vector<DoorRecord>& expected) {
  const std::string file = ReadFileBytes("qtdrlist.dat");
  ASSERT_EQ(file.size(), expected.size() * kRecordSize);
  for (std::size_t k = 0; k < expected.size(); ++k) {
    ASSERT_EQ(FileRecord(file, static_cast<int>(k)), Bytes(expected[k])) << "record " << k;
  }
}

// Where two files part, for a failure message that a megabyte of bytes would drown.
inline std::string WhereTheyDiffer(const std::string& got, const std::string& want) {
  const auto [at, _] = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
  return "got " + std::to_string(got.size()) + " bytes, want " + std::to_string(want.size()) +
         "; they differ from byte " + std::to_string(at - got.begin());
}

class ListOperationsTest : public ::testing::Test {
 protected:
  void Start(int count) {
    original_ = PlayedList(count);
    WriteFileBytes("qtdrlist.dat", DoorListBytes(original_));
    LoadDoorNames(table_);
  }
  std::string Name(int door) const { return table_[door].str(); }

  ScopedTempDir dir_;
  std::vector<DoorRecord> original_;
  DoorNameTable table_;
};

}  // namespace doortally::testing
