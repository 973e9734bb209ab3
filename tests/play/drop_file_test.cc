#include "play/drop_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/run_error.h"
#include "test_files.h"

namespace doortally {
namespace {

TEST(DropFileTest, RealDropFilesGiveTheCallerInCapitals) {
  struct Row {
    const char* folder;
    const char* name;
  };
  const Row rows[] = {
      {"edandd", "JOHN STEPHENSON"},        // CR LF, 31 lines and comments
      {"cycon-odyssey", "CORPORAL CLEGG"},  // CR LF, 52 lines
      {"roo", "FRANK BOYD"},                // LF only, as Linux boards write it
      {"space-ace", "BEAN ZILLA"},          // mixed CR LF and LF
  };
  for (const Row& row : rows) {
    EXPECT_EQ(
        ReadDoorSysUser(testing::TestDataPath(std::string("real/doorsys/") + row.folder)).str(),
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
      {"\x1B[2J\x1B[5mEVIL", " [2J [5MEVIL"},  // no escape reaches the bulletin
      {"TAB\tBELL\x07"
       "DEL\x7F",
       "TAB BELL DEL "},
      // UTF-8 is upper-cased by Unicode's rule, then taken into CP437.
      {"J\xC3\xB6rg M\xC3\xBCller", "J\x99RG M\x9ALLER"},  // Ö, Ü
      {"Ren\xC3\xA9 \xE2\x82\xAC", "REN\x90 ?"},           // É; no CP437 euro sign
      {"J\xC3\xA9r\xC3\xB4me", "J\x90R\x93ME"},            // CP437 has no Ô: ô stays
      {"\xCF\x83\xCE\xB3 \xC4\xB1", "\xE4\xE2 I"},         // σγ to ΣΓ, dotless i to I
      {"J\x94rg J\x81rgen", "J\x94RG J\x81RGEN"},          // CP437 bytes: a to z only
      {"\xE2\x98\xBA smile", "  SMILE"},                   // a glyph of the control range
      {std::string(300, 'a'), std::string(255, 'A')},
      // Cut at 255 inside a character: that character goes, the rest is
      // still UTF-8 (here inside the 128th É, and after 254 ASCII letters).
      {[] {
         std::string name;
         for (int i = 0; i < 130; ++i) name += "\xC3\x89";
         return name;
       }(),
       std::string(127, '\x90')},
      {std::string(254, 'a') + "\xC3\xA9", std::string(254, 'A')},
      // Not UTF-8 after all, so taken as CP437 bytes: a sequence cut short at
      // the line's end, overlong forms (of 'A', '/' and é) beside an é that
      // would be converted.
      {"jos\xC3", "JOS\xC3"},
      {"\xC3\xA9\xC1\x81", "\xC3\xA9\xC1\x81"},
      {"\xC3\xA9\xE0\x80\xAF", "\xC3\xA9\xE0\x80\xAF"},
      {"\xC3\xA9\xE0\x83\xA9", "\xC3\xA9\xE0\x83\xA9"},  // é in three bytes
      {"\xC2\x80", "?"},  // U+0080, the first code past ASCII, has no CP437 glyph
  };
  for (const Row& row : rows) EXPECT_EQ(CallerNameFromLine(row.line).str(), row.name) << row.line;
}

TEST(DropFileTest, EachChoiceOfNameOnRealDropFiles) {
  struct Row {
    const char* folder;
    const char* board_default;
    const char* handle;  // line 36 where the file has one
    const char* real;
  };
  const Row rows[] = {
      {"cycon-odyssey", "CORPORAL CLEGG", "CORPORAL CLEGG", "CORPORAL CLEGG"},
      {"space-ace", "BEAN ZILLA", "SYSOP", "BEAN ZILLA"},
      {"roo", "FRANK BOYD", "FRANK BOYD", "FRANK BOYD"},  // 31 lines: no handle
  };
  for (const Row& row : rows) {
    const std::string folder = testing::TestDataPath(std::string("real/doorsys/") + row.folder);
    EXPECT_EQ(ReadDoorSysUser(folder, CallerChoice::kBoardDefault).str(), row.board_default);
    EXPECT_EQ(ReadDoorSysUser(folder, CallerChoice::kHandle).str(), row.handle) << row.folder;
    EXPECT_EQ(ReadDoorSysUser(folder, CallerChoice::kRealName).str(), row.real);
  }
}

// DOOR32.SYS lines 1 to 11; line 6 is the real name, line 7 the handle.
std::string Door32(const std::string& real, const std::string& handle, const std::string& end) {
  const std::vector<std::string> lines = {
      "2", "5", "38400", "Mystic BBS 1.12", "42", real, handle, "20", "55", "1", "3"};
  std::string bytes;
  for (const std::string& line : lines) bytes += line + end;
  return bytes;
}

TEST(DropFileTest, Door32SysWhenThereIsNoDoorSys) {
  testing::ScopedTempDir dir;
  std::filesystem::create_directory("node");
  struct Row {
    const char* file_name;
    std::string bytes;
    CallerChoice choice;
    const char* name;
  };
  const Row rows[] = {
      {"door32.sys", Door32("Ada Lovelace", "countess", "\n"), CallerChoice::kBoardDefault,
       "COUNTESS"},
      {"DOOR32.SYS", Door32("Ada Lovelace", "countess", "\r\n"), CallerChoice::kHandle, "COUNTESS"},
      {"Door32.Sys", Door32("Ada Lovelace", "countess", "\r\n"), CallerChoice::kRealName,
       "ADA LOVELACE"},
      {"door32.sys", Door32("Ada Lovelace", "", "\n"), CallerChoice::kBoardDefault,
       "ADA LOVELACE"},  // no handle: the real name
      {"door32.sys", Door32("Ada Lovelace", "  ", "\r\n"), CallerChoice::kHandle, "ADA LOVELACE"},
      {"door32.sys", Door32("", "countess", "\n"), CallerChoice::kRealName, ""},  // none given
      {"door32.sys", "2\n5\n38400\n", CallerChoice::kBoardDefault, ""},
  };
  for (const Row& row : rows) {
    std::filesystem::remove_all("node");
    std::filesystem::create_directory("node");
    testing::WriteFileBytes(std::string("node/") + row.file_name, row.bytes);
    EXPECT_EQ(ReadDoorSysUser("node", row.choice).str(), row.name) << row.file_name;
  }
  // A DOOR.SYS beside it is the one read.
  testing::WriteFileBytes("node/door.sys", "1\n2\n3\n4\n5\n6\n7\n8\n9\nfrom door.sys\n");
  EXPECT_EQ(ReadDoorSysUser("node").str(), "FROM DOOR.SYS");
}

// The node number that a play's history line takes: DOOR.SYS line 4,
// DOOR32.SYS line 11, read in the same pass as the name.
TEST(DropFileTest, TheNodeLineGivesTheNodeOrNothing) {
  EXPECT_EQ(ReadDropFile(testing::TestDataPath("real/doorsys/cycon-odyssey")).node, 2);
  EXPECT_EQ(ReadDropFile(testing::TestDataPath("real/doorsys/roo")).node, 1);
  testing::ScopedTempDir dir;
  struct Row {
    const char* file_name;
    std::string bytes;
    std::optional<int> node;
  };
  auto door_sys = [](const std::string& line4) {
    return "COM1:\r\n38400\r\n8\r\n" + line4 + "\r\n38400\r\nY\r\nY\r\nY\r\nY\r\nOwl\r\n";
  };
  const Row rows[] = {
      {"DOOR.SYS", door_sys("7"), 7},
      {"DOOR.SYS", door_sys(" 12 "), 12},
      {"DOOR.SYS", door_sys("65535"), 65535},
      {"DOOR.SYS", door_sys("65536"), std::nullopt},
      {"DOOR.SYS", door_sys("-1"), std::nullopt},
      {"DOOR.SYS", door_sys("+3"), std::nullopt},
      {"DOOR.SYS", door_sys("3a"), std::nullopt},
      {"DOOR.SYS", door_sys(""), std::nullopt},
      {"DOOR.SYS", door_sys(std::string(300, '1')), std::nullopt},  // cut: no number
      {"DOOR.SYS", "COM1:\n38400\n", std::nullopt},                 // too few lines
      {"DOOR32.SYS", Door32("Ada Lovelace", "countess", "\r\n"), 3},
      {"DOOR32.SYS", "2\n5\n38400\nMystic\n42\nAda\ncountess\n", std::nullopt},
  };
  for (const Row& row : rows) {
    std::filesystem::remove_all("node");
    std::filesystem::create_directory("node");
    testing::WriteFileBytes(std::string("node/") + row.file_name, row.bytes);
    const DropFileFacts facts = ReadDropFile("node");
    EXPECT_EQ(facts.node, row.node) << row.bytes;
    EXPECT_EQ(facts.caller.view(), ReadDoorSysUser("node").view());
  }
}

// A drop file named as argument 1 is read whatever else its folder holds,
// its layout told by its name in any letter case; a file of any other name,
// or one that is gone, is error 3 (never the folder's older drop file).
TEST(DropFileTest, ADropFileNamedItselfIsTheOneRead) {
  testing::ScopedTempDir dir;
  if (!testing::NamesDifferByCase()) GTEST_SKIP() << "this file system does not tell names by case";
  std::filesystem::create_directory("node");
  testing::WriteFileBytes("node/DOOR.SYS", testing::DropFileBytes("old caller"));
  testing::WriteFileBytes("node/door32.sys", Door32("Ada Lovelace", "countess", "\n"));
  testing::WriteFileBytes("node/Door32.Sys", Door32("Grace Hopper", "amazing", "\r\n"));
  testing::WriteFileBytes("node/door.sys", testing::DropFileBytes("lower case"));
  testing::WriteFileBytes("node/CHAIN.TXT", Door32("Ada Lovelace", "countess", "\n"));
  struct Row {
    const char* path;
    CallerChoice choice;
    const char* name;  // nullptr: error 3
  };
  const Row rows[] = {
      {"node/door32.sys", CallerChoice::kBoardDefault, "COUNTESS"},
      {"node/door32.sys", CallerChoice::kRealName, "ADA LOVELACE"},
      {"node/Door32.Sys", CallerChoice::kBoardDefault, "AMAZING"},
      {"node/door.sys", CallerChoice::kBoardDefault, "LOWER CASE"},
      {"node/DOOR.SYS", CallerChoice::kBoardDefault, "OLD CALLER"},
      {"node", CallerChoice::kBoardDefault, "OLD CALLER"},  // a folder: DOOR.SYS first
      {"node/CHAIN.TXT", CallerChoice::kBoardDefault, nullptr},
      {"node/DOOR32.SYS", CallerChoice::kBoardDefault, nullptr},  // gone
      {"node/door32.sys/", CallerChoice::kBoardDefault, nullptr},
  };
  for (const Row& row : rows) {
    std::string name;
    const int error =
        testing::RunErrorOf([&] { name = ReadDoorSysUser(row.path, row.choice).str(); });
    if (row.name == nullptr) {
      EXPECT_EQ(error, kPathNotFound) << row.path;
    } else {
      EXPECT_EQ(error, 0) << row.path;
      EXPECT_EQ(name, row.name) << row.path;
    }
  }
}

TEST(DropFileTest, LongLinesKeepTheirStartAndTheLinesAfterThemCount) {
  testing::ScopedTempDir dir;
  std::filesystem::create_directory("node");
  std::string bytes;
  for (int line = 1; line <= 40; ++line) {
    const std::string text = "line " + std::to_string(line);
    // Line 10 and line 35 run over several read blocks.
    bytes += (line == 10 || line == 35) ? text + std::string(300000, 'x') : text;
    bytes += line == 20 ? "\r" : "\r\n";
  }
  testing::WriteFileBytes("node/DOOR.SYS", bytes);
  EXPECT_EQ(ReadDoorSysUser("node").str(), "LINE 10" + std::string(248, 'X'));
  EXPECT_EQ(ReadDoorSysUser("node", CallerChoice::kHandle).str(), "LINE 36");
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
