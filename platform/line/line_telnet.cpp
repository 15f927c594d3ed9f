// The telnet line. The protocol engine is libtelnet (option negotiation,
// IAC doubling out, commands out of the data in); the kit around it:
//
// - offers what a BBS offers: WILL ECHO and WILL SGA (character at a time,
//   the door echoes), binary both ways (WILL BINARY, DO BINARY), and asks
//   the client for its window size (DO NAWS) and terminal name (DO
//   TERMINAL-TYPE, then SEND once), which the door can read;
// - turns the ENTER of a client that does not send binary (CR LF or CR NUL,
//   as the protocol wants it, or a lone LF) into the CR alone that the door
//   expects, each once: CR LF LF is two;
// - guards the engine against a hostile peer before it sees the bytes:
//   only the subnegotiations of NAWS and TERMINAL-TYPE reach the engine,
//   and only up to kMaxSubnegotiation bytes; every other one, and a longer
//   one, is dropped right here, however long (nothing is buffered for it,
//   and an unasked compression marker cannot switch the engine to
//   inflating the input); after kMaxNegotiations option commands further
//   ones are ignored, so an option storm gets no answers;
// - keeps of a terminal name only printable ASCII, at most kMaxNameLength
//   characters, and only the first answer (a client that cycles through
//   its names on every SEND is asked once);
// - sends its offer, and answers the peer's negotiation, with the door's
//   next write rather than in a write of their own (at once only when the
//   door waits with nothing to send), so a screen, the start-up's probe
//   included, costs one write however the peer's answers are timed;
// - acknowledges what it reads at once (TCP_QUICKACK): a client that keeps
//   one small segment in flight (Nagle) would otherwise hold the next, a
//   cursor report for instance, until the kernel's delayed ACK fires;
// - sends with MSG_NOSIGNAL: a peer that has gone is a lost carrier, never
//   a SIGPIPE.
#include "platform/line/line_telnet.h"

#include <errno.h>
#include <libtelnet.h>
#include <poll.h>
#include <stddef.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "platform/line/line_stream.h"

namespace vantra {

namespace {

constexpr int kMaxNegotiations = 256;
// A window size is 4 bytes, a terminal name rarely 20; no answer of either
// option needs more (doubled 255s counted once).
constexpr size_t kMaxSubnegotiation = 64;
constexpr size_t kMaxNameLength = 40;

const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_TTYPE, TELNET_WONT, TELNET_DO},
    {-1, 0, 0},
};

bool Answered(uint8_t option) {
  return option == TELNET_TELOPT_NAWS || option == TELNET_TELOPT_TTYPE;
}

class TelnetLine : public StreamLine {
 public:
  TelnetLine(int sock, bool owned) : StreamLine(sock, sock), owned_(owned) {
    UseWriterThread();
    telnet_ = telnet_init(kOptions, &TelnetLine::Event, 0, this);
  }
  ~TelnetLine() override {
    Close();
    if (telnet_) telnet_free(telnet_);
  }

