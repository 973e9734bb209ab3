// The layout every bulletin shares: the sysop's ANSI template copied line by
// line, its next row line turned into the next row, the template started
// again from its top whenever it runs out before a row line, the lines after
// the last row with their placeholders blanked, and one closing line with
// the banner. Lines end with CR LF. What a row holds is the renderer's.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "bulletin/byte_sink.h"
#include "bulletin/row_line.h"
#include "files/break_flag.h"
#include "files/file.h"

namespace doortally {

// The template open as `file`, read once as a build reads it: each line
// (without its line end) with where its placeholders stand.
std::vector<TemplateLine> ReadTemplate(File file);

inline constexpr std::string_view kLineEnd = "\r\n";

// Room in the output for the next line of `size` characters, its line end
// already behind it, for the line to be made right there. Inline, as the
// walk is: they run for every line of every bulletin (always inlined, since
// GCC at -O2 otherwise calls it, 30,000 more instructions in a full board's
// play).
[[gnu::always_inline]] inline std::span<char> NewLine(ByteSink& out, std::size_t size) {
  // Between lines a break tears nothing: the temporary file just goes.
  ThrowIfBreakRequested();
  const std::span<char> room = out.Extend(size + kLineEnd.size());
  std::copy(kLineEnd.begin(), kLineEnd.end(), room.begin() + static_cast<std::ptrdiff_t>(size));
  return room.first(size);
}

[[gnu::always_inline]] inline void WriteLine(ByteSink& out, std::string_view line) {
  std::copy(line.begin(), line.end(), NewLine(out, line.size()).begin());
}

class TemplateWalk {
 public:
  TemplateWalk(const std::vector<TemplateLine>& lines, ByteSink& out) : lines_(lines), out_(out) {}

  // The next row line of the template, the lines before it written out.
  // Nothing once a whole pass from the first line to the end met no row
  // line: such a template has no place for a row, and copying it again
  // would never end.
  const TemplateLine* NextRowLine() {
    for (;;) {
      if (AtEnd()) {
        if (!row_line_since_top_) return nullptr;
        next_ = 0;
        row_line_since_top_ = false;
        continue;
      }
      const TemplateLine& line = lines_[next_++];
      if (line.is_row_line()) {
        row_line_since_top_ = true;
        return &line;
      }
      WriteLine(out_, line.text());
    }
  }
  // Where `line`, one that NextRowLine gave, stands in the template.
  std::size_t IndexOf(const TemplateLine* line) const {
    return static_cast<std::size_t>(line - lines_.data());
  }

  // The rest of the template, from wherever the rows left it, each line
  // written by `blank(line, room)` with its placeholders blanked, then the
  // closing line: three blanks and `banner`. At least one template line is
  // written: an empty one when the last row took the template's last line.
  template <typename Blank>
  void Finish(std::string_view banner, const Blank& blank) {
    do {
      if (AtEnd()) {
        WriteLine(out_, "");
      } else {
        const TemplateLine& line = lines_[next_++];
        blank(line, NewLine(out_, line.text().size()));
      }
    } while (!AtEnd());
    WriteClosingLine(banner);
  }

 private:
  bool AtEnd() const { return next_ == lines_.size(); }
  void WriteClosingLine(std::string_view banner);

  const std::vector<TemplateLine>& lines_;
  ByteSink& out_;
  std::size_t next_ = 0;
  bool row_line_since_top_ = false;
};

}  // namespace doortally
