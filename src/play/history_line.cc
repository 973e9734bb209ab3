#include "play/history_line.h"

#include <climits>
#include <nlohmann/json.hpp>

namespace doortally {

std::string HistoryLine(const HistoryEntry& entry) {
  // Kept in this order, so that a line reads the same whoever wrote it.
  nlohmann::ordered_json line;
  line["time"] = entry.time;
  if (entry.node) line["node"] = *entry.node;
  line["door"] = entry.door;
  line["name"] = entry.door_name;
  line["caller"] = entry.caller;
  if (entry.seconds) line["seconds"] = *entry.seconds;
  line["counted"] = entry.counted;
  // Text that is no UTF-8 is replaced rather than thrown on: the names are
  // converted from code page 437 and always are, and a line must never be lost.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

namespace {

bool IsIsoTime(const std::string& time) {
  // "YYYY-MM-DDTHH:MM:SS" and an offset: the date is what the periods use.
  if (time.size() < 20 || time[4] != '-' || time[7] != '-' || time[10] != 'T') return false;
  for (const std::size_t digit : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (time[digit] < '0' || time[digit] > '9') return false;
  }
  return true;
}

using Json = nlohmann::json;

// The fields of an entry, taken from the parser's events as they come:
// every play reads lines (the latest plays, those after the summary), and
// a document built of each would cost many times the line. They read as a
// parsed document would: a key given twice counts by its last value, and a
// known key whose value is of another type (an array or object included)
// makes the line no entry.
class EntryFields : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return Wrong(); }
  bool boolean(bool value) override {
    if (!At(kCounted)) return Wrong();
    entry_.counted = value;
    return Took();
  }
  bool number_integer(number_integer_t value) override { return Integer(value); }
  bool number_unsigned(number_unsigned_t value) override {
    // Past the signed range it reads as a signed number would: below 0.
    return Integer(
        value > static_cast<number_unsigned_t>(LLONG_MAX) ? -1 : static_cast<long long>(value));
  }
  bool number_float(number_float_t, const string_t&) override { return Wrong(); }
  bool string(string_t& value) override {
    std::string* field = At(kTime)     ? &entry_.time
                         : At(kName)   ? &entry_.door_name
                         : At(kCaller) ? &entry_.caller
                                       : nullptr;
    if (field == nullptr) return Wrong();
    *field = std::move(value);
    return Took();
  }
  bool binary(binary_t&) override { return Wrong(); }
  bool start_object(std::size_t) override { return Open(true); }
  bool start_array(std::size_t) override { return Open(false); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool key(string_t& name) override {
    if (depth_ == 1) {
      key_ = name == "time"      ? kTime
             : name == "node"    ? kNode
             : name == "door"    ? kDoor
             : name == "name"    ? kName
             : name == "caller"  ? kCaller
             : name == "seconds" ? kSeconds
             : name == "counted" ? kCounted
                                 : kOther;
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

  // The entry, once the parse has ended well; nothing for no entry.
  std::optional<HistoryEntry> Entry() {
    constexpr unsigned kNeeded = kTime | kDoor | kName | kCaller | kCounted;
    if (!object_ || wrong_ != 0 || (seen_ & kNeeded) != kNeeded || !IsIsoTime(entry_.time) ||
        door_ < 1 || door_ > 999) {
      return std::nullopt;
    }
    entry_.door = static_cast<int>(door_);
    if (seen_ & kNode) {
      if (node_ < 0 || node_ > 65535) return std::nullopt;
      entry_.node = static_cast<int>(node_);
    }
    if (seen_ & kSeconds) {
      if (seconds_ < 0) return std::nullopt;
      entry_.seconds = seconds_;
    }
    return std::move(entry_);
  }

 private:
  // The keys known, as bits of seen_ and wrong_.
  enum Key : unsigned {
    kOther = 0,
    kTime = 1,
    kNode = 2,
    kDoor = 4,
    kName = 8,
    kCaller = 16,
    kSeconds = 32,
    kCounted = 64,
  };

  // True when the value now given is that of the known key `key` of the
  // line's own object (not of one inside a value).
  bool At(Key key) const { return depth_ == 1 && key_ == key; }
  bool Took() {
    seen_ |= key_;
    wrong_ &= ~static_cast<unsigned>(key_);
    return true;
  }
  // A value of no type its key takes; any value of a key not known, or
  // inside another value, is passed over.
  bool Wrong() {
    if (depth_ == 1) {
      seen_ &= ~static_cast<unsigned>(key_);
      wrong_ |= key_;
    }
    return true;
  }
  bool Integer(long long value) {
    long long* field = At(kNode) ? &node_ : At(kDoor) ? &door_ : At(kSeconds) ? &seconds_ : nullptr;
    if (field == nullptr) return Wrong();
    *field = value;
    return Took();
  }
  bool Open(bool object) {
    if (depth_ == 0) {
      top_is_object_ = object;
    } else {
      Wrong();
    }
    ++depth_;
    if (depth_ == 1) key_ = kOther;
    return true;
  }
  bool Close() {
    if (--depth_ == 0) object_ = top_is_object_;
    return true;
  }

  HistoryEntry entry_;
  long long node_ = 0, door_ = 0, seconds_ = 0;
  unsigned seen_ = 0;   // the known keys with a value of their type
  unsigned wrong_ = 0;  // the known keys whose last value was of another type
  Key key_ = kOther;    // the key of the line's own object now read
  int depth_ = 0;
  bool top_is_object_ = false;
  bool object_ = false;  // the line's value was an object, and it is closed
};

// A line as HistoryLine writes it, read by matching its text: its keys in
// that order, each once, its strings printable ASCII without escapes, its
// numbers digits without a leading zero. Such a line reads as the JSON
// parser reads it, at a tenth of the cost; any other line is left to the
// parser, which is what decides.
class WrittenLine {
 public:
  explicit WrittenLine(std::string_view line) : rest_(line) {
    if (rest_.ends_with('\n')) rest_.remove_suffix(1);
  }

  std::optional<HistoryEntry> Entry() {
    HistoryEntry entry;
    std::optional<long long> door, node, seconds;
    if (!String("{\"time\":\"", entry.time)) return std::nullopt;
    if (Literal(",\"node\":") && !(node = Count())) return std::nullopt;
    if (!Literal(",\"door\":") || !(door = Count())) return std::nullopt;
    if (!String(",\"name\":\"", entry.door_name) || !String(",\"caller\":\"", entry.caller)) {
      return std::nullopt;
    }
    if (Literal(",\"seconds\":") && !(seconds = Count())) return std::nullopt;
    if (Literal(",\"counted\":true}")) {
      entry.counted = true;
    } else if (Literal(",\"counted\":false}")) {
      entry.counted = false;
    } else {
      return std::nullopt;
    }
    if (!rest_.empty() || !IsIsoTime(entry.time) || *door < 1 || *door > 999) return std::nullopt;
    if (node && *node > 65535) return std::nullopt;
    entry.door = static_cast<int>(*door);
    if (node) entry.node = static_cast<int>(*node);
    entry.seconds = seconds;
    return entry;
  }

 private:
  bool Literal(std::string_view text) {
    if (!rest_.starts_with(text)) return false;
    rest_.remove_prefix(text.size());
    return true;
  }
  // `opening`, then the string's characters up to its closing quote.
  bool String(std::string_view opening, std::string& value) {
    if (!Literal(opening)) return false;
    std::size_t end = 0;
    while (end < rest_.size() && rest_[end] != '"') {
      const char c = rest_[end];
      if (c < ' ' || c > '~' || c == '\\') return false;
      ++end;
    }
    if (end == rest_.size()) return false;
    value.assign(rest_.substr(0, end));
    rest_.remove_prefix(end + 1);
    return true;
  }
  // Up to 18 digits, so that the count fits.
  std::optional<long long> Count() {
    std::size_t digits = 0;
    while (digits < rest_.size() && rest_[digits] >= '0' && rest_[digits] <= '9') ++digits;
    if (digits == 0 || digits > 18 || (digits > 1 && rest_[0] == '0')) return std::nullopt;
    long long value = 0;
    for (std::size_t i = 0; i < digits; ++i) value = value * 10 + (rest_[i] - '0');
    rest_.remove_prefix(digits);
    return value;
  }

  std::string_view rest_;
};

}  // namespace

namespace history_line_paths {

std::optional<HistoryEntry> ParseWrittenLine(std::string_view line) {
  return WrittenLine(line).Entry();
}

std::optional<HistoryEntry> ParseJsonLine(std::string_view line) {
  EntryFields fields;
  if (!Json::sax_parse(line, &fields)) return std::nullopt;
  return fields.Entry();
}

}  // namespace history_line_paths

std::optional<HistoryEntry> ParseHistoryLine(std::string_view line) {
  if (std::optional<HistoryEntry> entry = history_line_paths::ParseWrittenLine(line)) return entry;
  return history_line_paths::ParseJsonLine(line);
}

std::string_view EntryDate(const HistoryEntry& entry) {
  return std::string_view(entry.time).substr(0, 10);
}

}  // namespace doortally