  bool Start() {
    if (!telnet_) return false;
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
    telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_NAWS);
    telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_TTYPE);
    // The offer waits for the door's first write (the probe or the first
    // screen) or its first wait, whichever comes first: the peer handles it
    // before the bytes that follow it in the same segment.
    return true;
  }

  // The hang-up: the connection ends, also one the BBS handed over. What
  // the door wrote before leaves first (bounded, 10 s at most: a caller who
  // stopped reading is hung up all the same), and the caller's unread keys
  // are read away, so the close does not reset the connection under it.
  void SetDTR(int16_t on) override {
    if (on || closed_) return;
    DrainBeforeHangUp();
    DiscardUnread();
    MarkLost();  // the writer thread is done with the socket first
    shutdown(in_fd_, SHUT_RDWR);
    close(in_fd_);
    closed_ = true;
  }

  void Close() override {
    if (closed_) return;
    // Everything the door wrote reaches the caller before the door lets go:
    // a socket the BBS handed over may be closed by nobody but us, and the
    // kernel resets a connection closed with input unread, throwing away
    // what it still held for the caller. So the output is drained (the
    // peer has acknowledged it) and the caller's unread input read away,
    // without shutting down a socket that is the BBS's.
    Drain();
    DiscardUnread();
    if (owned_) {
      // End gracefully: closing with unread input would reset the
      // connection and could cost the caller the last screen.
      shutdown(in_fd_, SHUT_WR);
      int64_t start = MonotonicMs();
      char sink[512];
      while (MonotonicMs() - start < 1000) {
        ssize_t n = recv(in_fd_, sink, sizeof sink, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) break;
        if (n < 0) {
          pollfd p{in_fd_, POLLIN, 0};
          poll(&p, 1, 50);
        }
      }
      close(in_fd_);
    }
    MarkLost();
    closed_ = true;
  }

 protected:
  ssize_t ReadSome(uint8_t* buf, size_t n) override {
    const ssize_t got = recv(in_fd_, buf, n, MSG_DONTWAIT);
    // The kernel leaves quick-ACK mode on its own, so it is asked again
    // after each read; a socket that is not TCP refuses it, once.
    if (got > 0 && quick_ack_) {
      int one = 1;
      if (setsockopt(in_fd_, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one) != 0) quick_ack_ = false;
    }
    return got;
  }
  ssize_t WriteSome(const char* buf, size_t n) override {
    return send(out_fd_, buf, n, MSG_DONTWAIT | MSG_NOSIGNAL);
  }

  // Going out, each data 255 becomes IAC IAC. Done here a span at a time
  // (memchr finds the IACs) rather than by the engine's byte-by-byte
  // telnet_send: the same bytes, as the engine never compresses (MCCP is
  // never offered), at the speed of a copy, and on the writer thread,
  // which the engine (the door thread's) is never asked from.
  void Encode(std::string& bytes, std::string& spare) override {
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    if (!std::memchr(p, TELNET_IAC, bytes.size())) return;
    spare.clear();
    while (p < end) {
      const void* iac = std::memchr(p, TELNET_IAC, size_t(end - p));
      if (!iac) {
        spare.append(p, size_t(end - p));
        break;
      }
      const char* at = static_cast<const char*>(iac) + 1;  // the IAC itself, then its double
      spare.append(p, size_t(at - p));
      spare.push_back(char(TELNET_IAC));
      p = at;
    }
    bytes.swap(spare);
  }

  void Received(const uint8_t* data, size_t n) override {
    Seal();              // answers to the peer go after what the door wrote before
    std::string engine;  // what the engine may see
    for (size_t i = 0; i < n; ++i) Filter(data[i], engine);
    // The engine's answers wait in the transmit buffer for the door's next
    // write (its start-up is about to send the charset probe or a screen),
    // so they share its system call; every wait of the door flushes first,
    // and one that reads them while waiting sends them then (Polled).
    if (!engine.empty()) telnet_recv(telnet_, engine.data(), engine.size());
  }

 private:
  enum class In { kData, kIac, kNegotiation, kSubOption, kSub, kSubIac };

  void Filter(uint8_t b, std::string& engine) {
    switch (in_) {
      case In::kData:
        if (b == TELNET_IAC) {
          in_ = In::kIac;
        } else {
          engine.push_back(static_cast<char>(b));
        }
        break;
      case In::kIac: Command(b, engine); break;
      case In::kNegotiation:
        if (negotiations_ < kMaxNegotiations) {
          ++negotiations_;
          engine.push_back(static_cast<char>(TELNET_IAC));
          engine.push_back(static_cast<char>(negotiation_));
          engine.push_back(static_cast<char>(b));
        }
        in_ = In::kData;
        break;
      case In::kSubOption:
        sub_option_ = b;
        sub_.clear();
        sub_keep_ = Answered(b);
        in_ = In::kSub;
        break;
      case In::kSub:
        if (b == TELNET_IAC) {
          in_ = In::kSubIac;
        } else {
          SubByte(b);
        }
        break;
      case In::kSubIac:
        if (b == TELNET_SE) {
          if (sub_keep_) PassSubnegotiation(engine);
          in_ = In::kData;
        } else if (b == TELNET_IAC) {
          SubByte(b);  // a doubled 255 inside the subnegotiation
          in_ = In::kSub;
        } else {
          Command(b, engine);  // a command ends a subnegotiation that lacks its SE
        }
        break;
    }
  }

  void SubByte(uint8_t b) {
    if (!sub_keep_) return;
    if (sub_.size() >= kMaxSubnegotiation) {
      sub_keep_ = false;  // too long for either option: dropped whole
      return;
    }
    sub_.push_back(char(b));
  }

  // A bounded subnegotiation of an option we asked for, to the engine in
  // the protocol's own form (255s doubled again).
  void PassSubnegotiation(std::string& engine) {
    engine.push_back(char(TELNET_IAC));
    engine.push_back(char(TELNET_SB));
    engine.push_back(char(sub_option_));
    for (char c : sub_) {
      engine.push_back(c);
      if (uint8_t(c) == TELNET_IAC) engine.push_back(c);
    }
    engine.push_back(char(TELNET_IAC));
    engine.push_back(char(TELNET_SE));
  }

  void WindowSize(const char* buf, size_t size) {
    if (size != 4) return;
    const auto* u = reinterpret_cast<const uint8_t*>(buf);
    columns_ = u[0] * 256 + u[1];
    rows_ = u[2] * 256 + u[3];
  }

  void TerminalName(const char* name) {
    if (named_ || !name) return;
    named_ = true;
    for (; *name && name_.size() < kMaxNameLength; ++name) {
      if (*name >= 0x20 && *name < 0x7F) name_.push_back(*name);
    }
  }

  // The byte after an IAC.
  void Command(uint8_t b, std::string& engine) {
    if (b == TELNET_SB) {
      in_ = In::kSubOption;
    } else if (b >= TELNET_WILL && b <= TELNET_DONT) {
      negotiation_ = b;
      in_ = In::kNegotiation;
    } else {
      // IAC IAC (a data 255) or a command the engine takes out.
      engine.push_back(static_cast<char>(TELNET_IAC));
      engine.push_back(static_cast<char>(b));
      in_ = In::kData;
    }
  }

  void Data(const char* buf, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      uint8_t b = static_cast<uint8_t>(buf[i]);
      if (after_cr_) {
        after_cr_ = false;
        if (b == '\n' || b == 0) continue;
      }
      if (b == '\r' && !client_binary_) after_cr_ = true;
      // A LF alone is the ENTER of a client that ends lines with LF; as a
      // CR it is one key, the same as CR LF, on every path above.
      if (b == '\n' && !client_binary_) b = '\r';
      Keep(&b, 1);
    }
  }

  static void Event(telnet_t*, telnet_event_t* ev, void* user) {
    auto* self = static_cast<TelnetLine*>(user);
    switch (ev->type) {
      case TELNET_EV_DATA: self->Data(ev->data.buffer, ev->data.size); break;
      case TELNET_EV_SEND: self->Queue(ev->data.buffer, ev->data.size); break;
      case TELNET_EV_WILL:
        if (ev->neg.telopt == TELNET_TELOPT_BINARY) self->client_binary_ = true;
        if (ev->neg.telopt == TELNET_TELOPT_TTYPE && !self->asked_name_) {
          self->asked_name_ = true;
          telnet_ttype_send(self->telnet_);
        }
        break;
      case TELNET_EV_SUBNEGOTIATION:
        if (ev->sub.telopt == TELNET_TELOPT_NAWS) self->WindowSize(ev->sub.buffer, ev->sub.size);
        break;
      case TELNET_EV_TTYPE:
        if (ev->ttype.cmd == TELNET_TTYPE_IS) self->TerminalName(ev->ttype.name);
        break;
      case TELNET_EV_WONT:
        if (ev->neg.telopt == TELNET_TELOPT_BINARY) self->client_binary_ = false;
        break;
      default: break;  // commands, warnings: nothing for the door
    }
  }

  void CallerTerminal(int& columns, int& rows, std::string& name) const override {
    columns = columns_;
    rows = rows_;
    name = name_;
  }

  // Reads what the caller sent and the door never took, for a moment, so
  // the last close of the socket is an orderly end, not a reset.
  void DiscardUnread() {
    if (Lost()) return;
    const int64_t start = MonotonicMs();
    char sink[4096];
    while (MonotonicMs() - start < 200) {
      ssize_t n = recv(in_fd_, sink, sizeof sink, MSG_DONTWAIT);
      if (n <= 0) break;
    }
  }

  telnet_t* telnet_ = nullptr;
  bool owned_;
  bool closed_ = false;
  bool quick_ack_ = true;  // until the socket refuses it
  In in_ = In::kData;
  uint8_t negotiation_ = 0;
  int negotiations_ = 0;
  bool client_binary_ = false;
  bool after_cr_ = false;
  // The subnegotiation coming in.
  uint8_t sub_option_ = 0;
  bool sub_keep_ = false;
  std::string sub_;
  // What the client told about its terminal.
  int columns_ = 0, rows_ = 0;
  std::string name_;
  bool asked_name_ = false;
  bool named_ = false;
};

}  // namespace

std::unique_ptr<LineKit> OpenTelnetLine(int sock, bool owned, std::string& error) {
  auto line = std::make_unique<TelnetLine>(sock, owned);
  if (!line->Start()) {
    error = "cannot start telnet on the connection";
    return nullptr;
  }
  return line;
}

}  // namespace vantra
