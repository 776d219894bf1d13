#!/usr/bin/env python3
"""Times the reply to a command at the terminal: Lantern under tmux at 80 x 25, a command typed,
Enter pressed at a random moment, and the time from Enter until the reply stands on the screen
(the screen has changed and its last line is the new prompt). Prints the median, the quartiles
and the range over the runs.

    bench/reply_latency.py [--tellmoor build/release/app/tellmoor] [--runs 40]

The screen is read with tmux's capture-pane as fast as it answers (a few milliseconds a call),
which bounds the resolution; the figure includes one send-keys and one capture-pane.
"""

import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SOURCE = Path(__file__).resolve().parent.parent
STORY = SOURCE / "stories" / "lantern.z5"
COMMANDS = ["look", "inventory", "wait", "look"]
TIMEOUT = 5.0


class Tmux:
    def __init__(self, command, env):
        self.socket = f"tellmoor-latency-{os.getpid()}"
        self.env = env
        self.run("-f", "/dev/null", "new-session", "-d", "-s", "play", "-x", "80", "-y", "25", command)

    def run(self, *arguments):
        return subprocess.run(["tmux", "-u", "-L", self.socket, *arguments], env=self.env,
                              capture_output=True, text=True).stdout

    def screen(self):
        return self.run("capture-pane", "-p", "-t", "play")

    def type(self, text):
        self.run("send-keys", "-t", "play", "-l", text)

    def enter(self):
        self.run("send-keys", "-t", "play", "Enter")

    def close(self):
        self.run("kill-server")


def last_line(screen):
    lines = [line.rstrip() for line in screen.splitlines()]
    # The bottom row is the command bar; the story's rows are above it.
    story_rows = [line for line in lines[:-1] if line]
    return story_rows[-1] if story_rows else ""


def wait_for(tmux, done):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        screen = tmux.screen()
        if done(screen):
            return screen
    sys.exit("tellmoor: the screen did not show what was awaited:\n" + tmux.screen())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--tellmoor", default=str(SOURCE / "build" / "tests" / "app" / "tellmoor"))
    parser.add_argument("--runs", type=int, default=40)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    random.seed(args.seed)

    with tempfile.TemporaryDirectory() as config:
        env = dict(os.environ, XDG_CONFIG_HOME=config, TERM="xterm-256color", LANG="C.UTF-8")
        tmux = Tmux(f"{args.tellmoor} --terminal {STORY}", env)
        try:
            wait_for(tmux, lambda screen: last_line(screen).startswith(">"))
            times = []
            for run in range(args.runs):
                command = COMMANDS[run % len(COMMANDS)]
                tmux.type(command)
                wait_for(tmux, lambda screen: last_line(screen) == ">" + command)
                # Enter at a random moment of the repaint timer's period.
                time.sleep(random.uniform(0.0, 0.25))
                before = tmux.screen()
                start = time.monotonic()
                tmux.enter()
                wait_for(tmux, lambda screen: screen != before and last_line(screen) == ">")
                times.append((time.monotonic() - start) * 1000)
        finally:
            tmux.close()

    quartiles = statistics.quantiles(times, n=4)
    print(f"reply after Enter, {len(times)} runs: median {statistics.median(times):.1f} ms, "
          f"quartiles {quartiles[0]:.1f}-{quartiles[2]:.1f} ms, range {min(times):.1f}-{max(times):.1f} ms")


if __name__ == "__main__":
    main()
