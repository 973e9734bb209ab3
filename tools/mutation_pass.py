#!/usr/bin/env python3
"""A mutation pass: how many one-line faults in the code does the suite catch?

Each mutant changes one line of a source file (a comparison turned round, a
condition's && made ||, a constant off by one, a statement dropped). The
mutant is built and the whole test binary is run against it; a failing or
hanging run kills the mutant, a mutant that does not compile is not counted.
What survives is either a fault the suite lets through or a change that is
equivalent (it cannot change what the program does); the report lists each
for a person to judge.

It works on scratch copies of the committed tree (HEAD of --repo), never on
a worktree, with one build tree per worker, so several run at once without
touching each other. It is a developer tool, not part of the test command:

    tools/mutation_pass.py --limit 200 --jobs 4 --minutes 25

A line that should never be mutated (logging, say) can be left out with
--skip REGEX. --list shows the mutants that would run, without running them.
"""

import argparse
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass
from pathlib import Path

# (pattern, replacement) pairs, each applied at one place of a line. Binary
# operators are matched with the blanks clang-format puts around them, so
# template brackets, -> and << are left alone.
OPERATORS = [
    (r" == ", " != "),
    (r" != ", " == "),
    (r" < ", " <= "),
    (r" <= ", " < "),
    (r" > ", " >= "),
    (r" >= ", " > "),
    (r" && ", " || "),
    (r" \|\| ", " && "),
    (r" \+ 1\b", " - 1"),
    (r" - 1\b", " + 1"),
    (r" \+ ", " - "),
    (r"\btrue\b", "false"),
    (r"\bfalse\b", "true"),
    (r"\+\+", "--"),
]
NUMBER = re.compile(r"(?<![\w.'])(\d+)(?![\w.'])")
# A statement line worth dropping: a call or an assignment, not a declaration
# (dropping those only breaks the build) and not a return.
STATEMENT = re.compile(r"^\s*(?!return\b|case\b|default\b|break\b|continue\b)"
                       r"[\w:.\->\[\]()*&]+(\(.*\)|\s*[-+*/|&]?=\s*.+);\s*$")


@dataclass(frozen=True)
class Mutant:
    path: str  # relative to the tree
    line: int  # 1-based
    before: str
    after: str

    def describe(self):
        return f"{self.path}:{self.line}: {self.before.strip()}  ->  {self.after.strip() or '(dropped)'}"


def code_lines(text):
    """(number, line) of the lines that hold code: no comments, no directives."""
    in_block = False
    for number, line in enumerate(text.splitlines(), 1):
        stripped = line.strip()
        if in_block:
            if "*/" in stripped:
                in_block = False
            continue
        if stripped.startswith("/*"):
            in_block = "*/" not in stripped
            continue
        if not stripped or stripped.startswith(("//", "#")):
            continue
        yield number, line


def without_strings(line):
    """The line with string and character literals blanked, for matching."""
    return re.sub(r'"(\\.|[^"\\])*"|\'(\\.|[^\'\\])*\'', lambda m: " " * len(m.group(0)), line)


def mutants_of(path, text, skip):
    found = []
    for number, line in code_lines(text):
        if skip and re.search(skip, line):
            continue
        code = without_strings(line.split("//")[0])
        for pattern, replacement in OPERATORS:
            for match in re.finditer(pattern, code):
                after = line[: match.start()] + replacement + line[match.end():]
                found.append(Mutant(path, number, line, after))
        for match in NUMBER.finditer(code):
            value = int(match.group(1))
            after = line[: match.start()] + str(value + 1) + line[match.end():]
            found.append(Mutant(path, number, line, after))
        if STATEMENT.match(code):
            found.append(Mutant(path, number, line, ""))
    return found


def run(command, cwd, timeout=None):
    return subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, errors="replace", timeout=timeout)


