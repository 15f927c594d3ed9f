#!/usr/bin/env python3
"""The floors, checked where they are linked: no floor's archive needs a
symbol that only a higher floor defines.

The floors are static archives linked downwards (docs/ARCHITECTURE.md), and
an archive's undefined reference resolves against any member a program
already pulls in, so a call up a floor through a declaration written by
hand would link. The include check (check_floors.py) keeps such calls out
of the source; this one looks at what was built. For each floor archive
libvantra_<floor>.a in BUILD_DIR it lists the external symbols its members
leave undefined (nm) and reports each one that no member of the same or a
lower floor defines but a higher floor does. Symbols nobody in the library
defines (the C and C++ runtimes, libtelnet, the sanitizers) are not the
floors' business. Exit status 1 lists every breach, 2 a missing archive.

Usage: check_floor_links.py BUILD_DIR [NM]
"""
import os
import subprocess
import sys

# Bottom to top, as CMakeLists.txt builds them.
FLOORS = ["platform", "posix", "record", "terminal", "input", "widgets", "face"]


def symbols(nm, archive, which):
    """External symbols of `archive`, defined or undefined (`which`)."""
    out = subprocess.run([nm, "-g", which, archive], capture_output=True, text=True, check=True)
    found = set()
    for line in out.stdout.splitlines():
        parts = line.split()
        # "ADDRESS TYPE NAME" when defined, "U NAME" when not; member
        # headers ("name.o:") and blank lines have neither shape.
        if len(parts) == 3 or (len(parts) == 2 and len(parts[0]) == 1):
            found.add(parts[-1])
    return found


def demangle(names):
    try:
        out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True)
        return out.stdout.splitlines() if out.returncode == 0 else names
    except OSError:
        return names


def main(build, nm):
    defined, undefined = [], []
    for floor in FLOORS:
        archive = os.path.join(build, f"libvantra_{floor}.a")
        if not os.path.isfile(archive):
            print(f"{archive}: no such archive (build the library first)")
            return 2
        defined.append(symbols(nm, archive, "--defined-only"))
        undefined.append(symbols(nm, archive, "--undefined-only"))
    problems = []
    for low, needs in enumerate(undefined):
        below = set().union(*defined[: low + 1])
        for name in sorted(needs - below):
            higher = [FLOORS[h] for h in range(low + 1, len(FLOORS)) if name in defined[h]]
            if higher:
                problems.append((FLOORS[low], name, higher[0]))
    readable = demangle([name for _, name, _ in problems])
    for (low, _, high), name in zip(problems, readable):
        print(f"libvantra_{low}.a needs {name}, which only libvantra_{high}.a defines: up a floor")
    if problems:
        print(f"{len(problems)} call(s) up a floor; see docs/ARCHITECTURE.md")
        return 1
    print(f"floor links: {len(FLOORS)} archives, no symbol needed from a higher floor")
    return 0


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[-1])
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else "nm"))
