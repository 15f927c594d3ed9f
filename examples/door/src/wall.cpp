// The Wall's screens. ANSI and AVATAR callers get the framed wall and a
// lightbar menu; plain-text callers a list and a one-key prompt. Callers'
// names and messages go out with Write or as Print arguments, never inside
// a format string, so a "|" in them is shown as it stands instead of
// changing colours.
#include "wall.h"

#include <vector>

#include "wall_file.h"

namespace wall {

namespace {

using vantra::Door;
using vantra::Emulation;

// The ten rows between the borders, 6 to 15, match kWallSize; with more entries stored than that,
// DrawWall would write over the bottom border.
constexpr int kWallTop = 5, kWallBottom = 16;

// At 47105 seconds, 47105 / 3600 is 13 and 785 % 60 is 5, giving "13:05". AddToWall refuses a time
// in any other shape, so the zero padding matters.
std::string Now(const Door& door) {
  const int t = door.SecondsOfDay();
  return fmt::format("{:02}:{:02}", t / 3600, t / 60 % 60);
}

std::string Pad(const std::string& text, size_t width) {
  return text.size() >= width ? text.substr(0, width) : text + std::string(width - text.size(), ' ');
}

// The piece is a string because a line-drawing character takes several bytes in UTF-8. A count of
// zero or less gives "".
std::string Repeat(const std::string& piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

void DrawFrame(Door& door) {
  door.SetColor(11, 1);
  // Both texts are plain ASCII, so size() is their width in columns: 18 and 14, leaving 56 and 60
  // dashes. With the corners each border is 76 columns wide, from 3 to 78.
  const std::string title = " The last callers ", footer = " newest first ";
  door.MoveTo(kWallTop, 3);
  door.Print("┌{}{}┐", title, Repeat("─", 74 - int(title.size())));
  for (int row = kWallTop + 1; row < kWallBottom; ++row) {
    door.MoveTo(row, 3);
    // The empty argument is padded to 74 blanks, which paint the inside in the frame's background
    // colour.
    door.Print("│{:74}│", "");
  }
  door.MoveTo(kWallBottom, 3);
  door.Print("└{}{}┘", Repeat("─", 74 - int(footer.size())), footer);
}

void DrawWall(Door& door, const WallSettings& settings) {
  door.Clear();
  // The art is ANSI; AVATAR callers get the title as text.
  const bool art = door.GetEmulation() == Emulation::kAnsi && !settings.art_file.empty() &&
                   door.ShowFile(settings.art_file);
  // Reached with art false also when ShowFile fails, so a missing art file still leaves a title.
  if (!art) {
    door.MoveTo(2, 24);
    door.Print("|YThe |WWall|Y of {}", door.BbsName());
  }
  DrawFrame(door);
  const std::vector<WallEntry> entries = LoadWall(settings.data_file);
  if (entries.empty()) {
    door.MoveTo(10, 22);
    door.SetColor(7, 1);
    door.Print("Nobody has written on the wall yet.");
  }
  // The file keeps the newest entry last, so walking it backwards puts the newest on the top row.
  int row = kWallTop + 1;
  for (auto e = entries.rbegin(); e != entries.rend(); ++e, ++row) {
    // Time fills columns 5-9, name 11-30 and message 32-75, all inside the border at 78. A longer
    // kNameLength or kMessageLength means moving these columns.
    door.MoveTo(row, 5);
    door.SetColor(11, 1);
    door.Write(e->time);
    door.MoveTo(row, 11);
    door.SetColor(15, 1);
    door.Write(Pad(e->name, kNameLength));
    door.MoveTo(row, 32);
    door.SetColor(7, 1);
    door.Write(e->message);
  }
  door.SetColor(7, 0);
}

// The caller's words through the input field; true when they are on the
// wall.
bool WriteWords(Door& door, const WallSettings& settings, bool& failed) {
  // The result is false both for an empty line and for a failed write; `failed` tells the two
  // apart.
  vantra::InputOptions field;
  field.max_length = kMessageLength;
  field.foreground = 15;
  field.background = 1;
  const std::string text = CleanText(door.Input(field), kMessageLength);
  failed = false;
  // A line of blanks is empty after CleanText. It has to stop here, since AddToWall would report
  // it as an error and the caller would be told the wall could not be written.
  if (text.empty()) return false;
  std::string error;
  if (!AddToWall(settings.data_file, {Now(door), door.CallerName(), text}, error)) {
    // The caller is not told where or why: that is the sysop's business.
    door.Log("the wall could not be written: {}", error);
    failed = true;
    return false;
  }
  return true;
}

// Each pass redraws the whole screen, which shows the new entry and wipes the messages left on
// rows 22 and 23. Once `written` is true it stays true, because that branch continues before
// WriteWords.
void RunGraphics(Door& door, const WallSettings& settings) {
  bool written = false;
  const std::vector<std::string> menu = {"Write on the wall", "Leave"};
  for (;;) {
    DrawWall(door, settings);
    if (written) {
      door.MoveTo(22, 3);
      door.Print("|GThank you, your words are on the wall.|W");
    }
    // The two items take rows 18 and 19, and Menu leaves the cursor on row 20. Menu also takes an
    // item's first letter as a hot key, so the labels need different initials.
    vantra::MenuOptions options;
    options.row = 18;
    options.column = 30;
    options.width = 19;
    options.item_color = 7;
    options.background = 1;
    if (door.Menu(menu, options) != 0) return;  // Leave, ESC
    door.MoveTo(22, 3);
    if (written) {
      door.Print("|YOne line per call: you have written already.|W ");
      door.PressAnyKey();
      continue;
    }
    // The prompt takes 12 columns from column 3, so the field runs from 15 to 58. It must stay on
    // one row because Input moves back with backspaces.
    door.Print("|WYour words|B: ");
    bool failed = false;
    written = WriteWords(door, settings, failed);
    if (failed) {
      door.MoveTo(22, 3);
      // The 37 letters and 40 blanks reach column 79 and so cover what is left of the prompt and
      // the field.
      door.Print("|RThe wall could not be written, sorry.|W{:40}", "");
      door.MoveTo(23, 3);
      // Without this wait the next pass would clear the message at once.
      door.PressAnyKey();
    }
  }
}

void RunPlainText(Door& door, const WallSettings& settings) {
  bool written = false;
  for (;;) {
    door.Print("\r\nThe Wall of {}: the last callers, newest first\r\n\r\n", door.BbsName());
    const std::vector<WallEntry> entries = LoadWall(settings.data_file);
    if (entries.empty()) door.Print("Nobody has written on the wall yet.\r\n");
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
      door.Write(e->time + " " + Pad(e->name, kNameLength) + " " + e->message + "\r\n");
    }
    // After a successful write only L is accepted, so WriteWords cannot run a second time.
    door.Print("\r\n{}", written ? "(L)eave: " : "(W)rite on the wall, (L)eave: ");
    if (door.Choose(written ? "L" : "WL") == 'L') return;
    door.Print("Your words: ");
    bool failed = false;
    written = WriteWords(door, settings, failed);
    // Input does not end the line itself.
    door.Print("\r\n");
    if (failed) door.Print("The wall could not be written, sorry.\r\n");
  }
}

}  // namespace

// An option given last without a value falls through to the error. Options read before an error
// have already changed `settings`, and a repeated option takes its last value.
bool ParseSettings(const std::vector<std::string>& args, WallSettings& settings,
                   std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--data" && i + 1 < args.size()) {
      settings.data_file = args[++i];
    } else if (args[i] == "--art" && i + 1 < args.size()) {
      settings.art_file = args[++i];
    } else {
      error = "unknown argument \"" + args[i] + "\" (wall CONFIG [LOCAL] [--data FILE] [--art NAME])";
      return false;
    }
  }
  return true;
}

void RunWall(Door& door, const WallSettings& settings) {
  if (door.GetEmulation() == Emulation::kPlainText) {
    RunPlainText(door, settings);
  } else {
    RunGraphics(door, settings);
  }
}

}  // namespace wall
