// A static HTML page of an ANSI bulletin, shown as callers see it: code page
// 437 glyphs, the 16 colours and blink, 80 columns, the cursor moves and
// clears that ANSI art uses. The page runs no script and asks for nothing
// from anywhere (no font, image or style sheet from outside), so a board's
// web site can serve it as it is.
#pragma once

#include <string>
#include <string_view>

namespace doortally {

// The page for the bulletin whose bytes are `ansi` (CP437, CR LF lines, ANSI
// escape sequences), titled `title` (UTF-8, escaped for HTML here).
std::string WebPageOf(std::string_view ansi, std::string_view title);

}  // namespace doortally
