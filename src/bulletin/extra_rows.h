// The rows of a further bulletin (doortally.ini's [bulletin NAME]): its
// doors, the latest plays or its callers, in its order, each row's fields
// made for the placeholders of extra_fields.h from the one read of the list
// and the history's figures.
#pragma once

#include <string>
#include <vector>

#include "bulletin/extra_fields.h"
#include "bulletin/renderer.h"
#include "config/board_config.h"

namespace doortally {

// The most rows a further bulletin shows, `rows = 0` included.
inline constexpr int kMostExtraRows = 999;

// What `bulletin` needs of the history.
void AddExtraNeeds(const ExtraBulletin& bulletin, HistoryNeeds& needs);

// The rows of `bulletin`. Doors are those before the first free one, as the
// door bulletin shows them; plays are the latest counted ones, newest first
// (its order aside), within its days; callers are those of its period.
// Callers' names are shown so that they form no code of `codes`.
std::vector<ExtraFields> ExtraRowsOf(const ExtraBulletin& bulletin, const BoardRead& read,
                                     DisplayCodes codes);

// A name from the history (UTF-8, outside input) in CP437 for a bulletin:
// characters CP437 lacks become '?', control characters blanks, so no
// escape sequence reaches a caller's screen.
std::string HistoryNameInCp437(std::string_view name);

// The first local date of a period of `days` days ending with `today`
// ("YYYY-MM-DD"): today itself for 1.
std::string FirstDayOfPeriod(const std::string& today, int days);

}  // namespace doortally
