// /L on the real binary, in a scratch board: each format read back as a
// script would, an empty list, a history, a terminal's width, and a standard
// output that takes nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "play/history_line.h"
#include "test_support.h"
#include "tmux_pane.h"

namespace doortally {
namespace {

using testing::ReadFileBytes;
using testing::RunDoorTallyBinary;
using testing::WriteFileBytes;

DoorRecord Door(const std::string& name, std::uint16_t plays, const std::string& caller) {
  DoorRecord record = BlankDoorRecord();
  record.DoorName = name;
  record.TimesPlayed = plays;
  // A door never played keeps the blank record's date, which the listing gives as "never" in the
  // table, null in JSON and an empty field in CSV.
  if (plays > 0) {
    record.LastPlayYear = 2026;
    record.LastPlayMonth = 12;
    record.LastPlayDay = 24;
  }
  record.LastPlayer = caller;
  return record;
}

// Names a script must get back whole: quotes, commas and CP437 letters
// (Ö is 0x99, Ü 0x9A, é 0x82), as the editor and a play store them.
std::vector<DoorRecord> TrickyDoors() {
  // Door 2 stays blank, so the listing has to skip it and still number the rows after it 3 and 4,
  // not 2 and 3.
  std::vector<DoorRecord> records(kRecordCount, BlankDoorRecord());
  // The trailing spaces belong to the stored name; the listing must drop them in every format.
  records[0] = Door("H\x99HLE \"8\", DIE          ", 12, "J\x9ARGEN, SR.");
  records[2] = Door("CAF\x82 \"NOIR\"", 0, "");
  // The largest count that 16 bits hold, with a name of 24 characters and a caller of 22. The
  // table's row then comes to 69 columns, which fits into 80 but not into 60.
  records[3] = Door("LEGEND OF THE RED DRAGON", 65535, "SYSOP OF NORTHERN LAND");
  return records;
}

class ListingBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::MakeBoard({.doors = TrickyDoors()}); }

  // The CSV as python3's csv module reads it, each row a list of fields.
  static std::vector<std::vector<std::string>> ReadWithPythonCsv(const std::string& csv) {
    WriteFileBytes("listing.csv", csv);
    // The empty newline argument leaves line ends to the csv module, and strict=True turns bad
    // quoting into an error instead of a guess. JSON carries the rows back, so commas and quotes
    // inside a field survive the trip.
    const testing::ShellResult parsed = testing::RunShell(
        "python3 -c 'import csv, json, sys; "
        "print(json.dumps(list(csv.reader(open(sys.argv[1], newline=\"\", encoding=\"utf-8\"), "
        "strict=True))))' listing.csv");
    EXPECT_EQ(parsed.status, 0) << parsed.output;
    // If python3 failed, its output is no JSON and parse throws, which ends the test; the check
    // above has by then reported that output.
    return nlohmann::json::parse(parsed.output).get<std::vector<std::vector<std::string>>>();
  }

  testing::ScopedTempDir dir_;
};

TEST_F(ListingBinaryTest, EachFormatWithoutAHistoryReadsBackWhole) {
  const testing::RunResult table = RunDoorTallyBinary({"/L"});
  EXPECT_EQ(table.status, 0);
  EXPECT_EQ(table.error_output, "");
  // Piped: no banner, no escape, 80 columns.
  EXPECT_EQ(table.output,
            "Door Name                     Plays Last play  Last caller\n"
            "   1 HÖHLE \"8\", DIE              12 2026-12-24 JÜRGEN, SR.\n"
            "   3 CAFé \"NOIR\"                  0 never\n"
            "   4 LEGEND OF THE RED DRAGON 65535 2026-12-24 SYSOP OF NORTHERN LAND\n"
            "The last 30 days need the play history: set [history] file in doortally.ini.\n");

  const testing::RunResult json = RunDoorTallyBinary({"/L", "--json"});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.error_output, "");
  // Compared as values, so spacing and the order of keys are free. The set of keys is not: without
  // a history no door may have last_30_days, and a count must be a number, not a string.
  EXPECT_EQ(nlohmann::json::parse(json.output), nlohmann::json::parse(R"({
    "history_kept": false,
    "doors": [
      {"door": 1, "name": "HÖHLE \"8\", DIE", "plays": 12, "last_played": "2026-12-24",
       "last_caller": "JÜRGEN, SR."},
      {"door": 3, "name": "CAFé \"NOIR\"", "plays": 0, "last_played": null, "last_caller": null},
      {"door": 4, "name": "LEGEND OF THE RED DRAGON", "plays": 65535,
       "last_played": "2026-12-24", "last_caller": "SYSOP OF NORTHERN LAND"}]})"));

  const testing::RunResult csv = RunDoorTallyBinary({"/L", "--csv"});
  EXPECT_EQ(csv.status, 0);
  EXPECT_EQ(csv.error_output, "");
  // CSV has no null, so the door never played gives two empty fields and its row stays as long as
  // the heading row.
  EXPECT_EQ(
      ReadWithPythonCsv(csv.output),
      (std::vector<std::vector<std::string>>{
          {"door", "name", "plays", "last_played", "last_caller"},
          {"1", "HÖHLE \"8\", DIE", "12", "2026-12-24", "JÜRGEN, SR."},
          {"3", "CAFé \"NOIR\"", "0", "", ""},
          {"4", "LEGEND OF THE RED DRAGON", "65535", "2026-12-24", "SYSOP OF NORTHERN LAND"}}));
}

