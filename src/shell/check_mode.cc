/*
 * Turns a board check into report lines and a pass or fail answer. CheckLines reads the two
 * environment settings through TakeSetting, which turns a bad value into a finding instead of
 * ending the run, then hands them to CheckBoard with a play's arguments, if given. The settings'
 * findings are merged with the board's, and FindingLine words each one before the closing count.
 */
#include "shell/check_mode.h"

#include <algorithm>
#include <cstdlib>

#include "check/board_check.h"
#include "shell/door_number.h"
#include "shell/exit_report.h"
#include "shell/settings.h"

namespace doortally {
namespace {

// How a setting was given, for the finding lines: " unset" or "=value".
std::string SettingAsGiven(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to nothing is reported like one not set at all.
  if (value == nullptr || *value == '\0') return " unset";
  return std::string("=") + value;
}

// A setting as a play reads it; a wrong value is a fault (a play would end
// with status 78), and the rest of the check goes on with the default.
template <typename Read, typename Value>
void TakeSetting(const char* name, Read read, Value& value, std::string& as_given, Findings& out) {
  // Taken before the read, which may throw: the handler below and the caller's request both need
  // the text.
  as_given = SettingAsGiven(name);
  try {
    // When the read throws, no assignment happens, so the value keeps the default it came in with.
    value = read();
  } catch (const BadSetting& bad) {
    out.push_back({Verdict::kFault, name,
                   "is " + as_given.substr(1) + ": every play ends with status 78 (" + bad.message +
                       ") before it counts anything",
                   "set it right in the board's batch line, or unset it"});
  }
}

std::string FindingLine(const Finding& finding) {
  // Indexed by the verdict's number, so the order must follow the enum's; equal widths keep the
  // findings aligned.
  static constexpr std::string_view kVerdicts[] = {"ok    ", "note  ", "FAULT "};
  std::string line(kVerdicts[static_cast<int>(finding.verdict)]);
  line += finding.where + ": " + finding.what;
  if (finding.play_error != 0) {
    line += " [a play ends with error " + std::to_string(finding.play_error) + " " +
            ErrorMessageFor(finding.play_error).str() + "]";
  }
  if (!finding.fix.empty()) line += ". Fix: " + finding.fix;
  return line;
}

}  // namespace

bool CheckLines(std::span<const std::string> words, std::vector<std::string>& lines) {
  lines.clear();
  if (words.size() != 1 && words.size() != 4) {
    lines.push_back(FindingLine({Verdict::kFault, "--check",
                                 "takes nothing, or a play's three arguments; nothing was checked",
                                 "doortally --check, or doortally --check NODEDIR N BULLETIN"}));
    return false;
  }
  Findings settings;
  CheckRequest request;
  TakeSetting(kCallerSetting, CallerSetting, request.caller, request.caller_setting, settings);
  TakeSetting(kCodesSetting, CodesSetting, request.codes, request.codes_setting, settings);
  if (words.size() == 4) {
    request.play = PlayArguments{words[1], words[2], ParseDoorNumber(words[2]), words[3]};
  }
  Findings findings = CheckBoard(request);
  // Setting findings go in after the board's first one: A, B with setting S gives A, S, B. An
  // empty list has no second position, hence the 0.
  findings.insert(findings.begin() + (findings.empty() ? 0 : 1), settings.begin(), settings.end());
  for (const Finding& finding : findings) lines.push_back(FindingLine(finding));
  const auto count = [&](Verdict verdict) {
    return std::count_if(findings.begin(), findings.end(),
                         [&](const Finding& f) { return f.verdict == verdict; });
  };
  // Counted after the merge, so a bad setting alone fails the check.
  const auto faults = count(Verdict::kFault);
  const auto notes = count(Verdict::kNote);
  lines.push_back("--check: " + std::to_string(faults) + (faults == 1 ? " fault, " : " faults, ") +
                  std::to_string(notes) + (notes == 1 ? " note" : " notes") +
                  (faults == 0 ? "; nothing wrong found" : "; each FAULT line says its fix"));
  // Notes do not fail the check: 0 faults and 2 notes still give true.
  return faults == 0;
}

}  // namespace doortally
