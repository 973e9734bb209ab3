// The /C mode: every door's play statistics back to never played, names and
// places kept. The bytes of each name and of the former player's characters
// stay exactly as they were.
#pragma once

namespace doortally {

// Clears records 0..998 under the exclusive lock, in one atomic replacement
// of the list that keeps what lies past them. A file shorter than 999
// records has its records cleared, then error 100 for the first missing one.
void ClearStatistics();

}  // namespace doortally
