#!/usr/bin/env python3
"""Lists the library's and programs' source files that docs/ARCHITECTURE.md
does not name: a file counts as named when its stem appears in the map as a
word (`stem`, stem.h, stem.cpp). A hint for whoever adds a file, not a test:
a stem can also turn up in prose by chance. Exit status 0 always.

Usage: map_unnamed.py [ROOT]
"""
import os
import re
import sys

NOT_SOURCE = {"tests", "bench", "fuzz", "examples", "scripts", "docs", "cmake"}


def main(root):
    os.chdir(root)
    with open("docs/ARCHITECTURE.md", encoding="utf-8") as f:
        text = f.read()
    for top in sorted(os.listdir(".")):
        if not os.path.isdir(top) or top.startswith((".", "build")) or top in NOT_SOURCE:
            continue
        for folder, _, names in sorted(os.walk(top)):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                stem = re.escape(os.path.splitext(name)[0])
                if not re.search(r"(?<![\w/])" + stem + r"(\.h|\.cpp)?(?!\w)", text):
                    print(os.path.join(folder, name))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")))
