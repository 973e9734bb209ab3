// A file of settings that a run obeys even as root, in a folder that node
// accounts may write: it is read only when no account but its owner may
// change it and its owner is root, the running account or the owner of the
// folder it lies in, as ssh reads only such files. Any other owner, or a
// group or other write bit (with an ACL the group bits are its mask, which
// bounds every entry that could grant writing), is error 5 with the fix.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace doortally {

// The most a trusted file may hold: settings, never data.
inline constexpr std::size_t kTrustedFileLimit = 64 * 1024;

// The whole of the plain file `name` in the current folder, its links
// followed by the link rule (path_walk.h); nothing when there is none. A
// file larger than kTrustedFileLimit is error 5 too.
std::optional<std::string> ReadTrustedFile(std::string_view name);

}  // namespace doortally
