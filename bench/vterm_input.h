// What an 8-bit ANSI/AVATAR stream becomes for a UTF-8 VT terminal
// emulator, so that it draws the same screen: code page 437 bytes as their
// UTF-8 glyphs, and each AVATAR code as the ANSI that does the same.
#pragma once

#include <string>

namespace vantra::bench {

// The translation, done once before any timing:
//  bytes 0x80-0xFF, 0x7F and the control bytes the door's interpreter
//    draws as glyphs          -> the CP437 glyph in UTF-8
//  CR LF BS TAB BEL           -> themselves
//  ^L, ESC[J (clear window, home) -> ESC[2J ESC[H
//  ESC[s / ESC[u              -> ESC 7 / ESC 8 (the emulator takes no CSI s)
//  other ESC[ sequences       -> themselves
//  ^V^A a                     -> SGR of the PC attribute (bold, blink,
//                                colours through the ANSI colour order)
//  ^V^B                       -> ESC[5m
//  ^V^C ^V^D ^V^E ^V^F        -> ESC[A ESC[B ESC[D ESC[C
//  ^V^G                       -> ESC[K
//  ^V^H r c                   -> ESC[r;cH
//  ^V^I (insert on)           -> ESC[4h, ESC[4l at the next AVATAR code
//  ^V^J/^V^K n t l b r        -> ESC 7, ESC[t;br, ESC[nS / ESC[nT, ESC[r,
//                                ESC 8 (whole rows: the emulator has no
//                                rectangle scroll)
//  ^V^L / ^V^M (fill)         -> dropped (no equivalent without a cursor
//                                model; the corpus has none)
//  ^V^N                       -> ESC[P
//  ^Y c n                     -> the glyph, then ESC[n-1b (REP)
//  ^V^Y len pattern n         -> the pattern written out n times
//  ESC[M music ... ^N         -> dropped
std::string ToVtermInput(const std::string& door_bytes);

}  // namespace vantra::bench
