// Reading a text file line by line as boards write them: a line ends at
// CR LF, at a lone CR or at a lone LF, and Ctrl-Z (or the physical end) ends
// the text, so nothing after it, such as a SAUCE record, is ever seen. Lines
// come whole, however long, or cut to a given length with the rest passed
// over unkept. The file, a plain one, is read in large blocks; a text that
// fits in one block takes one read. A user break ends a read between
// blocks.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "files/file.h"

namespace doortally {

class LineReader {
 public:
  static constexpr std::size_t kBlockSize = 64 * 1024;

  explicit LineReader(File file);

  // True when no character is left before the end of the text.
  bool AtEnd();
  // The next line, without its line end; an empty line at the end.
  std::string ReadLine();
  // The first `limit` bytes of the next line; the rest of it up to its line
  // end is passed over without being kept, so memory stays bounded whatever
  // the file holds.
  struct LineStart {
    std::string text;
    bool cut = false;  // bytes of the line were passed over
  };
  LineStart ReadLineStart(std::size_t limit);
  void Close() { file_.Close(); }

 private:
  // Makes at least one unread byte available unless the text has ended.
  bool Fill();
  // Appends up to `limit` bytes of the next line to `line`; true when some
  // were passed over.
  bool ReadLineInto(std::string& line, std::size_t limit);

  File file_;
  std::unique_ptr<char[]> block_;  // kBlockSize bytes, only the read ones touched
  std::size_t next_ = 0;       // first unread byte of block_
  std::size_t end_ = 0;        // end of the valid bytes of block_
  bool ended_ = false;         // Ctrl-Z or the physical end has been reached
};

}  // namespace doortally
