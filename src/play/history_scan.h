// Reading the play history's lines, forwards or backwards from its end, in
// large blocks. The line end is "\n" alone (JSON Lines): no other byte ends
// or cuts the history's text. A line longer than kLongestHistoryLine (no
// entry DoorTally writes comes near it: planted or damaged) is passed over
// unkept, so memory stays bounded whatever the file holds. A user break
// ends a scan between blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "files/file.h"

namespace doortally {

inline constexpr std::size_t kLongestHistoryLine = 16 * 1024;

// Hands each line of `history` from `from` (a line's start) to `size` to
// `each`, its "\n" left out, the last one too when no "\n" ends it; gives
// the offset after the last "\n" read.
std::uint64_t ForEachLine(const File& history, std::uint64_t from, std::uint64_t size,
                          const std::function<void(std::string_view)>& each);

// Hands the lines of `history` before `end` to `each`, the last one first
// (the text after the last "\n", empty or not, comes first), until `each`
// gives false.
void ForEachLineBackward(const File& history, std::uint64_t end,
                         const std::function<bool(std::string_view)>& each);

// The offset after the last "\n" in the first `size` bytes; 0 for none.
std::uint64_t LastLineEnd(const File& history, std::uint64_t size);

}  // namespace doortally
