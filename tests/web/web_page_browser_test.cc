// The web page in a real browser: Debian's chromium, headless, renders the
// page that the binary's /W wrote and takes a screenshot, whose pixels (the
// PNG decoded by tests/tools/png_to_ppm.py) must show the bulletin's colours
// at the bulletin's cells. The cell grid is measured on the screenshot
// itself, from a band of background colour whose cells are known, so no
// font's metrics are assumed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "test_support.h"
#include "text/cp437.h"
#include "web/example_play.h"
#include "web/page_fixtures.h"

namespace doortally {
namespace {

using testing::PageTextRows;
using testing::ReadFileBytes;
using testing::RunDoorTallyBinary;
using testing::RunOptions;
using testing::RunResult;
using testing::ScopedTempDir;
using testing::WriteFileBytes;

constexpr const char* kPython = "/usr/bin/python3";

// Colours as the page writes them, 0xRRGGBB.
constexpr std::uint32_t kBlack = 0x000000, kRed = 0xaa0000, kGreen = 0x00aa00, kBlue = 0x0000aa,
                        kCyan = 0x00aaaa, kGrey = 0xaaaaaa, kBrightGreen = 0x55ff55,
                        kBrightYellow = 0xffff55, kBrightMagenta = 0xff55ff, kWhite = 0xffffff;

std::optional<std::string> ChromiumPath() {
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "/usr/bin";
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::string candidate = std::string(folders.substr(0, colon)) + "/chromium";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    folders = colon == std::string_view::npos ? "" : folders.substr(colon + 1);
  }
  return std::nullopt;
}

struct Screenshot {
  int width = 0;
  int height = 0;
  std::string rgb;  // 3 bytes a pixel, row by row

  std::uint32_t At(int x, int y) const {
    const auto at = static_cast<std::size_t>((y * width + x) * 3);
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(rgb[at + i]); };
    return (std::uint32_t{byte(0)} << 16) | (std::uint32_t{byte(1)} << 8) | byte(2);
  }
};

// Where the page's cells are on a screenshot: the band of `colour` found
// first from the top stands for the cells [first_column, first_column +
// columns) of row `row`.
struct CellGrid {
  double left = 0;  // of column 1
  double top = 0;   // of row 1
  double cell_width = 0;
  double cell_height = 0;
};

std::optional<CellGrid> GridFromBand(const Screenshot& shot, std::uint32_t colour, int row,
                                     int first_column, int columns) {
  int band_top = -1;
  int band_left = shot.width;
  int band_right = -1;
  for (int y = 0; y < shot.height; ++y) {
    int left = shot.width;
    int right = -1;
    for (int x = 0; x < shot.width; ++x) {
      if (shot.At(x, y) == colour) {
        left = std::min(left, x);
        right = x;
      }
    }
    if (right < 0) {
      if (band_top >= 0) {
        const double cell_width = (band_right + 1 - band_left) / static_cast<double>(columns);
        const double cell_height = y - band_top;
        return CellGrid{band_left - first_column * cell_width, band_top - row * cell_height,
                        cell_width, cell_height};
      }
      continue;
    }
    if (band_top < 0) band_top = y;
    band_left = std::min(band_left, left);
    band_right = std::max(band_right, right);
  }
  return std::nullopt;
}

// How many pixels of `colour` the cells [first, last] of `row` hold, a
// pixel's width kept off their edges, where antialiasing mixes neighbours.
int PixelsOf(const Screenshot& shot, const CellGrid& grid, int row, int first, int last,
             std::uint32_t colour) {
  int count = 0;
  const int top = static_cast<int>(grid.top + row * grid.cell_height) + 1;
  const int bottom = static_cast<int>(grid.top + (row + 1) * grid.cell_height) - 1;
  const int left = static_cast<int>(grid.left + first * grid.cell_width) + 1;
  const int right = static_cast<int>(grid.left + (last + 1) * grid.cell_width) - 1;
  for (int y = top; y < bottom && y < shot.height; ++y) {
    for (int x = left; x < right && x < shot.width; ++x) count += shot.At(x, y) == colour;
  }
  return count;
}

// The colour at the middle of a cell.
std::uint32_t CentreOf(const Screenshot& shot, const CellGrid& grid, int row, int column) {
  return shot.At(static_cast<int>(grid.left + (column + 0.5) * grid.cell_width),
                 static_cast<int>(grid.top + (row + 0.5) * grid.cell_height));
}

class WebPageBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_UNDER_EMULATOR(
        "chromium is a program of this machine, and the page it would show is the same bytes "
        "as the native build's, which the native suite shows in it");
    chromium_ = ChromiumPath();
    if (!chromium_) GTEST_SKIP() << "chromium is not installed (Debian: apt-get install chromium)";
    if (access(kPython, X_OK) != 0) GTEST_SKIP() << kPython << " is needed to read the screenshot";
  }

  // The page made by the binary from `bulletin`, its blinking stopped
  // `blink_milliseconds` into its second (so that no clock of a busy
  // machine decides what the screenshot catches), shown by chromium in a
  // window of 800 x `height`.
  Screenshot Show(const std::string& bulletin, int height, int blink_milliseconds) {
    WriteFileBytes("bulletin.ans", bulletin);
    const RunResult made = RunDoorTallyBinary({"/W", "bulletin.ans", "bulletin.html"});
    EXPECT_EQ(made.status, 0) << made.error_output;
    std::string page = ReadFileBytes("bulletin.html");
    const std::size_t head_end = page.find("</head>");
    EXPECT_NE(head_end, std::string::npos);
    page.insert(head_end, "<style>.k{animation-play-state:paused;animation-delay:-" +
                              std::to_string(blink_milliseconds) + "ms}</style>\n");
    WriteFileBytes("stopped.html", page);
    return ShowPage("stopped.html", height);
  }

  Screenshot ShowPage(const std::string& page, int height) {
    const std::string png = "shot.png";
    RunOptions browser;
    browser.program = *chromium_;
    browser.host_tool = true;
    browser.program_prefix = {"/usr/bin/timeout", "120"};
    browser.environment = {"HOME=" + dir_.path()};
    const RunResult shown = RunDoorTallyBinary(
        {"--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
         "--user-data-dir=" + dir_.path() + "/profile",
         "--window-size=800," + std::to_string(height), "--screenshot=" + dir_.path() + "/" + png,
         "file://" + dir_.path() + "/" + page},
        browser);
    EXPECT_EQ(shown.status, 0) << shown.error_output;
    RunOptions python;
    python.program = kPython;
    python.host_tool = true;
    const RunResult decoded =
        RunDoorTallyBinary({DOORTALLY_TEST_DATA "/../tools/png_to_ppm.py", png}, python);
    EXPECT_EQ(decoded.status, 0) << decoded.error_output;
    Screenshot shot;
    // "P6\nW H\n255\n" and the pixels.
    const std::size_t size_end = decoded.output.find('\n', 3);
    const std::size_t header_end = decoded.output.find('\n', size_end + 1);
    if (decoded.output.rfind("P6\n", 0) != 0 || header_end == std::string::npos) {
      ADD_FAILURE() << "no PPM from " << png;
      return shot;
    }
    std::sscanf(decoded.output.c_str() + 3, "%d %d", &shot.width, &shot.height);
    shot.rgb = decoded.output.substr(header_end + 1);
    EXPECT_EQ(shot.rgb.size(), static_cast<std::size_t>(shot.width * shot.height * 3));
    return shot;
  }

  ScopedTempDir dir_;
  std::optional<std::string> chromium_;
};

TEST_F(WebPageBrowserTest, ColoursAndBlinkShowAtTheirCells) {
  const std::string blocks(80, '\xdb');
  const std::string bulletin = "\x1b[44m" + std::string(80, ' ') + "\x1b[0m\r\n" +  // row 1
                               "\x1b[41m" + std::string(40, ' ') + "\x1b[42m" +
                               std::string(40, ' ') +                              // row 2
                               "\x1b[0m\r\n\x1b[1;33m" + blocks + "\x1b[0m\r\n" +  // row 3
                               "\x1b[5C\x1b[31m\xdb\xdb\x1b[0m\r\n" +              // row 4
                               "\x1b[5;1;37;46m\xdb\xdb\xdb\x1b[0m\r\n";           // row 5
  // Blinking shows the glyph for the first half of each second, then only
  // its background.
  for (const int milliseconds : {250, 750}) {
    const Screenshot shot = Show(bulletin, 300, milliseconds);
    const std::optional<CellGrid> grid = GridFromBand(shot, kBlue, 0, 0, 80);
    ASSERT_TRUE(grid) << "no blue row on the screenshot";
    EXPECT_GT(grid->cell_height, grid->cell_width);  // text cells, taller than wide
    EXPECT_EQ(CentreOf(shot, *grid, 1, 0), kRed);
    EXPECT_EQ(CentreOf(shot, *grid, 1, 39), kRed);
    EXPECT_EQ(CentreOf(shot, *grid, 1, 40), kGreen);
    EXPECT_EQ(CentreOf(shot, *grid, 1, 79), kGreen);
    for (const int column : {0, 40, 79}) EXPECT_EQ(CentreOf(shot, *grid, 2, column), kBrightYellow);
    EXPECT_EQ(CentreOf(shot, *grid, 3, 4), kBlack);
    EXPECT_EQ(CentreOf(shot, *grid, 3, 5), kRed);
    EXPECT_EQ(CentreOf(shot, *grid, 3, 6), kRed);
    EXPECT_EQ(CentreOf(shot, *grid, 3, 7), kBlack);
    const std::uint32_t blinking = milliseconds == 250 ? kWhite : kCyan;
    for (const int column : {0, 2}) {
      EXPECT_EQ(CentreOf(shot, *grid, 4, column), blinking) << milliseconds << " ms";
    }
    EXPECT_EQ(CentreOf(shot, *grid, 4, 3), kBlack);
  }
}

