// The web page of a bulletin: small hand-made sequences (each escape kind,
// wrapping, colours, blink, HTML escaping) against the page's <pre>, and
// real ANSI art against the rows a plain reading of its text gives.
#include "web/web_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "test_files.h"
#include "text/cp437.h"
#include "web/ansi_screen.h"
#include "web/page_fixtures.h"

namespace doortally {
namespace {

using testing::PageTextRows;
using testing::PlainRows;
using testing::PreOf;
using testing::ReadFileBytes;
using testing::Repeat;
using testing::TestDataPath;

// The title is fixed because a case compares the <pre> alone, where no title appears.
std::string Rows(std::string_view ansi) { return PreOf(WebPageOf(ansi, "bulletin")); }

// Every row in the expected text ends in a newline, the last one too, so "AB" is expected as
// "AB\n".
struct Case {
  std::string_view what;
  std::string ansi;
  std::string rows;  // the <pre>'s contents
};

// Blanks on the default background are dropped at a row's end, but coloured ones stay, so a row
// erased in blue keeps all 80. It has to stand above kCases, which copies it: both are built at
// start-up in the order they are written.
const std::string kBlueRow = "<span class=\"b4\">" + std::string(80, ' ') + "</span>\n";

// Classes carry colour numbers: 34 is blue 4 and bold adds 8, so 1;34 gives f12, while the default
// 7 on 0 gets no class. Reverse swaps the two colours but leaves the brightness with the
// foreground: 1;7;32 turns 2 on 0 into 0 on 2, then 0 + 8 makes f8 b2. An erase takes the cursor's
// own cell: from column 5 of ABCD, two back is column 3, and ESC[1K blanks columns 1 to 3.
// Literals are split after \x1a and \x1b where a hex digit follows, or the escape would swallow
// it.
const Case kCases[] = {
    {"plain text", "AB", "AB\n"},
    {"CR LF ends a line", "A\r\nB", "A\nB\n"},
    {"LF alone too", "A\nB", "A\nB\n"},
    {"CR alone goes back", "ABC\rX", "XBC\n"},
    {"blanks at a row's end are left out", "A   \r\n", "A\n"},
    {"a line wraps at column 80", std::string(81, 'x'), std::string(80, 'x') + "\nx\n"},
    {"80 columns and CR LF take one row", std::string(80, 'x') + "\r\nB",
     std::string(80, 'x') + "\nB\n"},
    {"cursor forward", "A\x1b[3CB", "A   B\n"},
    {"cursor forward without a number", "A\x1b[CB", "A B\n"},
    {"a forward move after a full row goes on in the next", std::string(80, 'x') + "\x1b[2CB",
     std::string(80, 'x') + "\n  B\n"},
    {"cursor forward stops at column 80", "A\x1b[200CB", "A" + std::string(78, ' ') + "B\n"},
    {"cursor back", "ABC\x1b[2DX", "AXC\n"},
    {"cursor back stops at column 1", "AB\x1b[9DX", "XB\n"},
    {"cursor up", "A\r\nB\x1b[AC", "AC\nB\n"},
    {"cursor up stops at the top", "A\x1b[5AX", "AX\n"},
    {"cursor down", "A\x1b[2BB", "A\n\n B\n"},
    {"position", "\x1b[2;3HX", "\n  X\n"},
    {"position with f", "\x1b[1;5fX", "    X\n"},
    {"position without numbers is home", "AB\x1b[HX", "XB\n"},
    {"position past column 80", "\x1b[1;200HX", std::string(79, ' ') + "X\n"},
    {"save and restore", "A\x1b[sBC\r\n\x1b[uX", "AXC\n"},
    {"erase to the line's end", "ABCD\x1b[2D\x1b[K", "AB\n"},
    {"erase to the line's start", "ABCD\x1b[2D\x1b[1K", "   D\n"},
    {"erase the line", "ABCD\x1b[2K\r\nE", "\nE\n"},
    {"erase to the end of the screen", "AB\r\nCD\x1b[1;2H\x1b[J", "A\n"},
    {"erase to the start of the screen", "AB\r\nCD\x1b[2;1H\x1b[1J", "\n D\n"},
    {"erase the screen, cursor home", "AB\r\nCD\x1b[2JX", "X\n"},
    {"an erase takes the background", "\x1b[44m\x1b[2K", kBlueRow},
    {"a screen cleared in a colour is 25 rows of it", "\x1b[44m\x1b[2J", Repeat(kBlueRow, 25)},
    {"Ctrl-Z ends the text",
     "A\x1a"
     "B",
     "A\n"},
    {"other sequences are passed over",
     "\x1b[?7hA\x1b[6nB\x1b"
     "7C",
     "ABC\n"},
    {"foreground", "\x1b[31mA", "<span class=\"f1\">A</span>\n"},
    {"bold is the bright foreground", "\x1b[1;34mA", "<span class=\"f12\">A</span>\n"},
    {"background", "\x1b[37;44mA", "<span class=\"b4\">A</span>\n"},
    {"blink", "\x1b[5;32mA", "<span class=\"f2 k\">A</span>\n"},
    {"reset", "\x1b[1;31mA\x1b[0mB\x1b[33mC\x1b[mD",
     "<span class=\"f9\">A</span>B<span class=\"f3\">C</span>D\n"},
    {"reverse", "\x1b[1;7;32mA", "<span class=\"f8 b2\">A</span>\n"},
    {"each attribute off again", "\x1b[1;5;7;31;44m\x1b[22;25;27;39;49mA", "A\n"},
    {"a blank joins the run before it", "\x1b[31mA \x1b[32mB",
     "<span class=\"f1\">A </span><span class=\"f2\">B</span>\n"},
    {"blanks take the colours of what follows", "\x1b[44m \x1b[33mA",
     "<span class=\"f3 b4\"> A</span>\n"},
    {"text is escaped for HTML", "<b>&amp;\"", "&lt;b&gt;&amp;amp;&quot;\n"},
    {"CP437 glyphs", "\xc9\xcd\xbb\x01\xdb", "╔═╗☺█\n"},
};

// EXPECT rather than ASSERT, so one run names every sequence that draws wrongly.
TEST(WebPageTest, SequencesDrawAsCallersSeeThem) {
  for (const Case& c : kCases) EXPECT_EQ(Rows(c.ansi), c.rows) << c.what;
}

// A lone 0x90 is not valid UTF-8, so that title is read as CP437, where it is É. The escape
// character becomes a blank and the rest of its sequence stays as text.
TEST(WebPageTest, TitleIsEscapedAndSpeaksUtf8) {
  struct Title {
    std::string_view given;
    std::string_view shown;
  };
  // The list's type is spelled out because bare nested braces would give the loop no element type
  // to deduce.
  for (const Title& title :
       std::initializer_list<Title>{{"Doors & <more>", "Doors &amp; &lt;more&gt;"},
                                    {"Caf\xc3\xa9", "Café"},     // UTF-8 as it is
                                    {"CAF\x90", "CAFÉ"},         // not UTF-8: CP437 bytes
                                    {"A\x1b[31mB", "A [31mB"}})  // no control character
  {
    const std::string page = WebPageOf("", title.given);
    EXPECT_NE(page.find("<title>" + std::string(title.shown) + "</title>"), std::string::npos)
        << page;
  }
}

// Nothing in the page may make a browser fetch anything or run anything.
TEST(WebPageTest, PageAsksForNothingAndRunsNothing) {
  const std::string page =
      WebPageOf(ReadFileBytes(TestDataPath("real/ans/enigma-DOORMNU.ANS")), "doors");
  // The search covers the art's own text as well as the markup, so a bulletin used here must not
  // itself show one of these words.
  for (const std::string_view banned :
       {"<script", "src=", "href=", "url(", "@import", "://", "<link", "<img", "javascript"}) {
    EXPECT_EQ(page.find(banned), std::string::npos) << banned;
  }
  // The policy makes the browser refuse what the list above might not think of.
  EXPECT_NE(page.find("default-src 'none'"), std::string::npos);
  // rfind from position 0 can match only at the start; a doctype there keeps browsers out of
  // quirks mode.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_NE(page.find("width:80ch"), std::string::npos);
  EXPECT_NE(page.find("@keyframes k{50%{color:transparent}}"), std::string::npos);
}

TEST(WebPageTest, RealArtShowsItsRowsAndNotItsSauceRecord) {
  for (const std::string_view name : {"ansilove-bs-ansilove.ans", "edandd-ANSICRED.ANS",
                                      "edandd-HPOTION.ANS", "enigma-DOORMNU.ANS", "roo-MON2.ANS"}) {
    const std::string art = ReadFileBytes(TestDataPath("real/ans/" + std::string(name)));
    // The expected rows come from a separate reading of the same bytes, not from the page's own
    // code.
    const std::vector<std::string> expected = PlainRows(art);
    const std::string page = WebPageOf(art, name);
    const std::vector<std::string> shown = PageTextRows(page);
    // Guards against two empty readings agreeing with each other.
    ASSERT_GT(expected.size(), 10u) << name;
    // Not an ASSERT, so the loop still runs and shows the first row that differs.
    EXPECT_EQ(shown.size(), expected.size()) << name;
    for (std::size_t row = 0; row < std::min(shown.size(), expected.size()); ++row) {
      // Stops at the first difference, since one row lost or added would shift all those after it.
      ASSERT_EQ(shown[row], expected[row]) << name << ", row " << row + 1;
    }
    EXPECT_EQ(page.find("SAUCE"), std::string::npos) << name;
  }
}

// The one file that draws by positions: its box's first two rows, as the
// sequences before them place them (ESC[3C, then ESC[2;4H and ESC[33C).
TEST(WebPageTest, RealArtDrawnByPositions) {
  const std::vector<std::string> rows =
      PageTextRows(WebPageOf(ReadFileBytes(TestDataPath("real/ans/edandd-SPELFIRE.ANS")), "x"));
  // Both rows are indexed below, so a shorter page has to end the test here.
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0], "   ┌" + Repeat("─", 33) + "┐");
  EXPECT_EQ(rows[1].rfind("   │", 0), 0u) << rows[1];
  // ESC[2;4H puts the left side in column 4, leaving the cursor in column 5; 33 forward is column
  // 38, index 37. The row is decoded first because each box character takes three bytes in UTF-8,
  // so byte offsets are not columns.
  EXPECT_EQ(DecodeUtf8Text(rows[1])->at(37), U'│') << rows[1];
}

