// A bulletin's web page put in place: the bulletin read whole, its page made
// (web_page.h) and written as bulletins are, one writer at a time (the
// page's own turn, writer_turn.h) and moved over the old page atomically, or
// written over it where this account may write the page but not its folder
// (file_rewrite.h).
#pragma once

#include <string>

#include "files/file.h"

namespace doortally {

// Makes the page of the bulletin at `bulletin_path` (found as the template
// is, in any letter case; error 2 when there is none) at `page`, whose path
// the caller has resolved and checked as a bulletin's. The page's title is
// the bulletin's file name. A page that is the bulletin itself is error 5
// before anything is touched; on any failure the old page stays as it was.
void WriteWebPage(const std::string& bulletin_path, const ResolvedPath& page);

}  // namespace doortally
