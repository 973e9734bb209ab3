// One libFuzzer binary per target: DOORTALLY_FUZZ_ENTRY names the entry point.
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return doortally::fuzz::DOORTALLY_FUZZ_ENTRY(data, size);
}
