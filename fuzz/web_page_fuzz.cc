#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "web/ansi_screen.h"
#include "web/web_page.h"

namespace doortally::fuzz {

// The bytes are a bulletin, and their first 40 the page's title too: the
// screen stays 80 columns wide and bounded, its colours are the 16 and 8,
// and the page is whole, its only markup in the text the spans, one row a
// line, so no byte of a bulletin can make a tag, a script or a fetch.
int FuzzWebPage(const std::uint8_t* data, std::size_t size) {
  const std::string_view ansi(reinterpret_cast<const char*>(data), size);
  const std::vector<ScreenCell> cells = DrawAnsi(ansi);
  FUZZ_CHECK(cells.size() % kScreenColumns == 0);
  const std::size_t rows = cells.size() / kScreenColumns;
  FUZZ_CHECK(rows <= static_cast<std::size_t>(kScreenMaxRows));
  for (const ScreenCell& cell : cells) {
    FUZZ_CHECK(cell.colours.foreground < 16 && cell.colours.background < 8);
  }
  const std::string page = WebPageOf(ansi, ansi.substr(0, 40));
  FUZZ_CHECK(page.starts_with("<!DOCTYPE html>\n"));
  FUZZ_CHECK(page.ends_with("</pre>\n</body>\n</html>\n"));
  const std::size_t title = page.find("<title>") + 7;
  const std::string_view title_text(page.data() + title, page.find("</title>") - title);
  FUZZ_CHECK(title_text.find_first_of("<>") == std::string_view::npos);
  const std::size_t body = page.find("<pre>") + 5;
  const std::string_view text(page.data() + body, page.rfind("</pre>") - body);
  std::size_t lines = 0;
  bool in_span = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\n') ++lines;
    FUZZ_CHECK(text[at] != '>');
    if (text[at] != '<') continue;
    if (text.substr(at).starts_with("</span>")) {
      FUZZ_CHECK(in_span);
      in_span = false;
    } else {
      FUZZ_CHECK(!in_span && text.substr(at).starts_with("<span class=\""));
      in_span = true;
    }
    at = text.find('>', at);
    FUZZ_CHECK(at != std::string_view::npos);
  }
  FUZZ_CHECK(!in_span);
  FUZZ_CHECK(lines == rows);
  return 0;
}

}  // namespace doortally::fuzz
