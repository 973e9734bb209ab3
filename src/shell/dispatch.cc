#include "shell/dispatch.h"

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/board_files.h"
#include "bulletin/board_outputs.h"
#include "bulletin/history_figures.h"
#include "bulletin/publisher.h"
#include "config/board_config.h"
#include "console/keyboard.h"
#include "console/terminal.h"
#include "doorlist/door_import.h"
#include "doorlist/statistics_reset.h"
#include "editor/door_list_editor.h"
#include "files/break_flag.h"
#include "files/run_error.h"
#include "files/run_warnings.h"
#include "play/play_recording.h"
#include "shell/banner.h"
#include "shell/check_mode.h"
#include "shell/door_listing.h"
#include "shell/door_number.h"
#include "shell/exit_report.h"
#include "shell/settings.h"
#include "shell/system_log.h"
#include "shell/usage.h"
#include "web/web_page_file.h"

namespace doortally {
namespace {

// The first line of the exit report: the start-up wording until a mode that
// ends on its own screen stores the closing one.
std::string_view exit_banner = kStartupBanner;
// Lines the report shows after the banner.
std::span<const std::string_view> report_notes;
// The charset of the terminal the report may land on: the editor's.
Charset report_charset = Charset::kUtf8;
// False once a mode's own output stands in for the report: /L's listing,
// which scripts read whole. An error is still reported.
bool report_due = true;

using Words = std::vector<std::string>;

void RunPlayMode(const Words& words) {
  // Before anything is touched: a wrong setting, a doortally.ini that is
  // wrong or not to be trusted, or an output path that would overwrite one
  // of the board's own files, changes nothing.
  PlayRequest request{CallerSetting(), SecondsSetting(), {}};
  const DisplayCodes codes = CodesSetting();
  const int door = ParseDoorNumber(words[1]);
  const BoardConfig config = ReadBoardConfig();
  CheckHistoryPaths(config);
  request.history = config.history;
  std::vector<Output> outputs = BoardOutputs(words[2], config, kStartupBanner, codes);
  RecordedPlay play = RecordPlay(door - 1, words[0], request);
  // The count stays whatever becomes of the history: the bulletins show it,
  // and then the history's failure ends the run.
  try {
    if (play.counted) {
      Publish(outputs, std::move(play.list), HistoryFiguresOf(config.history));
    }
  } catch (const RunError&) {
    if (play.history_failure && play.history_failure->detail) {
      NoteRunWarning("the history was not written either: " +
                     DetailText(*play.history_failure->detail));
    }
    throw;
  }
  if (play.history_failure) throw *play.history_failure;
}

// Every output exactly as a play leaves it, with nothing recorded.
void RunBulletinMode(const Words& words) {
  const DisplayCodes codes = CodesSetting();
  const BoardConfig config = ReadBoardConfig();
  CheckHistoryPaths(config);
  std::vector<Output> outputs = BoardOutputs(words[1], config, kStartupBanner, codes);
  Publish(outputs, std::nullopt, HistoryFiguresOf(config.history));
}

// The page of any bulletin, its path checked as every output's is: never
// one of the board's own files.
void RunWebPageMode(const Words& words) {
  const std::vector<BoardFile> board_files = ProtectedBoardFiles(ReadBoardConfig());
  WriteWebPage(words[1], ResolveOutputPath(words[2], board_files));
}

// The terminal comes first, so that with none (or a wrong charset setting)
// the run ends before the door list is touched; it is given back as it was
// before the exit report writes, whichever way the editor ends, and the
// report then speaks the terminal's charset too.
void RunEditor(const Words&) {
  report_charset = CharsetSetting();
  const std::unique_ptr<Terminal> terminal = Terminal::Create(report_charset);
  AttachTerminal(terminal.get());
  struct Detach {
    ~Detach() { AttachTerminal(nullptr); }
  } detach;
  DoorListEditor();
  exit_banner = kClosingBanner;
}

void RunReset(const Words&) {
  ClearStatistics();
  exit_banner = kClosingBanner;
}

// The import's lines go into the report, after the banner: on a terminal
// the report clears the screen first.
void RunImport(const Words& words) {
  const DoorImport import = ImportDoorNames(words[1]);
  // Kept, as report_notes points into them; made on the first import only,
  // so that no other run pays for them.
  static std::vector<std::string> lines;
  static std::vector<std::string_view> notes;
  lines = ImportReportLines(import);
  notes.assign(lines.begin(), lines.end());
  report_notes = notes;
  exit_banner = kClosingBanner;
  if (std::optional<ImportError> shortfall = ImportShortfall(import)) throw *shortfall;
}

// The findings go into the report, after the banner, as the import's do.
void RunCheckMode(const Words& words) {
  static std::vector<std::string> lines;
  static std::vector<std::string_view> notes;
  const bool sound = CheckLines(words, lines);
  notes.assign(lines.begin(), lines.end());
  report_notes = notes;
  if (!sound) throw CheckFaultsFound{};
}

void RunListing(const Words& words) {
  ListingFormat format = ListingFormat::kTable;
  if (words.size() == 2) format = words[1] == "--json" ? ListingFormat::kJson : ListingFormat::kCsv;
  ListDoors(format);
  report_due = false;
}

void ShowUsage(const Words&) { report_notes = kUsageLines; }
void ShowVersion(const Words&) { exit_banner = kVersionLine; }
void MatchNoMode(const Words&) {
  NoteRunWarning("the command line matches no mode, so nothing was done; try doortally --help");
}

struct Mode {
  std::string_view name;  // as the system log names it
  void (*run)(const Words&);
};

// The comparisons are byte for byte: /e, /b and /EDIT select nothing.
Mode SelectMode(const Words& words) {
  if (words.size() == 1) {
    const std::string& word = words[0];
    if (word == "/E") return {"editor", RunEditor};
    if (word == "/C") return {"reset", RunReset};
    if (word == "/L") return {"listing", RunListing};
    if (word == "/?" || word == "-h" || word == "--help") return {"help", ShowUsage};
    if (word == "--version") return {"version", ShowVersion};
  }
  if (words.size() == 2 && words[0] == "/B") return {"bulletin", RunBulletinMode};
  if (words.size() == 2 && words[0] == "/I") return {"import", RunImport};
  if (words.size() == 2 && words[0] == "/L" && (words[1] == "--json" || words[1] == "--csv")) {
    return {"listing", RunListing};
  }
  // Before play mode: "--check DIR 7" is a check given too few words.
  if (!words.empty() && words[0] == "--check") return {"check", RunCheckMode};
  if (words.size() == 3 && words[0] == "/W") return {"web page", RunWebPageMode};
  if (words.size() == 3) return {"play", RunPlayMode};
  return {"no", MatchNoMode};
}

}  // namespace

std::vector<std::string> CommandWords(std::span<const char* const> arguments) {
  std::vector<std::string> words;
  for (const char* argument : arguments) {
    std::string word;
    for (const char* c = argument; *c != '\0'; ++c) {
      if (static_cast<unsigned char>(*c) > 32) {
        word += *c;
      } else if (!word.empty()) {
        words.push_back(std::move(word));
        word.clear();
      }
    }
    if (!word.empty()) words.push_back(std::move(word));
  }
  return words;
}

int RunDoorTally(const std::vector<std::string>& words) {
  EndState end;
  exit_banner = kStartupBanner;
  report_notes = {};
  report_charset = Charset::kUtf8;
  report_due = true;
  TakeRunWarnings();  // a run reports the warnings it noted itself, no others
  const Mode mode = SelectMode(words);
  try {
    mode.run(words);
    ThrowIfBreakRequested();
  } catch (const RunError& error) {
    end = {error.code, true};
    end.detail = error.detail;
  } catch (const BadSetting& error) {
    end = {kBadSetting, true, error.message};
  } catch (const BadBoardConfig& error) {
    end = {kBadSetting, true, error.message};
  } catch (const ImportError& error) {
    end = {error.exit_code, true, error.message};
  } catch (const CheckFaultsFound&) {
    end = {kCheckFaultStatus, false};
  } catch (const UserBreak&) {
    end = {kUserBreakStatus, false};
  } catch (const std::bad_alloc&) {
    end = {kHeapOverflow, true};
  }
  const std::vector<RunNotice> notices = RunNotices(mode.name, words, end);
  LogNotices(notices);
  if (report_due || end.run_error) ExitReport(end, exit_banner, report_notes, report_charset);
  WriteNoticesToStandardError(notices);
  // A break that came while the report was written ends the run as any
  // other break does.
  if (BreakRequested()) return kUserBreakStatus;
  return end.exit_code & 0xFF;
}

}  // namespace doortally