class Worker:
    """One scratch tree with its own build."""

    def __init__(self, root, index, repo, build_jobs):
        self.tree = Path(root) / f"tree{index}"
        archive = subprocess.run(["git", "-C", repo, "archive", "HEAD"], check=True,
                                 stdout=subprocess.PIPE).stdout
        self.tree.mkdir(parents=True)
        subprocess.run(["tar", "-x", "-C", str(self.tree)], input=archive, check=True)
        self.build = self.tree / "build"
        for step in (["cmake", "-S", ".", "-B", "build"],
                     ["cmake", "--build", "build", "-j", str(build_jobs)]):
            result = run(step, self.tree)
            if result.returncode != 0:
                raise SystemExit(f"the unmutated tree does not build:\n{result.stdout[-3000:]}")

    def suite(self, timeout):
        """'pass', 'fail' or 'hang', and the first failing tests."""
        try:
            result = run([str(self.build / "doortally_test"), "--gtest_fail_fast"],
                         self.build, timeout)
        except subprocess.TimeoutExpired:
            return "hang", []
        failed = sorted({line.split()[3] for line in result.stdout.splitlines()
                         if line.startswith("[  FAILED  ]") and len(line.split()) > 3
                         and "." in line.split()[3]})
        return ("pass" if result.returncode == 0 else "fail"), failed

    def try_mutant(self, mutant, timeout):
        source = self.tree / mutant.path
        original = source.read_text()
        lines = original.splitlines(keepends=True)
        ending = "\n" if lines[mutant.line - 1].endswith("\n") else ""
        lines[mutant.line - 1] = mutant.after + ending
        source.write_text("".join(lines))
        try:
            built = run(["cmake", "--build", "build", "-j", "1"], self.tree)
            if built.returncode != 0:
                return "no build", []
            outcome, failed = self.suite(timeout)
            return {"pass": "survived", "fail": "killed", "hang": "killed (hang)"}[outcome], failed
        finally:
            # Put back with a new time stamp, so the next build recompiles it.
            source.write_text(original)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--repo", default=str(Path(__file__).resolve().parent.parent),
                        help="repository whose HEAD is mutated (default: this one)")
    parser.add_argument("--files", nargs="*", help="source files, relative to the repository "
                        "(default: every src/**/*.cc but main.cc)")
    parser.add_argument("--limit", type=int, default=200, help="mutants to draw (default 200)")
    parser.add_argument("--seed", type=int, default=1, help="seed of the draw (default 1)")
    parser.add_argument("--jobs", type=int, default=4, help="trees built and run at once")
    parser.add_argument("--minutes", type=float, default=30,
                        help="start no mutant after this time (default 30)")
    parser.add_argument("--timeout", type=float, default=180,
                        help="seconds after which a test run counts as a hang (default 180)")
    parser.add_argument("--skip", help="leave out lines that match this regular expression")
    parser.add_argument("--list", action="store_true", help="show the drawn mutants only")
    parser.add_argument("--keep", action="store_true", help="keep the scratch trees")
    args = parser.parse_args()

    repo = Path(args.repo)
    files = args.files or sorted(str(p.relative_to(repo)) for p in (repo / "src").rglob("*.cc")
                                 if p.name != "main.cc")
    candidates = []
    for name in files:
        text = subprocess.run(["git", "-C", str(repo), "show", f"HEAD:{name}"], check=True,
                              stdout=subprocess.PIPE, text=True).stdout
        candidates += mutants_of(name, text, args.skip)
    drawn = random.Random(args.seed).sample(candidates, min(args.limit, len(candidates)))
    print(f"{len(candidates)} one-line mutants in {len(files)} files; {len(drawn)} drawn "
          f"(seed {args.seed})", flush=True)
    if args.list:
        for mutant in drawn:
            print(mutant.describe())
        return

    root = tempfile.mkdtemp(prefix="doortally-mutants-")
    # Beside the trees as beside a clone, for whatever reads ../shared.
    shared = repo.resolve().parent / "shared"
    if shared.exists():
        os.symlink(shared, Path(root) / "shared")
    deadline = time.monotonic() + args.minutes * 60
    print(f"scratch trees in {root}; building {args.jobs}", flush=True)
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        workers = list(pool.map(lambda i: Worker(root, i, str(repo), 4 // args.jobs or 1),
                                range(args.jobs)))
    free = list(workers)
    lock = threading.Lock()
    results = []

    def attempt(mutant):
        if time.monotonic() > deadline:
            return mutant, "not run (time)", []
        with lock:
            worker = free.pop()
        try:
            verdict, failed = worker.try_mutant(mutant, args.timeout)
        finally:
            with lock:
                free.append(worker)
        line = f"{verdict:14} {mutant.describe()}"
        if failed:
            line += f"   [{failed[0]}]"
        print(line, flush=True)
        return mutant, verdict, failed

    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(attempt, drawn))

    killed = sum(1 for _, verdict, _ in results if verdict.startswith("killed"))
    survived = [mutant for mutant, verdict, _ in results if verdict == "survived"]
    counted = killed + len(survived)
    print(f"\n{counted} mutants built and run: {killed} killed, {len(survived)} survived"
          + (f" ({100 * killed / counted:.0f} % killed)" if counted else ""))
    for verdict in ("no build", "not run (time)"):
        count = sum(1 for _, v, _ in results if v == verdict)
        if count:
            print(f"{count} {verdict}")
    if survived:
        print("\nSurvivors:")
        for mutant in sorted(survived, key=lambda m: (m.path, m.line)):
            print("  " + mutant.describe())
    if not args.keep:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
