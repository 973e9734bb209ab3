#include "shell/dispatch.h"

#include <memory>
#include <new>

#include "bulletin/bulletin_builder.h"
#include "bulletin/play_recording.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "console/terminal.h"
#include "doorlist/statistics_reset.h"
#include "editor/door_list_editor.h"
#include "files/break_flag.h"
#include "files/run_error.h"
#include "shell/banner.h"
#include "shell/door_number.h"
#include "shell/exit_report.h"

namespace doortally {
namespace {

// The first line of the exit report: the start-up wording until a mode that
// ends on its own screen stores the closing one.
std::string_view exit_banner = kStartupBanner;

void RunPlayMode(const std::vector<std::string>& words) {
  const int door = ParseDoorNumber(words[1]);
  // Before the play is recorded: a bulletin path that would overwrite the
  // door list or the template changes nothing at all.
  ResolvedPath bulletin = ResolveBulletinPath(words[2]);
  BuildBulletin(std::move(bulletin), kStartupBanner, RecordPlay(door - 1, words[0]));
}

// The terminal comes first, so that with none the run ends (error 152)
// before the door list is touched; it is given back as it was before the
// exit report writes, whichever way the editor ends.
void RunEditor() {
  const std::unique_ptr<Terminal> terminal = Terminal::Create();
  AttachTerminal(terminal.get());
  struct Detach {
    ~Detach() { AttachTerminal(nullptr); }
  } detach;
  DoorListEditor();
  exit_banner = kClosingBanner;
}

void RunMode(const std::vector<std::string>& words) {
  if (words.size() == 1 && words[0] == "/E") {
    RunEditor();
  } else if (words.size() == 1 && words[0] == "/C") {
    ClearStatistics();
    ClearScreen();
    exit_banner = kClosingBanner;
  } else if (words.size() == 3) {
    RunPlayMode(words);
  }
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
  try {
    RunMode(words);
    ThrowIfBreakRequested();
  } catch (const RunError& error) {
    end = {error.code, true};
  } catch (const UserBreak&) {
    end = {kUserBreakStatus, false};
  } catch (const std::bad_alloc&) {
    end = {kHeapOverflow, true};
  }
  ExitReport(end, exit_banner);
  return end.exit_code & 0xFF;
}

}  // namespace doortally
