/*
 * Renders one further bulletin: Open finds the template, the first Render reads it into lines_,
 * and later renders reuse those lines. Open has to come before the first Render, which takes the
 * file without a check. Rows from ExtraRowsOf are then written over the template's row lines until
 * either runs out.
 */
#include "bulletin/extra_bulletin.h"

#include "bulletin/extra_rows.h"
#include "bulletin/template_walk.h"

namespace doortally {

ExtraBulletinRenderer::ExtraBulletinRenderer(ExtraBulletin bulletin, std::string_view banner,
                                             DisplayCodes codes)
    : bulletin_(std::move(bulletin)), banner_(banner), codes_(codes) {
  // Tests bulletin_, as the parameter has been moved from by now.
  if (bulletin_.shows == RowsShow::kCallers && bulletin_.order == RowOrder::kRecent) {
    throw BadBoardConfig{std::string(kBoardConfigName) + ": [bulletin " + bulletin_.name +
                         "] shows callers, whom order = recent cannot rank: take plays, "
                         "door or name"};
  }
}

void ExtraBulletinRenderer::Open() {
  if (template_file_ || lines_) return;
  const std::string& path = bulletin_.template_path;
  template_file_ = OpenIgnoringCase(DirectoryOf(path), BaseNameOf(path), Access::kRead);
}

void ExtraBulletinRenderer::AddNeeds(HistoryNeeds& needs) const { AddExtraNeeds(bulletin_, needs); }

void ExtraBulletinRenderer::Render(const BoardRead& read, ByteSink& out) {
  if (!lines_) {
    lines_ = ReadTemplate(std::move(*template_file_));
    template_file_.reset();
  }
  // Rebuilt at each render as views into lines_, in the same order, so that an index from the walk
  // picks the line's placeholders.
  std::vector<ExtraLine> lines;
  lines.reserve(lines_->size());
  for (const TemplateLine& line : *lines_) lines.emplace_back(line.text());
  TemplateWalk walk(*lines_, out);
  for (const ExtraFields& fields : ExtraRowsOf(bulletin_, read, codes_)) {
    const TemplateLine* row = walk.NextRowLine();
    if (row == nullptr) break;
    lines[walk.IndexOf(row)].FillInto(NewLine(out, row->text().size()), fields);
  }
  walk.Finish(banner_, [&](const TemplateLine& line, std::span<char> room) {
    lines[walk.IndexOf(&line)].BlankInto(room);
  });
}

}  // namespace doortally
