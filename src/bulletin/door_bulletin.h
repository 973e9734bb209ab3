// The door bulletin that callers read, rendered from the sysop's template
// qtbull.ans (template_walk.h has the layout): the row of each door in turn
// from door 1 up to the first free slot, its five placeholders filled
// (row_line.h), the closing line with the banner.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/renderer.h"
#include "bulletin/row_line.h"
#include "files/file.h"

namespace doortally {

// The door bulletin's template, in the current directory (its exact name or a
// case variant).
inline constexpr std::string_view kTemplateName = "qtbull.ans";

class DoorBulletin {
 public:
  // Callers' names are shown so that they form no code of `codes`, the set
  // the board expands in the bulletin (ShownPlayerName).
  DoorBulletin(std::string_view banner, DisplayCodes codes) : banner_(banner), codes_(codes) {}

  // A missing template is error 2.
  void Open();
  // A short list with no free slot before its end is error 100.
  void AddNeeds(HistoryNeeds&) const {}  // none
  void Render(const BoardRead& read, ByteSink& out);

 private:
  std::string banner_;
  DisplayCodes codes_;
  std::optional<File> template_file_;
  // Read at the first render, inside the turn, and kept for a second.
  std::optional<std::vector<TemplateLine>> lines_;
};

}  // namespace doortally
