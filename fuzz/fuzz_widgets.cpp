// DialogBox and INPUTDATA under the scripted platform, driven by arbitrary
// keys from the local keyboard and the caller at once.
//
// Input: a byte choosing the widget and emulation, bytes for its
// parameters, then key events: a byte whose low bit says local (extended
// key when bit 1 is set too) or caller, and the key byte. A widget ends by
// returning (DialogBox: -1 or an item number; INPUTDATA: at most the
// field's length of text), by the end of the program (a sysop key, the
// caller's time) or by the script running out of keys: all normal ends.
// No run writes into video memory past the screen (pages 1 to 7).
#include "fuzz_support.h"

using namespace vantra;

namespace {

void StartRemote(int16_t mode) {
  InitLocalScreen();
  SetTextWindow(1, 1, 80, 23);
  Door.GraphicsMode = mode;
  Door.StatusColor = 0x1F;
  Door.NodeNumber = 1;
  Door.TimeLeft = 30;
  Door.UserName = "FUZZ CALLER";
  Door.ComPort = 1;
  int16_t irq = 0;
  ComOpen(1, irq, 8, 0, 38400, 3, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FreshSession();
  ScriptedPlatform& sp = fuzz::Machine();
  sp.SetIdleBudget(2);
  fuzz::Input in{data, size};
  const uint8_t choice = in.Byte();
  const uint8_t p[6] = {in.Byte(), in.Byte(), in.Byte(), in.Byte(), in.Byte(), in.Byte()};
  StartRemote(int16_t(1 + (choice >> 1) % 2));
  while (in.size >= 2) {
    uint8_t how = in.Byte(), key = in.Byte();
    if (how & 1) {
      sp.QueueLocalKey((how & 2) ? std::string(1, '\0') + char(key) : std::string(1, char(key)));
    } else {
      sp.QueueCallerBytes(std::string(1, char(key)));
    }
  }
  const fuzz::VideoCopy before;
  try {
    if (choice & 1) {
      const int count = 1 + p[0] % 30;
      std::vector<std::string> items(1);
      for (int i = 1; i <= count; ++i)
        items.push_back(std::string(1, char('A' + (i * 7 + p[1]) % 26)) + "item" + std::to_string(i));
      int16_t got = DialogBox(items, int16_t(p[2] % 26), int16_t(p[3] % 82), int16_t(p[4] % 25),
                              int16_t(p[5] % 80), (p[1] & 1) ? "Y" : "N", (p[1] & 2) ? "Y" : "N",
                              (p[1] & 4) ? "Y" : "N", int16_t(p[1] >> 5), 15, 8, 1, 14);
      FUZZ_CHECK(got == -1 || (got >= 1 && got <= count));
    } else {
      const int16_t length = int16_t(int(p[0] % 90) - 5);
      std::string preset(p[1] % 100, 'x');
      std::string got = INPUTDATA(length, int16_t(p[2] % 16), int16_t(p[3] % 8), preset,
                                  (p[4] & 1) ? "*" : "", (p[4] & 2) ? "Y" : "N");
      FUZZ_CHECK(got.size() <= size_t(length > 0 ? length : 0));
    }
  } catch (const ScriptStalled&) {
  } catch (const ProgramEnded&) {
  }
  FUZZ_CHECK(before.OtherPagesSame());
  FUZZ_CHECK(Door.CursorCol >= 1 && Door.CursorCol <= 80);
  FUZZ_CHECK(Door.CursorRow >= 1 && Door.CursorRow <= 25);
  return 0;
}
