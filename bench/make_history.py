#!/usr/bin/env python3
"""Writes a play history (JSON Lines, as DoorTally appends it) for the
benchmarks: LINES plays spread evenly over the DAYS local days that end
today, the last one a minute ago.

  bench/make_history.py PATH --lines N [--days D] [--doors N] [--callers N]

Doors and callers are drawn with a long tail (a few doors and callers take
most plays, as on a board), every tenth play is a short run not counted, and
most plays say their seconds. The same arguments give the same file.
"""
import argparse
import datetime
import json
import random


FIRST = ["JOHN", "MARY", "BOB", "SUSAN", "DAVE", "KAREN", "MIKE", "LINDA", "TOM", "ANNA",
         "STEVE", "JUDY", "PAUL", "NANCY", "MARK", "LISA", "GARY", "JOAN", "ERIC", "ROSE"]
LAST = ["SMITH", "JONES", "BROWN", "MILLER", "DAVIS", "WILSON", "MOORE", "TAYLOR", "WHITE",
        "HARRIS", "MARTIN", "THOMPSON", "GARCIA", "CLARK", "LEWIS", "WALKER", "YOUNG", "KING"]


def lines(count, days, doors, callers):
    rng = random.Random(17)
    now = datetime.datetime.now().astimezone().replace(microsecond=0)
    end = now - datetime.timedelta(minutes=1)
    start = end.replace(hour=0, minute=0, second=0) - datetime.timedelta(days=days - 1)
    span = (end - start).total_seconds()
    offset = now.strftime("%z")
    offset = offset[:3] + ":" + offset[3:]
    door_weights = [1 / (rank + 1) for rank in range(doors)]
    caller_weights = [1 / (rank + 1) ** 0.8 for rank in range(callers)]
    # Callers' names as boards store them, of the usual lengths.
    names = ["%s %s" % (FIRST[rank % len(FIRST)], LAST[rank // len(FIRST) % len(LAST)])
             for rank in range(callers)]
    door_draws = rng.choices(range(1, doors + 1), door_weights, k=count)
    caller_draws = rng.choices(range(callers), caller_weights, k=count)
    for index in range(count):
        time = start + datetime.timedelta(seconds=span * index / max(count - 1, 1))
        entry = {"time": time.strftime("%Y-%m-%dT%H:%M:%S") + offset,
                 "node": 1 + index % 8, "door": door_draws[index],
                 "name": "Door number %d" % door_draws[index],
                 "caller": names[caller_draws[index]]}
        if index % 7:
            entry["seconds"] = 30 + (index * 7919) % 3600
        entry["counted"] = index % 10 != 9
        yield json.dumps(entry, separators=(",", ":"), ensure_ascii=False) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("path")
    parser.add_argument("--lines", type=int, required=True)
    parser.add_argument("--days", type=int, default=400)
    parser.add_argument("--doors", type=int, default=50)
    parser.add_argument("--callers", type=int, default=300)
    args = parser.parse_args()
    with open(args.path, "w", encoding="utf-8") as out:
        batch = []
        for line in lines(args.lines, args.days, args.doors, args.callers):
            batch.append(line)
            if len(batch) == 10000:
                out.write("".join(batch))
                batch.clear()
        out.write("".join(batch))


if __name__ == "__main__":
    main()
