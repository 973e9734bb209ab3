// One writer at a time among those that replace one file: a lock on the file
// itself that only such writers take, never a reader, so callers and other
// runs read it as freely as ever. Each replacement puts a new file under
// the name, so a writer that waited holds a lock on one that is gone; the
// turn is then taken again on whatever bears the name.
//
// At most one writer waits: it marks the file with a second lock while it
// does, and a writer that finds the mark leaves its work to the one that
// waits, which starts after it (see TakeUnlessAnotherWaits).
#pragma once

#include <optional>
#include <string>

#include "files/file.h"

namespace doortally {

class WriterTurn {
 public:
  // Opens the file at `path` for writing when there is one (error 5 when
  // this user may not write it); takes nothing yet.
  explicit WriterTurn(std::string path);

  // Takes the turn if no other writer has it, without waiting. With no file
  // yet there is nothing to wait for, and the turn is had.
  bool TryTake();
  // Takes the turn, waiting for it, unless another writer already waits:
  // then false at once. Whatever the one that waits writes once it has its
  // turn, it starts after this call. Not had within the lock timeout: error 5.
  bool TakeUnlessAnotherWaits();

  // What the file under the name was when the turn was had; nothing while
  // there is none (a new file must then be committed only if still absent).
  const std::optional<struct stat>& file_info() const { return info_; }

 private:
  // True when the name still holds the locked file, else opens it afresh.
  bool StillNamed();

  std::string path_;
  std::optional<File> file_;
  std::optional<struct stat> info_;
};

}  // namespace doortally
