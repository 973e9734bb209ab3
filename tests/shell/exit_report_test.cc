#include "shell/exit_report.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "console/console.h"
#include "shell/banner.h"

namespace doortally {
namespace {

TEST(ExitReportTest, ErrorTableTextsAsBoardsKnowThem) {
  struct Row {
    int code;
    const char* text;
  };
  const Row rows[] = {
      {1, "INVALID FUNCTION NUMBER: NON-EXISTANT DOS FUNCTION"},
      {2, "FILE NOT FOUND"},
      {5, "FILE ACCESS DENIED"},
      {17, "CONNOT RENAME ACROSS DRIVES"},
      {100, "DISK READ ERROR: ATTEMPTED TO READ PAST THE END OF THE FILE"},
      {101, "DISK WRITE ERROR: DISK FULL ERROR"},
      {152, "DRIVE NOT READY"},
      {162, "HARDWARE FAILURE"},
      {203, "HEAP OVERFLOW ERROR"},
      {214, "COLLECTION OVERFLOW ERROR"},
      {7, "UNKOWN ERROR"},
      {8, "UNKOWN ERROR"},
      {18, "UNKOWN ERROR"},
      {99, "UNKOWN ERROR"},
      {255, "UNKOWN ERROR"},
      {0x10002, "FILE NOT FOUND"},  // the number is 16 bits wide
  };
  for (const Row& row : rows) EXPECT_EQ(ErrorMessageFor(row.code).str(), row.text) << row.code;
}

TEST(ExitReportTest, PlainOutputHasNoEscapeSequences) {
  EXPECT_EQ(ExitReportText({0, false}, "BANNER", false), "BANNER\n");
  EXPECT_EQ(ExitReportText({2, true}, "BANNER", false), "BANNER\nERROR :FILE NOT FOUND\n");
  // A halt with a nonzero code, as after a user break, names no error.
  EXPECT_EQ(ExitReportText({255, false}, "BANNER", false), "BANNER\n");
}

TEST(ExitReportTest, TerminalOutputClearsAndTakesTheCurrentColours) {
  ResetConsole();
  EXPECT_EQ(ExitReportText({0, false}, "B", true), "\x1b[H\x1b[2J\x1b[0mB\n\x1b[0m");
  SetCurrentAttr(0x70);  // black on light grey, as the editor can leave it
  EXPECT_EQ(ExitReportText({0, false}, "B", true), "\x1b[H\x1b[2J\x1b[0;30;47mB\n\x1b[0m");
  SetCurrentAttr(0x1C);  // light red on blue: PC red and blue swap in ANSI
  EXPECT_EQ(ExitReportText({0, false}, "B", true), "\x1b[H\x1b[2J\x1b[0;91;44mB\n\x1b[0m");
  // After the editor on a PC-ANSI terminal: bold, which it knows, for bright.
  EXPECT_EQ(ExitReportText({0, false}, "B", true, {}, Charset::kCp437),
            "\x1b[H\x1b[2J\x1b[0;1;31;44mB\n\x1b[0m");
  ResetConsole();
}

// The words of a text, letters and digits only: what is left when spacing
// and punctuation are taken away.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words(1);
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
      words.back() += c;
    } else if (c == ' ' && !words.back().empty()) {
      words.emplace_back();
    }
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

TEST(ExitReportTest, ClosingBannerKeepsEveryWordOfTheStartupOne) {
  EXPECT_NE(kClosingBanner, kStartupBanner);
  EXPECT_EQ(Words(kClosingBanner), Words(kStartupBanner));
  EXPECT_EQ(Words(kStartupBanner).size(),
            9u);  // DoorTally 10 Copyright C 2026 by Lantern Hill Software
}

}  // namespace
}  // namespace doortally
