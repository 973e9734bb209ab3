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
  // Every row of the table, and numbers without a row.
  const Row rows[] = {
      {1, "INVALID FUNCTION NUMBER: NON-EXISTANT DOS FUNCTION"},
      {2, "FILE NOT FOUND"},
      {3, "PATH NOT FOUND"},
      {4, "TOO MANY OPEN FILES"},
      {5, "FILE ACCESS DENIED"},
      {6, "INVALID FILE HANDLE"},
      {12, "INVALID FILE ACCESS CODE: INVALID FILE MODE"},
      {15, "INVALID DRIVE NUMBER"},
      {16, "CANNOT REMOVE CURRENT DIRECTORY"},
      {17, "CONNOT RENAME ACROSS DRIVES"},
      {100, "DISK READ ERROR: ATTEMPTED TO READ PAST THE END OF THE FILE"},
      {101, "DISK WRITE ERROR: DISK FULL ERROR"},
      {102, "FILE NOT ASSIGNED"},
      {103, "FILE NOT OPEN FOR ACCESS ERROR"},
      {104, "FILE NOT OPEN FOR INPUT ERROR"},
      {105, "FILE NOT OPEN FOR OUTPUT ERROR"},
      {106, "INVALID NUMERIC FORMAT INPUT"},
      {150, "DISK IS WRITE-PROTECTED"},
      {151, "UNKNOWN UNIT ERROR"},
      {152, "DRIVE NOT READY"},
      {153, "UNKNOWN COMMAND"},
      {154, "CRC ERROR IN DATA"},
      {155, "BAD DRIVE REQUEST STRUCTURE LENGTH"},
      {156, "DISK SEEK ERROR"},
      {157, "UNKNOWN MEDIA TYPE"},
      {158, "SECTOR NOT FOUND"},
      {159, "PRINTER OUT OF PAPER"},
      {160, "DEVICE WRITE FAULT"},
      {161, "DEVICE READ FAULT"},
      {162, "HARDWARE FAILURE"},
      {200, "DIVISION BY ZERO ERROR"},
      {201, "RANGE CHECK ERROR"},
      {202, "STACK OVERFLOW ERROR"},
      {203, "HEAP OVERFLOW ERROR"},
      {204, "INVALID POINTER OPERATION"},
      {205, "FLOATING POINT OVERFLOW"},
      {206, "FLOATING POINT UNDERFLOW"},
      {207, "INVALID FLOATING POINT OPERATION"},
      {208, "OVERLAY MANAGER NOT INSTALLED"},
      {209, "OVERLAY FILE READ ERROR"},
      {210, "OBJECT NOT INITIALIZED"},
      {211, "CALL TO ABSTRACT METHOD"},
      {212, "STREAM REGISTRATION ERROR"},
      {213, "COLLECTION INDEX OUT OF RANGE"},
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