// The example board's bulletin after a play, each field of a door's row in
// its template colour, the title bars on blue, the closing line in grey.
TEST_F(WebPageBrowserTest, ExampleBulletinShowsItsColours) {
  testing::PlayOnTheExampleBoard();
  const RunResult page = RunDoorTallyBinary({"/W", "doors.ans", "doors.html"});
  ASSERT_EQ(page.status, 0) << page.error_output;
  const std::vector<std::string> rows = PageTextRows(ReadFileBytes("doors.html"));
  const Screenshot shot = ShowPage("doors.html", 800);
  // The title bar: row 2, from column 2 through 78 (77 cells) on blue.
  const std::optional<CellGrid> grid = GridFromBand(shot, kBlue, 1, 1, 77);
  ASSERT_TRUE(grid) << "no blue title bar on the screenshot";

  // Where `text` stands in the rows: row and first column (from 0).
  const auto find = [&](std::string_view text) -> std::pair<int, int> {
    for (std::size_t row = 0; row < rows.size(); ++row) {
      const std::u32string cells = *DecodeUtf8Text(rows[row]);
      const std::size_t column = cells.find(*DecodeUtf8Text(text));
      if (column != std::u32string::npos) return {static_cast<int>(row), static_cast<int>(column)};
    }
    ADD_FAILURE() << text << " is not on the page";
    return {0, 0};
  };
  struct Field {
    std::string_view text;
    std::uint32_t colour;
    std::uint32_t not_colour;  // a neighbour field's
  };
  for (const Field& field :
       {Field{"DRAGONS OF THE MIST", kWhite, kBrightMagenta},
        Field{"NIGHT OWL", kBrightMagenta, kWhite}, Field{"GALAXY OF CRAGS", kWhite, kBrightYellow},
        Field{"Rebuilt at every play.", kCyan, kWhite}, Field{"DoorTally 1.0", kGrey, kCyan}}) {
    const auto [row, column] = find(field.text);
    const int last = column + static_cast<int>(DecodeUtf8Text(field.text)->size()) - 1;
    EXPECT_GE(PixelsOf(shot, *grid, row, column, last, field.colour), 10) << field.text;
    EXPECT_EQ(PixelsOf(shot, *grid, row, column, last, field.not_colour), 0) << field.text;
  }
  // Door 7's number, plays and date (today's), by their place in its row.
  const auto [door_row, name_column] = find("DRAGONS OF THE MIST");
  EXPECT_GE(PixelsOf(shot, *grid, door_row, name_column - 3, name_column - 3, kBrightYellow), 5);
  EXPECT_GE(PixelsOf(shot, *grid, door_row, name_column + 29, name_column + 29, kBrightGreen), 5);
  EXPECT_GE(PixelsOf(shot, *grid, door_row, name_column + 33, name_column + 40, kCyan), 10);
  EXPECT_EQ(PixelsOf(shot, *grid, door_row, name_column + 33, name_column + 40, kBrightGreen), 0);
  // Every screen's title bar is blue at its first and last cell.
  int title_bars = 0;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (rows[row].find("DOORS OF THE LANTERN HILL BBS") == std::string::npos) continue;
    ++title_bars;
    EXPECT_EQ(CentreOf(shot, *grid, static_cast<int>(row), 1), kBlue) << row;
    EXPECT_EQ(CentreOf(shot, *grid, static_cast<int>(row), 77), kBlue) << row;
  }
  EXPECT_EQ(title_bars, 3);
}

}  // namespace
}  // namespace doortally
