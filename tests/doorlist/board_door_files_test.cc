#include "doorlist/board_door_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/run_error.h"
#include "test_files.h"

namespace doortally {
namespace {

using Names = std::vector<std::string>;

// Every fixture lists the same doors, one of them without a name.
const Names kFixtureNames = {"Legend of the Red Dragon", "Trade Wars 2002", "Barren Réalm",
                             "Drachenhöhle ✓"};

TEST(BoardDoorFilesTest, TheFileNameTellsTheFormatInAnyLetterCase) {
  const struct {
    const char* path;
    std::optional<BoardDoorFile> format;
  } cases[] = {
      {"/sbbs/ctrl/xtrn.ini", BoardDoorFile::kSynchronet},
      {"XTRN.INI", BoardDoorFile::kSynchronet},
      {"data/Chains.Json", BoardDoorFile::kWwiv},
      {"doors.ini", BoardDoorFile::kMagicka},
      {"data/DOORS.TOML", BoardDoorFile::kEnvy},
      {"xtrn.ini.bak", std::nullopt},
      {"doors.ini/", std::nullopt},
      {"chains.json5", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(BoardDoorFileNamed(c.path), c.format) << c.path;
}

TEST(BoardDoorFilesTest, EachFixtureGivesItsNamesInTheFilesOrder) {
  for (const char* name : {"xtrn.ini", "chains.json", "doors.ini", "doors.toml"}) {
    const std::string text = testing::ReadFileBytes(testing::TestDataPath("import/") + name);
    const BoardDoorFile format = *BoardDoorFileNamed(name);
    EXPECT_EQ(BoardDoorNames(format, text), kFixtureNames) << name;
  }
}

TEST(BoardDoorFilesTest, IniLinesAreReadAsBoardsWriteThem) {
  const struct {
    const char* text;
    Names synchronet;
    Names magicka;
  } cases[] = {
      // Lines end in CR LF, LF or CR alone.
      {"[prog:A:B]\r\nname=X\r[prog:A:C]\rname=Y\n", {"X", "Y"}, {"prog:A:B", "prog:A:C"}},
      // Indented keys are keys: the second is no rest of the first.
      {"[prog:A:B]\n\tcmd=x\n  name = X \n", {"X"}, {"prog:A:B"}},
      // Two doors with one header are two doors; a section's first name counts.
      {"[prog:A:B]\nname=X\nname=Z\n[prog:A:B]\nNAME=Y\n", {"X", "Y"}, {"prog:A:B", "prog:A:B"}},
      // Keys above every section, a section with no key and an empty header are no door.
      {"name=top\n[prog:A:B]\n[]\nname=X\n[Prog:a:c]\nName=Y\n", {"Y"}, {"Prog:a:c"}},
      // Only prog sections are doors in xtrn.ini.
      {"[sec:GAMES]\nname=Games\n[hotkey:1]\nname=K\n", {}, {"sec:GAMES", "hotkey:1"}},
      // A byte-order mark and comments.
      {"\xEF\xBB\xBF; doors\n[prog:A:B]\n# note\nname=X\n", {"X"}, {"prog:A:B"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SynchronetDoorNames(c.text), c.synchronet) << c.text;
    EXPECT_EQ(MagickaDoorNames(c.text), c.magicka) << c.text;
  }
}

TEST(BoardDoorFilesTest, ADamagedFileSaysWhereAndWhat) {
  const struct {
    BoardDoorFile format;
    std::string text;
    std::string reason;
  } cases[] = {
      {BoardDoorFile::kSynchronet, "[prog:A:B]\nname=X\n[prog:A:C\nname=Y\n",
       "LINE 3 IS NEITHER A [SECTION] NOR A KEY = VALUE"},
      {BoardDoorFile::kMagicka, "[LORD]\ncommand lord.sh\n",
       "LINE 2 IS NEITHER A [SECTION] NOR A KEY = VALUE"},
      {BoardDoorFile::kWwiv, "{\"chains\": [{\"description\": \"X\"}",
       "NOT JSON: parse error at line 1, column 33: syntax error while parsing array - unexpected "
       "end of input; expected ']'"},
      {BoardDoorFile::kWwiv, "{\"chains\": [1E99999]}",
       "NOT JSON: number overflow parsing '1E99999'"},
      {BoardDoorFile::kWwiv, "[]", "NO LIST \"chains\" AT THE TOP"},
      {BoardDoorFile::kWwiv, "{\"chain\": []}", "NO LIST \"chains\" AT THE TOP"},
      {BoardDoorFile::kWwiv, "{\"chains\": [{}, 7]}", "chains[1] IS NOT AN OBJECT"},
      {BoardDoorFile::kWwiv, "{\"chains\": [{\"description\": 7}]}",
       "chains[0].description IS NOT A STRING"},
      {BoardDoorFile::kEnvy, "[[door]]\nname = \"X\n", "LINE 2: NOT TOML: "},
      {BoardDoorFile::kEnvy, "door = 3\n", "NO [[door]] TABLES"},
      {BoardDoorFile::kEnvy, "[[door]]\nname = \"X\"\n[[door]]\nname = 7\n",
       "LINE 4: name IS NOT A STRING"},
      // Letters past ASCII where TOML has only keys and values (a bare key,
      // after a value, after a closed multi-line string, in a bad token).
      {BoardDoorFile::kEnvy, "[[door]]\nname = \"X\"\ncom\xC3\xB6hle = 1\n",
       "LINE 3: NOT TOML: "},
      {BoardDoorFile::kEnvy, "[[door]]\nname = \"X\" \xEF\xAD\x80\n",
       "LINE 2: NOT TOML: "},
      {BoardDoorFile::kEnvy, "[[door]]\nname = '''\nX\n''' \xE2\x80\x83\n",
       "LINE 4: NOT TOML: "},
      {BoardDoorFile::kEnvy, "[[door]]\nname = 1\"X \xC3\xB6\"\n",
       "LINE 2: NOT TOML: "},
  };
  for (const auto& c : cases) {
    try {
      BoardDoorNames(c.format, c.text);
      ADD_FAILURE() << c.text << ": read";
    } catch (const DamagedDoorFile& damage) {
      EXPECT_TRUE(damage.reason.starts_with(c.reason)) << c.text << ": " << damage.reason;
    }
  }
}

TEST(BoardDoorFilesTest, TomlLettersInStringsAndCommentsAreRead) {
  EXPECT_EQ(EnvyDoorNames("\xEF\xBB\xBF# D\xC3\xB6rs \"\n"
                          "[[door]]\nname = \"L\xC3\xA9gende \\\" \xEF\xAD\x80\"\n"
                          "[[door]]\nname = '\xC3\x85s `~^'  # \xE2\x80\x83\n"
                          "[[door]]\nname = \"\"\"\n\"\xC3\xB6\"\"\"\"\n"
                          // A line-ending backslash drops the blanks before the letter.
                          "[[door]]\nname = \"\"\"X \\\n   \xC3\xB6\"\"\"\n"),
            (std::vector<std::string>{"L\xC3\xA9gende \" \xEF\xAD\x80", "\xC3\x85s `~^",
                                      "\"\xC3\xB6\"", "X \xC3\xB6"}));
}

TEST(BoardDoorFilesTest, JsonAndTomlTextThatIsNoUtf8IsDamaged) {
  EXPECT_THROW(WwivDoorNames("{\"chains\": [{\"description\": \"R\xE9\"}]}"), DamagedDoorFile);
  EXPECT_THROW(EnvyDoorNames("[[door]]\nname = \"R\xE9\"\n"), DamagedDoorFile);
}

}  // namespace
}  // namespace doortally
