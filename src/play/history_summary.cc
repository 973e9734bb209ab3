#include "play/history_summary.h"

namespace doortally {
namespace {

constexpr std::string_view kMagic("DTSUM\x01\r\n", 8);
constexpr std::size_t kDateSize = 10;

class Writer {
 public:
  void Bytes(std::string_view bytes) { out_.append(bytes); }
  void Unsigned(std::uint64_t value, int size) {
    for (int byte = 0; byte < size; ++byte) {
      out_.push_back(static_cast<char>((value >> (8 * byte)) & 0xFF));
    }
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
// through and asks once at the end.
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
    std::uint64_t value = 0;
    for (std::size_t byte = taken.size(); byte-- > 0;) {
      value = (value << 8) | static_cast<unsigned char>(taken[byte]);
    }
    return value;
  }
  std::int64_t Signed(int size) {
    const std::uint64_t value = Unsigned(size);
    if (size == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return static_cast<std::int64_t>(value);
  }
  // A count of items: nothing is set aside for them, so a count past the
  // bytes there costs nothing but the reads that fail at the end.
  std::size_t Count() { return static_cast<std::size_t>(Unsigned(4)); }
  std::string String() { return std::string(Bytes(Count())); }
  // A count of plays or seconds, never below zero.
  long long Total() {
    const std::int64_t value = Signed(8);
    if (value < 0) Fail();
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

DoorPeriod ReadDoor(Reader& in) {
  DoorPeriod door;
  door.totals = ReadTotals(in);
  door.last_time = in.String();
  const std::size_t callers = in.Count();
  for (std::size_t index = 0; index < callers && in.ok(); ++index) {
    std::string caller = in.String();
    const PlayTotals totals = ReadTotals(in);
    // Ascending, each once: the order they were written in, so each goes in
    // at the end without a search.
    if (!door.by_caller.empty() && !(door.by_caller.rbegin()->first < caller)) in.Fail();
    door.by_caller.emplace_hint(door.by_caller.end(), std::move(caller), totals);
  }
  return door;
}

PeriodStats ReadPeriod(Reader& in) {
  PeriodStats period;
  period.days = static_cast<int>(in.Signed(4));
  if (period.days < 0) in.Fail();
  const std::size_t doors = in.Count();
  for (std::size_t index = 0; index < doors && in.ok(); ++index) {
    const int door = static_cast<int>(in.Unsigned(2));
    if (door < 1 || door > 999 || (!period.doors.empty() && door <= period.doors.rbegin()->first)) {
      in.Fail();
    }
    period.doors.emplace_hint(period.doors.end(), door, ReadDoor(in));
  }
  return period;
}

}  // namespace

std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char byte : bytes) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::string EncodeSummary(const HistorySummary& summary) {
  Writer out;
  out.Bytes(kMagic);
  out.Bytes(summary.day);
  out.Unsigned(summary.device, 8);
  out.Unsigned(summary.inode, 8);
  out.Unsigned(summary.offset, 8);
  out.Unsigned(summary.tail_hash, 8);
  out.Unsigned(summary.periods.size(), 4);
  for (const PeriodStats& period : summary.periods) {
    out.Signed(period.days, 4);
    out.Unsigned(period.doors.size(), 4);
    for (const auto& [number, door] : period.doors) {
      out.Unsigned(static_cast<std::uint64_t>(number), 2);
      WriteTotals(out, door.totals);
      out.String(door.last_time);
      out.Unsigned(door.by_caller.size(), 4);
      for (const auto& [caller, totals] : door.by_caller) {
        out.String(caller);
        WriteTotals(out, totals);
      }
    }
  }
  out.Unsigned(Fnv1a(out.written()), 8);
  return out.Take();
}

std::optional<HistorySummary> DecodeSummary(std::string_view bytes) {
  if (bytes.size() < kMagic.size() + sizeof(std::uint64_t)) return std::nullopt;
  const std::string_view body = bytes.substr(0, bytes.size() - sizeof(std::uint64_t));
  Reader check(bytes.substr(body.size()));
  if (check.Unsigned(8) != Fnv1a(body)) return std::nullopt;

  Reader in(body);
  if (in.Bytes(kMagic.size()) != kMagic) return std::nullopt;
  HistorySummary summary;
  summary.day = std::string(in.Bytes(kDateSize));
  summary.device = in.Unsigned(8);
  summary.inode = in.Unsigned(8);
  summary.offset = in.Unsigned(8);
  summary.tail_hash = in.Unsigned(8);
  const std::size_t periods = in.Count();
  if (periods > kMostPeriods || !IsDate(summary.day)) in.Fail();
  for (std::size_t index = 0; index < periods && in.ok(); ++index) {
    PeriodStats period = ReadPeriod(in);
    if (!summary.periods.empty() && period.days <= summary.periods.back().days) in.Fail();
    summary.periods.push_back(std::move(period));
  }
  if (!in.ok() || in.left() != 0) return std::nullopt;
  return summary;
}

}  // namespace doortally
