/*
 * Forwards each call to whichever renderer the variant holds.
 */
#include "bulletin/web_page_renderer.h"

#include <algorithm>

#include "web/web_page.h"

namespace doortally {

void WebPageRenderer::Open() {
  std::visit([](auto& bulletin) { bulletin.Open(); }, bulletin_);
}

void WebPageRenderer::AddNeeds(HistoryNeeds& needs) const {
  std::visit([&](const auto& bulletin) { bulletin.AddNeeds(needs); }, bulletin_);
}

void WebPageRenderer::Render(const BoardRead& read, ByteSink& out) {
  std::string ansi;
  ByteSink memory(ansi);
  std::visit([&](auto& bulletin) { bulletin.Render(read, memory); }, bulletin_);
  // The page is made after the visit, because ansi holds the whole bulletin only once Render has
  // returned.
  const std::string page = WebPageOf(ansi, title_);
  std::copy(page.begin(), page.end(), out.Extend(page.size()).begin());
}

}  // namespace doortally
