// The widget demos of the menu: two dialog boxes (entry 2) and windows
// opened over a saved screen and taken away again (entry 6).
#pragma once

namespace vantra {

void DialogBoxDemo();
void SaveRestoreDemo();

}  // namespace vantra
