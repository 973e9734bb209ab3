#include "bulletin/row_line.h"

#include <algorithm>
#include <optional>

#include "text/text_fields.h"

namespace doortally {
namespace {

constexpr std::size_t kNumber = 0;
constexpr std::size_t kName = 1;
constexpr std::size_t kCount = 2;
constexpr std::size_t kDate = 3;
constexpr std::size_t kPlayer = 4;
constexpr std::size_t kAbsent = std::string::npos;

// The fields are made as digits straight into small fixed arrays, two digits
// at a time from this table of "00" to "99": the bulletin makes five fields
// for each of up to 999 doors.
constexpr std::array<std::array<char, 2>, 100> kDigitPairs = [] {
  std::array<std::array<char, 2>, 100> pairs{};
  for (std::size_t n = 0; n < pairs.size(); ++n) {
    pairs[n] = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
  }
  return pairs;
}();

// The two digits of `value`, below 100, at `at`.
void PutPair(char* at, unsigned value) { std::copy_n(kDigitPairs[value].begin(), 2, at); }

// Door 1 to 999: blank, digit, blank; two digits and a blank; three digits.
std::array<char, 3> NumberText(int door) {
  std::array<char, 3> text = {' ', ' ', ' '};
  const auto number = static_cast<unsigned>(door);
  if (number < 10) {
    text[1] = static_cast<char>('0' + number);
  } else if (number < 100) {
    PutPair(text.data(), number);
  } else {
    text[0] = static_cast<char>('0' + number / 100);
    PutPair(text.data() + 1, number % 100);
  }
  return text;
}

// Right-aligned in 4 and two blanks; from 10000 on, five digits and a blank.
std::array<char, 6> CountText(std::uint16_t times_played) {
  std::array<char, 6> text = {' ', ' ', ' ', ' ', ' ', ' '};
  const unsigned count = times_played;
  if (count >= 10000) {
    text[0] = static_cast<char>('0' + count / 10000);
    PutPair(text.data() + 1, count / 100 % 100);
    PutPair(text.data() + 3, count % 100);
    return text;
  }
  PutPair(text.data(), count / 100);
  PutPair(text.data() + 2, count % 100);
  // The zeros in front of the first digit become blanks.
  if (count < 1000) text[0] = ' ';
  if (count < 100) text[1] = ' ';
  if (count < 10) text[2] = ' ';
  return text;
}

std::uint16_t ShortYear(std::uint16_t year) {
  // Unsigned, as stored: a damaged year below 1900 wraps, as it always did.
  return static_cast<std::uint16_t>(year == 0 ? 0 : year >= 2000 ? year - 2000 : year - 1900);
}

bool DateFits(const DoorRecord& record) {
  return record.LastPlayMonth <= 99 && record.LastPlayDay <= 99 &&
         ShortYear(record.LastPlayYear) <= 99;
}

// Month/day/year, two digits each; only for a date that fits (DateFits).
std::array<char, 8> DateText(const DoorRecord& record) {
  std::array<char, 8> text = {'0', '0', '/', '0', '0', '/', '0', '0'};
  PutPair(text.data(), record.LastPlayMonth);
  PutPair(text.data() + 3, record.LastPlayDay);
  PutPair(text.data() + 6, ShortYear(record.LastPlayYear));
  return text;
}

bool IsLaterPlaceholderLetter(char c) {
  return c == kCountPlaceholder.front() || c == kDatePlaceholder.front() ||
         c == kPlayerPlaceholder.front();
}

template <std::size_t Width>
Text AsText(const std::array<char, Width>& text) {
  return Text(std::string_view(text.data(), Width));
}

template <std::size_t Width>
void Put(std::span<char> row, std::size_t at, const std::array<char, Width>& text) {
  if (at != kAbsent)
    std::copy(text.begin(), text.end(), row.begin() + static_cast<std::ptrdiff_t>(at));
}

// A name and blanks after it, as PadRight makes it, as wide as its
// placeholder, which is the name's capacity: all its characters are copied
// in one fixed-size piece, and those past its length become blanks.
template <std::size_t N>
void PutName(std::span<char> row, std::size_t at, const ShortString<N>& name) {
  if (at == kAbsent) return;
  char* field = row.data() + at;
  std::copy(name.raw_chars().begin(), name.raw_chars().end(), field);
  std::fill(field + name.size(), field + N, ' ');
}

// The look-alikes, CP437 as the rest of the bulletin is, each one byte so
// the field keeps its width. 0xB3 is the box-drawing vertical line, drawn
// in CP437 fonts as the pipe is, so the name reads as typed; 0xA6 is the
// raised, underlined a (ª), the nearest CP437 has to an at sign, which reads
// as the "a" an at sign stands for in a name like "J@CK".
constexpr char kPipeLookAlike = '\xB3';
constexpr char kAtLookAlike = '\xA6';

// The character that opens a code of `codes`, and what stands for it.
struct CodeOpener {
  char opener;
  char look_alike;
};

std::optional<CodeOpener> OpenerOf(DisplayCodes codes) {
  switch (codes) {
    case DisplayCodes::kNone:
      return std::nullopt;
    case DisplayCodes::kSynchronet:
      return CodeOpener{'@', kAtLookAlike};
    case DisplayCodes::kPipe:
      return CodeOpener{'|', kPipeLookAlike};
  }
  return std::nullopt;
}

}  // namespace

PlayerName ShownPlayerName(const PlayerName& name, DisplayCodes codes) {
  PlayerName shown = name;
  const std::optional<CodeOpener> code = OpenerOf(codes);
  if (!code) return shown;
  // Every opener goes, not only those a code follows: whether one does
  // depends on the template text after the field as much as on the name.
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] == code->opener) shown.Set(i, code->look_alike);
  }
  return shown;
}

