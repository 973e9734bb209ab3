// Callers' names that hold a board's display codes: in the bulletin they form
// none under the setting for that board's codes, stored they stay as typed,
// and with no setting the bulletin is as it always was.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "bulletin/row_line.h"
#include "test_support.h"

namespace doortally {
namespace {

// The template text right after the caller's field completes a code with a
// name that ends in "@" ("@PAUSE@") or "|" ("|PA") at the field's end.
const std::string kAfterField = "PAUSE@07";
const std::string kRowLine = "000 " + std::string(kNamePlaceholder) + " TTTTTT DDDDDDDD " +
                             std::string(kPlayerPlaceholder) + kAfterField;

struct NameCase {
  std::string name;        // as stored
  std::string synchronet;  // the caller's field under each setting
  std::string pipe;
};

// Each padded to the field's 22 characters.
std::string Field(const std::string& text) { return text + std::string(22 - text.size(), ' '); }

const std::vector<NameCase>& NameCases() {
  static const std::vector<NameCase> cases = {
      {"@PAUSE@", "\xA6PAUSE\xA6", "@PAUSE@"},
      {"@CLS@",
       "\xA6"
       "CLS\xA6",
       "@CLS@"},
      {"|CL", "|CL",
       "\xB3"
       "CL"},
      {"|07", "|07",
       "\xB3"
       "07"},
      {"|PA", "|PA", "\xB3PA"},
      {"J@CK|07@CLS@|PA",
       "J\xA6"
       "CK|07\xA6"
       "CLS\xA6|PA",
       "J@CK\xB3"
       "07@CLS@\xB3PA"},
      {"ABCDEFGHIJKLMNOPQRSTU@", "ABCDEFGHIJKLMNOPQRSTU\xA6", "ABCDEFGHIJKLMNOPQRSTU@"},
      {"ABCDEFGHIJKLMNOPQRSTU|", "ABCDEFGHIJKLMNOPQRSTU|", "ABCDEFGHIJKLMNOPQRSTU\xB3"},
  };
  return cases;
}

// The codes of each set that the names above would make.
const std::vector<std::string> kSynchronetCodes = {"@PAUSE@", "@CLS@"};
const std::vector<std::string> kPipeCodes = {"|CL", "|07", "|PA"};

bool HoldsAnyOf(const std::string& text, const std::vector<std::string>& codes) {
  for (const std::string& code : codes) {
    if (text.find(code) != std::string::npos) return true;
  }
  return false;
}

DoorRecord PlayedBy(const std::string& caller) {
  DoorRecord record;
  record.DoorName = "KEEP";
  record.TimesPlayed = 3;
  record.LastPlayYear = 1995;
  record.LastPlayMonth = 3;
  record.LastPlayDay = 7;
  record.LastPlayer = caller;
  return record;
}

// The quick way and the long way (a damaged date wider than its placeholder
// takes the long way) show the name alike.
TEST(DisplayCodesTest, RowsShowNamesThatFormNoCodeOfTheSetting) {
  for (const NameCase& c : NameCases()) {
    SCOPED_TRACE(c.name);
    DoorRecord damaged = PlayedBy(c.name);
    damaged.LastPlayMonth = 123;
    for (const DoorRecord& record : {PlayedBy(c.name), damaged}) {
      const std::string kept = FillRowLine(kRowLine, 0, record);
      const std::string synchronet = FillRowLine(kRowLine, 0, record, DisplayCodes::kSynchronet);
      const std::string pipe = FillRowLine(kRowLine, 0, record, DisplayCodes::kPipe);
      EXPECT_EQ(FillRowLine(kRowLine, 0, record, DisplayCodes::kNone), kept);
      EXPECT_TRUE(kept.ends_with(Field(c.name) + kAfterField)) << kept;
      EXPECT_TRUE(synchronet.ends_with(Field(c.synchronet) + kAfterField)) << synchronet;
      EXPECT_TRUE(pipe.ends_with(Field(c.pipe) + kAfterField)) << pipe;
      EXPECT_FALSE(HoldsAnyOf(synchronet, kSynchronetCodes)) << synchronet;
      EXPECT_FALSE(HoldsAnyOf(pipe, kPipeCodes)) << pipe;
      // Only the name's field differs.
      EXPECT_EQ(synchronet.size(), kept.size());
      EXPECT_EQ(pipe.size(), kept.size());
    }
  }
}

std::string WithBack(std::string text, char look_alike, char opener) {
  for (char& c : text) {
    if (c == look_alike) c = opener;
  }
  return text;
}

// Through the real binary: every name played on its own door, then the
// bulletin made again under each setting.
TEST(DisplayCodesTest, TheSettingNeutralisesNamesInTheBulletinAndKeepsThemStored) {
  const testing::ScopedTempDir dir;
  testing::Board board;
  board.doors = testing::DoorListWithNames(std::vector<std::string>(NameCases().size(), "KEEP"));
  board.bulletin_template = "TOP\r\n" + kRowLine + "\r\nEND\r\n";
  testing::MakeBoard(board);
  for (std::size_t i = 0; i < NameCases().size(); ++i) {
    testing::WriteDropFile("node1", NameCases()[i].name);
    testing::RunOptions options;
    options.environment = {"DOORTALLY_CODES"};
    ASSERT_EQ(
        testing::RunDoorTallyBinary({"node1", std::to_string(i + 1), "bull.ans"}, options).status,
        0);
  }
  const std::string list = testing::ReadFileBytes("qtdrlist.dat");
  const auto bulletin_under = [](const char* setting) {
    testing::RunOptions options;
    options.environment = {setting};
    const testing::RunResult run = testing::RunDoorTallyBinary({"/B", "bull.ans"}, options);
    EXPECT_EQ(run.status, 0) << setting << run.output;
    return testing::ReadFileBytes("bull.ans");
  };
  const std::string kept = bulletin_under("DOORTALLY_CODES");
  const std::string synchronet = bulletin_under("DOORTALLY_CODES=synchronet");
  const std::string pipe = bulletin_under("DOORTALLY_CODES=pipe");
  EXPECT_EQ(bulletin_under("DOORTALLY_CODES="), kept);
  EXPECT_EQ(bulletin_under("DOORTALLY_CODES=none"), kept);
  for (const NameCase& c : NameCases()) {
    EXPECT_NE(kept.find(Field(c.name) + kAfterField + "\r\n"), std::string::npos) << c.name;
    EXPECT_NE(synchronet.find(Field(c.synchronet) + kAfterField + "\r\n"), std::string::npos)
        << c.name;
    EXPECT_NE(pipe.find(Field(c.pipe) + kAfterField + "\r\n"), std::string::npos) << c.name;
  }
  EXPECT_TRUE(HoldsAnyOf(kept, kSynchronetCodes) && HoldsAnyOf(kept, kPipeCodes));
  EXPECT_FALSE(HoldsAnyOf(synchronet, kSynchronetCodes));
  EXPECT_FALSE(HoldsAnyOf(pipe, kPipeCodes));
  // Nothing else in the bulletin changes, and the stored names not at all.
  EXPECT_EQ(WithBack(synchronet, '\xA6', '@'), kept);
  EXPECT_EQ(WithBack(pipe, '\xB3', '|'), kept);
  EXPECT_EQ(testing::ReadFileBytes("qtdrlist.dat"), list);
  const std::vector<DoorRecord> stored = testing::ReadDoorList("qtdrlist.dat");
  for (std::size_t i = 0; i < NameCases().size(); ++i) {
    EXPECT_EQ(stored[i].LastPlayer.view(), NameCases()[i].name);
  }

  // A play reads the setting too, and stores the name as it came.
  testing::WriteDropFile("node1", "|CL");
  testing::RunOptions options;
  options.environment = {"DOORTALLY_CODES=pipe"};
  ASSERT_EQ(testing::RunDoorTallyBinary({"node1", "1", "bull.ans"}, options).status, 0);
  EXPECT_NE(testing::ReadFileBytes("bull.ans")
                .find(Field("\xB3"
                            "CL") +
                      kAfterField),
            std::string::npos);
  EXPECT_EQ(testing::ReadDoorList("qtdrlist.dat")[0].LastPlayer.view(), "|CL");
}

TEST(DisplayCodesTest, AWrongSettingTouchesNothing) {
  const testing::ScopedTempDir dir;
  testing::MakeBoard();
  const std::string list = testing::ReadFileBytes("qtdrlist.dat");
  for (const char* wrong : {"PIPE", "Synchronet", "pipe ", "synchronet,pipe", "at"}) {
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"node1", "1", "bull.ans"}, {"/B", "bull.ans"}}) {
      testing::RunOptions options;
      options.environment = {std::string("DOORTALLY_CODES=") + wrong};
      const testing::RunResult run = testing::RunDoorTallyBinary(words, options);
      EXPECT_EQ(run.status, 78) << wrong;
      EXPECT_NE(run.output.find("ERROR :DOORTALLY_CODES MUST BE UNSET, none, synchronet OR pipe\n"),
                std::string::npos)
          << run.output;
    }
  }
  EXPECT_EQ(testing::ReadFileBytes("qtdrlist.dat"), list);
  EXPECT_FALSE(testing::FileExists("bull.ans"));
}

}  // namespace
}  // namespace doortally