// The table gives way to a hint, while JSON keeps its object with an empty array and CSV its
// heading row, so a script meets the same shape as with doors in use.
TEST_F(ListingBinaryTest, AListWithNoDoorInUse) {
  WriteFileBytes("qtdrlist.dat",
                 testing::DoorListBytes(std::vector<DoorRecord>(kRecordCount, BlankDoorRecord())));
  const testing::RunResult table = RunDoorTallyBinary({"/L"});
  EXPECT_EQ(table.status, 0);
  EXPECT_EQ(table.output, "No door is in use: name doors with doortally /E or /I.\n");
  const testing::RunResult json = RunDoorTallyBinary({"/L", "--json"});
  EXPECT_EQ(nlohmann::json::parse(json.output),
            nlohmann::json::parse(R"({"history_kept": false, "doors": []})"));
  const testing::RunResult csv = RunDoorTallyBinary({"/L", "--csv"});
  EXPECT_EQ(ReadWithPythonCsv(csv.output),
            (std::vector<std::vector<std::string>>{
                {"door", "name", "plays", "last_played", "last_caller"}}));
}

// "YYYY-MM-DDTHH:MM:SS+HH:MM", `days_ago` days before now, local time.
std::string LocalTimeDaysAgo(int days_ago) {
  // Steps of 86400 seconds can land an hour off the same time of day when the clocks change in
  // between. That does no harm here, as the plays lie at least 10 days away from the 30-day limit.
  const std::time_t then = std::time(nullptr) - std::time_t{days_ago} * 86400;
  std::tm local{};
  localtime_r(&then, &local);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
  std::string time = text;
  // %z writes the offset without a colon, so one goes in before its last two digits: +0130 becomes
  // +01:30.
  return time.insert(time.size() - 2, ":");
}

std::string HistoryLineOf(int days_ago, int door, const std::string& caller,
                          std::optional<long long> seconds, bool counted = true) {
  HistoryEntry entry;
  entry.time = LocalTimeDaysAgo(days_ago);
  entry.node = 1;
  entry.door = door;
  // The same name for every play, and one that no door in the list has: the listing must match
  // plays to doors by number.
  entry.door_name = "ANY";
  entry.caller = caller;
  entry.seconds = seconds;
  entry.counted = counted;
  return HistoryLine(entry);
}

