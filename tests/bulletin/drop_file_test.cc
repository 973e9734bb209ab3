#include "bulletin/drop_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "files/run_error.h"
#include "test_support.h"

namespace doortally {
namespace {

TEST(DropFileTest, RealDropFilesGiveTheCallerInCapitals) {
  struct Row {
    const char* folder;
    const char* name;
  };
  const Row rows[] = {
      {"edandd", "JOHN STEPHENSON"},       // CR LF, 31 lines and comments
      {"cycon-odyssey", "CORPORAL CLEGG"},  // CR LF, 52 lines
      {"roo", "FRANK BOYD"},                // LF only, as Linux boards write it
      {"space-ace", "BEAN ZILLA"},          // mixed CR LF and LF
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ReadDoorSysUser(testing::TestDataPath(std::string("real/doorsys/") + row.folder)).str(),
              row.name)
        << row.folder;
  }
}

TEST(DropFileTest, CallerNamesAreMadeSafe) {
  struct Row {
    std::string line;
    std::string name;
  };
  const Row rows[] = {
      {"night owl", "NIGHT OWL"},
      {"\x1B[2J\x1B[5mEVIL", " [2J [5MEVIL"},      // no escape reaches the bulletin
      {"TAB\tBELL\x07" "DEL\x7F", "TAB BELL DEL "},
      {"J\xC3\xBCrgen M\xC3\xBCller", "J\x81RGEN M\x81LLER"},  // UTF-8 into CP437
      {"Ren\xC3\xA9 \xE2\x82\xAC", "REN\x82 ?"},       // no CP437 euro sign
      {"J\x81rgen", "J\x81RGEN"},                      // already CP437
      {"\xE2\x98\xBA smile", "  SMILE"},               // a glyph of the control range
      {std::string(300, 'a'), std::string(255, 'A')},
      // Not UTF-8 after all, so taken as CP437 bytes: a sequence cut short at
      // the line's end or by the cut to 255, overlong forms (of 'A', '/' and é)
      // beside an é that would be converted.
      {"jos\xC3", "JOS\xC3"},
      {std::string(254, 'a') + "\xC3\xA9", std::string(254, 'A') + "\xC3"},
      {"\xC3\xA9\xC1\x81", "\xC3\xA9\xC1\x81"},
      {"\xC3\xA9\xE0\x80\xAF", "\xC3\xA9\xE0\x80\xAF"},
      {"\xC3\xA9\xE0\x83\xA9", "\xC3\xA9\xE0\x83\xA9"},  // é in three bytes
      {"\xC2\x80", "?"},  // U+0080, the first code past ASCII, has no CP437 glyph
  };
  for (const Row& row : rows) EXPECT_EQ(CallerNameFromLine(row.line).str(), row.name) << row.line;
}

TEST(DropFileTest, ShortMissingOrLowerCaseDropFiles) {
  testing::ScopedTempDir dir;
  std::filesystem::create_directory("node");
  EXPECT_EQ(ReadDoorSysUser("node").str(), "");  // no DOOR.SYS at all
  testing::WriteFileBytes("node/door.sys", "1\n2\n3\n4\n5\n6\n7\n8\n9\nlinux caller\n11\n");
  EXPECT_EQ(ReadDoorSysUser("node").str(), "LINUX CALLER");
  testing::WriteFileBytes("node/door.sys", "1\r2\r3\r4\r5\r6\r7\r8\r9\r");
  EXPECT_EQ(ReadDoorSysUser("node").str(), "");  // nine lines: no name, no error
  std::filesystem::remove("node/door.sys");
  std::filesystem::create_directory("node/DOOR.SYS");  // a directory does not count
  EXPECT_EQ(ReadDoorSysUser("node").str(), "");
}

TEST(DropFileTest, MissingDirectoryIsErrorThree) {
  testing::ScopedTempDir dir;
  testing::WriteFileBytes("plainfile", "");
  for (const char* path : {"nowhere", "plainfile", "nowhere/deeper"}) {
    EXPECT_EQ(testing::RunErrorOf([&] { ReadDoorSysUser(path); }), kPathNotFound) << path;
  }
}

}  // namespace
}  // namespace doortally
