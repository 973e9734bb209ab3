/*
 * Turns the text of doortally.ini into a BoardConfig and stops with BadBoardConfig at what it does
 * not take. ParseBoardConfig first refuses overlong lines, then has the ini reader hand each key
 * to ConfigScan::Key, which notices new sections, refuses repeats and passes the value to the
 * section's own handler. ConfigScan keeps the state between keys; the last bulletin in its list is
 * the one being filled. Whether a bulletin is complete can be told only after the whole text is
 * read.
 */
#include "config/board_config.h"

#include <ini.h>

#include <charconv>
#include <exception>
#include <new>
#include <set>

#include "files/trusted_file.h"
#include "text/ini_lines.h"

namespace doortally {
namespace {

// The space is part of the prefix, so a plain [bulletin] does not match and is refused as an
// unknown section.
constexpr std::string_view kBulletinPrefix = "bulletin ";

// Never returns, so callers carry on as if the value were good, and OneOf needs no return after
// it.
[[noreturn]] void Reject(int line, const std::string& why) {
  throw BadBoardConfig{std::string(kBoardConfigName) + " line " + std::to_string(line) + ": " +
                       why};
}

int WholeNumber(int line, std::string_view key, std::string_view value, int least, int most) {
  int number = 0;
  // The number must use up the whole value: "12x" stops early and is refused, as are an empty
  // value, a leading '+' and a number too big for int. Both bounds are allowed values.
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc() || end != value.data() + value.size() || number < least ||
      number > most) {
    Reject(line, std::string(key) + " takes a whole number from " + std::to_string(least) + " to " +
                     std::to_string(most) + ", not \"" + std::string(value) + "\"");
  }
  return number;
}

template <typename Choice, std::size_t N>
Choice OneOf(int line, std::string_view key, std::string_view value,
             const std::pair<std::string_view, Choice> (&choices)[N]) {
  // Gathers the names passed over, so that by the time nothing has matched the message can list
  // every choice. The match is exact, so "Doors" is not "doors".
  std::string names;
  for (const auto& [name, choice] : choices) {
    if (value == name) return choice;
    names += names.empty() ? "" : ", ";
    names += name;
  }
  Reject(line, std::string(key) + " takes " + names + ", not \"" + std::string(value) + "\"");
}

constexpr std::pair<std::string_view, RowsShow> kShows[] = {
    {"doors", RowsShow::kDoors}, {"plays", RowsShow::kPlays}, {"callers", RowsShow::kCallers}};
constexpr std::pair<std::string_view, RowOrder> kOrders[] = {{"door", RowOrder::kDoor},
                                                             {"plays", RowOrder::kPlays},
                                                             {"recent", RowOrder::kRecent},
                                                             {"name", RowOrder::kName}};

struct ConfigScan {
  IniLines lines;
  BoardConfig config;
  std::set<std::pair<std::string, std::string>> keys_seen;  // section, key
  std::set<std::string> sections_seen;
  int section_started = 0;  // the header count when the last section began

