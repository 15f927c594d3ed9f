// A line to the caller for the POSIX serial kit: a serial device, a socket
// speaking telnet, or standard input/output. The POSIX platform's nine kit
// operations forward to the open LineKit; line_open.h opens one.
#pragma once

#include <poll.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vantra {

class LineKit {
 public:
  virtual ~LineKit() = default;
  virtual int16_t CharsWaiting() = 0;
  virtual int16_t ReadChar() = 0;           // 0 at once when none waits
  // The door's output is gathered: it goes to the line at FlushOutput, or
  // as far as the line takes it once a chunk has been gathered.
  virtual int16_t WriteChar(uint8_t b) = 0;
  virtual void WriteString(const std::string& bytes) = 0;
  // Hands gathered bytes to the line as far as it takes them now; never
  // waits.
  virtual void FlushOutput() = 0;
  // Bytes the door wrote that the line has not taken yet.
  virtual size_t OutputWaiting() const { return 0; }
  // How many of them the door may leave waiting and go on (the output
  // path waits for the line beyond this).
  virtual size_t OutputAhead() const { return 65536; }
  // Waits at most max_ms for the line to take what waits, writing what it
  // takes and reading what comes in meanwhile (as far as there is room).
  // `others` are polled alongside, so that their events end the wait too;
  // their revents are filled in.
  virtual void WaitOutput(int /*max_ms*/, std::vector<pollfd>& /*others*/) {}
  // The end of the session: waits, bounded, until what the door wrote has
  // left (the kit's buffer and the kernel's), without closing the line.
  virtual void Drain() { FlushOutput(); }
  virtual int16_t CarrierLost() = 0;
  virtual void SetDTR(int16_t on) = 0;
  virtual void FlushInput() = 0;
  virtual void Close() = 0;  // put the line back as it was
  // A descriptor the idle wait can poll for input, or -1.
  virtual int PollFd() const = 0;
  // While output the door's own thread sends waits for the line (XOFF,
  // CTS low, a full socket with no writer thread), the descriptor the idle
  // wait polls for room (POLLOUT), so that the rest leaves as soon as the
  // line takes it; else -1. Its events go to Polled with the input's.
  virtual int OutputPollFd() const { return -1; }
  // Bytes already taken from the line that wait to be read; asks the line
  // nothing (what the line itself holds shows in a poll of PollFd()).
  virtual int16_t Buffered() { return CharsWaiting(); }
  // The idle wait's poll of PollFd() (and of OutputPollFd()) ended with
  // these events (0: none): takes in what the line has, writes what it
  // takes and looks at its carrier. True when the door has something to
  // look at: received bytes, or the carrier gone.
  virtual bool Polled(short /*revents*/) { return true; }
  // What the caller's terminal told about itself (telnet: NAWS and
  // TERMINAL-TYPE): columns and rows 0 and name "" while not known.
  virtual void CallerTerminal(int& columns, int& rows, std::string& name) const {
    columns = rows = 0;
    name.clear();
  }
  // The caller's terminal speaks UTF-8: the door's CP437 output is
  // translated on its way out, received bytes decoded to CP437 keys as
  // they come in. Bytes gathered or received before the switch stay as
  // they are.
  virtual void SetUtf8(bool /*on*/) {}
  // True when the caller uses standard input/output (no local console then).
  virtual bool UsesStdio() const { return false; }
  // True when a lost carrier shows only when the line is asked (a serial
  // line's DCD): the idle wait then wakes twice a second to ask it. A
  // socket or a pipe shows its end in the poll itself.
  virtual bool CarrierNeedsLooking() const { return false; }
};

}  // namespace vantra
