// The summary beside the play history (its name and ".sum"): what the
// history's lines up to a byte offset add up to over each period length, so
// that a read of the period statistics costs the summary and the lines after
// that offset, not the whole history. An internal file of DoorTally's, made
// and read by history_stats.cc only; it is remade whenever it does not fit
// the history and the day it is read on.
//
// On disk, all numbers little-endian, every string a u32 byte count and its
// bytes. A head, then its blocks back to back:
//   8 bytes   "DTSUM\x04\r\n"  (the format's name and version)
//   10 bytes  the local day it was made for, "YYYY-MM-DD"
//   u64 u64   the history's device and inode number (a trim replaces the file)
//   u64       the offset: the byte after the last line it covers (a line end)
//   u64       SummaryCheck of the up to kTailBytes bytes before the offset,
//             so that a history rewritten in place under its inode is seen
//   u32       the count of period lengths, then each, ascending: i32 days
//             (0: all time)
//   u64 u64   for each block in the order they follow, its byte count and
//             its SummaryCheck: the callers, then for each length its doors
//             and its callers
//   u64       SummaryCheck of every byte of the head before it
// The blocks:
//   callers   a u32 count, then each caller's name, ascending by bytes, each
//             once: the entries below name them by their index
//   doors     a u32 count, then for each door, ascending:
//               u16 door, i64 plays, i64 seconds, string last_time
//   callers   for each of its doors in that order, a u32 count, then for
//   (of a     each of the door's callers, ascending:
//   length)     u32 caller index, i64 plays, i64 seconds
// Binary, because every play reads it, and in blocks with checks of their
// own, because a play reads only the head and the blocks that its outputs
// show (the doors of a length or two: a few KB), however many callers the
// other blocks hold. It lies in a folder node accounts may write, so it is
// outside input: every read is checked against the bytes left and every
// value against its range, every block against its check before it is
// read, nothing is set aside for a count before its items are read, and a
// summary that fails any check is taken for none (it is then made anew).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// Reads `size` bytes of a summary at offset `at` into `into`: false when
// they cannot all be had.
using SummaryRead = std::function<bool(std::uint64_t at, char* into, std::size_t size)>;

std::string EncodeSummary(const HistorySummary& summary);
// All of it; nothing when `bytes` are no summary that passes every check.
std::optional<HistorySummary> DecodeSummary(std::string_view bytes);
// Only `parts` of it, the blocks of the rest left unread: every length it
// keeps is in `periods`, the others with no doors. Nothing when the head or
// a block read fails a check.
std::optional<HistorySummary> DecodeSummary(std::string_view bytes, const SummaryParts& parts);
// The same of a summary of `size` bytes that `read` reads: the head and the
// blocks taken, each read once.
std::optional<HistorySummary> ReadSummary(std::uint64_t size, const SummaryRead& read);
std::optional<HistorySummary> ReadSummary(std::uint64_t size, const SummaryRead& read,
                                          const SummaryParts& parts);

// `bytes` with the checks of its head and of each block that it holds
// whole made right for the bytes as they are, where its head can be read:
// how the tests and the fuzz target forge a summary past its checks.
std::string RecheckSummary(std::string bytes);

// A 64-bit check of `bytes`, taken eight bytes at a time (a busy board's
// summary runs to a megabyte, read whole at each refresh): against damage and
// accidents, not against a forger, since one who may write the summary may
// write the history too.
std::uint64_t SummaryCheck(std::string_view bytes);

}  // namespace doortally
