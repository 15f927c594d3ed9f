#!/usr/bin/env python3
"""The floors check on a tree with one breach of each kind: it must fail and
name every one (tests/data/floors.expected), and nothing else."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
check = os.path.join(here, "..", "scripts", "check_floors.py")
run = subprocess.run([sys.executable, check, os.path.join(here, "data", "floors")],
                     capture_output=True, text=True)
with open(os.path.join(here, "data", "floors.expected"), encoding="utf-8") as f:
    expected = f.read().splitlines()
got = run.stdout.splitlines()
ok = run.returncode == 1
for line in expected:
    if line not in got:
        print(f"missing: {line}")
        ok = False
for line in got:
    if line not in expected:
        print(f"unexpected: {line}")
        ok = False
if run.returncode != 1:
    print(f"exit status {run.returncode}, not 1")
sys.exit(0 if ok else 1)
