#!/usr/bin/env python3
"""Runs tessivane-cli on a terminal (a pseudo-terminal) and prints, as the progress line passes
10, 30, 50, 70 and 90 percent, how large the output's temporary file is by then.

usage: bench/live_progress.py BUILD_DIR OBSFILE [OFFSET]"""
import glob
import os
import pty
import re
import sys

build, obs = sys.argv[1], sys.argv[2]
offset = sys.argv[3] if len(sys.argv) > 3 else "250"
folder = os.path.dirname(os.path.abspath(obs))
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
            parts = glob.glob(os.path.join(folder, ".*part*"))
            sizes = [os.path.getsize(p) for p in parts if os.path.exists(p)]
            print(f"{percent:3d}%: output so far {max(sizes, default=0):,} bytes", flush=True)
os.waitpid(pid, 0)
print(f"input {os.path.getsize(obs):,} bytes")