  void HistoryKey(int line, std::string_view key, std::string_view value) {
    HistorySettings& history = config.history;
    if (key == "file") {
      // An empty path is how HistorySettings says that no history is kept, so a blank `file` would
      // turn it off silently.
      if (value.empty()) Reject(line, "file names no file");
      history.path = value;
    } else if (key == "keep_days") {
      history.keep_days = WholeNumber(line, key, value, 1, 36'600);
    } else if (key == "least_seconds") {
      history.least_seconds = WholeNumber(line, key, value, 0, 86'400);
    } else {
      Reject(line, "[history] takes file, keep_days and least_seconds, not " + std::string(key));
    }
  }

  void BulletinKey(int line, ExtraBulletin& bulletin, std::string_view key,
                   std::string_view value) {
    if (key == "template") {
      bulletin.template_path = value;
    } else if (key == "output") {
      bulletin.output_path = value;
    } else if (key == "shows") {
      bulletin.shows = OneOf(line, key, value, kShows);
    } else if (key == "order") {
      bulletin.order = OneOf(line, key, value, kOrders);
    } else if (key == "rows") {
      bulletin.rows = WholeNumber(line, key, value, 0, 999);
    } else if (key == "days") {
      bulletin.days = WholeNumber(line, key, value, 0, 36'600);
    } else if (key == "web_page") {
      bulletin.web_page_path = std::string(value);
    } else {
      Reject(line,
             "a [bulletin] takes template, output, shows, order, rows, days and "
             "web_page, not " +
                 std::string(key));
    }
    // Checked once for the three path keys, after the value is stored; Reject throws, so the
    // stored blank goes no further.
    if ((key == "template" || key == "output" || key == "web_page") && value.empty()) {
      Reject(line, std::string(key) + " names no file");
    }
  }

  // A new section begins when the header count moves on; a header seen
  // twice would merge two sections into one.
  void EnterSection(int line, std::string_view section) {
    // Compares header counts, not names: two headers with the same name in a row would look like
    // one section by name alone.
    if (lines.sections == section_started) return;
    section_started = lines.sections;
    if (!sections_seen.insert(std::string(section)).second) {
      Reject(line, "[" + std::string(section) + "] is there twice");
    }
    if (section.starts_with(kBulletinPrefix)) {
      const std::string_view name = section.substr(kBulletinPrefix.size());
      if (name.empty()) Reject(line, "a [bulletin NAME] needs its name");
      // Appended before its first key is handled, so that BulletinKey has an entry to fill.
      config.bulletins.emplace_back().name = name;
    }
  }

  void Key(std::string_view section, std::string_view key, std::string_view value) {
    const int line = lines.line;
    if (section.empty()) Reject(line, std::string(key) + " lies outside any section");
    // Must come before the key is handled, as it adds the bulletin that the key belongs to. It
    // also makes a repeated section the error reported, rather than the repeated key inside it.
    EnterSection(line, section);
    // The section is part of the entry, so two bulletins may each have a `template`, but one may
    // not have it twice.
    if (!keys_seen.emplace(std::string(section), std::string(key)).second) {
      Reject(line, std::string(key) + " is set twice in [" + std::string(section) + "]");
    }
    if (section == "history") {
      HistoryKey(line, key, value);
    } else if (section == "door bulletin") {
      if (key != "web_page") Reject(line, "[door bulletin] takes web_page only");
      if (value.empty()) Reject(line, "web_page names no file");
      config.door_bulletin_web_page = std::string(value);
    } else if (section.starts_with(kBulletinPrefix)) {
      BulletinKey(line, config.bulletins.back(), key, value);
    } else {
      Reject(line, "[" + std::string(section) +
                       "] is no section DoorTally takes: [history], [door bulletin] or "
                       "[bulletin NAME]");
    }
  }
};

// The library cuts a longer line without a word, which would cut a path.
void RejectLongLines(std::string_view text) {
  // Only '\n' counts a line, while '\r' also resets the length, so a CR LF ending counts once and
  // adds nothing to the length.
  int line = 1;
  std::size_t length = 0;
  for (const char c : text) {
    if (c == '\n' || c == '\r') {
      if (c == '\n') ++line;
      length = 0;
    } else if (++length >= INI_MAX_LINE) {
      // The longest line that passes has INI_MAX_LINE - 1 characters: were the limit 200, 199
      // would pass and the 200th would be refused.
      Reject(line, "the line is longer than " + std::to_string(INI_MAX_LINE - 1) + " characters");
    }
  }
}

}  // namespace

BoardConfig ParseBoardConfig(std::string_view text) {
  // Has to run before the parser, which would hand over cut values as if they were whole.
  RejectLongLines(text);
  ConfigScan scan;
  scan.lines.rest = text;
  const int result = ParseIniLines(
      scan.lines, [&](auto section, auto key, auto value) { scan.Key(section, key, value); });
  // A positive result is the number of the line that could not be read.
  if (result > 0) Reject(result, "the line is neither a [section] nor a key = value");
  // Waits for the end because the keys may come in any order. The message names the bulletin
  // instead of a line, as a missing key has none.
  for (const ExtraBulletin& bulletin : scan.config.bulletins) {
    if (bulletin.template_path.empty() || bulletin.output_path.empty()) {
      throw BadBoardConfig{std::string(kBoardConfigName) + ": [bulletin " + bulletin.name +
                           "] needs both template and output"};
    }
  }
  return scan.config;
}

BoardConfig ReadBoardConfig() {
  const std::optional<std::string> text = ReadTrustedFile(kBoardConfigName);
  // No text means the defaults: no history, no further bulletins and no web page.
  if (!text) return {};
  return ParseBoardConfig(*text);
}

}  // namespace doortally
