#include "bulletin/row_line.h"

#include "text/text_fields.h"

namespace doortally {

std::string ReplacePlaceholder(std::string line, std::string_view placeholder,
                               std::string_view text) {
  const std::size_t at = line.find(placeholder);
  if (at != std::string::npos) line.replace(at, placeholder.size(), text);
  return line;
}

Text DoorNumberField(int door) {
  const auto number = static_cast<std::int16_t>(door);
  const std::string digits(IntToText(number).view());
  return PadRight(number < 10 ? " " + digits : digits, 2);
}

Text PlayCountField(std::uint16_t times_played) {
  const std::size_t blanks = times_played < 10     ? 3
                             : times_played < 100  ? 2
                             : times_played < 1000 ? 1
                                                   : 0;
  return PadRight(std::string(blanks, ' ') + WordToText(times_played).str(), 5);
}

Text PlayDateField(const DoorRecord& record) {
  // Unsigned, as stored: a damaged year below 1900 wraps, as it always did.
  const std::uint16_t year = record.LastPlayYear;
  const auto short_year = static_cast<std::uint16_t>(year == 0      ? 0
                                                     : year >= 2000 ? year - 2000
                                                                    : year - 1900);
  std::string date(ZeroPad2(static_cast<std::int16_t>(record.LastPlayMonth)).view());
  date += '/';
  date += ZeroPad2(static_cast<std::int16_t>(record.LastPlayDay)).view();
  date += '/';
  date += ZeroPad2(static_cast<std::int16_t>(short_year)).view();
  return PadRight(date, 7);
}

std::string FillRowLine(std::string line, int record_index, const DoorRecord& record) {
  line = ReplacePlaceholder(std::move(line), kNumberPlaceholder,
                            DoorNumberField(record_index + 1).view());
  line = ReplacePlaceholder(std::move(line), kNamePlaceholder,
                            PadRight(record.DoorName.view(), 24).view());
  line = ReplacePlaceholder(std::move(line), kCountPlaceholder,
                            PlayCountField(record.TimesPlayed).view());
  line = ReplacePlaceholder(std::move(line), kDatePlaceholder, PlayDateField(record).view());
  return ReplacePlaceholder(std::move(line), kPlayerPlaceholder,
                            PadRight(record.LastPlayer.view(), 21).view());
}

std::string BlankPlaceholders(std::string line) {
  constexpr std::string_view kBlanks = "                         ";  // the widest placeholder
  for (std::string_view placeholder : kPlaceholders) {
    line = ReplacePlaceholder(std::move(line), placeholder, kBlanks.substr(0, placeholder.size()));
  }
  return line;
}

}  // namespace doortally
