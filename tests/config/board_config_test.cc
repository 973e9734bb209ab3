/*
 * Checks how settings text becomes a BoardConfig and when the file that holds it is refused. Two
 * tests hand text straight to ParseBoardConfig: one reads back values and defaults, the other
 * matches the message carried by BadBoardConfig. The last goes through ReadBoardConfig, which is
 * given no path, so the test writes doortally.ini by its bare name and relies on ScopedTempDir for
 * the folder. Its steps share that one file and must stay in order, as each starts from the mode
 * and owner the one before left.
 */
#include "config/board_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/run_error.h"
#include "test_support.h"

namespace doortally {
namespace {

using testing::RunErrorOf;
using testing::ScopedTempDir;
using testing::WriteFileBytes;

TEST(BoardConfigTest, EverySectionAndKeyIsRead) {
  // The layout varies on purpose: lines end in CR LF, keep_days is indented with a comment after
  // its value, and least_seconds has no blanks around its equals sign. The exact matches below
  // thus also show that no CR or blank clings to a value.
  const BoardConfig config = ParseBoardConfig(
      "; the board's statistics\r\n"
      "[history]\r\n"
      "file = qtplays.jsonl\r\n"
      "  keep_days = 30   ; a month\r\n"
      "least_seconds=45\r\n"
      "[door bulletin]\r\n"
      "web_page = text/doors.html\r\n"
      "[bulletin top10]\r\n"
      "template = top10.ans\r\n"
      "output = text/top10.ans\r\n"
      "shows = doors\r\n"
      "order = plays\r\n"
      "rows = 10\r\n"
      "days = 30\r\n"
      "web_page = text/top10.html\r\n"
      "[bulletin last]\r\n"
      "template = last.ans\r\n"
      "output = last out.ans\r\n"
      "shows = plays\r\n");
  EXPECT_TRUE(config.history_kept());
  EXPECT_EQ(config.history.path, "qtplays.jsonl");
  EXPECT_EQ(config.history.keep_days, 30);
  EXPECT_EQ(config.history.least_seconds, 45);
  EXPECT_EQ(config.door_bulletin_web_page, "text/doors.html");
  // An ASSERT, since the indexing below would run past the end of a shorter list.
  ASSERT_EQ(config.bulletins.size(), 2u);
  const ExtraBulletin& top = config.bulletins[0];
  EXPECT_EQ(top.name, "top10");
  EXPECT_EQ(top.template_path, "top10.ans");
  EXPECT_EQ(top.output_path, "text/top10.ans");
  EXPECT_EQ(top.shows, RowsShow::kDoors);
  EXPECT_EQ(top.order, RowOrder::kPlays);
  EXPECT_EQ(top.rows, 10);
  EXPECT_EQ(top.days, 30);
  EXPECT_EQ(top.web_page_path, "text/top10.html");
  const ExtraBulletin& last = config.bulletins[1];
  // A blank inside a value belongs to it, so the path is not cut at "last".
  EXPECT_EQ(last.output_path, "last out.ans");
  EXPECT_EQ(last.shows, RowsShow::kPlays);
  EXPECT_EQ(last.order, RowOrder::kDoor);  // the defaults
  EXPECT_EQ(last.rows, 0);
  EXPECT_EQ(last.days, 0);
  EXPECT_FALSE(last.web_page_path);

  // Empty text is valid. keep_days still holds its default of 400, so only history_kept() tells
  // whether a history is wanted.
  const BoardConfig empty = ParseBoardConfig("");
  EXPECT_FALSE(empty.history_kept());
  EXPECT_EQ(empty.history.keep_days, 400);
  EXPECT_TRUE(empty.bulletins.empty());
  EXPECT_FALSE(empty.door_bulletin_web_page);
}

TEST(BoardConfigTest, WhatTheFileDoesNotTakeNamesItsLine) {
  const std::string bulletin = "[bulletin b]\ntemplate = t.ans\noutput = o.ans\n";
  const struct {
    std::string text;
    std::string says;
  } cases[] = {
      {"file = x\n", "line 1: file lies outside any section"},
      {"[history]\nfile = x\nkeep_days = 0\n", "line 3: keep_days takes a whole number from 1"},
      {"[history]\nkeep_days = 12 days\n", "line 2: keep_days takes"},
      {"[history]\nleast_seconds = -1\n", "line 2: least_seconds takes"},
      {"[history]\nfile =\n", "line 2: file names no file"},
      {"[history]\nfiles = x\n", "line 2: [history] takes file, keep_days and least_seconds"},
      {"[history]\nfile = x\nfile = y\n", "line 3: file is set twice in [history]"},
      {"[history]\nfile = x\n[history]\nkeep_days = 2\n", "line 4: [history] is there twice"},
      {"[stats]\nfile = x\n", "line 2: [stats] is no section"},
      {"[door bulletin]\noutput = x\n", "line 2: [door bulletin] takes web_page only"},
      {bulletin + "shows = games\n", "line 4: shows takes doors, plays, callers, not \"games\""},
      {bulletin + "order = best\n", "line 4: order takes door, plays, recent, name"},
      {bulletin + "rows = 1000\n", "line 4: rows takes a whole number from 0 to 999"},
      {bulletin + "colour = red\n", "line 4: a [bulletin] takes template, output"},
      {"[bulletin b]\ntemplate = t.ans\n", "[bulletin b] needs both template and output"},
      {"[bulletin ]\noutput = o\n", "line 2: a [bulletin NAME] needs its name"},
      {"[history]\nthis line has no equals sign\n", "line 2: the line is neither"},
      {"[history]\nfile = " + std::string(300, 'x') + "\n", "line 2: the line is longer than"},
  };
  for (const auto& [text, says] : cases) {
    try {
      ParseBoardConfig(text);
      // Reached only when nothing was thrown. It records the failure without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << "taken: " << text;
    } catch (const BadBoardConfig& bad) {
      EXPECT_NE(bad.message.find(says), std::string::npos) << bad.message << "\nfor: " << text;
      // rfind with position 0 can match only at the start, so the message must begin with the
      // file's name.
      EXPECT_EQ(bad.message.rfind("doortally.ini", 0), 0u) << bad.message;
    }
  }
}

// The file names paths that root's runs write: one that a node account could
// have changed is never obeyed.
TEST(BoardConfigTest, OnlyAFileNoOtherAccountCouldChangeIsObeyed) {
  ScopedTempDir dir;
  EXPECT_FALSE(ReadBoardConfig().history_kept());  // none: nothing set up
  WriteFileBytes("doortally.ini", "[history]\nfile = plays.jsonl\n");
  // Set outright, because the mode of a newly created file depends on the umask.
  ASSERT_EQ(chmod("doortally.ini", 0644), 0);
  EXPECT_EQ(ReadBoardConfig().history.path, "plays.jsonl");
  // 0664 lets the group write and 0646 lets everyone else; either bit alone is enough for a
  // refusal.
  for (const mode_t writable : {0664, 0646}) {
    ASSERT_EQ(chmod("doortally.ini", writable), 0);
    EXPECT_EQ(RunErrorOf([] { ReadBoardConfig(); }), kAccessDenied) << std::oct << writable;
  }
  // The loop ends on 0646; without this the ownership checks below would be refused for the mode
  // instead.
  ASSERT_EQ(chmod("doortally.ini", 0644), 0);
  // The skip leaves the test here, after the mode checks have run.
  if (geteuid() != 0) GTEST_SKIP() << "giving the file to another account needs root";
  // A node's file: refused by a run of root's in a folder the node does not own...
  ASSERT_EQ(chown("doortally.ini", testing::kNode, testing::kBoardGroup), 0);
  EXPECT_EQ(RunErrorOf([] { ReadBoardConfig(); }), kAccessDenied);
  // ...and obeyed where the board's folder is that account's own.
  ASSERT_EQ(chown(".", testing::kNode, testing::kBoardGroup), 0);
  EXPECT_EQ(ReadBoardConfig().history.path, "plays.jsonl");
  // A node's link in a shared folder, to a file root could trust: the link
  // rule refuses it.
  ASSERT_EQ(chown(".", 0, 0), 0);
  ASSERT_EQ(chmod(".", 01777), 0);
  // The rename frees the name for the link and keeps the file's mode of 0644. With root as its
  // owner next, the target itself gives no ground for refusal.
  ASSERT_EQ(rename("doortally.ini", "elsewhere.ini"), 0);
  ASSERT_EQ(chown("elsewhere.ini", 0, 0), 0);
  ASSERT_EQ(symlink("elsewhere.ini", "doortally.ini"), 0);
  // lchown changes the link's own owner; chown would follow it and give away elsewhere.ini.
  ASSERT_EQ(lchown("doortally.ini", testing::kNode, testing::kBoardGroup), 0);
  EXPECT_EQ(RunErrorOf([] { ReadBoardConfig(); }), kAccessDenied);
}

}  // namespace
}  // namespace doortally
