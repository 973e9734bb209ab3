#include "play/history_summary.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace doortally {
namespace {

constexpr std::string_view kMagic("DTSUM\x03\r\n", 8);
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
  // A block: its byte count, filled in by EndBlock, then what is written
  // until then.
  std::size_t BeginBlock() {
    Unsigned(0, 8);
    return out_.size();
  }
  void EndBlock(std::size_t begun) {
    const std::uint64_t size = out_.size() - begun;
    for (int byte = 0; byte < 8; ++byte) {
      out_[begun - 8 + static_cast<std::size_t>(byte)] =
          static_cast<char>((size >> (8 * byte)) & 0xFF);
    }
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
  // The next block, to read on its own or to step over.
  Reader Block() {
    const std::uint64_t size = Unsigned(8);
    if (size > left()) {
      Fail();
      return Reader({});
    }
    return Reader(Bytes(static_cast<std::size_t>(size)));
  }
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

// Nothing for every part: the whole summary.
std::optional<HistorySummary> Decode(std::string_view bytes, const SummaryParts* parts) {
  if (bytes.size() < kMagic.size() + sizeof(std::uint64_t)) return std::nullopt;
  const std::string_view body = bytes.substr(0, bytes.size() - sizeof(std::uint64_t));
  Reader check(bytes.substr(body.size()));
  if (check.Unsigned(8) != SummaryCheck(body)) return std::nullopt;

  Reader in(body);
  if (in.Bytes(kMagic.size()) != kMagic) return std::nullopt;
  HistorySummary summary;
  summary.day = std::string(in.Bytes(kDateSize));
  summary.device = in.Unsigned(8);
  summary.inode = in.Unsigned(8);
  summary.offset = in.Unsigned(8);
  summary.tail_check = in.Unsigned(8);
  if (!IsDate(summary.day)) return std::nullopt;
  const Reader callers_block = in.Block();
  // Read at the first period whose callers are taken.
  std::optional<std::vector<std::string>> callers;
  const std::size_t periods = in.Count();
  if (periods > kMostPeriods) return std::nullopt;
  for (std::size_t index = 0; index < periods && in.ok(); ++index) {
    PeriodStats& period = summary.periods.emplace_back();
    period.days = static_cast<int>(in.Signed(4));
    if (period.days < 0 || (index > 0 && period.days <= summary.periods[index - 1].days)) {
      return std::nullopt;
    }
    const Reader doors = in.Block();
    const Reader door_callers = in.Block();
    if (parts &&
        std::find(parts->days.begin(), parts->days.end(), period.days) == parts->days.end()) {
      continue;
    }
    if (!ReadDoors(doors, period)) return std::nullopt;
    if (parts && !parts->by_caller) continue;
    if (!callers) callers = ReadCallers(callers_block);
    if (!callers || !ReadDoorCallers(door_callers, period, *callers)) return std::nullopt;
  }
  if (!in.Done()) return std::nullopt;
  return summary;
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

  Writer out;
  out.Bytes(kMagic);
  out.Bytes(summary.day);
  out.Unsigned(summary.device, 8);
  out.Unsigned(summary.inode, 8);
  out.Unsigned(summary.offset, 8);
  out.Unsigned(summary.tail_check, 8);
  const std::size_t callers = out.BeginBlock();
  out.Unsigned(names.size(), 4);
  for (const std::string_view name : names) out.String(name);
  out.EndBlock(callers);
  out.Unsigned(summary.periods.size(), 4);
  for (const PeriodStats& period : summary.periods) {
    out.Signed(period.days, 4);
    const std::size_t doors = out.BeginBlock();
    out.Unsigned(period.doors.size(), 4);
    for (const auto& [number, door] : period.doors) {
      out.Unsigned(static_cast<std::uint64_t>(number), 2);
      WriteTotals(out, door.totals);
      out.String(door.last_time);
    }
    out.EndBlock(doors);
    const std::size_t door_callers = out.BeginBlock();
    for (const auto& [number, door] : period.doors) {
      out.Unsigned(door.by_caller.size(), 4);
      for (const auto& [caller, totals] : door.by_caller) {
        out.Unsigned(index_of.at(caller), 4);
        WriteTotals(out, totals);
      }
    }
    out.EndBlock(door_callers);
  }
  out.Unsigned(SummaryCheck(out.written()), 8);
  return out.Take();
}

std::optional<HistorySummary> DecodeSummary(std::string_view bytes) {
  return Decode(bytes, nullptr);
}

std::optional<HistorySummary> DecodeSummary(std::string_view bytes, const SummaryParts& parts) {
  return Decode(bytes, &parts);
}

}  // namespace doortally
