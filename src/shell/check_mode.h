// doortally --check [NODEDIR N BULLETIN]: the settings and the door number
// taken as a play takes them, the board checked (src/check), and one line
// per finding after the banner.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace doortally {

// Ends a check that found a fault: status 1, no error line.
struct CheckFaultsFound {};
inline constexpr int kCheckFaultStatus = 1;

// Puts the report's lines for the check of `words` ("--check" alone, or
// with the three arguments of a play) into `lines`: one per finding and a
// count. False when any finding is a fault, or when `words` are neither.
bool CheckLines(std::span<const std::string> words, std::vector<std::string>& lines);

}  // namespace doortally
