// The caller's character set and terminal as the line's kit is told them.
// Which set the caller has is found out at the start of the session, one
// floor up (input/charset_probe.h), since its wait is an input round.
#pragma once

namespace vantra {

// Hands the kit what the session now wants: a UTF-8 caller in plain text
// or ANSI is translated, AVATAR never (its terminals are CP437 by nature).
void ApplyCallerCharset();

// Door.TerminalColumns, TerminalRows and TerminalName as the kit knows them.
void NoteCallerTerminal();

}  // namespace vantra
