// Reading a text file line by line as boards write them: a line ends at
// CR LF, at a lone CR or at a lone LF, and Ctrl-Z (or the physical end) ends
// the text, so nothing after it, such as a SAUCE record, is ever seen. Lines
// come whole, however long. The file, a plain one, is read in large blocks; a
// text that fits in one block takes one read, and rewinding it none.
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
  // Back to the first line.
  void Rewind();
  void Close() { file_.Close(); }

 private:
  // Makes at least one unread byte available unless the text has ended.
  bool Fill();

  File file_;
  std::unique_ptr<char[]> block_;  // kBlockSize bytes, only the read ones touched
  std::size_t next_ = 0;       // first unread byte of block_
  std::size_t end_ = 0;        // end of the valid bytes of block_
  bool ended_ = false;         // Ctrl-Z or the physical end has been reached
  bool whole_in_block_ = false;  // the entire text sits in block_
};

}  // namespace doortally
