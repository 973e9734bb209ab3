// The bulletin builder's fixture, shared by its tests that run everywhere
// (bulletin_builder_test.cc) and those of POSIX modes and symbolic links
// (bulletin_builder_posix_test.cc): a door list in a scratch folder, a row
// line that shows the number and the name, and the rows and lines it gives.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "bulletin/bulletin_builder.h"
#include "bulletin/row_line.h"
#include "test_files.h"

namespace doortally::testing {

inline constexpr std::string_view kBanner = "BANNER";
inline const std::string kClosingLine = "   BANNER\r\n";
inline const std::string kBulletin = "bulletin.ans";

// A row line that shows only the number and the name: "[ 1 |NAME...]".
inline const std::string kRow = "[000|" + std::string(kNamePlaceholder) + "]";

inline std::string Row(int door, const std::string& name) {
  const std::string number = door < 10 ? " " + std::to_string(door) + " " : std::to_string(door);
  return "[" + (number.size() < 3 ? number + " " : number) + "|" + name +
         std::string(25 - name.size(), ' ') + "]";
}
inline const std::string kBlankRow = "[   |" + std::string(25, ' ') + "]";

// The lines, each ended with CR LF, as the bulletin holds them.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

inline std::vector<std::string> Names(int count) {
  std::vector<std::string> names;
  for (int door = 1; door <= count; ++door) names.push_back("DOOR " + std::to_string(door));
  return names;
}

class BulletinBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override { UseDoors(Names(5)); }

  void UseDoors(const std::vector<std::string>& names) {
    WriteFileBytes("qtdrlist.dat", DoorListBytes(DoorListWithNames(names)));
  }
  std::string Build(const std::string& template_bytes) {
    WriteFileBytes("qtbull.ans", template_bytes);
    BuildBulletin(kBulletin, kBanner);
    return ReadFileBytes(kBulletin);
  }
  // Runs the builder expecting run-time error `code`.
  void ExpectError(int code) {
    EXPECT_EQ(RunErrorOf([] { BuildBulletin(kBulletin, kBanner); }), code);
  }

  ScopedTempDir dir_;
};

}  // namespace doortally::testing
