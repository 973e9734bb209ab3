// The Windows side of File, shared by the file layer's *_win32.cc files: the
// handle a File holds, UTF-8 paths as the UTF-16 the system takes, and opens
// with read, write and delete sharing, so that another node's open never
// stands in the way of a read, a lock or a replace.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "files/file.h"
#include "files/file_info.h"

namespace doortally {

// The handle `file` holds open.
HANDLE HandleOf(const File& file);
// Takes over a handle opened elsewhere, to close it as its own.
File AdoptHandle(HANDLE handle, std::string path);

// `path` in UTF-16, each '/' made the '\' that every Windows call takes.
std::wstring WidePath(std::string_view path);
// A UTF-16 text (a name from a listing) in UTF-8.
std::string Utf8Of(std::wstring_view text);

// How CreateFileW makes `access`: the rights, and what is done when the file
// is there or absent.
struct CreateMode {
  DWORD rights;
  DWORD disposition;
};
CreateMode CreateModeFor(Access access);

// CreateFileW with every kind of sharing, through the fault seam;
// `flags` are the FILE_FLAG_ ones. INVALID_HANDLE_VALUE with the last error
// set when it failed.
HANDLE OpenHandle(const std::string& path, DWORD rights, DWORD disposition, DWORD flags);

// What the open handle names: its kind (a reparse point, when it was opened
// as one, is a link), identity (volume serial and file index), size and
// names. Owners, groups and modes have no Windows meaning here: the owner
// and group are 0 and the bits say only read-only or not (0444 or 0644, and
// search for a folder), as no account but this one is told apart.
FileInfo FileInfoOfHandle(HANDLE handle, const std::string& path);

// What `path` names itself, a reparse point as a link; nothing when there
// is none.
std::optional<FileInfo> StatNameOrNothing(const std::string& path);

// True when the last error says the file or a folder on its way is absent.
bool LastErrorIsAbsence();

}  // namespace doortally
