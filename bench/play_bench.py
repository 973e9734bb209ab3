#!/usr/bin/env python3
"""Measures a play of DoorTally as a whole process, on scratch boards made by
example/make-board.

  bench/play_bench.py [path/to/doortally] [--loops N] [--runs N]
  bench/play_bench.py [path/to/doortally] --nodes N [--against OTHER]... [--runs N]

Prints, all from one run so that the figures compare:
- on disk and on a tmpfs, a full board (999 doors in use, a 25-row
  template): a play against the floor (bench/floor_play.c: read the two
  files, write as many bytes as the bulletin to a temporary file, fdatasync,
  rename: the least a durable play must do) and against
  `cat qtdrlist.dat qtbull.ans > out`, the three run in turn from one loop,
  medians of each run and their spread over the runs;
- instructions per play (callgrind; perf stat where the machine has
  counters), its system calls (strace -c -f) and its peak memory;
- a play with 1, 100 and 999 doors in use, the three boards in turn;
- plays per second, alone and with another node hammering the same door.

With --nodes, only plays per second with N nodes at once, on disk: each node
a shell loop of plays on its own drop file, the nodes on five doors of one
board and one bulletin. With --against (once or more), the other binaries are
measured in the same run, all taking turns round by round on boards of their
own, and the first binary's rate is given as a ratio to each of theirs.
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE_BOARD = os.path.join(HERE, "..", "example", "make-board")
FLOOR_SOURCE = os.path.join(HERE, "floor_play.c")


def make_board(directory, doors_in_use, rows=25):
    subprocess.run([sys.executable, MAKE_BOARD, directory, "--doors", str(doors_in_use),
                    "--rows", str(rows)], check=True)


def build_floor(directory):
    """The floor program, linked statically as doortally is (dynamically if
    this machine has no static C library)."""
    binary = os.path.join(directory, "floor_play")
    for extra in (["-static"], []):
        built = subprocess.run(["cc", "-O2", *extra, FLOOR_SOURCE, "-o", binary],
                               capture_output=True)
        if built.returncode == 0:
            return binary
    sys.exit("cannot build " + FLOOR_SOURCE + ":\n" + built.stderr.decode())


class Commands:
    def __init__(self, binary, floor, directory):
        self.directory = directory
        self.play = [binary, "node1", "1", "out.ans"]
        subprocess.run(self.play, cwd=directory, stdout=subprocess.DEVNULL, check=True)
        self.bulletin_bytes = os.path.getsize(os.path.join(directory, "out.ans"))
        self.floor = [floor, str(self.bulletin_bytes), "floor.ans"]
        self.cat = ["cat", "qtdrlist.dat", "qtbull.ans"]

    def time(self, command, output=None):
        start = time.perf_counter()
        if output is None:
            subprocess.run(command, cwd=self.directory, stdout=subprocess.DEVNULL, check=True)
        else:
            # cat's output goes to a file opened for each run, as the shell would.
            with open(os.path.join(self.directory, output), "wb") as out:
                subprocess.run(command, cwd=self.directory, stdout=out, check=True)
        return time.perf_counter() - start


def in_turn(boards, loops):
    """Medians of play, floor and cat on each board, all of them run in turn
    from one loop so that the machine's noise falls on every one alike. The
    order turns round from one round to the next: on disk, the flush of
    whichever comes after cat also writes out what cat left unwritten."""
    times = {(b, what): [] for b in range(len(boards)) for what in ("play", "floor", "cat")}
    order = ["play", "floor", "cat"]
    for round_number in range(loops):
        turn = round_number % len(order)
        for what in order[turn:] + order[:turn]:
            for b, commands in enumerate(boards):
                if what == "cat":
                    times[b, what].append(commands.time(commands.cat, output="out"))
                else:
                    times[b, what].append(commands.time(getattr(commands, what)))
    return {key: statistics.median(values) for key, values in times.items()}


def spread(values):
    return f"{statistics.median(values):.2f} (runs {min(values):.2f}-{max(values):.2f})"


def compare_full_board(place, commands, loops, runs):
    print(f"[{place}] 999 doors in use, 25-row template, a {commands.bulletin_bytes}-byte "
          f"bulletin; medians of {loops} plays, floors and cats in turn:")
    to_floor, to_cat = [], []
    for run in range(runs):
        medians = in_turn([commands], loops)
        play, floor, cat = medians[0, "play"], medians[0, "floor"], medians[0, "cat"]
        to_floor.append(play / floor)
        to_cat.append(play / cat)
        print(f"  run {run + 1}: play {play * 1e3:.2f} ms, floor {floor * 1e3:.2f} ms, "
              f"cat {cat * 1e3:.2f} ms; play/floor {play / floor:.2f}, play/cat {play / cat:.2f}")
    print(f"  play/floor {spread(to_floor)}; play/cat {spread(to_cat)}")


def callgrind_instructions(command, directory):
    if not shutil.which("valgrind"):
        return None
    run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                          *command], cwd=directory, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True, check=True)
    for line in run.stderr.splitlines():
        if "Collected :" in line:
            return int(line.split()[-1])
    return None


def perf_instructions(command, directory):
    if not shutil.which("perf"):
        return None
    run = subprocess.run(["perf", "stat", "-x", ",", "-e", "instructions:u", *command],
                         cwd=directory, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         text=True)
    for line in run.stderr.splitlines():
        fields = line.split(",")
        if len(fields) > 2 and fields[2].startswith("instructions") and fields[0].isdigit():
            return int(fields[0])
    return None  # no counters on this machine


def syscalls(command, directory):
    if not shutil.which("strace"):
        return None
    log = os.path.join(directory, "strace.txt")
    subprocess.run(["strace", "-f", "-c", "-o", log, *command],
                   cwd=directory, check=True, stdout=subprocess.DEVNULL)
    for line in open(log):
        if line.strip().endswith("total"):
            return int(line.split()[3])  # % time, seconds, usecs/call, calls
    return None


def peak_memory_kib(command, directory):
    # GNU time reports the play's own peak; a Python parent would add the
    # memory of the interpreter it forked from.
    if not os.path.exists("/usr/bin/time"):
        return None
    out = subprocess.run(["/usr/bin/time", "-f", "%M", *command],
                         cwd=directory, check=True, capture_output=True, text=True)
    return int(out.stderr.strip().splitlines()[-1])


def plays_per_second(commands, seconds=2.0, hammer=False):
    hammerer = None
    if hammer:
        hammerer = subprocess.Popen(
            ["sh", "-c", f"while :; do {commands.play[0]} node1 1 hammer.ans >/dev/null; done"],
            cwd=commands.directory, start_new_session=True)
    count = 0
    end = time.perf_counter() + seconds
    while time.perf_counter() < end:
        commands.time(commands.play)
        count += 1
    if hammerer:
        os.killpg(hammerer.pid, signal.SIGTERM)  # the loop and the play it runs
        hammerer.wait()
        time.sleep(0.1)
    return count / seconds


def node_plays_per_second(binary, board, nodes, plays_per_node):
    """All nodes started at once, each playing `plays_per_node` times; the
    plays of all of them over the time until the last one is done."""
    loop = (f'i=0; while [ $i -lt {plays_per_node} ]; do '
            f'"$0" "$1" "$2" doors.ans >/dev/null || exit 1; i=$((i+1)); done')
    start = time.perf_counter()
    running = [subprocess.Popen(["sh", "-c", loop, binary, f"node{n}", str(1 + n % 5)],
                                cwd=board) for n in range(nodes)]
    if any(node.wait() != 0 for node in running):
        sys.exit("a play failed")
    return nodes * plays_per_node / (time.perf_counter() - start)


def compare_nodes(binaries, nodes, runs, plays_per_node=200):
    with tempfile.TemporaryDirectory(prefix="doortally-bench-") as scratch:
        boards = []
        for b, binary in enumerate(binaries):
            board = os.path.join(scratch, f"board{b}")
            make_board(board, 999)
            for n in (n for n in range(nodes) if n != 1):
                shutil.copytree(os.path.join(board, "node1"), os.path.join(board, f"node{n}"),
                                dirs_exist_ok=True)
            subprocess.run([binary, "node0", "1", "doors.ans"], cwd=board,
                           stdout=subprocess.DEVNULL, check=True)
            boards.append(board)
        rates = {binary: [] for binary in binaries}
        for run in range(runs):
            # Turns round from one round to the next, as in_turn does.
            order = list(range(len(binaries)))
            order = order[run % len(order):] + order[:run % len(order)]
            for b in order:
                rates[binaries[b]].append(
                    node_plays_per_second(binaries[b], boards[b], nodes, plays_per_node))
        for binary in binaries:
            print(f"plays per second, {nodes} nodes (disk), {binary}: "
                  f"{spread(rates[binary])} over {runs} rounds")
        first = statistics.median(rates[binaries[0]])
        for other in binaries[1:]:
            print(f"  {binaries[0]} / {other}: {first / statistics.median(rates[other]):.3f}")


def places():
    """Where to measure: the temporary folder's disk and, if there is one, a
    tmpfs, where the bulletin's flush to disk costs nothing."""
    found = [("disk", tempfile.gettempdir())]
    if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK):
        found.append(("tmpfs", "/dev/shm"))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary", nargs="?", default="build/doortally")
    parser.add_argument("--loops", type=int, default=400, help="rounds of each run (400)")
    parser.add_argument("--runs", type=int, default=3, help="runs of the comparison (3)")
    parser.add_argument("--nodes", type=int, help="plays per second with this many nodes only")
    parser.add_argument("--against", action="append", default=[],
                        help="with --nodes: another binary, measured in turn (repeatable)")
    options = parser.parse_args()
    binary = os.path.abspath(options.binary)
    if options.nodes:
        others = [os.path.abspath(other) for other in options.against]
        compare_nodes([binary, *others], options.nodes, options.runs)
        return
    print(f"binary: {binary}")
    with tempfile.TemporaryDirectory(prefix="doortally-bench-") as scratch:
        floor = build_floor(scratch)
        for place, parent in places():
            with tempfile.TemporaryDirectory(prefix="doortally-bench-", dir=parent) as board:
                make_board(board, 999)
                compare_full_board(place, Commands(binary, floor, board), options.loops,
                                   options.runs)

        board = os.path.join(scratch, "full")
        make_board(board, 999)
        commands = Commands(binary, floor, board)
        for name, count in (("callgrind", callgrind_instructions),
                            ("perf stat", perf_instructions)):
            play, least = count(commands.play, board), count(commands.floor, board)
            if play is not None:
                print(f"instructions per play ({name}): {play / 1e6:.2f} M "
                      f"(the floor: {least / 1e6:.2f} M)")
        print(f"system calls of one play (strace -c -f): {syscalls(commands.play, board)}")
        memory = peak_memory_kib(commands.play, board)
        if memory is not None:
            print(f"peak memory of one play: {memory / 1024:.1f} MiB")

        by_doors = []
        for doors in (1, 100, 999):
            folder = os.path.join(scratch, f"doors{doors}")
            make_board(folder, doors)
            by_doors.append(Commands(binary, floor, folder))
        medians = in_turn(by_doors, options.loops)
        for b, doors in enumerate((1, 100, 999)):
            instructions = callgrind_instructions(by_doors[b].play, by_doors[b].directory)
            counted = f", {instructions / 1e6:.2f} M instructions" if instructions else ""
            print(f"play with {doors:3d} doors in use (disk): {medians[b, 'play'] * 1e3:.2f} ms "
                  f"median (floor {medians[b, 'floor'] * 1e3:.2f} ms){counted}")

        print(f"plays per second, alone: {plays_per_second(commands):.0f}")
        print(f"plays per second, another node hammering the same door: "
              f"{plays_per_second(commands, hammer=True):.0f}")


if __name__ == "__main__":
    main()
