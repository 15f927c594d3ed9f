// The scripted platform: a whole machine under the control of a test.
//
// A door's tests install it instead of the real one: the clock is set and
// advanced by the test, local keys and the caller's bytes are queued,
// the carrier is a switch, every byte the kit transmits is kept, tones,
// shell starts and console output are recorded, and video memory is read
// back as rows of text and attributes. Ending the program throws
// ProgramEnded, which the test catches after ExitDoor has done its work.
//
// Time passes only when the test says so or when the library waits idle:
// each IdleWait advances the clock by its max_ms, at most 50 ms (capped by
// the next scheduled event); bytes from the caller wake it at once without time
// passing, a queued local key does not. When nothing is queued and more idle time than the idle
// budget has passed since the last delivery, IdleWait throws ScriptStalled,
// so a door that waits for input the script never gives fails the test with
// a message instead of hanging.
//
// A hang-up signal from the BBS is RaiseHangup(); the screen as it was when
// the session's end cleared the console (or the screen after the sysop's
// shell) stays readable as LastScreen().
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/utf8_codec.h"

namespace vantra {

struct ProgramEnded {
  int status;
};

struct ScriptStalled : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct RecordedTone {
  int freq_hz;
  double milliseconds;
};

struct ComOpenCall {
  int16_t port, irq, data_bits, parity;
  int32_t baud;
  int16_t flow, mode;
};

class ScriptedPlatform : public Platform {
 public:
  ScriptedPlatform();

  // Everything back to its start: 12:00:00.00, empty queues, carrier on,
  // kit closed, video memory blank, nothing recorded.
  void Reset();

  // --- Clock.
  void SetTime(int hours, int minutes, int seconds, int hundredths = 0);
  void Advance(double seconds);
  // Hundredths since midnight, 0 .. 8639999.
  int64_t NowHundredths() const { return now_; }
  // Simulated idle time allowed with nothing queued before ScriptStalled
  // (default 10 seconds).
  void SetIdleBudget(double seconds) { idle_budget_ = int64_t(seconds * 100); }

  // --- Input.
  void QueueLocalKey(const std::string& key);  // "a", or "\0D"s for F10
  void QueueLocalKeys(const std::vector<std::string>& keys);
  void QueueCallerBytes(const std::string& bytes);
  // Run `action` once the clock has advanced by `seconds` from now.
  void At(double seconds, std::function<void()> action);
  // Run `action` at the start of the n-th IdleWait from now (1 = the next).
  void AtIdleWait(int n, std::function<void()> action);
  void SetCarrier(bool present) { carrier_ = present; }
  // The next ComOpen fails, saying `reason` on the console as a real kit
  // does; "" lets it succeed again.
  void FailComOpen(const std::string& reason) { com_open_failure_ = reason; }
  // A line that takes nothing (a caller who never reads, or holds XOFF):
  // while held, what the door writes waits (ComOutputWaiting) and each
  // ComOutputWait moves the clock as an idle wait does. Letting go sends
  // what waited.
  void HoldOutput(bool held);
  int OutputWaits() const { return output_waits_; }
  // The caller's terminal: the charset setting ("cp437", "utf8", "auto"),
  // and the window size and name its client told.
  void SetCharsetSetting(const std::string& charset) { charset_ = charset; }
  void SetCallerTerminal(int columns, int rows, const std::string& name);
  // True while the kit translates for a UTF-8 terminal (ComSetUtf8). Then
  // Sent() holds the translated bytes and the caller's bytes are decoded.
  // As on a real line they are decoded when they are received, not when
  // they are queued: a queued byte is on its way until the door asks the
  // line with nothing received left to read (ComCharsWaiting,
  // ComReadChar), waits (IdleWait, ComOutputWait) or flushes its input;
  // then everything queued is received, under the setting in force then.
  // What was received before a switch stays as it was received.
  bool Utf8() const { return utf8_; }
  // The BBS's hang-up signal (SIGHUP): HangupRequested is true from now on.
  void RaiseHangup() { hangup_ = true; }
  size_t LocalKeysQueued() const { return local_keys_.size(); }
  // The caller's bytes the door has not read: those received (decoded,
  // for a UTF-8 caller) and those still on their way (as queued).
  size_t CallerBytesQueued() const { return caller_bytes_.size() + wire_.size(); }
  int IdleWaits() const { return idle_waits_; }

  // --- What went out.
  const std::string& Sent() const { return sent_; }
  std::string TakeSent();  // returns and clears
  void ClearSent() { sent_.clear(); }
  bool ComIsOpen() const { return open_; }
  const std::vector<ComOpenCall>& ComOpens() const { return opens_; }
  // The line the last DOOR32.SYS named: comm type and handle (0, -1: none).
  std::pair<int, int> Door32Line() const { return door32_line_; }
  int ComCloses() const { return closes_; }
  const std::vector<int16_t>& DtrChanges() const { return dtr_; }
  int ComFlushes() const { return flushes_; }
  // Bytes discarded by ComFlushInput.
  const std::string& Flushed() const { return flushed_; }

