// The run-time error of DoorTally: every failed system call ends the run as
// one of these, carrying the error number that the exit report names and the
// process returns, and what failed and why, which the log and standard error
// add so that a sysop can see what to fix. Raised here, in the file layer, and
// caught in one place (the shell); no operation returns an error status.
#pragma once

#include <optional>
#include <string>

namespace doortally {

// What was being done to a file when its call failed.
enum class FileOp {
  kOpen,         // to read it
  kOpenToWrite,  // to write it where it is
  kCreate,       // a new file in its folder
  kReplace,      // a new copy moved over it, made in its folder
  kLock,
  kRead,
  kWrite,
  kLookUp,  // a step of its path
  kList,    // its folder, to find its name in another letter case
  kFollowLink,
  kSetAccess,  // its owner, group or mode
};

// What failed and why, said where the error is raised, with the run's
// folder and account. The exit report keeps the error table's words; the
// log and standard error show this too.
struct ErrorDetail {
  FileOp op = FileOp::kOpen;
  std::string path;      // the file as given
  std::string resolved;  // the same as an absolute path
  std::string reason;    // the system's reason, or DoorTally's own refusal
  std::string fix;       // what to change, for the common cases; may be empty
  std::string folder;    // the folder the run was in
  std::string account;   // the account the run was, "name (uid N)"
};

struct RunError {
  int code;
  std::optional<ErrorDetail> detail = std::nullopt;  // nothing: a fault with no file
};

// A user break (Ctrl-C, TERM, HUP): a halt with status 255 and no error line.
struct UserBreak {};

inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kReadPastEnd = 100;
inline constexpr int kDiskFull = 101;
inline constexpr int kWriteProtected = 150;
inline constexpr int kDriveNotReady = 152;
inline constexpr int kWriteFault = 160;
inline constexpr int kReadFault = 161;
inline constexpr int kHardwareFailure = 162;
inline constexpr int kHeapOverflow = 203;
// A system error with no row of its own: a number the error table does not name.
inline constexpr int kUnlistedSystemError = 99;
inline constexpr int kUserBreakStatus = 255;

// An error with no file to name (the console, the heap, a damaged list).
[[noreturn]] void Raise(int code);

// Raises `code` for a refusal of DoorTally's own (a link the link rule
// refuses, something not a plain file, a lock not had in time): `reason`
// says why, `fix` what to change.
[[noreturn]] void RaiseRefusal(int code, FileOp op, const std::string& path, std::string reason,
                               std::string fix = {});

// "OP PATH (RESOLVED): REASON; run in FOLDER as ACCOUNT; FIX", the words the
// log and standard error add to the error line.
std::string DetailText(const ErrorDetail& detail);

}  // namespace doortally
