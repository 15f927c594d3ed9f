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
void SendBackspaces(int16_t n);
void SendNewLines(int16_t n);
void PrintAt(int16_t row, int16_t column, const std::string& text, int16_t foreground,
             int16_t background);
void PrintAtRaw(int16_t row, int16_t column, const std::string& text, int16_t foreground,
                int16_t background);
int16_t MaxInt(int16_t a, int16_t b);
int16_t MinInt(int16_t a, int16_t b);

}  // namespace vantra
