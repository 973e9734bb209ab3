// A file read whole into memory, for the small files that are taken in at
// once: a board's door file (/I), a bulletin shown as a web page.
#pragma once

#include <string>

#include "files/file.h"

namespace doortally {

// Reads `file` from its position to its end and closes it; a user break
// between blocks ends the read.
std::string ReadWholeFile(File file);

}  // namespace doortally
