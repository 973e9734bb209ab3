#include <string_view>

#include "console/key_decoder.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"

namespace doortally::fuzz {

// What a terminal sends, decoded key by key as the reader does: every step
// makes progress, and once the reader has waited nothing stays pending.
int FuzzKeyDecoder(const std::uint8_t* data, std::size_t size) {
  std::string_view pending(reinterpret_cast<const char*>(data), size);
  while (!pending.empty()) {
    DecodeResult result = DecodeKey(pending);
    if (result.status == DecodeStatus::kNeedMore) result = DecodeKey(pending, false);
    FUZZ_CHECK(result.status != DecodeStatus::kNeedMore);
    FUZZ_CHECK(result.length >= 1 && result.length <= pending.size());
    pending.remove_prefix(result.length);
  }
  return 0;
}

}  // namespace doortally::fuzz
