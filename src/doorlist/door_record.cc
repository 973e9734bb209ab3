#include "doorlist/door_record.h"

#include <algorithm>
#include <cstring>

#include "text/text_fields.h"

namespace doortally {
namespace {

constexpr std::size_t kNameAt = 0;
constexpr std::size_t kTimesPlayedAt = 26;
constexpr std::size_t kYearAt = 28;
constexpr std::size_t kMonthAt = 30;
constexpr std::size_t kDayAt = 32;
constexpr std::size_t kWeekdayAt = 34;
constexpr std::size_t kPlayerAt = 36;

std::uint16_t GetWord(std::span<const std::uint8_t, kRecordSize> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

void PutWord(std::span<std::uint8_t, kRecordSize> bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Into the field itself: assigning a ShortString copies only its text, which
// would lose the bytes behind the length and a damaged length byte.
template <std::size_t N>
void GetString(std::span<const std::uint8_t, kRecordSize> bytes, std::size_t at,
               ShortString<N>& text) {
  std::array<char, N> chars;
  std::memcpy(chars.data(), bytes.data() + at + 1, N);  // bytes to chars, as they are
  text.SetRaw(bytes[at], chars);
}

template <std::size_t N>
void PutString(std::span<std::uint8_t, kRecordSize> bytes, std::size_t at,
               const ShortString<N>& text) {
  bytes[at] = text.raw_length();
  std::copy_n(text.raw_chars().begin(), N, bytes.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

}  // namespace

DoorRecord DoorRecord::FromBytes(std::span<const std::uint8_t, kRecordSize> bytes) {
  DoorRecord record;
  GetString(bytes, kNameAt, record.DoorName);
  record.TimesPlayed = GetWord(bytes, kTimesPlayedAt);
  record.LastPlayYear = GetWord(bytes, kYearAt);
  record.LastPlayMonth = GetWord(bytes, kMonthAt);
  record.LastPlayDay = GetWord(bytes, kDayAt);
  record.LastPlayWeekday = GetWord(bytes, kWeekdayAt);
  GetString(bytes, kPlayerAt, record.LastPlayer);
  return record;
}

void DoorRecord::ToBytes(std::span<std::uint8_t, kRecordSize> bytes) const {
  PutString(bytes, kNameAt, DoorName);
  PutWord(bytes, kTimesPlayedAt, TimesPlayed);
  PutWord(bytes, kYearAt, LastPlayYear);
  PutWord(bytes, kMonthAt, LastPlayMonth);
  PutWord(bytes, kDayAt, LastPlayDay);
  PutWord(bytes, kWeekdayAt, LastPlayWeekday);
  PutString(bytes, kPlayerAt, LastPlayer);
}

RecordBytes DoorRecord::ToBytes() const {
  RecordBytes bytes{};
  ToBytes(bytes);
  return bytes;
}

bool DoorRecord::IsFreeSlot() const {
  // The mark compared in one piece at each place of the name: the bulletin
  // asks this of every door, and a search that calls memchr at each E and
  // memcmp at each candidate costs a play about 1% more.
  const std::string_view name = DoorName.view();
  for (std::size_t at = 0; at + kFreeSlotMark.size() <= name.size(); ++at) {
    if (std::memcmp(name.data() + at, kFreeSlotMark.data(), kFreeSlotMark.size()) == 0) return true;
  }
  return false;
}

DoorNameText BlankDoorName() { return DoorNameText(PadRight(kFreeSlotMark, 20).view()); }

DoorRecord BlankDoorRecord() {
  DoorRecord record;
  record.DoorName = BlankDoorName();
  return record;
}

}  // namespace doortally
