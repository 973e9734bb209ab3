#include "files/run_error.h"

#include <string>
#include <utility>

#include "files/account_names.h"
#include "files/file.h"
#include "files/process_account.h"
#include "files/system_error.h"

namespace doortally {
namespace {

struct OperationRow {
  FileOp op;
  const char* words;
};

constexpr OperationRow kOperationWords[] = {
    {FileOp::kOpen, "open"},
    {FileOp::kOpenToWrite, "open to read and write"},
    {FileOp::kCreate, "create"},
    {FileOp::kReplace, "replace"},
    {FileOp::kLock, "lock"},
    {FileOp::kRead, "read"},
    {FileOp::kWrite, "write"},
    {FileOp::kLookUp, "look up"},
    {FileOp::kList, "list the folder"},
    {FileOp::kFollowLink, "follow the link"},
    {FileOp::kSetAccess, "set the owner and mode of"},
};

std::string OperationWords(FileOp op) {
  for (const OperationRow& row : kOperationWords) {
    if (row.op == op) return row.words;
  }
  return "use";
}

}  // namespace

ErrorDetail DetailOf(FileOp op, const std::string& path, std::string reason, std::string fix) {
  // A link is named where it is: what it names is not followed.
  const std::string resolved = op == FileOp::kFollowLink
                                   ? JoinPath(AbsolutePath(DirectoryOf(path)), BaseNameOf(path))
                                   : AbsolutePath(path);
  return ErrorDetail{op,
                     path,
                     resolved,
                     std::move(reason),
                     std::move(fix),
                     CurrentFolderForMessage(),
                     AccountText(EffectiveAccount())};
}

void Raise(int code) { throw RunError{code}; }

void RaiseRefusal(int code, FileOp op, const std::string& path, std::string reason,
                  std::string fix) {
  throw RunError{code, DetailOf(op, path, std::move(reason), std::move(fix))};
}

std::string DetailText(const ErrorDetail& detail) {
  std::string text = OperationWords(detail.op) + " " + detail.path;
  if (detail.resolved != detail.path) text += " (" + detail.resolved + ")";
  text += ": " + detail.reason + "; run in " + detail.folder + " as " + detail.account;
  if (!detail.fix.empty()) text += "; fix: " + detail.fix;
  return text;
}

}  // namespace doortally
