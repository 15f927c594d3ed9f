// The Wall's screens. ANSI and AVATAR callers get the framed wall and a
// menu; plain-text callers a list and a one-key prompt. Callers' names and
// messages are sent with the raw output calls, never SendText, so a "|" in
// them is shown as it stands instead of changing colours.
#include "wall.h"

#include <cstdio>
#include <vector>

#include "vantra/vantra.h"
#include "wall_file.h"

namespace wall {

namespace {

using namespace vantra;

constexpr int16_t kWallTop = 5, kWallBottom = 16;
constexpr int16_t kBlue = 1;

std::string Now() {
  int16_t h, m, s, hs;
  GetDosTime(h, m, s, hs);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", h, m);
  return text;
}

std::string Pad(const std::string& text, size_t width) {
  return text.size() >= width ? text.substr(0, width) : text + std::string(width - text.size(), ' ');
}

void DrawWall(const WallSettings& settings) {
  ClearScreen();
  // The art is ANSI; AVATAR callers get the title as text.
  bool art = Door.GraphicsMode == kGraphicsAnsi && !settings.art_file.empty() &&
             DisplayAnyFile(settings.art_file) == 0;
  if (!art) PrintAt(2, 24, "|YThe |WWall|Y of " + Door.BbsName, 14, 0);
  MakeWindow(kWallTop, 3, kWallBottom, 78, " The last callers ", " newest first ", 1, 11, 3,
             kBlue, 14);
  std::vector<WallEntry> entries = LoadWall(settings.data_file);
  if (entries.empty()) {
    PrintAt(10, 22, "Nobody has written on the wall yet.", 7, kBlue);
  }
  int16_t row = kWallTop + 1;
  for (auto e = entries.rbegin(); e != entries.rend(); ++e, ++row) {
    PrintAtRaw(row, 5, e->time, 11, kBlue);
    PrintAtRaw(row, 11, Pad(e->name, kNameLength), 15, kBlue);
    PrintAtRaw(row, 32, e->message, 7, kBlue);
  }
  ChangeColor(7, 0);
}

// The caller's line; true when it is on the wall.
bool Write(const WallSettings& settings, int16_t row) {
  PrintAt(row, 3, "|WYour words|B: ", 9, 0);
  std::string text = CleanText(INPUTDATA(int16_t(kMessageLength), 15, kBlue, "", "", ""),
                               kMessageLength);
  if (text.empty()) return false;
  std::string error;
  if (!AddToWall(settings.data_file, {Now(), Door.UserName, text}, error)) {
    // The caller is not told where or why: that is the sysop's business.
    PrintAt(row, 3, "|RThe wall could not be written, sorry.", 12, 0);
    ClearToEndOfLine();
    SendNewLines(1);
    ContinuePrompt("|BPress [|MENTER|B] to go on.", 9, 0, 23, 1);
    return false;
  }
  return true;
}

void RunGraphics(const WallSettings& settings) {
  bool written = false;
  const std::vector<std::string> menu = {"", "Write on the wall", "Leave"};
  for (;;) {
    DrawWall(settings);
    if (written) PrintAt(22, 3, "|GThank you, your words are on the wall.", 10, 0);
    int16_t choice = DialogBox(menu, 17, 30, 2, 17, "N", "Y", "Y", 1, 9, 0, kBlue, 7);
    if (choice != 1) return;  // Leave, ESC
    if (written) {
      PrintAt(22, 3, "|YOne line per call: you have written already.", 14, 0);
      ClearToEndOfLine();
      ContinuePrompt("|BPress [|MENTER|B] to go on.", 9, 0, 23, 1);
      continue;
    }
    written = Write(settings, 22);
  }
}

void RunPlainText(const WallSettings& settings) {
  bool written = false;
  for (;;) {
    SendNewLines(1);
    SendText("The Wall of " + Door.BbsName + ": the last callers, newest first");
    SendNewLines(2);
    std::vector<WallEntry> entries = LoadWall(settings.data_file);
    if (entries.empty()) SendText("Nobody has written on the wall yet.\r\n");
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
      SendRaw(e->time + " " + Pad(e->name, kNameLength) + " " + e->message + "\r\n");
    }
    SendNewLines(1);
    SendText(written ? "(L)eave: " : "(W)rite on the wall, (L)eave: ");
    for (;;) {
      int16_t source;
      std::string key = UpperAscii(GetKey(source));
      if (key == "L" || key == "\x1b") {
        SendNewLines(1);
        return;
      }
      if (key == "W" && !written) {
        SendText("W");
        SendNewLines(1);
        SendText("Your words: ");
        std::string text =
            CleanText(INPUTDATA(int16_t(kMessageLength), 15, kBlue, "", "", ""), kMessageLength);
        SendNewLines(1);
        std::string error;
        if (!text.empty()) {
          written = AddToWall(settings.data_file, {Now(), Door.UserName, text}, error);
          if (!written) SendText("The wall could not be written, sorry.\r\n");
        }
        break;
      }
    }
  }
}

}  // namespace

void RunWall(const WallSettings& settings) {
  if (Door.GraphicsMode == kGraphicsPlain) {
    RunPlainText(settings);
  } else {
    RunGraphics(settings);
  }
}

}  // namespace wall
