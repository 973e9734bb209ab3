// The descriptor a File holds, for the file layer's platform files alone: a
// POSIX descriptor, or on Windows the C run time's number for the handle.
#pragma once

#include <string>
#include <utility>

#include "files/file.h"

namespace doortally {

// The descriptor `file` holds open.
inline int DescriptorOf(const File& file) { return file.fd_; }
// Takes over a descriptor opened elsewhere, to close it as its own.
inline File AdoptDescriptor(int fd, std::string path) { return File(fd, std::move(path)); }
// Closes `fd`, a failure ignored: for a File let go without Close().
void CloseDescriptorQuietly(int fd);

}  // namespace doortally
