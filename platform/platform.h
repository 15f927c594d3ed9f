// The one seam between the door library and the machine below it.
//
// Everything the library needs from the PC and DOS comes through the
// abstract Platform: the time of day, the local keyboard, the hardware
// cursor and video mode, the speaker, the nine operations of the serial kit,
// the command interpreter, the break handler, random numbers, program end and
// an idle wait. Text-mode video memory is not behind a virtual call: it is
// the plain buffer of video.h, which every platform shares, so that the
// interpreter writes cells directly.
//
// main() installs the POSIX platform (posix.h); tests and door authors
// install the scripted one (scripted.h). Nothing in this folder includes any
// header of the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vantra {

// What an idle wait saw when it ended: where the round after it has
// something to look at. A platform that cannot tell says "everywhere"
// (the defaults); a field is false only when the wait knows there is
// nothing new there.
struct WaitReport {
  // A local key (keyboard or attached sysop) may be waiting.
  bool local = true;
  // The line has received bytes waiting, or its carrier may have gone.
  bool line = true;
  // The caller's terminal may have told something new about itself (its
  // window size or name: ComCallerTerminal).
  bool terminal = true;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // --- DOS clock: the time of day, hours 0-23, minutes, seconds, hundredths.
  virtual void GetTime(int16_t& hours, int16_t& minutes, int16_t& seconds,
                       int16_t& hundredths) = 0;

  // --- Local keyboard.
  // A waiting key without waiting: "" when none, one byte for an ordinary
  // key, or NUL followed by the PC scan code for an extended key.
  virtual std::string ReadLocalKey() = 0;
  // True when a local key waits (the key is not taken).
  virtual bool LocalKeyWaiting() = 0;
  // The key ReadLocalKey would return next, not taken ("" when none).
  virtual std::string PeekLocalKey() { return ""; }

  // --- Video hardware that is not plain memory (the hardware cursor lives
  // in VideoRam, video.h, so that placing it costs no call).
  // Value read from an I/O port; only the CRT status port (base + 6) is
  // asked for. Bit 0 is 1 during retrace. Must toggle, or callers that
  // wait for a retrace would wait for ever.
  virtual uint8_t ReadPort(uint16_t port) = 0;

  // --- Speaker. A tone of freq_hz for the given milliseconds; freq_hz 0 is
  // a rest. Returns when the tone is over: it takes its real time when
  // somebody hears it, and none at all when nobody can (ToneHeard false).
  virtual void Tone(int freq_hz, double milliseconds) = 0;
  // True when a tone would be heard (or recorded); the output path then
  // lets the caller's bytes before a sound leave first. A platform that
  // opens its sound output here (or in Tone) hands the door's output to
  // the line before it does: the caller never waits for the speaker.
  virtual bool ToneHeard() { return true; }

  // --- The serial kit (nine operations). While closed, nothing is touched:
  // writes send nothing, CharsWaiting and CarrierLost report 0, ReadChar 0.
  virtual int16_t ComOpen(int16_t port, int16_t& irq, int16_t data_bits, int16_t parity,
                          int32_t baud, int16_t flow, int16_t mode) = 0;
  virtual void ComClose() = 0;
  virtual int16_t ComCharsWaiting() = 0;
  virtual int16_t ComReadChar() = 0;
  virtual int16_t ComWriteChar(uint8_t byte) = 0;
  virtual void ComWriteString(const std::string& bytes) = 0;
  virtual int16_t ComCarrierLost() = 0;
  virtual void ComSetDTR(int16_t on) = 0;
  virtual void ComFlushInput() = 0;
  // The kit gathers what the door writes; this hands it to the line as far
  // as the line takes it now, without waiting. Every wait of the door
  // (IdleWait, a tone) does it first.
  virtual void ComFlushOutput() {}
  // Bytes the door wrote that the line has not taken yet.
  virtual size_t ComOutputWaiting() { return 0; }
  // How many of them the door may leave waiting and go on: the output path
  // waits for the line beyond this. A line that sends from a thread of its
  // own lets the door run further ahead.
  virtual size_t ComOutputAhead() { return 65536; }
  // Waits at most max_ms for the line to take what waits (writing what it
  // takes); a local key, the sysop's console or a signal end the wait
  // early. The output path runs the session's round between two of these.
  virtual void ComOutputWait(int /*max_ms*/) {}

