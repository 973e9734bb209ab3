#include <algorithm>

#include "doorlist/door_record.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"

namespace doortally::fuzz {

int FuzzDoorRecord(const std::uint8_t* data, std::size_t size) {
  RecordBytes bytes{};
  std::copy_n(data, std::min(size, bytes.size()), bytes.begin());
  const DoorRecord record = DoorRecord::FromBytes(bytes);
  // Reading clamps damaged lengths; writing back gives every byte as it was.
  FUZZ_CHECK(record.DoorName.size() <= kDoorNameCapacity);
  FUZZ_CHECK(record.LastPlayer.size() <= kPlayerCapacity);
  FUZZ_CHECK(record.ToBytes() == bytes);
  DoorRecord copy = record;
  copy = record;
  FUZZ_CHECK(copy.ToBytes() == bytes);
  (void)record.IsFreeSlot();
  return 0;
}

}  // namespace doortally::fuzz
