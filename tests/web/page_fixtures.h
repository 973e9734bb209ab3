// Shared by the web page's tests: the text of a page's screen, to compare
// with what the bulletin's own bytes say: the <pre>, its rows without tags,
// and the rows a plain reading of simple ANSI art gives.
#pragma once

#include <string>
#include <vector>

#include "text/cp437.h"

namespace doortally::testing {

// What the page's <pre> holds, the rows of the screen.
inline std::string PreOf(const std::string& page) {
  const std::size_t start = page.find("<pre>");
  const std::size_t end = page.find("</pre>");
  if (start == std::string::npos || end == std::string::npos) return "no <pre> in:\n" + page;
  return page.substr(start + 5, end - start - 5);
}

// The rows of the page as text: tags dropped, entities read back, trailing
// blanks cut.
inline std::vector<std::string> PageTextRows(const std::string& page) {
  std::vector<std::string> rows(1);
  const std::string pre = PreOf(page);
  for (std::size_t at = 0; at < pre.size(); ++at) {
    if (pre[at] == '<') {
      at = pre.find('>', at);
    } else if (pre[at] == '&') {
      const std::size_t end = pre.find(';', at);
      const std::string entity = pre.substr(at, end - at + 1);
      rows.back() += entity == "&lt;"    ? "<"
                     : entity == "&gt;"  ? ">"
                     : entity == "&amp;" ? "&"
                                         : "\"";
      at = end;
    } else if (pre[at] == '\n') {
      rows.emplace_back();
    } else {
      rows.back() += pre[at];
    }
  }
  rows.pop_back();  // after the last row's line end
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  return rows;
}

// The rows of art that draws only with colours, forward moves, an erase
// of the screen at its start, and line ends, read plainly: colours and the
// erase dropped, "ESC[nC" as n blanks, each line wrapped at 80 columns, the
// text to Ctrl-Z. An independent reading of what the page must show.
inline std::vector<std::string> PlainRows(const std::string& art) {
  std::vector<std::string> rows;
  std::string line;  // CP437
  const auto end_line = [&] {
    do {
      const std::string part = line.substr(0, 80);
      line.erase(0, 80);
      std::string row = Cp437ToUtf8(part);
      row.erase(row.find_last_not_of(' ') + 1);
      rows.push_back(row);
    } while (!line.empty());
  };
  for (std::size_t at = 0; at < art.size() && art[at] != '\x1a'; ++at) {
    if (art[at] == '\x1b') {
      const std::size_t final_at = art.find_first_of("ABCDHJKfhmsu", at);
      const std::string digits = art.substr(at + 2, final_at - at - 2);
      if (art[final_at] == 'C') line += std::string(digits.empty() ? 1 : std::stoul(digits), ' ');
      at = final_at;
    } else if (art[at] == '\n') {
      end_line();
      line.clear();
    } else if (art[at] != '\r') {
      line += art[at];
    }
  }
  if (!line.empty()) end_line();
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

}  // namespace doortally::testing
