// The sysop's keys: exit, shell, hang-up, chat, time and level.
#pragma once

#include <string>

namespace vantra {

void SysopKeyCheck(std::string& key);
void DosShell();

}  // namespace vantra
