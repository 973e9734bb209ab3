#include "test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace doortally::testing {

ScopedTempDir::ScopedTempDir() {
  previous_ = std::filesystem::current_path().string();
  std::string pattern = (std::filesystem::temp_directory_path() / "doortally-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  std::filesystem::current_path(path_);
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  // Tests make files read-only; give the owner back write access to remove them.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadFileBytes(const std::string& path) {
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

std::string DoorListBytes(const std::vector<DoorRecord>& records) {
  std::string bytes;
  for (const DoorRecord& record : records) {
    const RecordBytes raw = record.ToBytes();
    bytes.append(raw.begin(), raw.end());
  }
  return bytes;
}

std::vector<DoorRecord> DoorListWithNames(const std::vector<std::string>& names) {
  std::vector<DoorRecord> records(kRecordCount, BlankDoorRecord());
  for (std::size_t i = 0; i < names.size(); ++i) records[i].DoorName = names[i];
  return records;
}

std::vector<DoorRecord> ReadDoorList(const std::string& path) {
  const std::string bytes = ReadFileBytes(path);
  std::vector<DoorRecord> records;
  for (std::size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
    RecordBytes raw;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kRecordSize, raw.begin());
    records.push_back(DoorRecord::FromBytes(raw));
  }
  return records;
}

RunOptions UnprivilegedRunIn(const std::string& dir) {
  const std::string copy = dir + "/doortally";
  std::filesystem::copy_file(DOORTALLY_BINARY, copy,
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(dir, std::filesystem::perms::all);
  RunOptions options(RunAs::kUnprivileged);
  options.program = copy;
  return options;
}

RunResult RunDoorTallyBinary(const std::vector<std::string>& arguments,
                             const RunOptions& options) {
  return WaitForDoorTally(StartDoorTallyBinary(arguments, options));
}

RunningDoorTally StartDoorTallyBinary(const std::vector<std::string>& arguments,
                                      const RunOptions& options) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = fork();
  if (child == 0) {
    const int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, STDIN_FILENO);
    dup2(pipe_fds[1], STDOUT_FILENO);
    dup2(pipe_fds[1], STDERR_FILENO);
    close(pipe_fds[0]);
    if (options.file_size_limit) {
      const struct rlimit limit = {*options.file_size_limit, *options.file_size_limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(kChildCannotDropPrivileges);
    }
    for (const std::string& variable : options.environment) {
      const std::size_t equals = variable.find('=');
      if (equals == std::string::npos) {
        unsetenv(variable.c_str());
      } else {
        setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
      }
    }
    if (options.who == RunAs::kUnprivileged && geteuid() == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
        _exit(kChildCannotDropPrivileges);
      }
    }
    std::vector<std::string> words = options.program_prefix;
    words.push_back(options.program.empty() ? std::string(DOORTALLY_BINARY) : options.program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    if (access(words.front().c_str(), X_OK) != 0 || access(".", W_OK | X_OK) != 0) {
      _exit(kChildCannotReachProgram);
    }
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(argv.front(), argv.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  return {child, pipe_fds[0]};
}

RunResult WaitForDoorTally(RunningDoorTally running) {
  RunResult result;
  char buffer[4096];
  ssize_t got;
  while ((got = read(running.output_fd, buffer, sizeof buffer)) > 0) {
    result.output.append(buffer, static_cast<std::size_t>(got));
  }
  close(running.output_fd);
  int status = 0;
  struct rusage usage {};
  wait4(running.pid, &status, 0, &usage);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.peak_memory_kib = usage.ru_maxrss;
  return result;
}

int InPrivateMounts(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0) _exit(kCannotMount);
    // Mounts made here stay in this namespace only.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(kCannotMount);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string TestDataPath(const std::string& relative) {
  return std::string(DOORTALLY_TEST_DATA) + "/" + relative;
}

}  // namespace doortally::testing
