#!/usr/bin/env python3
"""Plays the corpus walkthroughs, the test suites and the benchmark stories through the batch
front end under fixed seeds, and stores what each printed (standard output, then the exit
status) in a folder of its own. Given a second folder of an earlier run, it compares the two
byte for byte and lists every play whose output differs.

    bench/same_output.py --program build/tests/app/tellmoor --out /tmp/x/before
    bench/same_output.py --program build/tests/app/tellmoor --out /tmp/x/after --compare /tmp/x/before

A change meant to leave the interpreter's behaviour as it was (such as one for speed) must
leave every output as it was.
"""
import argparse
import concurrent.futures
import csv
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
WON_GAMES = HERE.parent / "tests" / "acceptance" / "won_games.tsv"

# name, story (under the corpus), input, options: the suites that judge themselves.
SUITES = [
    ("czech_v3", "tests/czech/czech.z3", "", []),
    ("czech_v4", "tests/czech/czech.z4", "", []),
    ("czech_v5", "tests/czech/czech.z5", "", []),
    ("czech_v8", "tests/czech/czech.z8", "", []),
    ("praxix", "tests/praxix/praxix.z5", "all\n", []),
    ("ziptest_v3", "tests/ziptest/ziptest-r40-s840613.z3", "\nTHE AA BBBB\n", []),
    ("zil_test", "tests/minimal/zil_test.z3", "", []),
    ("simple_test_v5", "tests/minimal/simple_test.z5", "", ["--width", "80", "--height", "24"]),
    ("simple_test_v6", "tests/minimal/simple_test.z6", "", ["--width", "80", "--height", "24"]),
    ("simple_test_v7", "tests/minimal/simple_test.z7", "", ["--width", "80", "--height", "24"]),
    ("unicode", "tests/unicode/unicode.z5", "\x1b\n", []),
    ("evalstream", "tests/dannii/evalstream.z5", "\n", []),
    ("op_parchment", "tests/dannii/op-parchment.z5", "\n", []),
    ("strictz", "tests/strictz/strictz.z5", "n\n\n", []),
    ("strictz_strict", "tests/strictz/strictz.z5", "n\n\n", ["--strict"]),
    ("random", "tests/random/random.z5", "\n" * 20, ["--seed", "1"]),
]
# crashme writes random code of its own and runs it: each seed differently. Seeds that loop
# for ever are ended by the time limit; the first megabyte of their output is compared, which
# each printed long before it.
CRASHME_SEEDS = range(1, 21)
LOOPING_OUTPUT_KEPT = 1 << 20


def walkthrough_plays(corpus):
    """Every corpus walkthrough, under the seed that wins it where one is known."""
    won_seeds = {}
    with open(WON_GAMES) as table:
        rows = csv.DictReader((line for line in table if not line.startswith("#")), delimiter="\t")
        for row in rows:
            won_seeds[row["list"]] = row["seed"]
    plays = []
    with open(corpus / "walkthroughs" / "walkthroughs.tsv") as table:
        for row in csv.DictReader(table, delimiter="\t"):
            lists = {row["walkthrough_file"]}
            fixed = row["walkthrough_file"].replace(".txt", ".fixed.txt")
            if (corpus / fixed).exists():
                lists.add(fixed)
            for walkthrough in sorted(lists):
                seed = won_seeds.get(walkthrough, "1")
                name = "walk_" + pathlib.Path(walkthrough).stem + "_seed" + seed
                text = (corpus / walkthrough).read_text(errors="surrogateescape")
                plays.append((name, corpus / row["corpus_file"], text, ["--seed", seed], 120))
    return plays


def all_plays(shared):
    corpus = shared / "corpus"
    plays = walkthrough_plays(corpus)
    for name, story, text, options in SUITES:
        seed = [] if "--seed" in options else ["--seed", "1"]
        plays.append((name, corpus / story, text, options + seed, 120))
    for seed in CRASHME_SEEDS:
        plays.append((f"crashme_seed{seed}", corpus / "tests/crashme/crashme.z5", "\n" * 2000,
                      ["--seed", str(seed)], 3))
    for story in ("zbench.z3", "zbench.z5", "zbench.z8", "zquit.z3", "zquit.z5", "zquit.z8"):
        plays.append(("bench_" + story.replace(".", "_"), shared / "bench" / story, "", [], 300))
    return plays


def play(program, out_dir, name, story, text, options, limit):
    with tempfile.TemporaryDirectory(prefix="same_output.") as scratch:
        scratch = pathlib.Path(scratch)
        copy = scratch / story.name
        shutil.copyfile(story, copy)
        env = dict(os.environ, HOME=str(scratch), XDG_CONFIG_HOME=str(scratch))
        command = ["timeout", "-k", "5", str(limit), str(program), "--batch", *options, str(copy)]
        done = subprocess.run(command, input=text.encode("utf-8", "surrogateescape"),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=scratch, env=env)
    output = done.stdout.replace(bytes(scratch), b"<scratch>")
    if done.returncode >= 124:
        output = output[:LOOPING_OUTPUT_KEPT]
    (out_dir / name).write_bytes(output + b"\n--- exit status %d\n" % done.returncode)
    return name, done.returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the tellmoor program to play with")
    parser.add_argument("--out", required=True, help="the folder for the outputs (made afresh)")
    parser.add_argument("--compare", help="an earlier run's folder to compare with")
    parser.add_argument("--shared", default="/work/shared", help="the shared corpus and bench folder")
    parser.add_argument("--jobs", type=int, default=8)
    args = parser.parse_args()

    out_dir = pathlib.Path(args.out)
    shutil.rmtree(out_dir, ignore_errors=True)
    out_dir.mkdir(parents=True)
    program = pathlib.Path(args.program).resolve()
    plays = all_plays(pathlib.Path(args.shared))
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for name, status in pool.map(lambda p: play(program, out_dir, *p), plays):
            if status >= 124:
                print(f"{name}: ended by the time limit or a signal ({status})")
    print(f"{len(plays)} plays stored in {out_dir}")
    if not args.compare:
        return 0
    before = pathlib.Path(args.compare)
    differing = [name for name, *_ in plays
                 if not (before / name).exists() or (before / name).read_bytes() != (out_dir / name).read_bytes()]
    for name in differing:
        print(f"differs: {name}")
    print(f"{len(plays) - len(differing)} of {len(plays)} outputs are the same")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
