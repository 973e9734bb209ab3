#!/usr/bin/env python3
"""Measures the play history's readers, ReadPeriodStats (30 days and all
time, in one read) and ReadRecentPlays (the latest 20), at 0 and 1,000,000
history lines over 400 days (or the sizes --lines gives), all in one run so
that the figures compare.

  bench/history_stats_bench.py [--build build] [--loops N] [--lines N,N...]
                               [--doors N] [--callers N]

The driver (bench/history_stats_bench.cc) is compiled here against the build
folder's library, so configure and build first. The histories are made by
bench/make_history.py in a scratch folder (by default 50 doors and 300
callers, a long tail of both, every tenth run not counted), plus 60 plays of today
appended after the summary for the case of a summary with a tail. Prints
the median of each case in milliseconds, with the range of the middle half.

A read with a summary costs what the summary holds: a door and caller pair
for each pair that played in a period, which grows with the board's doors
and callers, not with the history's lines.
"""
import argparse
import datetime
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..")
MAKE_HISTORY = os.path.join(HERE, "make_history.py")


def build_driver(build, directory):
    binary = os.path.join(directory, "history_stats_bench")
    library = os.path.join(build, "libdoortally_core.a")
    if not os.path.exists(library):
        sys.exit("no " + library + ": build DoorTally first")
    # With the definitions the library is built with, so that both agree on
    # off_t and time_t.
    subprocess.run(["c++", "-O2", "-std=c++20", "-D_FILE_OFFSET_BITS=64", "-D_TIME_BITS=64",
                    "-I", os.path.join(ROOT, "src"),
                    os.path.join(HERE, "history_stats_bench.cc"), library, "-lacl", "-linih",
                    "-o", binary], check=True)
    return binary


def times(driver, history, mode, loops):
    today = datetime.date.today()
    yesterday = today - datetime.timedelta(days=1)
    run = subprocess.run([driver, history, today.isoformat(), yesterday.isoformat(), mode,
                          str(loops)], check=True, capture_output=True, text=True)
    return [float(line) / 1000 for line in run.stdout.split()]


def figure(values):
    quartiles = statistics.quantiles(values, n=4) if len(values) > 1 else values * 3
    return "%9.3f ms  (%.3f-%.3f)" % (statistics.median(values), quartiles[0], quartiles[2])


def append_today(history, count):
    now = datetime.datetime.now().astimezone().replace(microsecond=0)
    offset = now.strftime("%z")
    with open(history, "a", encoding="utf-8") as out:
        for index in range(count):
            out.write('{"time":"%s%s:%s","node":1,"door":%d,"name":"Door number %d",'
                      '"caller":"JOHN SMITH","seconds":60,"counted":true}\n'
                      % (now.strftime("%Y-%m-%dT%H:%M:%S"), offset[:3], offset[3:],
                         1 + index % 50, 1 + index % 50))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--loops", type=int, default=50)
    parser.add_argument("--lines", default="0,1000000",
                        help="the history sizes, in lines, comma-separated")
    parser.add_argument("--doors", type=int, default=50)
    parser.add_argument("--callers", type=int, default=300)
    args = parser.parse_args()
    scratch = tempfile.mkdtemp(prefix="doortally-statsbench-")
    try:
        driver = build_driver(os.path.abspath(args.build), scratch)
        # The whole-history reads take seconds at a million lines: fewer of them.
        slow_loops = max(3, args.loops // 10)
        for lines in (int(size) for size in args.lines.split(",")):
            history = os.path.join(scratch, "qtplays.jsonl")
            for leftover in (history, history + ".sum"):
                if os.path.exists(leftover):
                    os.unlink(leftover)
            subprocess.run([sys.executable, MAKE_HISTORY, history, "--lines", str(lines),
                            "--doors", str(args.doors), "--callers", str(args.callers)],
                           check=True)
            size = os.path.getsize(history)
            print("%d lines (%.1f MB):" % (lines, size / 1e6))
            cases = [("ReadPeriodStats, summary of today", "same-day", args.loops),
                     ("ReadPeriodStats, 30 days, no callers", "doors", args.loops),
                     ("ReadPeriodStats, summary of yesterday", "new-day", slow_loops),
                     ("ReadPeriodStats, no summary", "no-summary", slow_loops),
                     ("ReadRecentPlays(20)", "recent", args.loops)]
            for name, mode, loops in cases:
                print("  %-48s %s" % (name, figure(times(driver, history, mode, loops))))
            summary = history + ".sum"
            if os.path.exists(summary):
                print("  %-48s %9.1f KB" % ("summary", os.path.getsize(summary) / 1e3))
            # Fewer bytes than bring the summary up to the end, so each read
            # takes them on top of it.
            times(driver, history, "same-day", 1)
            append_today(history, 60)
            print("  %-48s %s" % ("ReadPeriodStats, summary of today + 60 lines",
                                  figure(times(driver, history, "same-day", args.loops))))
    finally:
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
