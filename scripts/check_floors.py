#!/usr/bin/env python3
"""The house's rules, checked: floors, cycles, folder sizes, the seam.

The library is a stack of floors (docs/ARCHITECTURE.md). A file may include
headers of its own floor and of floors below it, never above. No chain of
includes comes back to where it started, in the programs too (a module is
a .h with its .cpp). No folder of code holds more than 12 .cpp files
directly: the floors' and programs' folders, and those of tests/, bench/,
fuzz/ and examples/ too (whose includes are not judged; their data,
tests/data/ and fuzz/corpus/, is not code). The rule counts .cpp files;
headers beside them are not counted. Library code above the platform reaches the machine only through
the platform: it includes only the C and C++ standard headers, and {fmt}
on the face floor; the libraries the platform wraps (libtelnet, ALSA) stay
in platform/. The seam (the files directly in platform/) does
no I/O: it includes only the C and C++ standard headers too, so no POSIX
header (unistd.h, sys/*, poll.h, termios.h, ...) and no wrapped library
reaches it. The programs may include system headers (the vxsysop client
talks to its socket itself). Signals and threads belong to the platform
too: <csignal> and the thread headers are standard C++ but refused above it
(the programs may use them). A quoted include is resolved as the compiler
resolves it, against the including file's folder first and then the
project root, so "../terminal/output.h" or a same-folder "parser.h" is
judged by the file it names; one that names no floor's file is a breach.
Every floor's library is compiled with the project root on the include
path, so an angle-bracket include that names a file of the project
(<input/keys.h>) is that file, and is judged exactly like a quoted one, on
every floor, the seam and POSIX floors included. A
source file in a folder no floor names is a breach too, so a new folder
cannot slip past. Exit status 1 lists every breach.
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
FACE = 6
PROGRAMS = 7
# Top-level folders that hold no floor's code; every other one is scanned.
NOT_SOURCE = {"tests", "bench", "fuzz", "examples", "scripts", "docs", "cmake"}
# Of those, the ones whose folders hold code the size rule counts, and the
# data under them that is not code.
COUNTED_ONLY = ["tests", "bench", "fuzz", "examples"]
NOT_CODE = {"tests/data", "fuzz/corpus"}
STANDARD_CPP = set("""
algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex
concepts condition_variable coroutine deque exception execution expected filesystem
format forward_list fstream functional future initializer_list iomanip ios iosfwd
iostream istream iterator latch limits list locale map memory memory_resource mutex new
numbers numeric optional ostream queue random ranges ratio regex scoped_allocator
semaphore set shared_mutex source_location span sstream stack stdexcept stop_token
streambuf string string_view syncstream system_error thread tuple type_traits typeindex
typeinfo unordered_map unordered_set utility valarray variant vector version
cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal
cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype
""".split())
# The C library's own headers (not signal.h: that is the POSIX signal machinery).
STANDARD_C = set("""
assert ctype errno fenv float inttypes iso646 limits locale math setjmp stdalign stdarg
stdbool stddef stdint stdio stdlib string time uchar wchar wctype
""".split())
# Standard, but the machinery the platform owns: signal handlers and threads.
PLATFORM_ONLY_CPP = {
    "csignal": "signals are the platform's",
    **{name: "threads are the platform's" for name in (
        "thread", "mutex", "shared_mutex", "condition_variable", "future",
        "stop_token", "semaphore", "latch", "barrier")},
}
# Libraries the platform wraps: never included above it.
PLATFORM_LIBRARIES = re.compile(r"^(libtelnet\.h|alsa/.*)$")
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


def is_standard(name):
    return name in STANDARD_CPP or (name.endswith(".h") and name[:-2] in STANDARD_C)


def system_header_breach(floor, name):
    """Why the system header <name> may not be included on `floor`, or None."""
    if floor is None or floor == 1:
        return None
    if floor == 0:
        return None if is_standard(name) else "not a standard header (the seam does no I/O)"
    if PLATFORM_LIBRARIES.match(name):
        return "a library the platform wraps"
    if floor >= PROGRAMS:
        return None
    if name in PLATFORM_ONLY_CPP:
        return PLATFORM_ONLY_CPP[name]
    if is_standard(name):
        return None
    if floor == FACE and name.startswith("fmt/"):
        return None
    return "not a standard header"


def source_dirs():
    return sorted(d for d in os.listdir(".")
                  if os.path.isdir(d) and not d.startswith((".", "build")) and d not in NOT_SOURCE)


def counted_only_cpp():
    """The .cpp files of the folders that are counted but not judged."""
    found = []
    for top in COUNTED_ONLY:
        for folder, dirs, names in os.walk(top):
            dirs[:] = sorted(d for d in dirs if not d.startswith((".", "build"))
                             and os.path.join(folder, d) not in NOT_CODE)
            found += [os.path.join(folder, n) for n in names if n.endswith(".cpp")]
    return found


def resolve(path, kind, name):
    """The project file an include names, as the compiler finds it, or None
    for a system header. A quoted include is looked for beside the including
    file first, else from the project root (and names a project file either
    way); an angle-bracket one only from the project root (the -I every
    floor's library is built with), and is a system header when no such
    file exists."""
    if kind == '"':
        beside = os.path.normpath(os.path.join(os.path.dirname(path), name))
        return beside if os.path.isfile(beside) else os.path.normpath(name)
    rooted = os.path.normpath(name)
    if not os.path.isabs(rooted) and not rooted.startswith("..") and os.path.isfile(rooted):
        return rooted
    return None


def module(path):
    return os.path.splitext(path)[0]


def main(root):
    os.chdir(root)
    sources = []
    for top in source_dirs():
        for folder, _, names in os.walk(top):
            for name in names:
                if name.endswith((".h", ".cpp")):
                    sources.append(os.path.join(folder, name))
    problems = []
    edges = defaultdict(set)
    for path in sorted(sources):
        floor = floor_of(path)
        if floor is None:
            problems.append(f"{path}: in a folder no floor names")
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                kind, name = m.groups()
                project = resolve(path, kind, name)
                if project is None:
                    why = system_header_breach(floor, name)
                    if why:
                        where = "on the seam" if floor == 0 else "above the platform"
                        problems.append(f"{path}:{number}: <{name}> {where}: {why}")
                    continue
                name = project
                target = floor_of(name)
                if floor is None:
                    continue
                if target is None:
                    problems.append(f"{path}:{number}: includes {name}, which no floor holds")
                    continue
                if target > floor:
                    problems.append(f"{path}:{number}: includes {name} ({FLOORS[target][0]}) "
                                    f"from {FLOORS[floor][0]}: up a floor")
                if module(name) != module(path):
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
    for path in sources + counted_only_cpp():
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
