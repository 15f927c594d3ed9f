// Guess the Number: a number from 1 to 100 in seven tries, and the top ten
// of all nodes. Callers' names are Print arguments, never part of a format
// string, so a "|" or a brace in a name is shown as it stands.
#include "game.h"

#include "top_ten.h"

namespace guess {

namespace {

void ShowTopTen(vantra::Door& door, const Settings& settings) {
  door.Clear();
  door.Print("|Y  The top ten of {}\r\n\r\n", door.BbsName());
  std::vector<Score> scores;
  std::string error;
  if (!ReadTopTen(settings.scores, scores, error)) {
    door.Log("the top ten cannot be read: {}", error);
    door.Print("|R  The top ten cannot be read just now.\r\n");
  } else if (scores.empty()) {
    door.Print("|W  Nobody has guessed a number yet.\r\n");
  }
  for (size_t i = 0; i < scores.size(); ++i) {
    door.Print("|W{:>4}. |C{:<30} |W{:>2} {}\r\n", i + 1, scores[i].name, scores[i].tries,
               scores[i].tries == 1 ? "try" : "tries");
  }
  door.Print("\r\n");
  door.PressAnyKey();
}

void Game(vantra::Door& door, const Settings& settings) {
  door.Clear();
  door.Print("|WI am thinking of a number from 1 to 100. You have {} tries.\r\n\r\n", kTries);
  const int secret = door.RandomBetween(1, 100);
  vantra::InputOptions number;
  number.max_length = 3;
  // Digits only, three at most, keep std::stoi below from meeting a sign, a letter or an overflow:
  // the largest guess is 999. Numbers outside 1 to 100 are not refused; they cost a try as too low
  // or too high.
  number.allowed = "0123456789";
  // The loop header has no step: the count rises only at the bottom, after a wrong guess. A bare
  // ENTER therefore asks for the same try again, and it must be caught before std::stoi, which
  // throws on an empty string.
  for (int tries = 1; tries <= kTries;) {
    door.Print("|WGuess {}: ", tries);
    const std::string answer = door.Input(number);
    door.Print("\r\n");
    if (answer.empty()) continue;
    const int guess = std::stoi(answer);
    if (guess < secret) {
      door.Print("|B  {} is too low.\r\n", guess);
    } else if (guess > secret) {
      door.Print("|R  {} is too high.\r\n", guess);
    } else {
      door.Print("|G  Right! {} it is, in {} {}.\r\n", secret, tries, tries == 1 ? "try" : "tries");
      // Stays 0 when the game is stored nowhere because ten others are as good or better; the
      // caller then gets neither message below.
      int place = 0;
      std::string error;
      if (!AddToTopTen(settings.scores, {tries, door.CallerName()}, place, error)) {
        door.Log("the top ten could not be written: {}", error);
        door.Print("|R  The top ten could not be written, sorry.\r\n");
      } else if (place > 0) {
        door.Print("|Y  You are number {} of the top ten!\r\n", place);
      }
      door.PressAnyKey();
      return;
    }
    ++tries;
  }
  door.Print("|R  No more tries: it was {}.\r\n", secret);
  door.PressAnyKey();
}

}  // namespace

bool ParseSettings(const std::vector<std::string>& args, Settings& settings, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    // A "--scores" that comes last has no value and falls through to the error. The ++i takes the
    // path, so it is not read as an argument itself.
    if (args[i] == "--scores" && i + 1 < args.size()) {
      settings.scores = args[++i];
    } else {
      error = "unknown argument \"" + args[i] + "\" (guess CONFIG [LOCAL] [--scores FILE])";
      return false;
    }
  }
  return true;
}

void Play(vantra::Door& door, const Settings& settings) {
  const std::vector<std::string> menu = {"Play a game", "The top ten", "Leave"};
  for (;;) {
    door.Clear();
    door.Print("|Y  Guess the Number|W, {}\r\n\r\n", door.CallerName());
    vantra::MenuOptions options;
    options.row = 4;
    options.column = 5;
    options.width = 20;
    options.item_color = 11;
    // The result is the index into `menu`, so the branches must keep its order; anything but 0 and
    // 1 leaves the door.
    const int choice = door.Menu(menu, options);
    if (choice == 0) {
      Game(door, settings);
    } else if (choice == 1) {
      ShowTopTen(door, settings);
    } else {
      return;
    }
  }
}

}  // namespace guess
