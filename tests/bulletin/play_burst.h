// Plays on many nodes at the same moment, through the real binary: each
// node's run waits for one start signal, so they all meet at the list's lock
// and the bulletins' turns.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

namespace doortally::testing {

// Runs a play on nodes 1 to `nodes` at once (drop files in "node1" and on,
// the door `door_of(node)`, the bulletin `bulletin_of(node)`) and waits for
// all; true when every one ended with status 0.
inline bool PlayBurst(int nodes, const std::function<int(int)>& door_of,
                      const std::function<std::string(int)>& bulletin_of) {
  int start[2];
  if (pipe(start) != 0) return false;
  std::vector<pid_t> running;
  for (int node = 1; node <= nodes; ++node) {
    const pid_t pid = fork();
    if (pid == 0) {
      close(start[1]);
      char go;
      (void)!read(start[0], &go, 1);  // all start together
      const RunResult run = RunDoorTallyBinary(
          {"node" + std::to_string(node), std::to_string(door_of(node)), bulletin_of(node)});
      // A failed play says why, so that a burst that fails now and then can
      // be told apart from one that always does.
      if (run.status != 0) {
        std::fprintf(stderr, "node%d's play ended with status %d: %s\n", node, run.status,
                     run.error_output.c_str());
      }
      _exit(run.status == 0 ? 0 : 1);
    }
    running.push_back(pid);
  }
  close(start[0]);
  close(start[1]);
  bool all_played = true;
  for (const pid_t pid : running) {
    int status = 0;
    waitpid(pid, &status, 0);
    all_played = all_played && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  return all_played;
}

}  // namespace doortally::testing
