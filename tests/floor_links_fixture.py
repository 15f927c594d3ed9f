#!/usr/bin/env python3
"""The floor link check on archives built from three small files: a record
floor member that calls the terminal floor must be the one breach named
(a call down and calls into the runtime are not).

Usage: floor_links_fixture.py CXX AR"""
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
check = os.path.join(here, "..", "scripts", "check_floor_links.py")
cxx, ar = sys.argv[1], sys.argv[2]
members = {"platform": "platform_low.cpp", "record": "record_up.cpp", "terminal": "terminal_down.cpp"}
with tempfile.TemporaryDirectory() as out:
    for floor in ["platform", "posix", "record", "terminal", "input", "widgets", "face"]:
        objects = []
        if floor in members:
            obj = os.path.join(out, floor + ".o")
            subprocess.run([cxx, "-c", "-o", obj, os.path.join(here, "data", "floor_links", members[floor])],
                           check=True)
            objects.append(obj)
        subprocess.run([ar, "rcs", os.path.join(out, f"libvantra_{floor}.a")] + objects, check=True)
    run = subprocess.run([sys.executable, check, out], capture_output=True, text=True)
expected = ["libvantra_record.a needs FixtureHigh(), which only libvantra_terminal.a defines: up a floor",
            "1 call(s) up a floor; see docs/ARCHITECTURE.md"]
got = run.stdout.splitlines()
ok = run.returncode == 1 and got == expected
if not ok:
    print(f"exit status {run.returncode}; got:")
    print(run.stdout + run.stderr)
sys.exit(0 if ok else 1)