  // --- The local screen.
  // Row r (1..25) of page 0 as its 80 character bytes.
  std::string Row(int r) const;
  // Row r with trailing blanks removed.
  std::string RowTrim(int r) const;
  std::vector<std::string> Screen() const;
  // The screen the caller last saw: the rows (trailing blanks removed) as
  // they were before the last console clear, which the session's ends by
  // time, idleness and the sysop's hang-up make; the rows as they are when
  // no end cleared them (the door's own end, a hang-up signal or a lost
  // carrier in its key wait), and after the sysop's shell the screen the
  // door drew again.
  std::vector<std::string> LastScreen() const;
  uint8_t Attr(int r, int c) const;
  // The hardware cursor as last placed.
  int CursorRowShown() const;
  int CursorColShown() const;
  bool CursorVisible() const;

  // --- Other records.
  const std::vector<RecordedTone>& Tones() const { return tones_; }
  int ShellRuns() const { return shells_; }
  // Called inside RunShell (a test can look at the screen there).
  void OnShell(std::function<void()> action) { on_shell_ = std::move(action); }
  const std::vector<std::string>& ConsoleLines() const { return console_lines_; }
  // What went to the system log, one element a line.
  const std::vector<std::string>& LogLines() const { return log_lines_; }
  int ConsoleClears() const { return console_clears_; }
  bool BreakIgnored() const { return break_ignored_; }
  void SetRandomValues(std::vector<double> values) { randoms_ = std::move(values); next_random_ = 0; }
  void SetStatusPortStuck(bool stuck) { port_stuck_ = stuck; }

  // --- Platform.
  void GetTime(int16_t& hours, int16_t& minutes, int16_t& seconds, int16_t& hundredths) override;
  std::string ReadLocalKey() override;
  void SetDoor32Line(int comm_type, int handle) override { door32_line_ = {comm_type, handle}; }
  bool LocalKeyWaiting() override;
  std::string PeekLocalKey() override;
  uint8_t ReadPort(uint16_t port) override;
  void Tone(int freq_hz, double milliseconds) override;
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
  size_t ComOutputWaiting() override { return open_ ? held_.size() : 0; }
  void ComOutputWait(int max_ms) override;
  std::string ComCharsetSetting() override { return charset_; }
  void ComSetUtf8(bool on) override;
  void ComCallerTerminal(int16_t& columns, int16_t& rows, std::string& name) override;
  void RunShell() override;
  void IgnoreBreak() override { break_ignored_ = true; }
  void SeedRandom(uint32_t seed) override;
  void SeedRandomFresh() override { ++fresh_seeds_; }
  // How often the door asked for a seed of its own (InitDoor does once).
  int FreshSeeds() const { return fresh_seeds_; }
  double Random() override;
  [[noreturn]] void EndProgram(int status) override;
  WaitReport IdleWait(int max_ms) override;
  void ConsoleClear() override;
  void ConsolePrint(const std::string& line) override;
  bool HangupRequested() override { return hangup_; }
  void SystemLog(const std::string& ident, const std::string& line) override;

 private:
  struct Timed {
    int64_t due;  // absolute hundredths, not wrapped
    std::function<void()> action;
  };
  void RunDue();
  WaitReport Seen() const;
  // The line takes in what is on its way, decoding it for a UTF-8 caller.
  void Receive();

  int64_t now_ = 0;        // hundredths since midnight, wrapped
  int64_t elapsed_ = 0;    // hundredths since Reset, never wrapped
  int64_t last_delivery_ = 0;
  int64_t idle_budget_ = 1000;
  std::deque<std::string> local_keys_;
  std::deque<uint8_t> caller_bytes_;  // received, as the door reads them
  std::string wire_;                  // queued, not yet received
  std::string charset_ = "cp437";
  bool utf8_ = false;
  Utf8Encoder encoder_;
  Utf8Decoder decoder_;
  int16_t term_columns_ = 0, term_rows_ = 0;
  std::string term_name_;
  std::vector<Timed> timed_;
  std::vector<std::pair<int, std::function<void()>>> at_waits_;
  int idle_waits_ = 0;
  bool carrier_ = true;
  bool open_ = false;
  std::string sent_;
  bool hold_output_ = false;
  std::string held_;
  int output_waits_ = 0;
  std::string flushed_;
  std::vector<ComOpenCall> opens_;
  std::string com_open_failure_;
  int closes_ = 0;
  int flushes_ = 0;
  std::vector<int16_t> dtr_;
  std::vector<RecordedTone> tones_;
  int shells_ = 0;
  std::function<void()> on_shell_;
  std::vector<std::string> console_lines_;
  std::vector<std::string> log_lines_;
  std::vector<std::string> screen_before_clear_;
  bool shell_since_clear_ = false;  // the next clear is the shell's return
  bool hangup_ = false;
  int console_clears_ = 0;
  bool break_ignored_ = false;
  std::vector<double> randoms_;
  std::pair<int, int> door32_line_{0, -1};
  size_t next_random_ = 0;
  uint32_t seed_ = 1;
  int fresh_seeds_ = 0;
  uint8_t port_value_ = 0;
  bool port_stuck_ = false;
};

}  // namespace vantra
