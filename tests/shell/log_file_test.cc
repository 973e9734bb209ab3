// The log file of a platform without a system log: its lines, and appending
// them to what other runs left.
#include "shell/log_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_files.h"

namespace doortally {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

std::tm SampleTime() {
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 0;
  local.tm_mday = 5;
  local.tm_hour = 7;
  local.tm_min = 3;
  local.tm_sec = 9;
  return local;
}

const std::vector<RunNotice> kNotices = {
    {NoticeLevel::kWarning, "play mode, arguments 3: warning: door 3 lies past"},
    {NoticeLevel::kError, "play mode, arguments 3: error 2 FILE NOT FOUND"},
};

TEST(LogFileTest, EachNoticeIsOneStampedLineEndingInCrLf) {
  EXPECT_EQ(LogFileText(kNotices, SampleTime(), 4242),
            "2026-01-05 07:03:09 doortally[4242]: play mode, arguments 3: warning: door 3 lies "
            "past\r\n"
            "2026-01-05 07:03:09 doortally[4242]: play mode, arguments 3: error 2 FILE NOT "
            "FOUND\r\n");
}

TEST(LogFileTest, AppendsToWhatEarlierRunsLeftAndMakesTheFileWhenAbsent) {
  const testing::ScopedTempDir dir;
  AppendToLogFile("doortally.log", std::span(kNotices).first(1), SampleTime(), 1);
  AppendToLogFile("doortally.log", std::span(kNotices).last(1), SampleTime(), 2);
  EXPECT_EQ(ReadFileBytes("doortally.log"),
            LogFileText(std::span(kNotices).first(1), SampleTime(), 1) +
                LogFileText(std::span(kNotices).last(1), SampleTime(), 2));
}

TEST(LogFileTest, NoNoticesWriteNothingAndALogThatCannotBeWrittenIsNoError) {
  const testing::ScopedTempDir dir;
  AppendToLogFile("doortally.log", {}, SampleTime(), 1);
  EXPECT_FALSE(std::filesystem::exists("doortally.log"));
  // A folder in the log's place, a folder that is not there, and a path
  // through a plain file, whose open raises.
  std::filesystem::create_directory("taken.log");
  WriteFileBytes("plain", "kept");
  AppendToLogFile("taken.log", kNotices, SampleTime(), 1);
  AppendToLogFile("missing/doortally.log", kNotices, SampleTime(), 1);
  AppendToLogFile("plain/doortally.log", kNotices, SampleTime(), 1);
  EXPECT_TRUE(std::filesystem::is_directory("taken.log"));
  EXPECT_FALSE(std::filesystem::exists("missing"));
  EXPECT_EQ(ReadFileBytes("plain"), "kept");
}

}  // namespace
}  // namespace doortally
