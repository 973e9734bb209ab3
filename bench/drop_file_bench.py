#!/usr/bin/env python3
"""Measures plays whose drop file is huge: what it costs the node that reads
it, and whether another node's play has to wait for it.

  bench/drop_file_bench.py [path/to/doortally ...] [--runs N]

For each binary given (compare two builds in one run), on a copy of the
example board:
- a DOOR.SYS whose line 10 is 100 MB of letters: peak memory and time of
  the play;
- a DOOR.SYS whose line 10 never ends, 6 GiB of NULs (a sparse file, so it
  takes no disk): peak memory and time of the play;
- the same 6 GiB file read by node A while node B plays with a small
  DOOR.SYS, B started once A has read 64 MiB: B's wait and exit status, and
  whether both plays were counted.
Medians over the runs. Needs GNU time (/usr/bin/time) for the peak.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
BOARD = os.path.join(HERE, "..", "example", "board")
FIRST_NINE_LINES = b"".join(b"%d\r\n" % n for n in range(1, 10))
PLAYS_OFFSET = 26  # door 1's play counter in qtdrlist.dat


def plays_of_door_1(board):
    with open(os.path.join(board, "qtdrlist.dat"), "rb") as f:
        f.seek(PLAYS_OFFSET)
        return int.from_bytes(f.read(2), "little")


def make_board(root):
    board = os.path.join(root, "board")
    shutil.copytree(BOARD, board)
    for node in ("nodeA", "nodeB"):
        os.makedirs(os.path.join(board, node), exist_ok=True)
    with open(os.path.join(board, "nodeB", "DOOR.SYS"), "wb") as f:
        f.write(FIRST_NINE_LINES + b"node b caller\r\n")
    return board


def write_long_line(board, size):
    chunk = b"x" * (1 << 20)
    with open(os.path.join(board, "nodeA", "DOOR.SYS"), "wb") as f:
        f.write(FIRST_NINE_LINES)
        for _ in range(size // len(chunk)):
            f.write(chunk)
        f.write(b"\r\n")


def write_endless_line(board, size):
    path = os.path.join(board, "nodeA", "DOOR.SYS")
    with open(path, "wb") as f:
        f.write(FIRST_NINE_LINES)
    os.truncate(path, size)


def timed_play(binary, board, node):
    """Status, seconds and peak KiB of one play. GNU time reports the play's
    own peak; a Python parent would add its own memory to the child's."""
    start = time.monotonic()
    run = subprocess.run(["/usr/bin/time", "-f", "%M", binary, node, "1", "doors.ans"],
                         cwd=board, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True)
    return run.returncode, time.monotonic() - start, int(run.stderr.split()[-1])


def bytes_read(pid):
    try:
        with open("/proc/%d/io" % pid) as f:
            for line in f:
                if line.startswith("rchar:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def other_node_wait(binary, board):
    """B's wait and status while A reads the endless line, and the plays counted."""
    before = plays_of_door_1(board)
    reader = subprocess.Popen([binary, "nodeA", "1", "doors.ans"], cwd=board,
                              stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    for _ in range(4000):
        if bytes_read(reader.pid) > 64 << 20 or reader.poll() is not None:
            break
        time.sleep(0.005)
    status, seconds, _ = timed_play(binary, board, "nodeB")
    reader.wait()
    return seconds, status, plays_of_door_1(board) - before


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binaries", nargs="*",
                        default=[os.path.join(HERE, "..", "build", "doortally")])
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    root = tempfile.mkdtemp(prefix="doortally-dropbench-")
    try:
        for binary in args.binaries:
            binary = os.path.abspath(binary)
            board = make_board(tempfile.mkdtemp(dir=root))
            print(binary)
            write_long_line(board, 100_000_000)
            runs = [timed_play(binary, board, "nodeA") for _ in range(args.runs)]
            print("  100 MB line 10: peak %d KiB, %.3f s, status %s" % (
                statistics.median(r[2] for r in runs), statistics.median(r[1] for r in runs),
                sorted({r[0] for r in runs})))
            write_endless_line(board, 6 << 30)
            runs = [timed_play(binary, board, "nodeA") for _ in range(args.runs)]
            print("  6 GiB line 10 without an end: peak %d KiB, %.2f s, status %s" % (
                statistics.median(r[2] for r in runs), statistics.median(r[1] for r in runs),
                sorted({r[0] for r in runs})))
            runs = [other_node_wait(binary, board) for _ in range(args.runs)]
            print("  another node's play meanwhile: waits %.3f s, status %s, plays counted %s of 2"
                  % (statistics.median(r[0] for r in runs), sorted({r[1] for r in runs}),
                     sorted({r[2] for r in runs})))
    finally:
        shutil.rmtree(root)


if __name__ == "__main__":
    main()
