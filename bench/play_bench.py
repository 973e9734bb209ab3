#!/usr/bin/env python3
"""Measures a play of DoorTally as a whole process, on a scratch board.

  bench/play_bench.py [path/to/doortally]

Prints, all from one run so that the figures compare: a play against
`cat qtdrlist.dat qtbull.ans > out` (medians of the two run in turn), on
disk and on a tmpfs, the system calls of one play (strace -c -f), its
peak memory, the cost against the number of doors in use, and plays per
second with and without another node hammering the same door.
"""
import os
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time

BINARY = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/doortally")
ROW = ("\x1b[1;36m\xb3\x1b[0m 000 \x1b[1;33mAAAAAAAAAAAAAAAAAAAAAAAAA\x1b[0m TTTTTT "
       "DDDDDDDD PPPPPPPPPPPPPPPPPPPPPP \x1b[1;36m\xb3\x1b[0m")


def record(name, played=0, player=""):
    name = name.encode("cp437")[:25]
    player = player.encode("cp437")[:22]
    return (bytes([len(name)]) + name.ljust(25, b"\0") +
            struct.pack("<HHHHH", played, 2026, 12, 22, 2) +
            bytes([len(player)]) + player.ljust(22, b"\0"))


def make_board(directory, doors_in_use, rows=25):
    blank = record("EMPTY".ljust(21))
    with open(os.path.join(directory, "qtdrlist.dat"), "wb") as f:
        for door in range(1, 1000):
            f.write(record(f"DOOR NUMBER {door}".ljust(21), door, "SOME CALLER")
                    if door <= doors_in_use else blank)
    with open(os.path.join(directory, "qtbull.ans"), "wb") as f:
        lines = ["\x1b[2J\x1b[1;37m\xda" + "\xc4" * 78 + "\xbf\x1b[0m"]
        lines += [ROW] * rows
        lines += ["\x1b[1;37m\xc0" + "\xc4" * 78 + "\xd9\x1b[0m"]
        f.write(("\r\n".join(lines) + "\r\n").encode("latin-1"))
    node = os.path.join(directory, "node1")
    os.makedirs(node, exist_ok=True)
    with open(os.path.join(node, "DOOR.SYS"), "w") as f:
        f.write("COM1:\n" + "x\n" * 8 + "Night Owl\n")


def play(directory):
    return subprocess.run([BINARY, "node1", "1", "out.ans"], cwd=directory,
                          stdout=subprocess.DEVNULL, check=True)


def median_seconds(command, directory, runs=200):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, cwd=directory, check=True, stdout=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def compare_with_cat(directory, runs=400):
    """Medians of a play and of cat, the two run in turn from one loop so that
    the machine's noise falls on both alike. Both start the same way; cat's
    output goes to a file opened for each run, as the shell would."""
    play_cmd = [BINARY, "node1", "1", "out.ans"]
    cat_cmd = ["cat", "qtdrlist.dat", "qtbull.ans"]
    play_times, cat_times = [], []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(play_cmd, cwd=directory, stdout=subprocess.DEVNULL, check=True)
        play_times.append(time.perf_counter() - start)
        start = time.perf_counter()
        with open(os.path.join(directory, "out"), "wb") as out:
            subprocess.run(cat_cmd, cwd=directory, stdout=out, check=True)
        cat_times.append(time.perf_counter() - start)
    return statistics.median(play_times), statistics.median(cat_times), f"{runs} runs each"


def syscalls(directory):
    if not shutil.which("strace"):
        return None
    log = os.path.join(directory, "strace.txt")
    subprocess.run(["strace", "-f", "-c", "-o", log, BINARY, "node1", "1", "out.ans"],
                   cwd=directory, check=True, stdout=subprocess.DEVNULL)
    for line in open(log):
        if line.strip().endswith("total"):
            return int(line.split()[3])  # % time, seconds, usecs/call, calls
    return None


def peak_memory_kib(directory):
    # GNU time reports the play's own peak; a Python parent would add the
    # memory of the interpreter it forked from.
    if not os.path.exists("/usr/bin/time"):
        return None
    out = subprocess.run(["/usr/bin/time", "-f", "%M", BINARY, "node1", "1", "out.ans"],
                         cwd=directory, check=True, capture_output=True, text=True)
    return int(out.stderr.strip().splitlines()[-1])


def plays_per_second(directory, seconds=2.0, hammer=False):
    hammerer = None
    if hammer:
        hammerer = subprocess.Popen(
            ["sh", "-c", f"while :; do {BINARY} node1 1 hammer.ans >/dev/null; done"],
            cwd=directory, start_new_session=True)
    count = 0
    end = time.perf_counter() + seconds
    while time.perf_counter() < end:
        play(directory)
        count += 1
    if hammerer:
        os.killpg(hammerer.pid, signal.SIGTERM)  # the loop and the play it runs
        hammerer.wait()
        time.sleep(0.1)
    return count / seconds


def boards():
    """Where to measure: the temporary folder's disk and, if there is one, a
    tmpfs, where the bulletin's flush to disk costs nothing."""
    places = [("disk", tempfile.gettempdir())]
    if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK):
        places.append(("tmpfs", "/dev/shm"))
    return places


def main():
    print(f"binary: {BINARY}")
    for place, parent in boards():
        with tempfile.TemporaryDirectory(prefix="doortally-bench-", dir=parent) as board:
            make_board(board, 999)
            play(board)
            play_s, cat_s, how = compare_with_cat(board)
            print(f"[{place}] play, 999 doors, 25-row template: {play_s * 1e3:.2f} ms median "
                  f"({how}); cat qtdrlist.dat qtbull.ans > out: {cat_s * 1e3:.2f} ms; "
                  f"ratio {play_s / cat_s:.2f}")
    with tempfile.TemporaryDirectory(prefix="doortally-bench-") as board:
        make_board(board, 999)
        play(board)
        print(f"system calls of one play (strace -c -f): {syscalls(board)}")
        memory = peak_memory_kib(board)
        if memory is not None:
            print(f"peak memory of one play: {memory / 1024:.1f} MiB")
        print(f"plays per second, alone: {plays_per_second(board):.0f}")
        print(f"plays per second, another node hammering the same door: "
              f"{plays_per_second(board, hammer=True):.0f}")
    for doors in (1, 100, 999):
        with tempfile.TemporaryDirectory(prefix="doortally-bench-") as board:
            make_board(board, doors)
            play(board)
            seconds = median_seconds([BINARY, "node1", "1", "out.ans"], board)
            print(f"play with {doors:3d} doors in use: {seconds * 1e3:.2f} ms median")


if __name__ == "__main__":
    main()