  // --- The caller's terminal, beyond what the PC's kit knew.
  // The character set the kit's settings ask for: "cp437", "utf8" or "auto".
  virtual std::string ComCharsetSetting() { return "cp437"; }
  // The terminal speaks UTF-8: from now on the kit translates the door's
  // CP437 output on its way to the line and decodes received characters to
  // CP437 keys as they come in.
  virtual void ComSetUtf8(bool /*on*/) {}
  // What the caller's terminal told about itself (a telnet client's window
  // size and terminal name): 0, 0 and "" while nothing is known.
  virtual void ComCallerTerminal(int16_t& columns, int16_t& rows, std::string& name) {
    columns = rows = 0;
    name.clear();
  }

  // --- Command interpreter: run the sysop's shell interactively on the
  // local console and return when the sysop leaves it.
  virtual void RunShell() = 0;

  // --- Break handler: Ctrl-C / Ctrl-Break do nothing from now on.
  virtual void IgnoreBreak() = 0;

  // --- Random numbers: uniform in [0, 1).
  virtual void SeedRandom(uint32_t seed) = 0;
  // Seeds the generator from what differs from run to run (the clock and
  // the process), so two sessions do not draw the same numbers. InitDoor
  // calls it; SeedRandom afterwards still gives a repeatable sequence.
  virtual void SeedRandomFresh() {}
  virtual double Random() = 0;

  // --- Program end. Puts the machine back as it was and ends the program
  // (the scripted platform throws ProgramEnded instead).
  [[noreturn]] virtual void EndProgram(int status) = 0;

  // --- Idle wait: block until a local key or a received byte may be
  // there, or at most max_ms milliseconds have passed, and say what was
  // seen. Returns at once while received bytes wait in the kit. Called by
  // the input round after a round that found nothing, so a waiting door
  // costs no CPU. Also the moment the local console is brought up to date.
  virtual WaitReport IdleWait(int max_ms) = 0;

  // --- Plain console output, outside the door's output path: start-up
  // failures and the local screen clears before a session ends.
  virtual void ConsoleClear() = 0;
  virtual void ConsolePrint(const std::string& line) = 0;

  // Bring the sysop's console up to date with video memory now (long
  // output calls this now and then; IdleWait does it too).
  virtual void Present() {}

  // Something happened that ends the session from outside (hang-up signal
  // from the BBS): key input treats it as a lost carrier.
  virtual bool HangupRequested() { return false; }

  // Who this session is for, once the drop file has been read: the node
  // number and the caller's name. A platform that offers its console to a
  // sysop elsewhere names it by node; the others need neither.
  virtual void SetNodeInfo(int /*node*/, const std::string& /*caller*/) {}

  // The line a DOOR32.SYS names (comm type 1 serial or 2 telnet, and the
  // inherited handle; 0 and -1: none), told before ComOpen, which then
  // drives that line whatever the kit's own settings say.
  virtual void SetDoor32Line(int /*comm_type*/, int /*handle*/) {}
  // One line into the system log under the name `ident`: syslog(3) on the
  // POSIX platform, kept for the test on the scripted one, nothing
  // elsewhere.
  virtual void SystemLog(const std::string& /*ident*/, const std::string& /*line*/) {}
};

// The process-wide current platform. main() or a test fixture installs it;
// the library reaches the machine only through it.
Platform& CurrentPlatform();
void InstallPlatform(Platform* platform);

}  // namespace vantra
