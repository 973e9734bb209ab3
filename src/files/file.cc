/*
 * Owns open descriptors and finds files in a folder, by exact name first and then by names that
 * differ only in letter case. A lookup walks to the folder once and hands it to TakeFirst, which
 * tries candidate names through a callback that either looks at the file or opens it. The callback
 * decides what counts as a match, so finding and opening share one search order. A File holds its
 * descriptor alone, -1 meaning none, and a move passes it on. The fault seam and the lock timeout
 * are single objects that the whole process shares.
 */
#include "files/file.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "files/break_flag.h"
#include "files/fault_seam.h"
#include "files/file_descriptor.h"
#include "files/path_syntax.h"
#include "files/path_walk.h"
#include "files/run_error.h"
#include "files/system_error.h"

namespace doortally {

std::atomic<int> g_break_requested{0};

void ThrowIfBreakRequested() {
  if (BreakRequested()) throw UserBreak{};
}

FaultSeam& Faults() {
  static FaultSeam seam;
  return seam;
}

// Gives out a reference, so a value stored through it is the wait that later callers read.
std::chrono::milliseconds& LockTimeout() {
  static std::chrono::milliseconds timeout = kLockTimeout;
  return timeout;
}

namespace {

// Only A to Z change ('A' is 65, 'a' is 97); bytes outside ASCII stay as they are, so accented
// letters must match exactly.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

std::string JoinPath(std::string_view dir, std::string_view name) {
  if (dir.empty() || dir == ".") return std::string(name);
  std::string path(dir);
  AppendStep(path, name, NativePathSyntax());
  return path;
}

std::string DirectoryOf(const std::string& path) {
  return std::string(DirectoryPart(path, NativePathSyntax()));
}

std::string BaseNameOf(const std::string& path) {
  return std::string(BasePart(path, NativePathSyntax()));
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

File File::Open(const std::string& path, Access access) {
  std::optional<File> file = OpenIfExists(path, access);
  if (!file) RaiseNotFound(OpenOpFor(access), path);
  return std::move(*file);
}

File::~File() {
  if (fd_ >= 0) CloseDescriptorQuietly(fd_);
}

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
  // Without this test a self-move would close the descriptor and then keep its number.
  if (this != &other) {
    if (fd_ >= 0) CloseDescriptorQuietly(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

std::uint64_t File::Size() const { return Stat().size; }

// Compares device and inode, not the text of the path: after another file is renamed over it, the
// path leads to a new inode and the answer is false, as it is when the path leads nowhere.
bool File::StillNamedBy(const std::string& path) const {
  const FileInfo opened = Stat();
  const std::optional<FileInfo> named = StatPath(path);
  return named && SameFile(*named, opened);
}

std::optional<FileInfo> StatPath(const std::string& path) { return WalkPath(path).info; }

// Path and info come from one walk, so they describe the same end point.
ResolvedPath FollowLinks(const std::string& path) {
  WalkEnd end = WalkPath(path);
  return ResolvedPath{end.path(), end.info};
}

namespace {

// What a search took: the thing itself, its name's place in the names
// searched for, and the name it was found by.
template <typename Taken>
struct Match {
  Taken taken;
  std::size_t index;
  std::string name;
};

// For each of `names`, the names in `folder` that match it without regard to
// letter case, other than itself, in byte order: one listing for them all.
// A folder that cannot be listed has none, and the error of the failure.
struct CaseVariants {
  // Lined up with the names searched for: names[i] holds the variants of the i-th one.
  std::vector<std::vector<std::string>> names;
  std::optional<RunError> list_error;
};

CaseVariants ListCaseVariants(const WalkedFolder& folder, std::span<const std::string_view> names) {
  CaseVariants variants{std::vector<std::vector<std::string>>(names.size()), std::nullopt};
  variants.list_error = ListEntryNames(folder, [&](const char* entry) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      // The exact name is left out because TakeFirst tries it separately. One entry can land in
      // several lists when searched names differ only in case.
      if (entry != names[i] && EqualIgnoringCase(entry, names[i])) {
        variants.names[i].emplace_back(entry);
      }
    }
  });
  // A folder lists its entries in no fixed order; sorting makes the choice among several variants
  // repeatable.
  for (std::vector<std::string>& list : variants.names) std::sort(list.begin(), list.end());
  return variants;
}

// The first of `names`, in their order, that `take` takes: each by its exact
// name, then by its case variants in byte order. When none is taken and the
// folder could not be listed, that is the error: a name in another case
// may be there.
template <typename Take>
auto TakeFirst(const WalkedFolder& folder, std::span<const std::string_view> names, Take take)
    -> std::optional<Match<typename decltype(take(std::string()))::value_type>> {
  using Taken = typename decltype(take(std::string()))::value_type;
  std::optional<CaseVariants> variants;
  // The order of names outweighs exactness: for "a.txt" then "b.txt" in a folder holding "A.TXT"
  // and "b.txt", "A.TXT" is taken with index 0 and "b.txt" is not tried.
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string exact(names[i]);
    if (std::optional<Taken> taken = take(exact)) return Match<Taken>{std::move(*taken), i, exact};
    // The usual case, the first name exactly, costs no listing.
    if (!variants) variants = ListCaseVariants(folder, names);
    for (const std::string& variant : variants->names[i]) {
      if (std::optional<Taken> taken = take(variant)) {
        return Match<Taken>{std::move(*taken), i, variant};
      }
    }
  }
  // A failed listing matters only here, with nothing taken: a folder that can be searched but not
  // listed still serves exact names.
  if (variants && variants->list_error) throw *variants->list_error;
  return std::nullopt;
}

std::optional<FileInfo> PlainFileInfo(const WalkedFolder& folder, const std::string& name) {
  const WalkEnd end = WalkFrom(folder.View(), name);
  if (end.info && end.info->IsPlainFile()) return end.info;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FindPlainFile(std::string_view dir, std::string_view name) {
  const std::optional<FoundFile> found = FindFirstPlainFile(dir, std::span(&name, 1));
  if (!found) return std::nullopt;
  return found->path;
}

std::optional<FoundFile> FindFirstPlainFile(std::string_view dir,
                                            std::span<const std::string_view> names) {
  // An empty dir stands for the current folder; JoinPath below still gets the empty one and
  // returns a bare name.
  const std::optional<WalkedFolder> folder = WalkToFolder(dir.empty() ? "." : dir);
  if (!folder) return std::nullopt;
  const auto match = TakeFirst(
      *folder, names, [&](const std::string& name) { return PlainFileInfo(*folder, name); });
  if (!match) return std::nullopt;
  // Built from the name found, not the one asked for, so the path also opens where letter case
  // counts.
  return FoundFile{JoinPath(dir, match->name), match->index, match->taken};
}

std::optional<OpenedFile> OpenFirstPlainFile(std::string_view dir,
                                             std::span<const std::string_view> names,
                                             Access access) {
  const std::optional<WalkedFolder> folder = WalkToFolder(dir.empty() ? "." : dir);
  if (!folder) {
    RaiseRefusal(kPathNotFound, FileOp::kLookUp, std::string(dir), "no folder of that name",
                 "the folder must exist and be searchable (x) by this account");
  }
  auto match = TakeFirst(*folder, names, [&](const std::string& name) {
    return OpenPlainFileIn(*folder, name, access);
  });
  if (!match) return std::nullopt;
  return OpenedFile{std::move(match->taken), match->index};
}

File OpenIgnoringCase(std::string_view dir, std::string_view name, Access access) {
  const std::optional<WalkedFolder> folder = WalkToFolder(dir.empty() ? "." : dir);
  if (folder) {
    auto match = TakeFirst(*folder, std::span(&name, 1), [&](const std::string& variant) {
      return OpenPlainFileIn(*folder, variant, access);
    });
    if (match) return std::move(match->taken);
  }
  // Reached both when the folder is absent and when no candidate could be taken, so the two give
  // the same error.
  RaiseNotFound(OpenOpFor(access), JoinPath(dir, name));
}

std::optional<std::vector<FolderEntry>> FolderEntries(std::string_view dir) {
  const std::optional<WalkedFolder> folder = WalkToFolder(dir.empty() ? "." : dir);
  if (!folder) return std::nullopt;
  std::vector<FolderEntry> entries;
  // ListEntryNames returns an error or nothing, hence the negation; entries gathered before a
  // failure are dropped, not returned as a partial list.
  const bool listed = !ListEntryNames(*folder, [&](const char* name) {
    if (std::string_view(name) == "." || std::string_view(name) == "..") return;
    entries.push_back({name, EntryInfo(*folder, name)});
  });
  if (!listed) return std::nullopt;
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

std::string CurrentFolderForMessage() {
  try {
    return CurrentFolderPath();
  } catch (const RunError&) {
    return ".";
  }
}

}  // namespace doortally
