#include "play/history_summary.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace doortally {
namespace {

constexpr std::string_view kMagic("DTSUM\x04\r\n", 8);
constexpr std::size_t kDateSize = 10;

// The little-endian number in the `size` bytes at `bytes` (up to 8).
std::uint64_t LoadLittleEndian(const char* bytes, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t byte = 0; byte < size; ++byte) {
    value |= std::uint64_t{static_cast<unsigned char>(bytes[byte])} << (8 * byte);
  }
  return value;
}

// Eight bytes as one little-endian number, in one load: the check's loop.
std::uint64_t LoadWord(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

class Writer {
 public:
  void Bytes(std::string_view bytes) { out_.append(bytes); }
  void Unsigned(std::uint64_t value, int size) {
    char bytes[8];
    for (int byte = 0; byte < size; ++byte) {
      bytes[byte] = static_cast<char>((value >> (8 * byte)) & 0xFF);
    }
    out_.append(bytes, static_cast<std::size_t>(size));
  }
  void Signed(std::int64_t value, int size) { Unsigned(static_cast<std::uint64_t>(value), size); }
  void String(std::string_view text) {
    Unsigned(text.size(), 4);
    out_.append(text);
  }
  std::string Take() { return std::move(out_); }
  std::string_view written() const { return out_; }

 private:
  std::string out_;
};

// Every read checks the bytes left first; a failed one leaves the reader
// failed, and a failed reader gives zeros, so a decode reads straight
// through and asks once at the end. Nothing is set aside for a count, so a
// count past the bytes there costs only the reads that then fail.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  bool ok() const { return ok_; }
  void Fail() { ok_ = false; }
  std::size_t left() const { return ok_ ? bytes_.size() - next_ : 0; }

  std::string_view Bytes(std::size_t size) {
    if (size > left()) {
      Fail();
      return {};
    }
    const std::string_view taken = bytes_.substr(next_, size);
    next_ += size;
    return taken;
  }
  std::uint64_t Unsigned(int size) {
    const std::string_view taken = Bytes(static_cast<std::size_t>(size));
    return LoadLittleEndian(taken.data(), taken.size());
  }
  std::int64_t Signed(int size) {
    const std::uint64_t value = Unsigned(size);
    if (size == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return static_cast<std::int64_t>(value);
  }
  std::size_t Count() { return static_cast<std::size_t>(Unsigned(4)); }
  std::string_view String() { return Bytes(Count()); }
  // True when all went well and every byte was read.
  bool Done() const { return ok_ && next_ == bytes_.size(); }
  // A count of plays or seconds, 0 to kMostTotal.
  long long Total() {
    const std::int64_t value = Signed(8);
    if (value < 0 || value > kMostTotal) Fail();
    return value;
  }

 private:
  std::string_view bytes_;
  std::size_t next_ = 0;
  bool ok_ = true;
};

void WriteTotals(Writer& out, const PlayTotals& totals) {
  out.Signed(totals.plays, 8);
  out.Signed(totals.seconds, 8);
}

PlayTotals ReadTotals(Reader& in) {
  PlayTotals totals;
  totals.plays = in.Total();
  totals.seconds = in.Total();
  return totals;
}

bool IsDate(std::string_view date) {
  if (date.size() != kDateSize || date[4] != '-' || date[7] != '-') return false;
  for (const std::size_t digit : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (date[digit] < '0' || date[digit] > '9') return false;
  }
  return true;
}

// The callers' names of the block `in`.
std::optional<std::vector<std::string>> ReadCallers(Reader in) {
  std::vector<std::string> callers;
  const std::size_t count = in.Count();
  for (std::size_t index = 0; index < count && in.ok(); ++index) callers.emplace_back(in.String());
  if (!in.Done()) return std::nullopt;
  return callers;
}

// The doors of a period's block `in`, with no callers yet.
bool ReadDoors(Reader in, PeriodStats& period) {
  const std::size_t doors = in.Count();
  for (std::size_t index = 0; index < doors && in.ok(); ++index) {
    const int door = static_cast<int>(in.Unsigned(2));
    if (door < 1 || door > 999 || (!period.doors.empty() && door <= period.doors.rbegin()->first)) {
      return false;
    }
    DoorPeriod& read = period.doors.emplace_hint(period.doors.end(), door, DoorPeriod{})->second;
    read.totals = ReadTotals(in);
    read.last_time = std::string(in.String());
  }
  return in.Done();
}

// The callers of the block `in` into the doors of `period`, in their order.
bool ReadDoorCallers(Reader in, PeriodStats& period, const std::vector<std::string>& callers) {
  for (auto& [number, door] : period.doors) {
    const std::size_t count = in.Count();
    for (std::size_t entry = 0; entry < count && in.ok(); ++entry) {
      const std::size_t index = static_cast<std::size_t>(in.Unsigned(4));
      const PlayTotals totals = ReadTotals(in);
      if (index >= callers.size()) return false;
      // Written in ascending order, so each goes in at the end without a
      // search; any other order still gives a sound map, only slower.
      door.by_caller.emplace_hint(door.by_caller.end(), callers[index], totals);
    }
  }
  return in.Done();
}

// How many bytes a first read takes: the head of a summary, and on a small
// board its blocks too, in one read.
constexpr std::size_t kFirstRead = 4096;

struct BlockPlace {
  std::uint64_t at = 0;
  std::uint64_t size = 0;
  std::uint64_t check = 0;
};

// The summary's head, and where each of its blocks lies: the callers' first,
// then each period's doors and callers.
struct Head {
  HistorySummary summary;  // its periods with their lengths, no doors yet
  std::vector<BlockPlace> blocks;
};

constexpr std::size_t HeadSize(std::size_t periods) {
  return kMagic.size() + kDateSize + 4 * 8 + 4 + 4 * periods + 16 * (1 + 2 * periods) + 8;
}

// The head at the start of `first` (the summary's first bytes), with the
// place of each block in the summary's `size` bytes: the blocks must fill
// them to the end, and a summary with bytes past its last block is none.
std::optional<Head> ReadHead(std::string_view first, std::uint64_t size) {
  Reader in(first);
  if (in.Bytes(kMagic.size()) != kMagic) return std::nullopt;
  Head head;
  HistorySummary& summary = head.summary;
  summary.day = std::string(in.Bytes(kDateSize));
  summary.device = in.Unsigned(8);
  summary.inode = in.Unsigned(8);
  summary.offset = in.Unsigned(8);
  summary.tail_check = in.Unsigned(8);
  const std::size_t periods = in.Count();
  if (!in.ok() || !IsDate(summary.day) || periods > kMostPeriods ||
      HeadSize(periods) > first.size()) {
    return std::nullopt;
  }
  for (std::size_t index = 0; index < periods; ++index) {
    const int days = static_cast<int>(in.Signed(4));
    if (days < 0 || (index > 0 && days <= summary.periods.back().days)) return std::nullopt;
    summary.periods.push_back({days, {}});
  }
  std::uint64_t at = HeadSize(periods);
  for (std::size_t block = 0; block < 1 + 2 * periods; ++block) {
    BlockPlace& place = head.blocks.emplace_back();
    place.at = at;
    place.size = in.Unsigned(8);
    place.check = in.Unsigned(8);
    if (place.size > size - at) return std::nullopt;
    at += place.size;
  }
  const std::size_t checked = HeadSize(periods) - 8;
  if (in.Unsigned(8) != SummaryCheck(first.substr(0, checked)) || at != size) return std::nullopt;
  return head;
}

// The summary read through `read`, only `parts` of it (nothing: the whole),
// each block it takes checked on its own and the rest never read.
std::optional<HistorySummary> Decode(std::uint64_t size, const SummaryRead& read,
                                     const SummaryParts* parts) {
  if (size > kLargestSummary || size < HeadSize(0)) return std::nullopt;
  std::string first(static_cast<std::size_t>(std::min<std::uint64_t>(size, kFirstRead)), '\0');
  if (!read(0, first.data(), first.size())) return std::nullopt;
  std::optional<Head> head = ReadHead(first, size);
  if (!head) return std::nullopt;
  // The blocks past the first read, each read when it is taken.
  std::vector<std::unique_ptr<char[]>> later;
  auto block = [&](std::size_t index) -> std::optional<Reader> {
    const BlockPlace& place = head->blocks[index];
    std::string_view bytes;
    if (place.at + place.size <= first.size()) {
      bytes = std::string_view(first).substr(place.at, place.size);
    } else {
      const std::size_t count = static_cast<std::size_t>(place.size);
      char* into = later.emplace_back(std::make_unique_for_overwrite<char[]>(count)).get();
      if (!read(place.at, into, count)) return std::nullopt;
      bytes = std::string_view(into, count);
    }
    if (SummaryCheck(bytes) != place.check) return std::nullopt;
    return Reader(bytes);
  };
  HistorySummary summary = std::move(head->summary);
  // Read at the first period whose callers are taken; a read of the whole
  // takes every block, names with no period too.
  std::optional<std::vector<std::string>> callers;
  if (!parts) {
    const std::optional<Reader> names = block(0);
    if (!names || !(callers = ReadCallers(*names))) return std::nullopt;
  }
  for (std::size_t index = 0; index < summary.periods.size(); ++index) {
    PeriodStats& period = summary.periods[index];
    if (parts &&
        std::find(parts->days.begin(), parts->days.end(), period.days) == parts->days.end()) {
      continue;
    }
    const std::optional<Reader> doors = block(1 + 2 * index);
    if (!doors || !ReadDoors(*doors, period)) return std::nullopt;
    if (parts && !parts->by_caller) continue;
    if (!callers) {
      const std::optional<Reader> names = block(0);
      if (!names || !(callers = ReadCallers(*names))) return std::nullopt;
    }
    const std::optional<Reader> door_callers = block(2 + 2 * index);
    if (!door_callers || !ReadDoorCallers(*door_callers, period, *callers)) return std::nullopt;
  }
  return summary;
}

// A read of `bytes` held whole.
SummaryRead ReadOf(std::string_view bytes) {
  return [bytes](std::uint64_t at, char* into, std::size_t size) {
    if (at > bytes.size() || size > bytes.size() - at) return false;
    std::memcpy(into, bytes.data() + at, size);
    return true;
  };
}

}  // namespace

