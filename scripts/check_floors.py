#!/usr/bin/env python3
"""The house's rules, checked: floors, cycles, folder sizes, the seam.

The library is a stack of floors (docs/ARCHITECTURE.md). A file may include
headers of its own floor and of floors below it, never above. Within the
library no chain of includes comes back to where it started (a module is a
.h with its .cpp). No source folder holds more than 12 .cpp files directly.
Library code above the platform reaches the machine only through the
platform: it includes no POSIX header. Exit status 1 lists every breach.
"""
import os
import re
import sys
from collections import defaultdict

# Bottom to top. A path belongs to the first entry whose prefix it has.
FLOORS = [
    ("platform seam", ["platform/"], True),  # only files directly in platform/
    ("platform: POSIX", ["platform/system/", "platform/line/", "platform/console/", "platform/sound/"], False),
    ("record", ["session/"], False),
    ("terminal", ["terminal/"], False),
    ("input loop", ["input/"], False),
    ("widgets", ["widgets/"], False),
    ("face", ["vantra/", "door/"], False),
    ("programs", ["demo/", "tools/"], False),
]
LIBRARY_TOP = 6  # floors 0..6 make the library
SOURCE_DIRS = ["platform", "session", "terminal", "input", "widgets", "vantra", "door", "demo", "tools"]
POSIX_HEADERS = re.compile(
    r"^(unistd|fcntl|termios|poll|signal|dirent|pwd|grp|dlfcn|syslog|pty|utmp|netdb|"
    r"sys/.*|netinet/.*|arpa/.*|linux/.*|alsa/.*)\.h$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def floor_of(path):
    if path.startswith("platform/") and path.count("/") == 1:
        return 0
    for index, (_, prefixes, direct_only) in enumerate(FLOORS):
        if direct_only:
            continue
        if any(path.startswith(p) for p in prefixes):
            return index
    return None


def module(path):
    return os.path.splitext(path)[0]


def main(root):
    os.chdir(root)
    sources = []
    for top in SOURCE_DIRS:
        for folder, _, names in os.walk(top):
            for name in names:
                if name.endswith((".h", ".cpp")):
                    sources.append(os.path.join(folder, name))
    problems = []
    edges = defaultdict(set)
    for path in sorted(sources):
        floor = floor_of(path)
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                kind, name = m.groups()
                if kind == "<":
                    if floor is not None and 1 < floor <= LIBRARY_TOP and POSIX_HEADERS.match(name):
                        problems.append(f"{path}:{number}: a POSIX header <{name}> above the platform")
                    continue
                target = floor_of(name)
                if target is None or floor is None:
                    continue
                if target > floor:
                    problems.append(f"{path}:{number}: includes {name} ({FLOORS[target][0]}) "
                                    f"from {FLOORS[floor][0]}: up a floor")
                if module(name) != module(path) and floor <= LIBRARY_TOP:
                    edges[module(path)].add(module(name))
    # Cycles between modules: Tarjan's strongly connected components.
    index, low, stack, on_stack, counter = {}, {}, [], set(), [0]
    cycles = []

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in edges.get(v, ()):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                cycles.append(sorted(component))

    sys.setrecursionlimit(10000)
    for v in sorted(list(edges)):
        if v not in index:
            visit(v)
    for component in cycles:
        problems.append("modules include each other: " + " <-> ".join(component))
    counts = defaultdict(int)
    for path in sources:
        if path.endswith(".cpp"):
            counts[os.path.dirname(path)] += 1
    for folder, count in sorted(counts.items()):
        if count > 12:
            problems.append(f"{folder}/ holds {count} .cpp files (at most 12)")
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} breach(es) of the floors; see docs/ARCHITECTURE.md")
        return 1
    print(f"floors: {len(sources)} files, no include up a floor, no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")))
