// One door of the door list file qtdrlist.dat: 999 records of 59 bytes, no
// header, record k holding door k + 1. The layout, little-endian throughout:
//
//   offset size  field
//        0    1  DoorName length (0..25)
//        1   25  DoorName characters, CP437
//       26    2  TimesPlayed, wraps at 65536
//       28    2  LastPlayYear, the full year (1995)
//       30    2  LastPlayMonth, 1..12
//       32    2  LastPlayDay, 1..31
//       34    2  LastPlayWeekday, 0 = Sunday
//       36    1  LastPlayer length (0..22)
//       37   22  LastPlayer characters, CP437
//
// The bytes behind each string's length are kept as read: boards' files have
// whatever an older, longer name left there, and writing a record back must
// not change them. A damaged length byte is kept too (see ShortString).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "text/short_string.h"

namespace doortally {

inline constexpr std::size_t kRecordSize = 59;
inline constexpr int kRecordCount = 999;
inline constexpr std::size_t kDoorNameCapacity = 25;
inline constexpr std::size_t kPlayerCapacity = 22;

// A door whose name holds this text anywhere is a free slot.
inline constexpr std::string_view kFreeSlotMark = "EMPTY";

using DoorNameText = ShortString<kDoorNameCapacity>;
using RecordBytes = std::array<std::uint8_t, kRecordSize>;

struct DoorRecord {
  DoorNameText DoorName;
  std::uint16_t TimesPlayed = 0;
  std::uint16_t LastPlayYear = 0;
  std::uint16_t LastPlayMonth = 0;
  std::uint16_t LastPlayDay = 0;
  std::uint16_t LastPlayWeekday = 0;
  ShortString<kPlayerCapacity> LastPlayer;

  static DoorRecord FromBytes(std::span<const std::uint8_t, kRecordSize> bytes);
  void ToBytes(std::span<std::uint8_t, kRecordSize> bytes) const;
  RecordBytes ToBytes() const;

  bool IsFreeSlot() const;
};

// "EMPTY" and 16 blanks: the name the system gives a free slot.
DoorNameText BlankDoorName();
// 59 zero bytes with the blank name: a free slot, never played.
DoorRecord BlankDoorRecord();

}  // namespace doortally