std::string ReplacePlaceholder(std::string line, std::string_view placeholder,
                               std::string_view text) {
  const std::size_t at = line.find(placeholder);
  if (at != std::string::npos) line.replace(at, placeholder.size(), text);
  return line;
}

Text DoorNumberField(int door) {
  if (door >= 1 && door <= kRecordCount) return AsText(NumberText(door));
  const auto number = static_cast<std::int16_t>(door);
  const std::string digits(IntToText(number).view());
  return PadRight(number < 10 ? " " + digits : digits, 2);
}

Text PlayCountField(std::uint16_t times_played) { return AsText(CountText(times_played)); }

Text PlayDateField(const DoorRecord& record) {
  if (DateFits(record)) return AsText(DateText(record));
  std::string date(ZeroPad2(static_cast<std::int16_t>(record.LastPlayMonth)).view());
  date += '/';
  date += ZeroPad2(static_cast<std::int16_t>(record.LastPlayDay)).view();
  date += '/';
  date += ZeroPad2(static_cast<std::int16_t>(ShortYear(record.LastPlayYear))).view();
  return PadRight(date, 7);
}

bool FieldsFitPlaceholders(int record_index, const DoorRecord& record) {
  return record_index >= 0 && record_index < kRecordCount && DateFits(record);
}

TemplateLine::TemplateLine(std::string text) : text_(std::move(text)) {
  // With every field as wide as its placeholder, filling or blanking one
  // moves nothing, so each is found where it stands in the line as read; only
  // a door's name can make a new one (FirstAfterName).
  for (std::size_t p = 0; p < kPlaceholders.size(); ++p) at_[p] = text_.find(kPlaceholders[p]);
}

bool TemplateLine::NameMayMakePlaceholder(std::string_view name) const {
  // A placeholder that a name makes ("THE TTTTTT MAZE"), or completes with
  // the letters beside it, is a run of one placeholder letter reaching into
  // the name, so that letter stands twice in a row in the name or across its
  // edge. Fields written later only ever take such letters away.
  const std::size_t name_at = at_[kName];
  char previous = name_at > 0 ? text_[name_at - 1] : '\0';
  for (const char c : name) {
    if (c == previous && IsLaterPlaceholderLetter(c)) return true;
    previous = c;
  }
  const std::size_t name_end = name_at + kNamePlaceholder.size();
  return name.size() == kNamePlaceholder.size() && name_end < text_.size() &&
         text_[name_end] == previous && IsLaterPlaceholderLetter(previous);
}

