// Signal handling for a run: INT, TERM and HUP are a user break, acted on
// where stopping tears nothing and in every wait and every write to a reader
// that may not read; SIGXFSZ is ignored so a file-size limit shows
// up as a full disk (error 101) instead of killing the run mid-write.
#pragma once

namespace doortally {

void InstallBreakHandlers();

}  // namespace doortally