std::uint64_t SummaryCheck(std::string_view bytes) {
  std::uint64_t check = 0x9E3779B97F4A7C15ULL ^ bytes.size();
  auto mix = [&](std::uint64_t word) {
    check = std::rotl(check ^ word, 29) * 0xBF58476D1CE4E5B9ULL;
  };
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) mix(LoadWord(bytes.data() + at));
  mix(LoadLittleEndian(bytes.data() + at, bytes.size() - at));
  return check ^ (check >> 31);
}

std::string EncodeSummary(const HistorySummary& summary) {
  // Each name once (found by hash: a busy board's summary names its
  // callers many thousand times), then ascending, each given its index.
  std::unordered_map<std::string_view, std::uint32_t> index_of;
  for (const PeriodStats& period : summary.periods) {
    for (const auto& [number, door] : period.doors) {
      for (const auto& [caller, totals] : door.by_caller) index_of.emplace(caller, 0);
    }
  }
  std::vector<std::string_view> names;
  names.reserve(index_of.size());
  for (const auto& [name, index] : index_of) names.push_back(name);
  std::sort(names.begin(), names.end());
  for (std::size_t index = 0; index < names.size(); ++index) {
    index_of[names[index]] = static_cast<std::uint32_t>(index);
  }

  std::vector<Writer> blocks(1 + 2 * summary.periods.size());
  blocks[0].Unsigned(names.size(), 4);
  for (const std::string_view name : names) blocks[0].String(name);
  for (std::size_t index = 0; index < summary.periods.size(); ++index) {
    const PeriodStats& period = summary.periods[index];
    Writer& doors = blocks[1 + 2 * index];
    doors.Unsigned(period.doors.size(), 4);
    for (const auto& [number, door] : period.doors) {
      doors.Unsigned(static_cast<std::uint64_t>(number), 2);
      WriteTotals(doors, door.totals);
      doors.String(door.last_time);
    }
    Writer& door_callers = blocks[2 + 2 * index];
    for (const auto& [number, door] : period.doors) {
      door_callers.Unsigned(door.by_caller.size(), 4);
      for (const auto& [caller, totals] : door.by_caller) {
        door_callers.Unsigned(index_of.at(caller), 4);
        WriteTotals(door_callers, totals);
      }
    }
  }

  Writer out;
  out.Bytes(kMagic);
  out.Bytes(summary.day);
  out.Unsigned(summary.device, 8);
  out.Unsigned(summary.inode, 8);
  out.Unsigned(summary.offset, 8);
  out.Unsigned(summary.tail_check, 8);
  out.Unsigned(summary.periods.size(), 4);
  for (const PeriodStats& period : summary.periods) out.Signed(period.days, 4);
  for (const Writer& block : blocks) {
    out.Unsigned(block.written().size(), 8);
    out.Unsigned(SummaryCheck(block.written()), 8);
  }
  out.Unsigned(SummaryCheck(out.written()), 8);
  for (const Writer& block : blocks) out.Bytes(block.written());
  return out.Take();
}

