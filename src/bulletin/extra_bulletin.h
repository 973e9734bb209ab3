// A further bulletin that doortally.ini names ([bulletin NAME]): its
// template laid out as the door bulletin's is (template_walk.h), with the
// rows of extra_rows.h written over the placeholders of extra_fields.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/extra_fields.h"
#include "bulletin/renderer.h"
#include "config/board_config.h"
#include "files/file.h"

namespace doortally {

class ExtraBulletinRenderer {
 public:
  // A callers bulletin ordered by recent plays is BadBoardConfig: the
  // history's figures keep no caller's latest play.
  ExtraBulletinRenderer(ExtraBulletin bulletin, std::string_view banner, DisplayCodes codes);

  // The template, looked up as the door bulletin's is (its exact name or a
  // case variant in its folder); a missing one is error 2.
  void Open();
  void AddNeeds(HistoryNeeds& needs) const;
  void Render(const BoardRead& read, ByteSink& out);

 private:
  ExtraBulletin bulletin_;
  std::string banner_;
  DisplayCodes codes_;
  std::optional<File> template_file_;
  std::optional<std::vector<TemplateLine>> lines_;
};

}  // namespace doortally
