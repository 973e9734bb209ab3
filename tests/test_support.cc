/*
 * Runs the parts of a test that need a process of their own: a holder of a lock, the real binary,
 * or a private mount namespace. Each is forked, and its child leaves through exec or _exit, so the
 * test's own buffers and destructors do not run twice. A run of the binary goes from
 * StartDoorTallyBinary, which sets the child up from RunOptions, to WaitForDoorTally, which
 * collects its outputs and status. Pipes also serve as signals here: a reader sees the end only
 * when every copy of the write end is closed, so the order of the close calls matters.
 */
#include "test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "files/lock_file.h"
#include "files/run_error.h"

namespace doortally::testing {

LockHolder::LockHolder(const std::string& path, LockMode mode)
    : LockHolder([&] {
        // The lambda runs in the forked child, so only the child's copy of this static is filled.
        // Being static, it outlives the lambda and keeps the lock until the process ends.
        static std::optional<LockFile> file;  // kept by the child until it ends
        file.emplace(LockFile::Beside(FollowLinks(path), kLockSuffix));
        file->Lock(mode);
        return true;
      }) {}

// Two pipes join test and child: `ready` carries one byte, 1 for a lock held and 0 for one not
// had, and `release` carries none, its end alone telling the child to stop. The constructor blocks
// until the child answers or dies.
LockHolder::LockHolder(const std::function<bool()>& take) {
  int ready[2];
  int release[2];
  if (pipe(ready) != 0 || pipe(release) != 0) throw std::runtime_error("pipe failed");
  // Binaries that the test starts meanwhile must not keep the holder waiting.
  for (const int fd : {ready[0], ready[1], release[0], release[1]}) fcntl(fd, F_SETFD, FD_CLOEXEC);
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    // The child must drop its own copy of the write end, or its read of `release` would never see
    // the end.
    close(release[1]);
    char taken = 0;
    try {
      taken = take() ? 1 : 0;
      (void)!write(ready[1], &taken, 1);
      (void)!read(release[0], &taken, 1);  // the end of the test's holder
    } catch (const RunError&) {
      (void)!write(ready[1], &taken, 1);
    }
    _exit(0);
  }
  // With the parent's write end closed, a child that dies without answering makes the read below
  // return 0, so ready_ is false and the test does not hang.
  close(ready[1]);
  close(release[0]);
  release_fd_ = release[1];
  char taken = 0;
  ready_ = pid_ > 0 && read(ready[0], &taken, 1) == 1 && taken == 1;
  close(ready[0]);
}

LockHolder::~LockHolder() {
  // Closing comes first, since it is what lets the child end; waiting before it would block for
  // ever. Once waitpid returns, the child is gone and its lock with it.
  close(release_fd_);
  if (pid_ > 0) waitpid(pid_, nullptr, 0);
}

bool HaveProcLocks() { return access("/proc/locks", R_OK) == 0; }

bool WaitUntilSomeoneWaitsForALockOn(const std::string& path) {
  return WaitUntilWaitersOn(path, 1);
}

bool WaitUntilWaitersOn(const std::string& path, int waiters) {
  // The lock file may be made by the very run that is to wait.
  int steady = 0;
  // Looks up to 1000 times with 5 ms between looks, so it gives up after about 5 seconds.
  for (int tries = 0; tries < 1000; ++tries) {
    struct stat info;
    if (stat(LockFilePath(path, kLockSuffix).c_str(), &info) == 0) {
      // A line of /proc/locks names its file as major:minor:inode and then a space. The colon and
      // the space keep inode 12 from matching 112 or 123.
      const std::string inode = ":" + std::to_string(info.st_ino) + " ";
      const std::string locks = ReadFileBytes("/proc/locks");
      int seen = 0;
      // The kernel lists a waiter with "->" before its lock's line.
      for (std::size_t at = locks.find("->"); at != std::string::npos;
           at = locks.find("->", at + 1)) {
        const std::size_t end = locks.find('\n', at);
        if (locks.substr(at, end - at).find(inode) != std::string::npos) ++seen;
      }
      // Seen on three looks in a row: under load, one look was seen to
      // count a play as waiting before it had even asked for the lock.
      steady = seen >= waiters ? steady + 1 : 0;
      // For two waiters, looks that count 2, 1, 2, 2, 2 make `steady` 1, 0, 1, 2, 3, and only the
      // fifth returns true.
      if (steady == 3) return true;
    }
    usleep(5 * 1000);
  }
  return false;
}

