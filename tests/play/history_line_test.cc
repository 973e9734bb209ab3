#include "play/history_line.h"

#include <gtest/gtest.h>

namespace doortally {
namespace {

TEST(HistoryLineTest, AnEntryReadsBackAsItWasWritten) {
  HistoryEntry full{
      "2026-12-25T16:04:05+01:00", 3, 7, "Legend \"of\" the Dragon", "J\xC3\x9CRGEN", 312, true};
  HistoryEntry bare{"2026-01-02T00:00:00-05:00", std::nullopt, 999, "", "", std::nullopt, false};
  for (const HistoryEntry& entry : {full, bare}) {
    const std::string line = HistoryLine(entry);
    ASSERT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line per entry";
    const std::optional<HistoryEntry> read = ParseHistoryLine(line);
    ASSERT_TRUE(read) << line;
    EXPECT_EQ(read->time, entry.time);
    EXPECT_EQ(read->node, entry.node);
    EXPECT_EQ(read->door, entry.door);
    EXPECT_EQ(read->door_name, entry.door_name);
    EXPECT_EQ(read->caller, entry.caller);
    EXPECT_EQ(read->seconds, entry.seconds);
    EXPECT_EQ(read->counted, entry.counted);
  }
  EXPECT_EQ(HistoryLine(full),
            "{\"time\":\"2026-12-25T16:04:05+01:00\",\"node\":3,\"door\":7,"
            "\"name\":\"Legend \\\"of\\\" the Dragon\",\"caller\":\"J\xC3\x9CRGEN\","
            "\"seconds\":312,\"counted\":true}\n");
}

TEST(HistoryLineTest, LinesThatAreNoEntryArePassedOver) {
  const std::string good =
      R"({"time":"2026-12-25T16:04:05+01:00","door":7,"name":"A","caller":"B","counted":true})";
  ASSERT_TRUE(ParseHistoryLine(good));
  for (
      const std::string& line : {
          std::string(""),
          std::string("{"),
          good.substr(0, good.size() - 3),
          std::string("[]"),
          std::string(R"({"time":"yesterday","door":7,"name":"A","caller":"B","counted":true})"),
          std::string(
              R"({"time":"2026-12-25T16:04:05Z","door":0,"name":"A","caller":"B","counted":true})"),
          std::string(
              R"({"time":"2026-12-25T16:04:05Z","door":1000,"name":"A","caller":"B","counted":true})"),
          std::string(
              R"({"time":"2026-12-25T16:04:05Z","door":"7","name":"A","caller":"B","counted":true})"),
          std::string(R"({"time":"2026-12-25T16:04:05Z","door":7,"name":"A","caller":"B"})"),
          std::string(
              R"({"time":"2026-12-25T16:04:05Z","door":7,"name":"A","caller":"B","counted":true,"seconds":-4})"),
          std::string(
              R"({"time":"2026-12-25T16:04:05Z","door":7,"name":"A","caller":"B","counted":true,"node":"x"})"),
      }) {
    EXPECT_FALSE(ParseHistoryLine(line)) << line;
  }
}

}  // namespace
}  // namespace doortally
