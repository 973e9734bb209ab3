// DoorTally's banner. The start-up wording ends play mode's report and the
// bulletin; the editor and the reset leave the second one on the screen.
#pragma once

#include <string_view>

namespace doortally {

inline constexpr std::string_view kStartupBanner =
    "DoorTally 1.0 - Copyright (C) 2026 by Lantern Hill Software";
inline constexpr std::string_view kClosingBanner =
    "DoorTally 1.0  Copyright (C) 2026 by Lantern Hill Software.";

}  // namespace doortally