std::string RecheckSummary(std::string bytes) {
  constexpr std::size_t kLengthsAt = kMagic.size() + kDateSize + 4 * 8;
  if (bytes.size() < kLengthsAt + 4) return bytes;
  const std::uint64_t lengths = LoadLittleEndian(bytes.data() + kLengthsAt, 4);
  if (lengths > kMostPeriods || HeadSize(lengths) > bytes.size()) return bytes;
  const std::size_t table = kLengthsAt + 4 + 4 * lengths;
  const std::size_t head = HeadSize(lengths);
  auto put = [&](std::size_t at, std::uint64_t value) {
    for (int byte = 0; byte < 8; ++byte) bytes[at + byte] = static_cast<char>(value >> (8 * byte));
  };
  std::uint64_t at = head;
  for (std::size_t block = 0; block < 1 + 2 * lengths; ++block) {
    const std::uint64_t size = LoadLittleEndian(bytes.data() + table + 16 * block, 8);
    if (size > bytes.size() - at) break;
    put(table + 16 * block + 8, SummaryCheck(std::string_view(bytes).substr(at, size)));
    at += size;
  }
  put(head - 8, SummaryCheck(std::string_view(bytes).substr(0, head - 8)));
  return bytes;
}

std::optional<HistorySummary> DecodeSummary(std::string_view bytes) {
  return Decode(bytes.size(), ReadOf(bytes), nullptr);
}

std::optional<HistorySummary> DecodeSummary(std::string_view bytes, const SummaryParts& parts) {
  return Decode(bytes.size(), ReadOf(bytes), &parts);
}

std::optional<HistorySummary> ReadSummary(std::uint64_t size, const SummaryRead& read) {
  return Decode(size, read, nullptr);
}

std::optional<HistorySummary> ReadSummary(std::uint64_t size, const SummaryRead& read,
                                          const SummaryParts& parts) {
  return Decode(size, read, &parts);
}

}  // namespace doortally
