// Cursor and screen control in plain text, ANSI and AVATAR.
#pragma once

#include <cstdint>
#include <string>

namespace vantra {

void PositionCursor(int16_t row, int16_t column);
void CursorUp(int16_t n);
void CursorDown(int16_t n);
void CursorRight(int16_t n);
void CursorLeft(int16_t n);
void ClearToEndOfLine();
void ClearScreen();
void SaveCursor();
void RestoreCursor();
void SendRepeat(const std::string& text);
// The AVATAR code that scrolls the rectangle (top, left) to (bottom, right)
// up (^V ^J) or down (^V ^K) by `lines`. Built, not sent.
std::string AvatarScrollCode(bool up, int16_t lines, int16_t top, int16_t left, int16_t bottom,
                             int16_t right);
void SendBackspaces(int16_t n);
void SendNewLines(int16_t n);
void PrintAt(int16_t row, int16_t column, const std::string& text, int16_t foreground,
             int16_t background);
void PrintAtRaw(int16_t row, int16_t column, const std::string& text, int16_t foreground,
                int16_t background);
int16_t MaxInt(int16_t a, int16_t b);
int16_t MinInt(int16_t a, int16_t b);

}  // namespace vantra
