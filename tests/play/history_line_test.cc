/*
 * Checks that HistoryLine and ParseHistoryLine are inverses: an entry becomes one line of JSON
 * ending in a newline, and that line reads back field for field. ParseHistoryLine gives an empty
 * optional for text that is no entry. The two readers in history_line_paths are also called
 * directly, to hold the strict text match of ParseWrittenLine to the result of ParseJsonLine. A
 * change to the written form has to keep the writer and both readers in step.
 */
#include "play/history_line.h"

#include <gtest/gtest.h>

namespace doortally {
namespace {

TEST(HistoryLineTest, AnEntryReadsBackAsItWasWritten) {
  // The quotes in the door name must be escaped, and the caller holds a two-byte UTF-8 letter.
  HistoryEntry full{
      "2026-12-25T16:04:05+01:00", 3, 7, "Legend \"of\" the Dragon", "J\xC3\x9CRGEN", 312, true};
  // The other extreme: no node, no seconds, empty names, and door 999, the highest number before
  // the 1000 that is refused below.
  HistoryEntry bare{"2026-01-02T00:00:00-05:00", std::nullopt, 999, "", "", std::nullopt, false};
  for (const HistoryEntry& entry : {full, bare}) {
    const std::string line = HistoryLine(entry);
    ASSERT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line per entry";
    const std::optional<HistoryEntry> read = ParseHistoryLine(line);
    ASSERT_TRUE(read) << line;
    EXPECT_EQ(read->time, entry.time);
    // Optionals are compared whole, so a missing node must come back missing and not as 0; the
    // same goes for seconds.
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

// Lines as this program writes them are read by matching their text; the
// near misses are left to the JSON parser, which reads them all the same.
TEST(HistoryLineTest, AWrittenLineReadsAsTheJsonParserReadsIt) {
  using history_line_paths::ParseJsonLine;
  using history_line_paths::ParseWrittenLine;
  // Plain ASCII names without quotes, since the rows below with an escape or a UTF-8 letter are
  // refused by ParseWrittenLine.
  const std::string full = HistoryLine(
      {"2026-12-25T16:04:05+01:00", 3, 7, "Legend of the Dragon", "JOHN DOE", 312, true});
  const std::string bare =
      HistoryLine({"2026-01-02T00:00:00-05:00", std::nullopt, 999, "", "", std::nullopt, false});
  // The third line is the full one without its newline, which both readers must take as well.
  for (const std::string& line : {full, bare, full.substr(0, full.size() - 1)}) {
    const std::optional<HistoryEntry> written = ParseWrittenLine(line);
    ASSERT_TRUE(written) << line;
    // The written entry is known to hold a value here, so a refusal by ParseJsonLine fails this
    // too.
    EXPECT_EQ(written, ParseJsonLine(line)) << line;
  }
  const std::string head = R"({"time":"2026-12-25T16:04:05Z",)";
  for (const std::string& line : {
           head + R"("door":7,"name":"A","caller":"B","counted":true} )",
           head + R"( "door":7,"name":"A","caller":"B","counted":true})",
           head + R"("door":7,"name":"A\"","caller":"B","counted":true})",
           head + R"("door":7,"name":"\u0041","caller":"B","counted":true})",
           head + "\"door\":7,\"name\":\"\xC3\x9C\",\"caller\":\"B\",\"counted\":true}",
           head + R"("door":7,"caller":"B","name":"A","counted":true})",
           head + R"("door":7,"name":"A","caller":"B","counted":true,"node":2})",
           head + R"("door":7,"name":"A","caller":"B","counted":true})" + "\r",
       }) {
    // The refusal must come from the strict reader alone; ParseHistoryLine still yields an entry
    // for the same line.
    EXPECT_FALSE(ParseWrittenLine(line)) << line;
    EXPECT_TRUE(ParseHistoryLine(line)) << line;
  }
  // A leading zero is no JSON number: neither way reads it.
  const std::string zero = head + R"("door":07,"name":"A","caller":"B","counted":true})";
  EXPECT_FALSE(ParseWrittenLine(zero));
  EXPECT_FALSE(ParseHistoryLine(zero));
}

TEST(HistoryLineTest, LinesThatAreNoEntryArePassedOver) {
  const std::string good =
      R"({"time":"2026-12-25T16:04:05+01:00","door":7,"name":"A","caller":"B","counted":true})";
  // Shows that node and seconds may be absent.
  ASSERT_TRUE(ParseHistoryLine(good));
  // Cutting three characters ends the line at "counted":tr, inside the literal. Doors 0 and 1000
  // lie just outside 1 to 999, and counted may not be left out. An optional field that is present
  // but wrong, such as seconds of -4 or a node of "x", rejects the whole line instead of being
  // read as absent.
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
