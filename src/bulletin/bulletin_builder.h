// The door bulletin that callers read: the sysop's ANSI template qtbull.ans
// copied line by line, its next row line turned into the row of each door in
// turn from door 1 up to the first free slot, the template started again from
// its top whenever it runs out before a row line, the row lines left over
// blanked, and one closing line with the banner. Lines end with CR LF.
//
// The new bulletin replaces the old one atomically, so callers and other
// nodes see the old bulletin or the new one, never a part of either.
#pragma once

#include <string>
#include <string_view>

namespace doortally {

inline constexpr std::string_view kTemplateName = "qtbull.ans";

// Rebuilds the bulletin at `bulletin_path` from the template of the current
// directory (its exact name or a case variant) and the door list, read in one
// go under the shared lock; the closing line is three blanks and `banner`.
// A missing template is error 2 before the bulletin is touched. On any
// failure or user break the previous bulletin stays as it was and no
// temporary file is left.
void BuildBulletin(const std::string& bulletin_path, std::string_view banner);

}  // namespace doortally
