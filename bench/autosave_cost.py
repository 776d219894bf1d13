#!/usr/bin/env python3
"""The cost of keeping the position at every wait for the player: a story of about 512 KB
played in batch through a walkthrough, with --resume (a position written at each input) and
with --no-resume, alternately, several runs each. Prints the median wall time of each and the
difference per turn, which is to stay under 2 ms.
"""

import argparse
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
SHARED_DEFAULT = SOURCE.parent / "shared"
STORY = "games/jericho/anchor.z8"
WALKTHROUGH = "walkthroughs/anchor.txt"
GOAL_MS = 2.0


def play(tellmoor, story, lines, resume, state):
    arguments = [tellmoor, "--batch", "--seed", "1", "--resume" if resume else "--no-resume", story]
    environment = {"HOME": state, "XDG_STATE_HOME": state, "XDG_CONFIG_HOME": state, "PATH": "/usr/bin:/bin"}
    start = time.perf_counter()
    subprocess.run(arguments, input=lines, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   env=environment, check=False)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tellmoor", default=str(SOURCE / "build" / "tests" / "app" / "tellmoor"))
    parser.add_argument("--shared", default=str(SHARED_DEFAULT if SHARED_DEFAULT.exists() else Path("/work/shared")))
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--turns", type=int, default=300)
    options = parser.parse_args()
    corpus = Path(options.shared) / "corpus"
    story = corpus / STORY
    if not story.exists():
        sys.exit(f"no {story}: the corpus is needed")
    commands = (corpus / WALKTHROUGH).read_text().splitlines()[: options.turns]
    lines = ("\n".join(commands) + "\n").encode()
    times = {True: [], False: []}
    with tempfile.TemporaryDirectory() as state:
        for _ in range(options.runs):
            for resume in (True, False):
                # Each run starts from the beginning: no position from the run before.
                for kept in Path(state).glob("tellmoor/*"):
                    kept.unlink()
                times[resume].append(play(options.tellmoor, str(story), lines, resume, state))
    kept = statistics.median(times[True])
    plain = statistics.median(times[False])
    per_turn = (kept - plain) * 1000 / len(commands)
    print(f"{story.name} ({story.stat().st_size // 1024} KB), {len(commands)} turns, {options.runs} runs each")
    print(f"  with the position kept: {kept * 1000:.1f} ms, without: {plain * 1000:.1f} ms")
    print(f"  cost per turn: {per_turn:.3f} ms (goal under {GOAL_MS} ms)")
    return 0 if per_turn < GOAL_MS else 1


if __name__ == "__main__":
    sys.exit(main())
