// Every fuzz target's corpus, replayed in ordinary builds: inputs that once
// found a fault keep guarding against it without libFuzzer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz_targets.h"
#include "test_support.h"

namespace doortally {
namespace {

struct Target {
  const char* name;
  int (*entry)(const std::uint8_t*, std::size_t);
};

constexpr Target kTargets[] = {
    {"door_number", fuzz::FuzzDoorNumber},
    {"drop_file", fuzz::FuzzDropFile},
    {"door_record", fuzz::FuzzDoorRecord},
    {"template", fuzz::FuzzTemplate},
    {"key_decoder", fuzz::FuzzKeyDecoder},
};

TEST(FuzzCorpusTest, EveryCorpusRunsClean) {
  for (const Target& target : kTargets) {
    const std::filesystem::path corpus = std::filesystem::path(DOORTALLY_FUZZ_CORPUS) / target.name;
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
      const std::string bytes = testing::ReadFileBytes(entry.path().string());
      EXPECT_EQ(target.entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0)
          << entry.path();
      ++inputs;
    }
    EXPECT_GT(inputs, 0) << "no corpus for " << target.name;
  }
}

}  // namespace
}  // namespace doortally
