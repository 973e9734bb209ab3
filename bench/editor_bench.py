#!/usr/bin/env python3
"""What `doortally /E` sends to a real terminal, and how soon.

Runs the binary on a pseudo-terminal of 80 x 25 (TERM=xterm-256color) in a
scratch directory, many times, and prints the medians of:

  - the bytes of the first frame (everything written until the output goes
    quiet: the switch to the alternate screen and the whole editor screen);
  - the bytes written for one Down key within the view (the highlight moves
    from door 1 to door 2 and the number field changes);
  - the time from the spawn of the process to the last byte of the first
    frame, with an existing door list and with a new one (created, flushed to
    disk and moved into place first);
  - the time from the Down key to the last byte it caused.

A burst is over when no byte has come for --idle milliseconds; its time is
that of its last byte, so the idle wait is not counted. Python standard
library only.

    python3 bench/editor_bench.py [--binary build/doortally] [--runs 50]
"""

import argparse
import fcntl
import os
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

COLUMNS, ROWS = 80, 25
RECORD_SIZE, RECORD_COUNT = 59, 999
DOWN = b"\x1b[B"
ESC = b"\x1b"


def blank_door_list():
    """999 free slots: "EMPTY" and 16 blanks, length 21, the rest zero."""
    record = bytearray(RECORD_SIZE)
    name = b"EMPTY" + b" " * 16
    record[0] = len(name)
    record[1 : 1 + len(name)] = name
    return bytes(record) * RECORD_COUNT


class Run:
    """One editor process on its own pseudo-terminal."""

    def __init__(self, binary, directory):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        env = dict(os.environ, TERM="xterm-256color")
        self.spawned = time.perf_counter()
        self.process = subprocess.Popen(
            [binary, "/E"], stdin=slave, stdout=slave, stderr=slave,
            cwd=directory, env=env, start_new_session=True)
        os.close(slave)

    def burst(self, idle, until=b"", limit=10.0):
        """Bytes until the output holds `until` and then is quiet for `idle`
        seconds; and the time of the last byte (None when nothing came)."""
        data, last = b"", None
        deadline = time.perf_counter() + limit
        while time.perf_counter() < deadline:
            ready, _, _ = select.select([self.master], [], [], idle)
            if not ready:
                if data and until in data:
                    break
                continue
            try:
                chunk = os.read(self.master, 65536)
            except OSError:  # EIO: the process closed the terminal
                break
            if not chunk:
                break
            data += chunk
            last = time.perf_counter()
        return data, last

    def type(self, keys):
        sent = time.perf_counter()
        os.write(self.master, keys)
        return sent

    def finish(self, idle):
        self.type(ESC)
        while self.burst(idle)[0]:
            pass
        status = self.process.wait(timeout=10)
        os.close(self.master)
        return status


def measure(binary, idle, new_list):
    directory = tempfile.mkdtemp(prefix="doortally-bench-")
    try:
        if not new_list:
            with open(os.path.join(directory, "qtdrlist.dat"), "wb") as f:
                f.write(blank_door_list())
        run = Run(binary, directory)
        # The screen switch comes before the list is loaded (or created and
        # flushed), the frame after it: the burst lasts until the frame came.
        frame, frame_end = run.burst(idle, until=b"GAME NUM:")
        if b"GAME NUM:" not in frame or b"001" not in frame:
            raise SystemExit("no editor screen came: %r" % frame[:200])
        sent = run.type(DOWN)
        down, down_end = run.burst(idle)
        # Only the changed digit of 001 -> 002 need be sent, and the two names.
        if b"2" not in down or down.count(b"EMPTY") != 2:
            raise SystemExit("the Down key did not move to door 2: %r" % down)
        status = run.finish(idle)
        if status != 0:
            raise SystemExit("the editor ended with status %d" % status)
        return {
            "frame_bytes": len(frame),
            "down_bytes": len(down),
            "first_frame_ms": (frame_end - run.spawned) * 1000.0,
            "down_ms": (down_end - sent) * 1000.0,
        }
    finally:
        shutil.rmtree(directory, ignore_errors=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--binary", default=os.path.join(here, "..", "build", "doortally"))
    parser.add_argument("--runs", type=int, default=50, help="runs with an existing list")
    parser.add_argument("--new-list-runs", type=int, default=10,
                        help="runs that create the list (each flushes it to disk)")
    parser.add_argument("--idle", type=float, default=50.0, help="quiet time ending a burst, ms")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    if not os.access(binary, os.X_OK):
        raise SystemExit("no binary at %s (build it first, or pass --binary)" % binary)
    idle = args.idle / 1000.0

    existing = [measure(binary, idle, False) for _ in range(args.runs)]
    created = [measure(binary, idle, True) for _ in range(args.new_list_runs)]

    def row(label, samples, key, unit, target=""):
        values = [s[key] for s in samples]
        fmt = "%8.0f" if unit == "bytes" else "%8.2f"
        cells = [fmt % statistics.median(values), fmt % min(values), fmt % max(values)]
        print("%-44s %-5s %s %s %s  %s" % (label, unit, *cells, target))

    print("doortally /E on a %dx%d pty, TERM=xterm-256color: %d runs (%d with a new list), "
          "bursts end after %.0f ms quiet" % (COLUMNS, ROWS, args.runs, args.new_list_runs,
                                              args.idle))
    print("%-44s %-5s %8s %8s %8s  %s" % ("measure", "unit", "median", "min", "max", "target"))
    row("first frame, bytes written", existing, "frame_bytes", "bytes")
    row("one Down key within the view, bytes written", existing, "down_bytes", "bytes", "<= 200")
    row("start to first frame complete, existing list", existing, "first_frame_ms", "ms", "<= 20")
    row("start to first frame complete, new list", created, "first_frame_ms", "ms")
    row("Down key to its last byte", existing, "down_ms", "ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
