/*
 * Loads the whole template into memory before any row is made, and writes the indented banner line
 * that ends a bulletin.
 */
#include "bulletin/template_walk.h"

#include <string>

#include "files/line_reader.h"

namespace doortally {
namespace {

constexpr std::string_view kClosingIndent = "   ";

}  // namespace

std::vector<TemplateLine> ReadTemplate(File file) {
  LineReader reader(std::move(file));
  std::vector<TemplateLine> lines;
  while (!reader.AtEnd()) lines.emplace_back(reader.ReadLine());
  reader.Close();
  return lines;
}

void TemplateWalk::WriteClosingLine(std::string_view banner) {
  WriteLine(out_, std::string(kClosingIndent) + std::string(banner));
}

}  // namespace doortally