// A sequence may name any row: the page stays bounded, and a run through
// every byte value (in and out of sequences) neither hangs nor breaks the
// page's shape.
TEST(WebPageTest, AnyBytesMakeABoundedPage) {
  // Each row ends in one newline, so counting newlines counts rows: row 999999 must be held to
  // kScreenMaxRows.
  const std::string far_down = Rows("\x1b[999999;1HX");
  EXPECT_EQ(static_cast<std::size_t>(std::count(far_down.begin(), far_down.end(), '\n')),
            static_cast<std::size_t>(kScreenMaxRows));
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) {
    if (byte == 0x1a) continue;  // it would end the text here
    // Each byte goes in once as text and once right after ESC[. A digit leaves its sequence open,
    // so the next byte falls inside it: ESC[0 is followed by 1, then by a new ESC that cuts it
    // off.
    every_byte += static_cast<char>(byte);
    every_byte += "\x1b[";
    every_byte += static_cast<char>(byte);
  }
  for (const std::string& row : PageTextRows(WebPageOf(every_byte, "x"))) {
    // Decoded so that the limit of 80 counts characters, not bytes; the decoding also proves that
    // the row is valid UTF-8.
    const std::optional<std::u32string> text = DecodeUtf8Text(row);
    ASSERT_TRUE(text);
    EXPECT_LE(text->size(), 80u);
  }
}

}  // namespace
}  // namespace doortally
