// The feature demos of the menu: ANSI/AVATAR output (entry 3), windows (4),
// the input field (5), pipe colour codes (7), ANSI music (8) and terminal
// detection (9). Each draws its screen, waits for the caller and returns.
#pragma once

namespace vantra {

void AnsiAvatarDemo();
void MakeWindowDemo();
void InputDemo();
void ColorCodeDemo();
void MusicDemo();
void DetectionDemo();

}  // namespace vantra
