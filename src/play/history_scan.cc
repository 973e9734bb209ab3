/*
 * Walks a file's lines in blocks of at most 64 KB. A line may straddle blocks: the forward walk
 * appends its pieces to a string, the backward walk puts each earlier piece in front, and a flag
 * drops the rest of a line that has outgrown the limit. A line is handed over as a view into the
 * block or that string, both reused, so a callback must copy what it keeps.
 */
#include "play/history_scan.h"

#include <algorithm>
#include <memory>
#include <string>

#include "files/break_flag.h"

namespace doortally {
namespace {

constexpr std::size_t kBlockSize = 64 * 1024;
// A backward read's first block: the latest plays that a bulletin shows lie
// in the last few kilobytes; each further block is twice the last.
constexpr std::size_t kFirstBackwardBlock = 4 * 1024;

// The minimum is taken in 64 bits, before the cast, so a large offset cannot be cut short by it.
std::size_t BlockBefore(std::uint64_t at, std::size_t most = kBlockSize) {
  return static_cast<std::size_t>(std::min<std::uint64_t>(most, at));
}

// A block's buffer, not zeroed first: every play reads into one.
std::unique_ptr<char[]> NewBlock(std::size_t size) {
  return std::make_unique_for_overwrite<char[]>(size);
}

}  // namespace

std::uint64_t ForEachLine(const File& history, std::uint64_t from, std::uint64_t size,
                          const std::function<void(std::string_view)>& each) {
  const std::size_t block_size = BlockBefore(size > from ? size - from : 0);
  const std::unique_ptr<char[]> block = NewBlock(block_size);
  std::string line;  // a line that began in an earlier block
  bool too_long = false;
  std::uint64_t at = from;
  std::uint64_t last_end = from;
  while (at < size) {
    ThrowIfBreakRequested();
    const std::size_t read = history.ReadAt(at, block.get(), BlockBefore(size - at, block_size));
    if (read == 0) break;  // shorter than it was: cut by another program
    const std::string_view data(block.get(), read);
    std::size_t start = 0;
    for (std::size_t end; (end = data.find('\n', start)) != std::string_view::npos;
         start = end + 1) {
      const std::string_view piece = data.substr(start, end - start);
      const bool kept = !too_long && line.size() + piece.size() <= kLongestHistoryLine;
      // A line wholly inside the block is handed over without a copy.
      if (kept && line.empty()) {
        each(piece);
      } else if (kept) {
        line.append(piece);
        each(std::string_view(line));
      }
      line.clear();
      // The line end closes an overlong line too, so the next one starts afresh.
      too_long = false;
      last_end = at + end + 1;
    }
    const std::string_view rest = data.substr(start);
    if (too_long || line.size() + rest.size() > kLongestHistoryLine) {
      too_long = true;
      line.clear();
    } else {
      line.append(rest);
    }
    at += read;
  }
  if (!line.empty()) each(std::string_view(line));
  return last_end;
}

void ForEachLineBackward(const File& history, std::uint64_t end,
                         const std::function<bool(std::string_view)>& each) {
  const std::unique_ptr<char[]> block = NewBlock(kBlockSize);
  std::size_t block_size = kFirstBackwardBlock;
  std::string line;  // the line being gathered from its end, in the file's order
  bool too_long = false;
  bool more = true;
  auto gather = [&](std::string_view piece) {
    if (too_long) return;
    if (line.size() + piece.size() > kLongestHistoryLine) {
      too_long = true;
      line.clear();
    } else {
      line.insert(0, piece);
    }
  };
  auto hand = [&] {
    if (!too_long) more = each(std::string_view(line));
    line.clear();
    too_long = false;
  };
  std::uint64_t at = end;
  while (at > 0 && more) {
    ThrowIfBreakRequested();
    const std::size_t size = BlockBefore(at, block_size);
    block_size = std::min(2 * block_size, kBlockSize);
    at -= size;
    // The line gathered so far lacks its start, so it is dropped, not handed over.
    if (history.ReadAt(at, block.get(), size) != size) return;  // cut meanwhile
    std::string_view data(block.get(), size);
    while (!data.empty() && more) {
      const std::size_t line_end = data.rfind('\n');
      if (line_end == std::string_view::npos) {
        gather(data);
        break;
      }
      // With "a\nb\n" this hands over the empty text after the last line end, then "b"; "a" has no
      // line end before it and stays gathered for the next block or the end.
      gather(data.substr(line_end + 1));
      hand();
      data = data.substr(0, line_end);
    }
  }
  // Not reached with a line when the callback has stopped the walk, nor for an empty range.
  if (at == 0 && more && end > 0) hand();  // the first line, no "\n" before it
}

std::uint64_t LastLineEnd(const File& history, std::uint64_t size) {
  const std::unique_ptr<char[]> block = NewBlock(kBlockSize);
  for (std::uint64_t at = size; at > 0;) {
    ThrowIfBreakRequested();
    const std::size_t block_size = BlockBefore(at);
    at -= block_size;
    const std::size_t read = history.ReadAt(at, block.get(), block_size);
    const std::size_t line_end = std::string_view(block.get(), read).rfind('\n');
    // Blocks run from the end, so the first hit is the last line end: for 70000 bytes the first
    // block starts at 4464, and a hit at index 65000 gives 69465.
    if (line_end != std::string_view::npos) return at + line_end + 1;
  }
  return 0;
}

}  // namespace doortally