std::string WhyNoOtherAccounts() {
  if (geteuid() != 0) return "other accounts need root to switch to them";
  if (access("/usr/bin/setpriv", X_OK) != 0) return "setpriv is not installed";
  return "";
}

RunOptions UnprivilegedRunIn(const std::string& dir) {
  const std::string copy = dir + "/doortally";
  std::filesystem::copy_file(DOORTALLY_BINARY, copy,
                             std::filesystem::copy_options::overwrite_existing);
  // The child checks that it may write and search its current folder, so `dir` is opened to
  // everyone and not just made readable.
  std::filesystem::permissions(dir, std::filesystem::perms::all);
  RunOptions options(RunAs::kUnprivileged);
  options.program = copy;
  return options;
}

std::vector<std::string> EmulatorWords() {
  // Splits at white space, so a word of the emulator's command line cannot itself contain a space.
  std::istringstream line(DOORTALLY_EMULATOR);
  return {std::istream_iterator<std::string>(line), std::istream_iterator<std::string>()};
}

RunOptions RunAsNode(const std::string& dir, uid_t uid) {
  RunOptions setup;
  setup.program = dir + "/doortally";
  // Several nodes share one copy; a later call leaves it alone, as another node may be running it.
  if (!FileExists(setup.program)) std::filesystem::copy_file(DOORTALLY_BINARY, setup.program);
  // The board's group is given only as a supplementary one. For uid 4001 the words are
  // --reuid=4001, --regid=4001 and --groups=4100.
  setup.program_prefix = {"/usr/bin/setpriv", "--reuid=" + std::to_string(uid),
                          "--regid=" + std::to_string(uid),
                          "--groups=" + std::to_string(kBoardGroup), "--"};
  return setup;
}

RunResult RunDoorTallyBinary(const std::vector<std::string>& arguments, const RunOptions& options) {
  return WaitForDoorTally(StartDoorTallyBinary(arguments, options));
}

RunningDoorTally StartDoorTallyBinary(const std::vector<std::string>& arguments,
                                      const RunOptions& options) {
  // Order of the command line: prefix, emulator, program, arguments. The prefix thus starts the
  // emulator, which starts the program.
  std::vector<std::string> words = options.program_prefix;
  if (!options.host_tool) {
    const std::vector<std::string> emulator = EmulatorWords();
    words.insert(words.end(), emulator.begin(), emulator.end());
  }
  const std::string program = options.program.empty() ? DOORTALLY_BINARY : options.program;
  words.push_back(program);
  words.insert(words.end(), arguments.begin(), arguments.end());
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  // A file, not a pipe: it is read once the run has ended, so a run that
  // says much there never waits on a reader.
  const int error_fd = memfd_create("doortally-stderr", MFD_CLOEXEC);
  if (error_fd < 0) throw std::runtime_error("memfd_create failed");
  const pid_t child = fork();
  if (child == 0) {
    const int null_fd = open("/dev/null", O_RDONLY);
    dup2(options.stdin_fd >= 0 ? options.stdin_fd : null_fd, STDIN_FILENO);
    // With a stdout_fd given, nothing is written to the pipe, and RunResult::output stays empty.
    dup2(options.stdout_fd >= 0 ? options.stdout_fd : pipe_fds[1], STDOUT_FILENO);
    // The copy made by dup2 does not inherit close-on-exec, so standard error stays open in the
    // program while error_fd itself is closed.
    dup2(error_fd, STDERR_FILENO);
    close(pipe_fds[0]);
    if (options.file_size_limit) {
      const struct rlimit limit = {*options.file_size_limit, *options.file_size_limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(kChildCannotDropPrivileges);
    }
    for (const std::string& variable : options.environment) {
      // Splits at the first '=', so "A=b=c" sets A to "b=c".
      const std::size_t equals = variable.find('=');
      if (equals == std::string::npos) {
        unsetenv(variable.c_str());
      } else {
        setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
      }
    }
    if (options.who == RunAs::kUnprivileged && geteuid() == 0) {
      // The user id goes last: once it is given up, the process may no longer change its groups.
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
        _exit(kChildCannotDropPrivileges);
      }
    }
    // Checked after the switch of account, so the answer is for the account that will run. A
    // distinct status tells an unreachable program or folder from a failure of the binary.
    if (access(words.front().c_str(), X_OK) != 0 || access(program.c_str(), X_OK) != 0 ||
        access(".", W_OK | X_OK) != 0) {
      _exit(kChildCannotReachProgram);
    }
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(argv.front(), argv.data());
    // Reached only when execv fails.
    _exit(127);
  }
  // Without this, the reader in WaitForDoorTally would hold a write end itself and never see the
  // end of the output.
  close(pipe_fds[1]);
  return {child, pipe_fds[0], error_fd};
}

