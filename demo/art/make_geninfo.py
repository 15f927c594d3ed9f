#!/usr/bin/env python3
"""Builds the demo's general-information screen, GENINFO.ANS and GENINFO.AVT.

One picture (22 rows of 80 columns; row 23 is left to the continue prompt)
is laid out as a grid of CP437 cells and written twice: as ANSI (SGR colours,
cursor positions) and as AVATAR (^V^A colours, ^V^H positions, ^Y for runs of
one character). Run it from anywhere; it writes next to itself.
"""

import os

WIDTH, HEIGHT = 80, 22

# Border and glyph bytes (code page 437).
DTL, DTR, DBL, DBR, DH, DV = 201, 187, 200, 188, 205, 186
TEE_L, TEE_R = 199, 182  # double vertical with a single line off it
SH, SV, S_DOWN, S_UP = 196, 179, 194, 193
BLOCK, BULLET, DOT = 219, 254, 250

BLACK, BLUE, CYAN, LGREY, DGREY = 0, 1, 3, 7, 8
LBLUE, LCYAN, YELLOW, WHITE = 9, 11, 14, 15

grid = [[(32, LGREY) for _ in range(WIDTH)] for _ in range(HEIGHT)]


def attr(fg, bg=BLACK):
    return bg * 16 + fg


def put(row, col, text, a):
    """Text (str of CP437 code points or a list of bytes) at 1-based row, col."""
    data = text.encode("cp437") if isinstance(text, str) else bytes(text)
    for i, b in enumerate(data):
        c = col + i
        if 1 <= c <= WIDTH:
            grid[row - 1][c - 1] = (b, a)


def hline(row, left, right, ch, a):
    put(row, left, [ch] * (right - left + 1), a)


def centre(row, text, a):
    put(row, (WIDTH - len(text)) // 2 + 1, text, a)


# The frame.
frame = attr(LBLUE)
hline(1, 1, WIDTH, DH, frame)
hline(HEIGHT, 1, WIDTH, DH, frame)
for r in range(2, HEIGHT):
    put(r, 1, [DV], frame)
    put(r, WIDTH, [DV], frame)
put(1, 1, [DTL], frame)
put(1, WIDTH, [DTR], frame)
put(HEIGHT, 1, [DBL], frame)
put(HEIGHT, WIDTH, [DBR], frame)
put(1, 31, " GENERAL  INFO ", attr(YELLOW))

# The name in block letters, each dot two cells wide.
FONT = {
    "V": ["X   X", "X   X", "X   X", " X X ", "  X  "],
    "A": [" XXX ", "X   X", "XXXXX", "X   X", "X   X"],
    "N": ["X   X", "XX  X", "X X X", "X  XX", "X   X"],
    "T": ["XXXXX", "  X  ", "  X  ", "  X  ", "  X  "],
    "R": ["XXXX ", "X   X", "XXXX ", "X  X ", "X   X"],
}
shades = [WHITE, LCYAN, LCYAN, CYAN, CYAN]
for line in range(5):
    col = 6
    for letter in "VANTRA":
        for dot in FONT[letter][line]:
            if dot == "X":
                put(2 + line, col, [BLOCK, BLOCK], attr(shades[line]))
            col += 2
        col += 2
centre(7, "the door library for Linux BBSes", attr(LGREY))

# Two columns of features between single-line rules.
rule = attr(LBLUE)
hline(8, 2, WIDTH - 1, SH, rule)
hline(20, 2, WIDTH - 1, SH, rule)
put(8, 1, [TEE_L], frame)
put(8, WIDTH, [TEE_R], frame)
put(20, 1, [TEE_L], frame)
put(20, WIDTH, [TEE_R], frame)
put(8, 41, [S_DOWN], rule)
put(20, 41, [S_UP], rule)
for r in range(9, 20):
    put(r, 41, [SV], rule)

COLUMNS = [
    (4, [
        ("ON THE LINE", [
            "Serial port, telnet socket, stdio",
            "ANSI and AVATAR, built as needed",
            "Pipe colour codes inside any text",
            "Display files of any size",
        ]),
        ("SCREEN WIDGETS", [
            "Windows in three border styles",
            "Scrolling dialog box, hot keys",
            "Input fields, screen save/restore",
            "ANSI music, emulation probe",
        ]),
    ]),
    (44, [
        ("AT THE SYSOP'S KEYBOARD", [
            "Its own ANSI/AVATAR interpreter",
            "Status line, caller's time left",
            "Sysop keys, shell and split chat",
            "Idle limit, time left, carrier",
        ]),
        ("WITH THE BBS", [
            "DOOR.SYS, DOOR32.SYS, DORINFOn",
            "CALLINFO.BBS, CHAIN.TXT, PCBOARD",
            "Time, level, emulation written",
            "back when the caller leaves",
        ]),
    ]),
]
for col, sections in COLUMNS:
    row = 9
    for heading, items in sections:
        put(row, col, heading, attr(YELLOW))
        row += 1
        for item in items:
            assert col + 2 + len(item) <= (40 if col < 41 else 79), item
            put(row, col, [BULLET], attr(LCYAN))
            put(row, col + 2, item, attr(LGREY))
            row += 1
        row += 1
    assert row - 1 <= 20

footer = "One header, one InitDoor call: this whole demo is built on it."
centre(21, footer, attr(WHITE))
put(21, 4, [DOT], attr(DGREY))
put(21, WIDTH - 3, [DOT], attr(DGREY))

# ---------------------------------------------------------------- encoders

ANSI_FG = {0: 30, 1: 34, 2: 32, 3: 36, 4: 31, 5: 35, 6: 33, 7: 37}
ANSI_BG = {k: v + 10 for k, v in ANSI_FG.items()}


def sgr(a):
    fg, bg = a & 15, (a >> 4) & 7
    bold = "1" if fg > 7 else "0"
    return f"\x1b[{bold};{ANSI_FG[fg & 7]};{ANSI_BG[bg]}m".encode()


def ansi():
    out = bytearray(b"\x1b[0m\x1b[2J")
    current = None
    for r, row in enumerate(grid, start=1):
        out += f"\x1b[{r};1H".encode()
        for ch, a in row:
            if a != current and not (ch == 32 and current is not None
                                     and (a >> 4) == (current >> 4)):
                out += sgr(a)
                current = a
            out.append(ch)
    out += b"\x1b[0m"
    return bytes(out)


def avatar():
    out = bytearray([22, 1, 7, 12])  # light grey on black, then clear
    current = 7
    for r, row in enumerate(grid, start=1):
        out += bytes([22, 8, r, 1])
        c = 0
        while c < WIDTH:
            ch, a = row[c]
            run = 1
            while c + run < WIDTH and row[c + run] == (ch, a):
                run += 1
            if a != current:
                out += bytes([22, 1, a & 0x7F])
                current = a
            out += bytes([25, ch, run]) if run >= 4 else bytes([ch]) * run
            c += run
    out += bytes([22, 1, 7])
    return bytes(out)


here = os.path.dirname(os.path.abspath(__file__))
for name, data in (("GENINFO.ANS", ansi()), ("GENINFO.AVT", avatar())):
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
    print(f"{name}: {len(data)} bytes")
