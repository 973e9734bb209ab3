// Replacing a file so that readers and other nodes see either the old one or
// the new one, never half of either: the new contents go into a temporary file
// beside the target, are flushed to disk and moved over the target in one
// rename. Until Commit, the target is untouched; a failure or an unwinding
// exception removes the temporary file.
#pragma once

#include <sys/types.h>

#include <string>

#include "files/file.h"

namespace doortally {

class AtomicFile {
 public:
  // Starts a replacement of `target`. A symbolic link is followed, so the
  // link stays and its target is replaced. An existing target this user may
  // not write is error 5; a missing directory is error 3.
  explicit AtomicFile(const std::string& target);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  const File& file() const { return temp_; }

  // Flushes, closes and moves the file over the target, which keeps its
  // permission bits (a new target gets 0666 less the umask).
  void Commit();
  // The same, but only when no target exists yet; false (and the temporary
  // file gone) when one appeared meanwhile.
  bool CommitIfAbsent();

 private:
  void Finish();

  std::string target_;
  std::string temp_path_;
  File temp_;
  mode_t mode_ = 0;
  bool committed_ = false;
};

}  // namespace doortally