void RunningDoorTally::CloseOutputs() const {
  close(output_fd);
  close(error_fd);
}

RunResult WaitForDoorTally(RunningDoorTally running) {
  RunResult result;
  char buffer[4096];
  ssize_t got;
  // The pipe is drained before the child is waited for: a run that fills it would block on its
  // write, and waiting first would never end.
  while ((got = read(running.output_fd, buffer, sizeof buffer)) > 0) {
    result.output.append(buffer, static_cast<std::size_t>(got));
  }
  close(running.output_fd);
  int status = 0;
  struct rusage usage {};
  wait4(running.pid, &status, 0, &usage);
  // The file offset is shared with the child and stands after what it wrote, so pread starts from
  // 0 explicitly.
  for (off_t at = 0; (got = pread(running.error_fd, buffer, sizeof buffer, at)) > 0; at += got) {
    result.error_output.append(buffer, static_cast<std::size_t>(got));
  }
  close(running.error_fd);
  // A run ended by signal 9 gives 137, as a shell reports it.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.peak_memory_kib = usage.ru_maxrss;
  return result;
}

std::string CapturedStdout(const std::function<void()>& action) {
  // Sends out what was buffered earlier, so that it does not end up in the capture.
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  FILE* capture = std::tmpfile();
  if (saved < 0 || capture == nullptr) throw std::runtime_error("cannot capture standard output");
  dup2(fileno(capture), STDOUT_FILENO);
  // Puts standard output back even when `action` throws. Its flush comes before dup2, so the last
  // buffered bytes still reach the capture file.
  struct Restore {
    int saved;
    ~Restore() {
      std::fflush(stdout);
      dup2(saved, STDOUT_FILENO);
      close(saved);
    }
  };
  {
    const Restore restore{saved};
    action();
  }
  std::string bytes;
  // The inner scope has ended, so everything is flushed; the shared offset stands at the end and
  // must go back to the start.
  std::rewind(capture);
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, capture)) > 0;) {
    bytes.append(buffer, got);
  }
  std::fclose(capture);
  return bytes;
}

int InPrivateMounts(const std::function<int()>& body) {
#if defined(__linux__)
  const pid_t child = fork();
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0) _exit(kCannotMount);
    // Mounts made here stay in this namespace only.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(kCannotMount);
    // `body` works on the child's copy of memory, so variables it sets and expectations that fail
    // in it are lost to the test: results must go through files or the status. Only the low 8 bits
    // of its value come back, and 77 would read as kCannotMount.
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
#else
  (void)body;
  return kCannotMount;  // private mount namespaces are Linux's
#endif
}

}  // namespace doortally::testing
