// The sysop's keys: exit, shell, hang-up, chat, time and level.
#pragma once

#include <string>

namespace vantra {

void SysopKeyCheck(std::string& key);
// The session's round while output waits for the line (InitDoor installs
// it with SetOutputWaitRound): the minute tick and the sysop's keys; any
// other local key stays queued for the door's next key wait, and a sysop
// key behind it waits with it.
void OutputWaitSysopRound();
void DosShell();

// The split-screen chat (chat.h) with the sysop keys served inside it.
// Returns when the sysop presses ESC.
void SysopChat();

}  // namespace vantra
