// DoorTally's banner. The start-up wording ends play mode's report and the
// bulletin; the editor and the reset leave the second one on the screen.
// DOORTALLY_VERSION comes from the build, so the package and the program
// agree on it.
#pragma once

#include <string_view>

namespace doortally {

inline constexpr std::string_view kStartupBanner =
    "DoorTally " DOORTALLY_VERSION " - Copyright (C) 2026 by Lantern Hill Software";
inline constexpr std::string_view kClosingBanner =
    "DoorTally " DOORTALLY_VERSION "  Copyright (C) 2026 by Lantern Hill Software.";
// What --version prints: the program's name and version.
inline constexpr std::string_view kVersionLine = "doortally " DOORTALLY_VERSION;

}  // namespace doortally