TEST_F(ListingBinaryTest, AHistoryGivesTheLastThirtyDaysInEveryFormat) {
  WriteFileBytes("doortally.ini", "[history]\nfile = qtplays.jsonl\n");
  // Sets the mode outright, so that it does not depend on the umask the test runs under.
  chmod("doortally.ini", 0644);
  // Door 1: three plays in the period (two by Jürgen), one too old, one not
  // counted; door 4: one play with no time said. Door 3 none.
  WriteFileBytes(
      "qtplays.jsonl",
      HistoryLineOf(40, 1, "JÜRGEN, SR.", 3600) + HistoryLineOf(20, 1, "JÜRGEN, SR.", 1800) +
          HistoryLineOf(10, 1, "AMY", 900) + HistoryLineOf(0, 1, "JÜRGEN, SR.", 1800) +
          HistoryLineOf(0, 1, "AMY", 10, false) + HistoryLineOf(0, 4, "ZED", std::nullopt));

  // Door 1 adds up 1800 + 900 + 1800 = 4500 seconds, or 1.25 hours, shown as 1.3: the half goes
  // up, where printf's %.1f would give 1.2. The play of 40 days ago would make it 2.25 hours, and
  // the uncounted one would put AMY level with JÜRGEN at two plays each. The 12 in the first Plays
  // column is the list's own count, not a sum from the history.
  const testing::RunResult table = RunDoorTallyBinary({"/L"});
  EXPECT_EQ(table.status, 0) << table.error_output;
  // The added columns take their room from the old ones: of the 80 columns the name gets 17 and
  // the last caller 16, ellipsis included, so door 4 is cut in both.
  EXPECT_EQ(table.output,
            "                                                         ---- last 30 days -----\n"
            "Door Name              Plays Last play  Last caller      Plays Hours Top caller\n"
            "   1 HÖHLE \"8\", DIE       12 2026-12-24 JÜRGEN, SR.          3   1.3 JÜRGEN, SR.\n"
            "   3 CAFé \"NOIR\"           0 never                           0   0.0\n"
            "   4 LEGEND OF THE RE… 65535 2026-12-24 SYSOP OF NORTHE…     1   0.0 ZED\n");

  const testing::RunResult json = RunDoorTallyBinary({"/L", "--json"});
  EXPECT_EQ(json.status, 0);
  const nlohmann::json listing = nlohmann::json::parse(json.output);
  EXPECT_EQ(listing["history_kept"], true);
  // The index counts the doors listed and is not the door number: 0, 1 and 2 are doors 1, 3 and 4.
  EXPECT_EQ(listing["doors"][0]["last_30_days"],
            nlohmann::json::parse(R"({"plays": 3, "hours": 1.3, "top_caller": "JÜRGEN, SR."})"));
  EXPECT_EQ(listing["doors"][1]["last_30_days"],
            nlohmann::json::parse(R"({"plays": 0, "hours": 0.0, "top_caller": null})"));
  // A play whose length is unknown still counts as a play and gives its caller, but adds no hours.
  EXPECT_EQ(listing["doors"][2]["last_30_days"],
            nlohmann::json::parse(R"({"plays": 1, "hours": 0.0, "top_caller": "ZED"})"));

  const testing::RunResult csv = RunDoorTallyBinary({"/L", "--csv"});
  EXPECT_EQ(csv.status, 0);
  const std::vector<std::vector<std::string>> rows = ReadWithPythonCsv(csv.output);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0],
            (std::vector<std::string>{"door", "name", "plays", "last_played", "last_caller",
                                      "plays_30_days", "hours_30_days", "top_caller_30_days"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "HÖHLE \"8\", DIE", "12", "2026-12-24",
                                               "JÜRGEN, SR.", "3", "1.3", "JÜRGEN, SR."}));
  // With a history kept, a door without plays in the period gets zeros, and only its top caller is
  // empty.
  EXPECT_EQ(rows[2], (std::vector<std::string>{"3", "CAFé \"NOIR\"", "0", "", "", "0", "0.0", ""}));
}

// A closed pipe, a full disk: the run ends at once with the write's error,
// which standard error and the log name.
TEST_F(ListingBinaryTest, AStandardOutputThatTakesNothingEndsTheRunWithItsError) {
  int closed_pipe[2];
  ASSERT_EQ(pipe(closed_pipe), 0);
  // With no reader left, a write fails with EPIPE. The status 99 expected for it means that the
  // run saw the error itself and was not killed by SIGPIPE.
  close(closed_pipe[0]);
  // Every write to /dev/full fails with ENOSPC, as on a full disk.
  const int full_disk = open("/dev/full", O_WRONLY);
  ASSERT_GE(full_disk, 0);
  const struct {
    int fd;
    int status;
    const char* reason;
  } cases[] = {{closed_pipe[1], 99, "Broken pipe"}, {full_disk, 101, "No space left on device"}};
  for (const auto& output : cases) {
    for (const char* format : {"--json", "--csv"}) {
      testing::RunOptions options;
      options.stdout_fd = output.fd;
      const testing::RunResult run = RunDoorTallyBinary({"/L", format}, options);
      EXPECT_EQ(run.status, output.status) << output.reason;
      // Standard output takes nothing here, so the mode, the arguments, the error number, the path
      // and the reason are all looked for on standard error.
      EXPECT_NE(run.error_output.find("listing mode, arguments /L " + std::string(format) +
                                      ": error " + std::to_string(output.status)),
                std::string::npos)
          << run.error_output;
      EXPECT_NE(run.error_output.find(std::string("write /dev/stdout")), std::string::npos)
          << run.error_output;
      EXPECT_NE(run.error_output.find(output.reason), std::string::npos) << run.error_output;
    }
  }
  close(closed_pipe[1]);
  close(full_disk);
}

