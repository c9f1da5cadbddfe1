#!/usr/bin/env python3
"""Runs tessivane-cli on a terminal (a pseudo-terminal) and prints, as the progress line passes
10, 30, 50, 70 and 90 percent, how large the output's temporary file is by then.

usage: bench/live_progress.py BUILD_DIR OBSFILE [OFFSET]"""
import os
import pty
import re
import sys

build, obs = sys.argv[1], sys.argv[2]
offset = sys.argv[3] if len(sys.argv) > 3 else "250"
folder = os.path.dirname(os.path.abspath(obs))


def output_sizes(pid):
    """Sizes of the files the run has open for writing in the input's folder: the output being
    written has no name yet, so it is found through /proc."""
    sizes = []
    fds = f"/proc/{pid}/fd"
    for fd in os.listdir(fds):
        try:
            target = os.readlink(os.path.join(fds, fd))
            if target.startswith(folder) and target != os.path.abspath(obs):
                sizes.append(os.stat(os.path.join(fds, fd)).st_size)
        except OSError:
            pass
    return sizes

pid, fd = pty.fork()
if pid == 0:
    os.execv(os.path.join(build, "bin", "tessivane-cli"), ["tessivane-cli", "-t", offset, obs])
shown = set()
while True:
    try:
        data = os.read(fd, 4096)
    except OSError:
        break
    if not data:
        break
    for match in re.findall(rb"moving events: (\d+)%", data):
        percent = int(match)
        if percent in (10, 30, 50, 70, 90) and percent not in shown:
            shown.add(percent)
            sizes = output_sizes(pid)
            print(f"{percent:3d}%: output so far {max(sizes, default=0):,} bytes", flush=True)
os.waitpid(pid, 0)
print(f"input {os.path.getsize(obs):,} bytes")
