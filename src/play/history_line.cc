#include "play/history_line.h"

#include <nlohmann/json.hpp>

namespace doortally {

std::string HistoryLine(const HistoryEntry& entry) {
  // Kept in this order, so that a line reads the same whoever wrote it.
  nlohmann::ordered_json line;
  line["time"] = entry.time;
  if (entry.node) line["node"] = *entry.node;
  line["door"] = entry.door;
  line["name"] = entry.door_name;
  line["caller"] = entry.caller;
  if (entry.seconds) line["seconds"] = *entry.seconds;
  line["counted"] = entry.counted;
  // Text that is no UTF-8 is replaced rather than thrown on: the names are
  // converted from code page 437 and always are, and a line must never be lost.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

namespace {

bool IsIsoTime(const std::string& time) {
  // "YYYY-MM-DDTHH:MM:SS" and an offset: the date is what the periods use.
  if (time.size() < 20 || time[4] != '-' || time[7] != '-' || time[10] != 'T') return false;
  for (const std::size_t digit : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (time[digit] < '0' || time[digit] > '9') return false;
  }
  return true;
}

}  // namespace

std::optional<HistoryEntry> ParseHistoryLine(std::string_view line) {
  const nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
  if (!parsed.is_object()) return std::nullopt;
  const auto time = parsed.find("time");
  const auto door = parsed.find("door");
  const auto name = parsed.find("name");
  const auto caller = parsed.find("caller");
  const auto counted = parsed.find("counted");
  if (time == parsed.end() || !time->is_string() || door == parsed.end() ||
      !door->is_number_integer() || name == parsed.end() || !name->is_string() ||
      caller == parsed.end() || !caller->is_string() || counted == parsed.end() ||
      !counted->is_boolean()) {
    return std::nullopt;
  }
  HistoryEntry entry;
  entry.time = time->get<std::string>();
  const long long door_number = door->get<long long>();
  if (!IsIsoTime(entry.time) || door_number < 1 || door_number > 999) return std::nullopt;
  entry.door = static_cast<int>(door_number);
  entry.door_name = name->get<std::string>();
  entry.caller = caller->get<std::string>();
  entry.counted = counted->get<bool>();
  if (const auto node = parsed.find("node"); node != parsed.end()) {
    if (!node->is_number_integer()) return std::nullopt;
    const long long number = node->get<long long>();
    if (number < 0 || number > 65535) return std::nullopt;
    entry.node = static_cast<int>(number);
  }
  if (const auto seconds = parsed.find("seconds"); seconds != parsed.end()) {
    if (!seconds->is_number_integer() || seconds->get<long long>() < 0) return std::nullopt;
    entry.seconds = seconds->get<long long>();
  }
  return entry;
}

std::string_view EntryDate(const HistoryEntry& entry) {
  return std::string_view(entry.time).substr(0, 10);
}

}  // namespace doortally
