// The real machine: the platform of a door running on Linux.
//
// The sysop's console is the terminal the door was started on (when stdin
// and stdout are a terminal and the caller's line is not standard I/O):
// raw mode, the alternate screen, video memory page 0 drawn on it. Local
// keys come from that terminal, decoded to PC keys. The serial kit is a
// LineKit (line.h): a serial device, a telnet socket or standard I/O.
// Tones go to a WAV file, the sound device or the terminal bell (audio.h).
//
// A door without a terminal offers its console on a Unix-domain socket
// once it knows its node (SetNodeInfo; console_socket.h): a sysop attached
// with vxsysop sees the screen and his keys are local keys, F8 included.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/console/console_render.h"
#include "platform/console/console_socket.h"
#include "platform/console/console_tty.h"
#include "platform/console/keyboard_decoder.h"
#include "platform/line/line.h"
#include "platform/platform.h"
#include "platform/sound/audio.h"
#include "platform/line/start_descriptors.h"

namespace vantra {

class PosixPlatform : public Platform {
 public:
  // Takes the terminal for the console when there is one to take, and
  // installs the signal handlers.
  PosixPlatform();
  ~PosixPlatform() override;
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;

  // True while the sysop's terminal shows the door.
  bool HasConsole() const { return console_.IsOpen(); }
  // Puts everything back (line, sound, terminal) and prints the console
  // lines kept for after the end on stderr; what EndProgram does before
  // exit. Safe to call more than once.
  void Shutdown();

  void GetTime(int16_t& hours, int16_t& minutes, int16_t& seconds, int16_t& hundredths) override;
  std::string ReadLocalKey() override;
  bool LocalKeyWaiting() override;
  std::string PeekLocalKey() override;
  uint8_t ReadPort(uint16_t port) override;
  void Tone(int freq_hz, double milliseconds) override;
  bool ToneHeard() override;
  int16_t ComOpen(int16_t port, int16_t& irq, int16_t data_bits, int16_t parity, int32_t baud,
                  int16_t flow, int16_t mode) override;
  void ComClose() override;
  int16_t ComCharsWaiting() override;
  int16_t ComReadChar() override;
  int16_t ComWriteChar(uint8_t byte) override;
  void ComWriteString(const std::string& bytes) override;
  int16_t ComCarrierLost() override;
  void ComSetDTR(int16_t on) override;
  void ComFlushInput() override;
  void ComFlushOutput() override;
  size_t ComOutputWaiting() override;
  size_t ComOutputAhead() override;
  void ComOutputWait(int max_ms) override;
  std::string ComCharsetSetting() override;
  void ComSetUtf8(bool on) override;
  void ComCallerTerminal(int16_t& columns, int16_t& rows, std::string& name) override;
  void RunShell() override;
  void IgnoreBreak() override;
  void SeedRandom(uint32_t seed) override;
  void SeedRandomFresh() override;
  double Random() override;
  [[noreturn]] void EndProgram(int status) override;
  WaitReport IdleWait(int max_ms) override;
  void ConsoleClear() override;
  void ConsolePrint(const std::string& line) override;
  void Present() override { PresentNow(false); }
  bool HangupRequested() override;
  // Offers the console on the node's socket when there is no terminal.
  void SetNodeInfo(int node, const std::string& caller) override;
  void SetDoor32Line(int comm_type, int handle) override;
  void SystemLog(const std::string& ident, const std::string& line) override;
  // The socket's file while the console is offered, else "".
  const std::string& ConsoleSocketPath() const { return socket_.Path(); }

 private:
  // Draws video memory on the console; `force` skips the rate limit.
  void PresentNow(bool force);
  // Reads what the keyboard has sent, without waiting.
  void PumpKeyboard();
  // Reads the keyboard as a poll found it (revents 0: nothing there) and
  // lets the key decoder's clock run.
  void ReadKeyboard(short revents);
  // Serves the console socket, without waiting.
  void PumpSocket();
  // What the caller's terminal has told (window size, name), as the kit
  // knows it now.
  struct Told {
    int16_t columns = 0, rows = 0;
    std::string name;
    bool operator==(const Told&) const = default;
  };
  Told KitTerminal() const;
  // Hands `now` to the console socket's listing when it has changed.
  void ListCallerTerminal(const Told& now);
  // F8 for a sysop attached through the socket: vxsysop runs the shell on
  // the sysop's terminal while the door waits.
  void RunAttachedShell();
  // The terminal back as it was, and the kept lines printed on stderr.
  void CloseConsole();
  // The terminal has gone (hung up, end of file).
  void DropConsole();
  // A line written at the hardware cursor as DOS would print it.
  void PrintOnScreen(const std::string& line);
  // Keeps a line for stderr once the console is closed (at once without).
  void Remember(const std::string& line);

  // First of all members: the closed standard descriptors filled and what
  // the BBS handed over noted, before anything here opens a descriptor.
  struct StartDescriptors {
    StartDescriptors() { TakeStartDescriptors(); }
  } start_descriptors_;
  TtyConsole console_;
  ConsoleSocket socket_;
  ConsoleRenderer renderer_;
  KeyDecoder keys_;
  Speaker speaker_;
  std::unique_ptr<LineKit> kit_;
  // What the console socket's listing and the session were last given.
  Told listed_, session_told_;
  // xoshiro256**: 32 bytes of state where a Mersenne Twister keeps 5 kB
  // (and writes all of it on every seeding), a page of every door.
  uint64_t random_[4] = {1, 2, 3, 4};
  uint64_t NextRandom();
  void SeedRandomState(uint64_t seed);
  uint8_t port_value_ = 0;
  std::vector<std::string> kept_lines_;  // for stderr when the console closes
  bool console_lost_ = false;
  bool shut_down_ = false;
  // What the console shows: video memory generation and cursor.
  int64_t last_present_ms_ = -1000;
  uint32_t shown_generation_ = 0;
  int shown_row_ = 0, shown_col_ = 0;
  bool shown_visible_ = false;
  bool redraw_ = true;
};

}  // namespace vantra
