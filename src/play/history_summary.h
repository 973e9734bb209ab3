// The summary beside the play history (its name and ".sum"): what the
// history's lines up to a byte offset add up to over each period length, so
// that a read of the period statistics costs the summary and the lines after
// that offset, not the whole history. An internal file of DoorTally's, made
// and read by history_stats.cc only; it is remade whenever it does not fit
// the history and the day it is read on.
//
// On disk, all numbers little-endian, every string a u32 byte count and its
// bytes, every block a u64 byte count and its bytes:
//   8 bytes   "DTSUM\x03\r\n"  (the format's name and version)
//   10 bytes  the local day it was made for, "YYYY-MM-DD"
//   u64 u64   the history's device and inode number (a trim replaces the file)
//   u64       the offset: the byte after the last line it covers (a line end)
//   u64       SummaryCheck of the up to kTailBytes bytes before the offset,
//             so that a history rewritten in place under its inode is seen
//   block     the callers: a u32 count, then each caller's name, ascending
//             by bytes, each once: the entries below name them by their index
//   u32       the count of period lengths, then for each, ascending by days:
//     i32 days (0: all time)
//     block   its doors: a u32 count, then for each door, ascending:
//               u16 door, i64 plays, i64 seconds, string last_time
//     block   its callers: for each of its doors in that order, a u32
//             count, then for each of the door's callers, ascending:
//               u32 caller index, i64 plays, i64 seconds
//   u64       SummaryCheck of every byte before it
// Binary, because every play reads it: a read is one pass with no text to
// parse, each name read once, and the blocks that a play's outputs do not
// show (other lengths, the callers) are stepped over by their byte counts.
// It lies in a folder node accounts may write, so it is outside input:
// every read is checked against the bytes left and every value against its
// range, nothing is set aside for a count before its items are read, and a
// summary that fails any check is taken for none (it is then made anew).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "play/history_stats.h"

namespace doortally {

// How many bytes before the offset the summary's check covers.
inline constexpr std::size_t kTailBytes = 256;
// The most period lengths a summary keeps (the board's bulletins and /L ask
// for a few), and the largest summary read: more is no summary of ours.
inline constexpr std::size_t kMostPeriods = 32;
inline constexpr std::uint64_t kLargestSummary = 64 * 1024 * 1024;

struct HistorySummary {
  LocalDate day;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t offset = 0;
  std::uint64_t tail_check = 0;
  std::vector<PeriodStats> periods;  // ascending by days, each length once
};

// What a read takes of a summary: the doors of the periods of these
// lengths, and their callers too when `by_caller`.
struct SummaryParts {
  std::vector<int> days;
  bool by_caller = false;
};

std::string EncodeSummary(const HistorySummary& summary);
// All of it; nothing when `bytes` are no summary that passes every check.
std::optional<HistorySummary> DecodeSummary(std::string_view bytes);
// Only `parts` of it, the blocks of the rest stepped over unread: every
// length it keeps is in `periods`, the others with no doors. Nothing when
// the parts read fail a check (the check sum covers the whole).
std::optional<HistorySummary> DecodeSummary(std::string_view bytes, const SummaryParts& parts);

// A 64-bit check of `bytes`, taken eight bytes at a time (the summary of a
// busy board runs to a megabyte, read by every play): against damage and
// accidents, not against a forger, since one who may write the summary may
// write the history too.
std::uint64_t SummaryCheck(std::string_view bytes);

}  // namespace doortally
