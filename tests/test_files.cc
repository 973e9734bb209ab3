/*
 * Builds test boards on disk and reads them back. Most paths are relative, so a test first makes a
 * ScopedTempDir, which moves the whole process into a fresh folder until it is destroyed. Door
 * lists go from records through DoorListBytes to WriteFileBytes, and ReadDoorList takes the same
 * way back. File helpers report failure as std::runtime_error, which RunErrorOf lets through,
 * since it turns only a RunError into a number.
 */
#include "test_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "doorlist/door_list_file.h"
#include "files/lock_file.h"
#include "files/run_error.h"
#include "private_folder.h"

namespace doortally::testing {

ScopedTempDir::ScopedTempDir() {
  previous_ = std::filesystem::current_path().string();
  path_ = MakePrivateFolder("doortally-test-");
  std::filesystem::current_path(path_);
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ignored;
  // Leaves the folder before removing it: Windows refuses to remove a current directory, and
  // elsewhere the process would be left in a deleted one.
  std::filesystem::current_path(previous_, ignored);
  // Tests make files read-only; give the owner back write access to remove them.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    // Adds the owner's bits and keeps the others. A closed subfolder is opened up here before the
    // iterator steps on and descends into it.
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadFileBytes(const std::string& path) {
  // Binary mode keeps CR LF as it is on Windows too, so tests can compare exact bytes.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

bool IsLockFileName(std::string_view name) { return NamesALockFile(std::string(name)); }

std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (!IsLockFileName(name) && name != kDoorListBackupName) names.push_back(name);
  }
  // Directory order is unspecified, so tests can compare the result only once it is sorted.
  std::sort(names.begin(), names.end());
  return names;
}

bool NamesDifferByCase() {
  // Writes a lower-case name and looks it up in upper case. The probe is removed again so that it
  // does not show in a later Listing.
  WriteFileBytes("case-probe", "");
  const bool differ = !FileExists("CASE-PROBE");
  std::filesystem::remove("case-probe");
  return differ;
}

std::string Repeat(std::string_view text, int count) {
  std::string repeated;
  for (int i = 0; i < count; ++i) repeated += text;
  return repeated;
}

int RunErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunError& error) {
    return error.code;
  }
  return 0;
}

std::string DoorListBytes(const std::vector<DoorRecord>& records) {
  std::string bytes;
  for (const DoorRecord& record : records) {
    const RecordBytes raw = record.ToBytes();
    bytes.append(raw.begin(), raw.end());
  }
  return bytes;
}

std::vector<DoorRecord> DoorListWithNames(const std::vector<std::string>& names) {
  // The list always has its full length; `names` may hold at most kRecordCount entries, and
  // names[0] goes to door 1.
  std::vector<DoorRecord> records(kRecordCount, BlankDoorRecord());
  for (std::size_t i = 0; i < names.size(); ++i) records[i].DoorName = names[i];
  return records;
}

std::vector<DoorRecord> ReadDoorList(const std::string& path) {
  const std::string bytes = ReadFileBytes(path);
  std::vector<DoorRecord> records;
  // Stops at the last whole record: with 5 bytes after two records, the third pass fails the check
  // and the 5 bytes are left out.
  for (std::size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
    RecordBytes raw;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kRecordSize, raw.begin());
    records.push_back(DoorRecord::FromBytes(raw));
  }
  return records;
}

std::string DropFileBytes(std::string_view caller, std::string_view line_end) {
  std::string bytes = "COM1:";
  for (int line = 2; line <= 9; ++line) bytes += std::string(line_end) + std::to_string(line);
  return bytes + std::string(line_end) + std::string(caller) + std::string(line_end);
}

void WriteDropFile(const std::string& node_dir, std::string_view caller,
                   std::string_view line_end) {
  std::filesystem::create_directories(node_dir);
  WriteFileBytes(node_dir + "/DOOR.SYS", DropFileBytes(caller, line_end));
}

void MakeBoard(const Board& board) {
  WriteFileBytes("qtdrlist.dat", DoorListBytes(board.doors));
  WriteFileBytes("qtbull.ans", board.bulletin_template);
  WriteDropFile(board.node, board.caller);
}

std::string TestDataPath(const std::string& relative) {
  return std::string(DOORTALLY_TEST_DATA) + "/" + relative;
}

}  // namespace doortally::testing
