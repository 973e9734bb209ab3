// The board's own settings for what goes past the door list: the play
// history and the further bulletins and web pages, in doortally.ini beside
// the list. Nothing is set up while the file is absent: every file DoorTally
// writes then stays as it always was.
//
// The file names paths that root's runs write and read, and node accounts
// may write the board's folder: it is obeyed only when no account but its
// owner may change it and its owner is root, the running account or the
// owner of the board's folder (as ssh obeys only such files); otherwise the
// run ends with error 5 and the fix, before anything is touched.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doortally {

inline constexpr std::string_view kBoardConfigName = "doortally.ini";

// A value, section or key that the file does not take: the run ends with the
// line that names it, as a wrong setting does (status 78).
struct BadBoardConfig {
  std::string message;  // "doortally.ini line 7: ..."
};

struct HistorySettings {
  std::string path;       // [history] file; empty: no history is kept
  int keep_days = 400;    // [history] keep_days: older lines are trimmed
  int least_seconds = 0;  // [history] least_seconds: a shorter run is not counted; 0 counts all
};

// What the rows of a further bulletin are.
enum class RowsShow {
  kDoors,    // one row per door in use
  kPlays,    // one row per counted play in the history, newest first
  kCallers,  // one row per caller in the history
};

// How the rows of doors or callers are ordered; ties go by door number, or
// for callers by name.
enum class RowOrder {
  kDoor,    // door number, 1 up
  kPlays,   // most plays first (in the period, when `days` is set)
  kRecent,  // most recently played first
  kName,    // by name, A to Z
};

// One [bulletin NAME] section.
struct ExtraBulletin {
  std::string name;                   // NAME
  std::string template_path;          // template: the sysop's ANSI template for it
  std::string output_path;            // output: where the bulletin goes
  RowsShow shows = RowsShow::kDoors;  // shows = doors | plays | callers
  RowOrder order = RowOrder::kDoor;   // order = door | plays | recent | name
  int rows = 0;                       // rows: at most this many rows; 0: all
  int days = 0;  // days: counts taken from the history's last `days` days; 0: all time
  std::optional<std::string> web_page_path;  // web_page: an HTML page of it too
};

struct BoardConfig {
  HistorySettings history;
  std::vector<ExtraBulletin> bulletins;  // in the file's order
  // [door bulletin] web_page: an HTML page of the door bulletin that a play
  // or /B rebuilds.
  std::optional<std::string> door_bulletin_web_page;

  bool history_kept() const { return !history.path.empty(); }
};

// The current directory's doortally.ini, read and checked; the defaults
// (nothing set up) when there is none.
BoardConfig ReadBoardConfig();
// The settings that `text`, a doortally.ini, holds.
BoardConfig ParseBoardConfig(std::string_view text);

}  // namespace doortally
