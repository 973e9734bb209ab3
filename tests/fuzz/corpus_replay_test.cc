// Every fuzz target's corpus, replayed in ordinary builds: inputs that once
// found a fault keep guarding against it without libFuzzer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/run_error.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "test_files.h"

namespace doortally {
namespace {

struct Target {
  const char* name;
  int (*entry)(const std::uint8_t*, std::size_t);
};

constexpr Target kTargets[] = {
    {"door_number", fuzz::FuzzDoorNumber},   {"drop_file", fuzz::FuzzDropFile},
    {"door_record", fuzz::FuzzDoorRecord},   {"template", fuzz::FuzzTemplate},
    {"key_decoder", fuzz::FuzzKeyDecoder},   {"board_door_file", fuzz::FuzzBoardDoorFile},
    {"history_line", fuzz::FuzzHistoryLine}, {"history_summary", fuzz::FuzzHistorySummary},
    {"web_page", fuzz::FuzzWebPage},         {"ini_stream", fuzz::FuzzIniStream},
};

// A broken promise throws here instead of aborting, so the failure names the
// input and the promise, and the other inputs still run.
class FuzzCorpusTest : public ::testing::Test {
 protected:
  void SetUp() override { fuzz::throw_broken_promises = true; }
  void TearDown() override { fuzz::throw_broken_promises = false; }
};

TEST_F(FuzzCorpusTest, EveryCorpusKeepsEveryPromise) {
  for (const Target& target : kTargets) {
    // On Windows the INI reader is the one this target holds to the library.
    if (testing::kWindowsBuild && target.entry == fuzz::FuzzIniStream) continue;
    const std::filesystem::path corpus = std::filesystem::path(DOORTALLY_FUZZ_CORPUS) / target.name;
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
      const std::string bytes = testing::ReadFileBytes(entry.path().string());
      ++inputs;
      EXPECT_NO_THROW(
          target.entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
          << entry.path();
    }
    EXPECT_GT(inputs, 0) << "no corpus for " << target.name;
  }
}

TEST_F(FuzzCorpusTest, ABrokenPromiseIsReportedWithItsPlace) {
  const int broken = 1;
  try {
    FUZZ_CHECK(broken == 2);
    FAIL() << "the promise was not reported";
  } catch (const fuzz::BrokenPromise& error) {
    EXPECT_NE(std::string(error.what()).find("corpus_replay_test.cc"), std::string::npos);
    EXPECT_NE(std::string(error.what()).find("broken == 2"), std::string::npos);
  }
}

}  // namespace
}  // namespace doortally
