#include "bulletin/template_walk.h"

#include <algorithm>
#include <string>

#include "files/break_flag.h"
#include "files/line_reader.h"

namespace doortally {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kClosingIndent = "   ";

}  // namespace

std::vector<TemplateLine> ReadTemplate(File file) {
  LineReader reader(std::move(file));
  std::vector<TemplateLine> lines;
  while (!reader.AtEnd()) lines.emplace_back(reader.ReadLine());
  reader.Close();
  return lines;
}

std::span<char> NewLine(ByteSink& out, std::size_t size) {
  // Between lines a break tears nothing: the temporary file just goes.
  ThrowIfBreakRequested();
  const std::span<char> room = out.Extend(size + kLineEnd.size());
  std::copy(kLineEnd.begin(), kLineEnd.end(), room.begin() + static_cast<std::ptrdiff_t>(size));
  return room.first(size);
}

void WriteLine(ByteSink& out, std::string_view line) {
  std::copy(line.begin(), line.end(), NewLine(out, line.size()).begin());
}

const TemplateLine* TemplateWalk::NextRowLine() {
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

void TemplateWalk::WriteClosingLine(std::string_view banner) {
  WriteLine(out_, std::string(kClosingIndent) + std::string(banner));
}

}  // namespace doortally
