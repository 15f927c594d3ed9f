// The sysop's keys: exit, shell, hang-up, chat, time and level.
#pragma once

#include <string>

namespace vantra {

void SysopKeyCheck(std::string& key);
void DosShell();

// The split-screen chat (chat.h) with the sysop keys served inside it.
// Returns when the sysop presses ESC.
void SysopChat();

}  // namespace vantra
