#!/usr/bin/env python3
"""Builds Tellmoor in Release and times it on the benchmark stories, the longest corpus
walkthroughs and the longest won ones, through the batch front end.

For each workload it prints the median wall time of several runs and the peak memory of one
more, and checks that every run printed the right checksum (or, for a walkthrough, its
winning text). A list that does not win is played under several seeds in turn, as the peers
draw their random numbers afresh in each run: how far such a game gets, and so how much it
computes, depends on the draws. Each seed must print the same text in every run.
With --peers, fizmo-console and zvm run in the same loop, alternating with Tellmoor, and the
ratio Tellmoor / peer is printed for each workload (the median of the ratios of each pair).
With --callgrind, it also counts host instructions per Z-instruction under callgrind.
"""

import argparse
import csv
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
SHARED_DEFAULT = SOURCE.parent / "shared"
ZBENCH_CHECKSUMS = {"zbench.z5": "442416119", "zbench.z8": "442416119", "zbench.z3": "534015782"}
# The stories that --callgrind counts, all at ROUNDS=10: name, Inform's version switch, the
# kernel mask (None: all kernels), the checksum, and the Z-instructions that the story runs.
# zbench.z5's count is the one the benchmark's README gives; the others were counted by a
# build of ours that counts the instructions it dispatches (which gives 3,171,924 for z5).
CALLGRIND_ROUNDS = 10
CALLGRIND_STORIES = [
    ("zbench.z5", "-v5", None, "1267305383", 3_176_800),
    ("zbench.z3", "-v3", None, "1222616010", 2_867_449),
    ("zbench.z8", "-v8", None, "1267305383", 3_171_924),
    ("calls kernel (z5)", "-v5", 2, "1064605208", 355_416),
    ("print kernel (z5)", "-v5", 32, "1189207924", 371_468),
]
LONGEST_WALKTHROUGHS = 3
TIME = "/usr/bin/time"  # GNU time

PEERS = {
    "fizmo": lambda story: ["/usr/games/fizmo-console", story],
    "zvm": lambda story: ["zvm", story],
}


class Workload:
    def __init__(self, name, story, commands=None, seeds=(None,), expect=None):
        self.name = name
        self.story = story
        self.commands = commands  # a file fed to standard input, or None for no input
        self.seeds = seeds  # run n plays under seeds[n % len(seeds)]; None: no --seed
        self.expect = expect  # text that Tellmoor's output must hold

    def tellmoor_command(self, binary, seed):
        seed = ["--seed", seed] if seed else []
        return [str(binary), "--batch", *seed, str(self.story)]


