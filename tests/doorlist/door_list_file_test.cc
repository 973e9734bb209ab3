/*
 * Runs the door list functions against a real qtdrlist.dat and checks what is on disk and which
 * error code comes back. Each test makes its ScopedTempDir first, because the relative file names
 * after it depend on that. Tests of an existing list write its bytes themselves, so the functions
 * meet exactly the file prepared for them.
 */
#include "doorlist/door_list_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "files/run_error.h"
#include "test_files.h"

namespace doortally {
namespace {

using testing::DoorListBytes;
using testing::DoorListWithNames;
using testing::ReadFileBytes;
using testing::ScopedTempDir;
using testing::WriteFileBytes;

TEST(DoorListFileTest, EnsureCreatesNineHundredNinetyNineBlanksOnce) {
  ScopedTempDir dir;
  EnsureDoorList();
  const std::string created = ReadFileBytes("qtdrlist.dat");
  EXPECT_EQ(created, DoorListBytes(std::vector<DoorRecord>(999, BlankDoorRecord())));
  WriteFileBytes("qtdrlist.dat", "");  // an existing file, however short, is kept
  EnsureDoorList();
  EXPECT_EQ(ReadFileBytes("qtdrlist.dat"), "");
  DoorNameTable table;
  // An empty file has no first record, so loading the names fails rather than yielding blanks.
  EXPECT_EQ(testing::RunErrorOf([&] { LoadDoorNames(table); }), kReadPastEnd);
  // No temporary file is left beside it.
  EXPECT_EQ(testing::Listing(), std::vector<std::string>{"qtdrlist.dat"});
}

TEST(DoorListFileTest, ADirectoryOfThatNameIsNotTheFile) {
  ScopedTempDir dir;
  std::filesystem::create_directory("qtdrlist.dat");
  // Both calls share one lambda, so the check holds whichever of them raises the error.
  EXPECT_EQ(testing::RunErrorOf([] {
              EnsureDoorList();
              DoorNameTable table;
              LoadDoorNames(table);
            }),
            kAccessDenied);
  EXPECT_EQ(testing::RunErrorOf([] { OpenDoorList(LockMode::kExclusive); }), kFileNotFound);
}

TEST(DoorListFileTest, MissingListIsErrorTwoAndNothingIsCreated) {
  ScopedTempDir dir;
  EXPECT_EQ(testing::RunErrorOf([] { OpenDoorList(LockMode::kShared); }), kFileNotFound);
  EXPECT_FALSE(testing::FileExists("qtdrlist.dat"));
}

// The exact name wins; failing that, the spelling lowest in byte order. 'Q' (0x51) sorts before
// 'q' (0x71), so QTDRLIST.DAT beats qtdrlist.DAT, yet the exact name wins once it exists although
// it sorts last.
TEST(DoorListFileTest, FoundWhateverTheLetterCaseFirstInByteOrder) {
  ScopedTempDir dir;
  if (!testing::NamesDifferByCase()) GTEST_SKIP() << "this file system does not tell names by case";
  WriteFileBytes("QTDRLIST.DAT", DoorListBytes(DoorListWithNames({"UPPER"})));
  WriteFileBytes("qtdrlist.DAT", DoorListBytes(DoorListWithNames({"MIXED"})));
  EXPECT_EQ(OpenDoorList(LockMode::kShared).ReadDoorRecord(0).DoorName.view(), "UPPER");
  EnsureDoorList();  // found, so not created under the exact name
  EXPECT_FALSE(testing::FileExists("qtdrlist.dat"));
  WriteFileBytes("qtdrlist.dat", DoorListBytes(DoorListWithNames({"EXACT"})));
  EXPECT_EQ(OpenDoorList(LockMode::kShared).ReadDoorRecord(0).DoorName.view(), "EXACT");
}

TEST(DoorListFileTest, RecordsOutsideTheFileAreErrorOneHundred) {
  ScopedTempDir dir;
  std::string bytes = DoorListBytes(DoorListWithNames({"A", "B"}));
  // 999 records of 59 bytes less one byte are 58940 bytes: 998 whole records and 58 bytes over.
  bytes.resize(bytes.size() - 1);  // the last record is incomplete
  WriteFileBytes("qtdrlist.dat", bytes);
  DoorListFile list = OpenDoorList(LockMode::kShared);
  EXPECT_EQ(list.DoorRecordCount(), 998);
  EXPECT_EQ(list.ReadDoorRecord(997).DoorName.view(), BlankDoorName().view());
  for (int k : {-1, 998, 999, 32767}) {
    EXPECT_EQ(testing::RunErrorOf([&] { list.ReadDoorRecord(k); }), kReadPastEnd) << k;
  }
  // A range is cut at the last whole record instead of failing: 998 - 990 leaves 8 of the 20.
  EXPECT_EQ(list.ReadDoorRecords(990, 20).size(), 8u);
}

}  // namespace
}  // namespace doortally