// A reader that reads nothing holds the listing only until a user break.
TEST_F(ListingBinaryTest, AListingStuckInAFullPipeEndsOnABreak) {
  // Every door is in use, so that the JSON outgrows the pipe: 999 objects of more than 100 bytes
  // each, against the 65536 bytes a Linux pipe usually holds.
  std::vector<DoorRecord> records(kRecordCount, Door("LEGEND OF THE RED DRAGON", 1, "NIGHT OWL"));
  WriteFileBytes("qtdrlist.dat", testing::DoorListBytes(records));
  const testing::RunningDoorTally run = testing::StartDoorTallyBinary({"/L", "--json"});
  const int capacity = fcntl(run.output_fd, F_GETPIPE_SZ);
  ASSERT_GT(capacity, 0);
  int queued = 0;
  // One limit for both waits: the pipe has to fill and the run has to end within the same ten
  // seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (queued < capacity && std::chrono::steady_clock::now() < deadline) {
    // FIONREAD tells how many bytes wait unread and takes none of them. Once that equals the
    // capacity, the run's next write has to block.
    ASSERT_EQ(ioctl(run.output_fd, FIONREAD, &queued), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(queued, capacity) << "the listing never filled the pipe";
  kill(run.pid, SIGTERM);
  // It ends with nothing read: waited for without being reaped, so that the
  // status is still there to be had.
  siginfo_t exited{};
  // With WNOHANG, si_pid stays 0 while the run goes on, so the loop ends when the run's own pid
  // appears or the time is up.
  while (exited.si_pid != run.pid && std::chrono::steady_clock::now() < deadline) {
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(run.pid), &exited, WEXITED | WNOWAIT | WNOHANG), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(exited.si_pid, run.pid) << "the listing outlived its break";
  EXPECT_EQ(testing::WaitForDoorTally(run).status, 255);
}

TEST_F(ListingBinaryTest, ErrorsAreReportedAsEveryRunsAre) {
  unlink("qtdrlist.dat");
  const testing::RunResult run = RunDoorTallyBinary({"/L", "--json"});
  EXPECT_EQ(run.status, 2);
  // Even with --json a failed run puts the banner and the ERROR line on standard output, so a
  // script has to look at the status before it parses.
  EXPECT_EQ(run.output,
            "DoorTally 1.0 - Copyright (C) 2026 by Lantern Hill Software\n"
            "ERROR :FILE NOT FOUND\n");
  EXPECT_NE(run.error_output.find("listing mode"), std::string::npos) << run.error_output;

  // A format it does not know is no listing, as any unknown word is no mode.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"/L", "--xml"}, {"/L", "json"}, {"/l"}}) {
    // The list is still deleted at this point, so a status of 0 also shows that no listing was
    // tried. Words are matched exactly: neither a format without its dashes nor a small /l will
    // do.
    const testing::RunResult unknown = RunDoorTallyBinary(words);
    EXPECT_EQ(unknown.status, 0);
    EXPECT_EQ(unknown.output, "DoorTally 1.0 - Copyright (C) 2026 by Lantern Hill Software\n");
    EXPECT_NE(unknown.error_output.find("no mode"), std::string::npos) << unknown.error_output;
  }
}

// On a terminal the table takes the terminal's width, and its headings
// take a colour.
TEST(ListingTerminalTest, TheTableFitsTheTerminalsWidth) {
  if (!testing::TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
  const testing::ScopedTempDir dir;
  for (const int width : {60, 120}) {
    SCOPED_TRACE(width);
    testing::EditorPane pane(dir.path(), {}, "/L");
    // Has to be in place before Launch, since the run reads the list as it starts.
    WriteFileBytes(pane.DoorListPath(), testing::DoorListBytes(TrickyDoors()));
    pane.Launch(width, 25);
    ASSERT_EQ(pane.WaitForExit(), 0);
    const testing::PaneScreen screen = pane.Capture();
    // One row per line: none wrapped.
    ASSERT_GE(screen.rows(), 5);
    EXPECT_TRUE(screen.Row(1).starts_with("Door Name")) << screen.Dump();
    EXPECT_TRUE(screen.Row(5).starts_with("The last 30 days")) << screen.Dump();
    EXPECT_EQ(screen.ColoursAt(1, 1).fg, 6);
    // Column 4 of this row is the digit of door number 1, so a printed cell is checked and not a
    // blank.
    EXPECT_EQ(screen.ColoursAt(2, 4).fg, -1);
    const std::string row = screen.Row(4);
    if (width == 60) {
      // Door number, count, date and gaps take 23 of the 60 columns; the other 37 are split into
      // 19 for the name and 18 for the caller. The name is cut just after a space, which is
      // dropped, so the ellipsis follows RED and a space fills the column.
      EXPECT_EQ(row, "   4 LEGEND OF THE RED…  65535 2026-12-24 SYSOP OF NORTHERN…");
    } else {
      // The whole row needs 69 columns, so at 120 nothing is cut, and the columns are not spread
      // out to fill the width either.
      EXPECT_EQ(row, "   4 LEGEND OF THE RED DRAGON 65535 2026-12-24 SYSOP OF NORTHERN LAND");
    }
  }
}

}  // namespace
}  // namespace doortally