def run_once(command, stdin_path, capture):
    """Runs a command; returns (seconds, its output or None). The program is started directly,
    so that the time holds nothing but its own start, run and exit."""
    with open(stdin_path or os.devnull, "rb") as stdin:
        start = time.perf_counter()
        done = subprocess.run(list(map(str, command)), stdin=stdin,
                              stdout=subprocess.PIPE if capture else subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        seconds = time.perf_counter() - start
    return seconds, done.stdout.decode("latin-1") if capture else None


def peak_memory(command, stdin_path):
    """The peak resident size in KiB of one run, as GNU time reports it: a child of this script
    would count the script's own memory, which it holds until it starts the program."""
    with tempfile.NamedTemporaryFile() as peak, open(stdin_path or os.devnull, "rb") as stdin:
        subprocess.run([TIME, "-f", "%M", "-o", peak.name, *map(str, command)], stdin=stdin,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return int(Path(peak.name).read_text().split()[-1])


def squeezed(text):
    return " ".join(text.split())


def build(build_dir):
    subprocess.run(["cmake", "-S", SOURCE, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    "-DTELLMOOR_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["ninja", "-C", build_dir, "tellmoor"], check=True, stdout=subprocess.DEVNULL)
    return Path(build_dir) / "app" / "tellmoor"


def table_rows(path):
    lines = [line for line in path.read_text().splitlines() if line and not line.startswith("#")]
    return list(csv.DictReader(lines, delimiter="\t"))


def command_count(corpus, list_file):
    return len((corpus / list_file).read_text().splitlines())


def longest_won_walkthroughs(shared, count):
    """The won games with the longest command lists, from the acceptance tests' table: each run
    must show the win."""
    corpus = shared / "corpus"
    rows = table_rows(SOURCE / "tests" / "acceptance" / "won_games.tsv")
    rows.sort(key=lambda row: -command_count(corpus, row["list"]))
    return [Workload(row["rom"], corpus / row["story"], corpus / row["list"], (row["seed"],), row["ending"])
            for row in rows[:count]]


def longest_walkthroughs(shared, count, seeds):
    """The corpus's longest command lists, won or not, each played with its checked list; a game
    that is not won is played under the given number of seeds in turn."""
    corpus = shared / "corpus"
    stories = {row["rom"]: row["corpus_file"] for row in table_rows(corpus / "walkthroughs" / "walkthroughs.tsv")}
    won = {row["rom"]: row for row in table_rows(SOURCE / "tests" / "acceptance" / "won_games.tsv")}
    rows = table_rows(corpus / "walkthroughs" / "verified.tsv")
    rows.sort(key=lambda row: -command_count(corpus, row["list_file"]))
    chosen = []
    for row in rows[:count]:
        rom = row["rom"]
        if rom in won:
            played, ending = (won[rom]["seed"],), won[rom]["ending"]
        else:
            played, ending = tuple(str(seed) for seed in range(1, seeds + 1)), None
        chosen.append(Workload(rom, corpus / stories[rom], corpus / row["list_file"], played, ending))
    return chosen


def workloads(shared, names, seeds):
    bench = shared / "bench"
    every = [Workload(name, bench / name, expect="Checksum: " + checksum)
             for name, checksum in ZBENCH_CHECKSUMS.items()]
    every.append(Workload("zquit.z5", bench / "zquit.z5", expect="ZQUIT"))
    if (shared / "corpus").exists():
        every += longest_walkthroughs(shared, LONGEST_WALKTHROUGHS, seeds)
        every += [w for w in longest_won_walkthroughs(shared, LONGEST_WALKTHROUGHS)
                  if w.name not in {chosen.name for chosen in every}]
    return [w for w in every if not names or w.name in names]


def check_output(workload, seed, text, first_text):
    if workload.expect and squeezed(workload.expect) not in squeezed(text):
        sys.exit(f"{workload.name}: the output lacks {workload.expect!r}:\n{text[-2000:]}")
    if first_text is not None and text != first_text:
        sys.exit(f"{workload.name}: the output under seed {seed} differs from its first run's")


def measure(workload, binary, peers, runs):
    """Alternates Tellmoor and each peer; returns {interpreter: ([seconds, ...], peak KiB)}."""
    peer_commands = {peer: PEERS[peer](str(workload.story)) for peer in peers}
    times = {name: [] for name in ["tellmoor", *peers]}
    first_texts = {}
    for round_number in range(runs + 1):  # round 0 warms the caches and is not counted
        seed = workload.seeds[round_number % len(workload.seeds)]
        commands = {"tellmoor": workload.tellmoor_command(binary, seed), **peer_commands}
        for name, command in commands.items():
            seconds, text = run_once(command, workload.commands, capture=name == "tellmoor")
            if text is not None:
                check_output(workload, seed, text, first_texts.get(seed))
                first_texts.setdefault(seed, text)
            if round_number > 0:
                times[name].append(seconds)
    commands = {"tellmoor": workload.tellmoor_command(binary, workload.seeds[0]), **peer_commands}
    return {name: (times[name], peak_memory(command, workload.commands)) for name, command in commands.items()}


def report(workload, results, peers):
    ours, our_kib = results["tellmoor"]
    line = f"{workload.name:14} tellmoor {1000 * statistics.median(ours):8.1f} ms {our_kib / 1024:6.1f} MiB"
    for peer in peers:
        theirs, their_kib = results[peer]
        ratio = statistics.median(a / b for a, b in zip(ours, theirs))
        line += f" | {peer} {1000 * statistics.median(theirs):8.1f} ms {their_kib / 1024:6.1f} MiB, ratio {ratio:5.2f}"
    print(line, flush=True)


def callgrind_instructions(command):
    with tempfile.TemporaryDirectory() as folder:
        out = Path(folder) / "callgrind.out"
        done = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", *command],
                              stdin=subprocess.DEVNULL, capture_output=True, text=True, check=True)
        for line in done.stderr.splitlines():
            if "Collected :" in line:
                return int(line.split()[-1])
    sys.exit("callgrind printed no count")


def callgrind_figure(binary, shared, build_dir):
    """Host instructions per Z-instruction on zbench at 10 rounds and two of its kernels,
    start-up subtracted."""
    start_up = callgrind_instructions([binary, "--batch", shared / "bench" / "zquit.z5"])
    print(f"callgrind: start-up {start_up:,} instructions")
    for number, (name, version, kernels, checksum, z_instructions) in enumerate(CALLGRIND_STORIES):
        story = Path(build_dir) / f"callgrind-{number}.z{version[-1]}"
        constants = [f"$#ROUNDS={CALLGRIND_ROUNDS}"] + ([f"$#KMASK={kernels}"] if kernels else [])
        subprocess.run(["inform", version, *constants, shared / "bench" / "zbench.inf", story],
                       check=True, stdout=subprocess.DEVNULL)
        _, text = run_once([binary, "--batch", story], None, capture=True)
        if "Checksum: " + checksum not in text:
            sys.exit(f"{name} at {CALLGRIND_ROUNDS} rounds printed a wrong checksum:\n{text}")
        total = callgrind_instructions([binary, "--batch", story])
        print(f"callgrind: {name:18} {total:,} instructions: "
              f"{(total - start_up) / z_instructions:.1f} per Z-instruction")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--peers", action="store_true", help="also run fizmo-console and zvm, alternating")
    parser.add_argument("--peer", action="append", choices=sorted(PEERS), help="run only this peer (repeatable)")
    parser.add_argument("--runs", type=int, default=5, help="counted runs of each workload (default 5)")
    parser.add_argument("--seeds", type=int, default=5, help="seeds for a list that does not win (default 5)")
    parser.add_argument("--callgrind", action="store_true", help="count instructions per Z-instruction")
    parser.add_argument("--build-dir", default=str(SOURCE / "build-bench"), help="the Release build folder")
    parser.add_argument("--no-build", action="store_true", help="use the program already in the build folder")
    parser.add_argument("--shared", type=Path, default=SHARED_DEFAULT, help="the shared bench and corpus folder")
    parser.add_argument("workload", nargs="*", help="workload names (default: all)")
    options = parser.parse_args()

    binary = Path(options.build_dir) / "app" / "tellmoor" if options.no_build else build(options.build_dir)
    peers = options.peer or (sorted(PEERS) if options.peers else [])
    for peer in peers:
        if not shutil.which(PEERS[peer]("")[0]):
            sys.exit(f"{peer} is not installed")
    for workload in workloads(options.shared, options.workload, options.seeds):
        report(workload, measure(workload, binary, peers, options.runs), peers)
    if options.callgrind:
        callgrind_figure(binary, options.shared, options.build_dir)


if __name__ == "__main__":
    main()