std::size_t TemplateLine::FirstAfterName(std::string_view row, std::size_t placeholder) const {
  // A new occurrence lies in a run of its letter that reaches into the name,
  // and counts when it comes first.
  const std::size_t in_line = at_[placeholder];
  const std::size_t name_at = at_[kName];
  const std::size_t width = kPlaceholders[placeholder].size();
  const char letter = kPlaceholders[placeholder].front();
  const std::string_view up_to_name_end = row.substr(0, name_at + kNamePlaceholder.size());
  for (std::size_t at = up_to_name_end.find(letter, name_at); at != kAbsent;
       at = up_to_name_end.find(letter, at)) {
    std::size_t start = at;
    while (start > 0 && row[start - 1] == letter) --start;
    while (at < row.size() && row[at] == letter) ++at;
    if (at - start >= width) return std::min(in_line, start);
  }
  return in_line;
}

void TemplateLine::FillInto(std::span<char> row, int record_index, const DoorRecord& record,
                            DisplayCodes codes) const {
  std::copy(text_.begin(), text_.end(), row.begin());
  Put(row, at_[kNumber], NumberText(record_index + 1));
  static_assert(kDoorNameCapacity == kNamePlaceholder.size() &&
                kPlayerCapacity == kPlayerPlaceholder.size());
  PutName(row, at_[kName], record.DoorName);
  // Almost every name leaves the later placeholders where the line has them.
  const bool moved = at_[kName] != kAbsent && NameMayMakePlaceholder(record.DoorName.view());
  const std::string_view filled(row.data(), row.size());
  const auto where = [&](std::size_t placeholder) {
    return moved ? FirstAfterName(filled, placeholder) : at_[placeholder];
  };
  Put(row, where(kCount), CountText(record.TimesPlayed));
  Put(row, where(kDate), DateText(record));
  PutName(row, where(kPlayer), ShownPlayerName(record.LastPlayer, codes));
}

void TemplateLine::BlankInto(std::span<char> row) const {
  std::copy(text_.begin(), text_.end(), row.begin());
  for (std::size_t p = 0; p < kPlaceholders.size(); ++p) {
    if (at_[p] == kAbsent) continue;
    std::fill_n(row.begin() + static_cast<std::ptrdiff_t>(at_[p]), kPlaceholders[p].size(), ' ');
  }
}

std::string FillRowLineInTurn(std::string line, int record_index, const DoorRecord& record,
                              DisplayCodes codes) {
  line = ReplacePlaceholder(std::move(line), kNumberPlaceholder,
                            DoorNumberField(record_index + 1).view());
  line = ReplacePlaceholder(std::move(line), kNamePlaceholder,
                            PadRight(record.DoorName.view(), 24).view());
  line = ReplacePlaceholder(std::move(line), kCountPlaceholder,
                            PlayCountField(record.TimesPlayed).view());
  line = ReplacePlaceholder(std::move(line), kDatePlaceholder, PlayDateField(record).view());
  return ReplacePlaceholder(std::move(line), kPlayerPlaceholder,
                            PadRight(ShownPlayerName(record.LastPlayer, codes).view(), 21).view());
}

std::string FillRowLine(std::string line, int record_index, const DoorRecord& record,
                        DisplayCodes codes) {
  if (!FieldsFitPlaceholders(record_index, record)) {
    return FillRowLineInTurn(std::move(line), record_index, record, codes);
  }
  TemplateLine(line).FillInto(line, record_index, record, codes);
  return line;
}

std::string BlankPlaceholders(std::string line) {
  TemplateLine(line).BlankInto(line);
  return line;
}

}  // namespace doortally
