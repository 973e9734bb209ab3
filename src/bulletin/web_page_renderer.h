// The web page of a bulletin (web_page.h), rebuilt with it by every play and
// /B: the bulletin rendered by a renderer of its own from the same read of
// the list, into memory, and made a page titled with the bulletin's name.
#pragma once

#include <string>
#include <utility>
#include <variant>

#include "bulletin/door_bulletin.h"
#include "bulletin/extra_bulletin.h"
#include "bulletin/renderer.h"

namespace doortally {

// The renderers of the bulletins a page may show.
using BulletinRenderer = std::variant<DoorBulletin, ExtraBulletinRenderer>;

class WebPageRenderer {
 public:
  WebPageRenderer(BulletinRenderer bulletin, std::string title)
      : bulletin_(std::move(bulletin)), title_(std::move(title)) {}

  void Open();
  void AddNeeds(HistoryNeeds& needs) const;
  void Render(const BoardRead& read, ByteSink& out);

 private:
  BulletinRenderer bulletin_;
  std::string title_;
};

}  // namespace doortally
