#!/usr/bin/env python3
"""Measures a play with the statistics set up: a history kept and two further
bulletins (the top 10 doors of the last 30 days, the last 20 plays), against
the floor program writing the same bytes (bench/floor_play.c: the history's
line appended, then the three bulletins each written, flushed and moved into
place), with the history at each of the given lengths.

  bench/statistics_bench.py [path/to/doortally] [--lines 0,1000000] [--loops N]

The play and the floor run in turn from one loop on one board, on disk;
medians, their ratio, and the median of each round's ratio, for each length. The history's lines are spread
over 400 days (bench/make_history.py), and the day's summary is made by a
play before the timing starts, as the first play of each day makes it.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import play_bench  # noqa: E402  (the board maker, the floor's build and the timer)

CONFIG = """[history]
file = qtplays.jsonl

[bulletin top10]
template = qttop10.ans
output = top10.ans
order = plays
rows = 10
days = 30

[bulletin last20]
template = qtlast20.ans
output = last20.ans
shows = plays
rows = 20
"""
OUTPUTS = ["out.ans", "top10.ans", "last20.ans"]


def make_board(directory, history_lines):
    subprocess.run([sys.executable, play_bench.MAKE_BOARD, directory, "--doors", "50",
                    "--rows", "25", "--bulletins"], check=True, stdout=subprocess.DEVNULL)
    config = os.path.join(directory, "doortally.ini")
    with open(config, "w") as out:
        out.write(CONFIG)
    os.chmod(config, 0o644)
    history = os.path.join(directory, "qtplays.jsonl")
    subprocess.run([sys.executable, os.path.join(HERE, "make_history.py"), history,
                    "--lines", str(history_lines)], check=True)


class StatisticsCommands(play_bench.Commands):
    """The play on a board with the statistics; the floor writes what it wrote."""

    def __init__(self, binary, floor, directory):
        super().__init__(binary, floor, directory)
        with open(os.path.join(directory, "qtplays.jsonl"), "rb") as history:
            history.seek(max(os.path.getsize(history.name) - 4096, 0))
            line = history.read().splitlines()[-1]  # the line of the play just made
        self.floor = [floor, "--append", str(len(line) + 1), "floor.jsonl"]
        for output in OUTPUTS:
            size = os.path.getsize(os.path.join(directory, output))
            self.floor += [str(size), output.replace(".ans", ".floor")]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary", nargs="?", default="build/doortally")
    parser.add_argument("--lines", default="0,1000000", help="history lengths (0,1000000)")
    parser.add_argument("--loops", type=int, default=200, help="rounds at each length (200)")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    with tempfile.TemporaryDirectory() as scratch:
        floor = play_bench.build_floor(scratch)
        for lines in [int(text) for text in args.lines.split(",")]:
            board = os.path.join(scratch, f"board-{lines}")
            make_board(board, lines)
            commands = StatisticsCommands(binary, floor, board)  # its first play makes the summary
            plays, floors = [], []
            for round_number in range(args.loops):
                pair = [("play", plays), ("floor", floors)]
                for what, times in pair if round_number % 2 == 0 else reversed(pair):
                    times.append(commands.time(getattr(commands, what)))
            play, floor_time = statistics.median(plays), statistics.median(floors)
            # Each round's play over its floor: the disk's moods fall on both.
            paired = statistics.median(p / f for p, f in zip(plays, floors))
            sizes = ", ".join(f"{name} {os.path.getsize(os.path.join(board, name))}"
                              for name in OUTPUTS)
            print(f"{lines:,} history lines ({sizes} bytes): play {play * 1e3:.2f} ms, "
                  f"floor {floor_time * 1e3:.2f} ms, play/floor {play / floor_time:.2f}, "
                  f"median of each round's play/floor {paired:.2f} (medians of {args.loops})")


if __name__ == "__main__":
    main()
