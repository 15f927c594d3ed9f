// The telnet line. The protocol engine is libtelnet (option negotiation,
// IAC doubling out, commands out of the data in); the kit around it:
//
// - offers what a BBS offers: WILL ECHO and WILL SGA (character at a time,
//   the door echoes), binary both ways (WILL BINARY, DO BINARY);
// - turns the ENTER of a client that does not send binary (CR LF or CR NUL,
//   as the protocol wants it) into the CR alone that the door expects;
// - guards the engine against a hostile peer before it sees the bytes:
//   the door asks for no option that subnegotiates, so every subnegotiation
//   is dropped right here, however long (nothing is buffered for it, and an
//   unasked compression marker cannot switch the engine to inflating the
//   input), and after kMaxNegotiations option commands further ones are
//   ignored, so an option storm gets no answers;
// - sends with MSG_NOSIGNAL: a peer that has gone is a lost carrier, never
//   a SIGPIPE.
#include "platform/line/line_telnet.h"

#include <errno.h>
#include <libtelnet.h>
#include <poll.h>
#include <stddef.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/line/line_stream.h"

namespace vantra {

namespace {

constexpr int kMaxNegotiations = 256;

const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

class TelnetLine : public StreamLine {
 public:
  TelnetLine(int sock, bool owned) : StreamLine(sock, sock), owned_(owned) {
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
    FlushOutput();  // the offer goes out at once
    return true;
  }

  // The hang-up: the connection ends, also one the BBS handed over.
  void SetDTR(int16_t on) override {
    if (on || closed_) return;
    shutdown(in_fd_, SHUT_RDWR);
    close(in_fd_);
    MarkLost();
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
  ssize_t ReadSome(uint8_t* buf, size_t n) override { return recv(in_fd_, buf, n, MSG_DONTWAIT); }
  ssize_t WriteSome(const char* buf, size_t n) override {
    return send(out_fd_, buf, n, MSG_DONTWAIT | MSG_NOSIGNAL);
  }

  // The door's bytes are gathered as they are and handed to the engine in
  // one piece (it doubles the IACs) when they go out.
  void Encode(const std::string& door_bytes) override {
    telnet_send(telnet_, door_bytes.data(), door_bytes.size());
  }

  void Received(const uint8_t* data, size_t n) override {
    EncodeGathered();    // answers to the peer go after what the door wrote before
    std::string engine;  // what the engine may see
    for (size_t i = 0; i < n; ++i) Filter(data[i], engine);
    if (!engine.empty()) telnet_recv(telnet_, engine.data(), engine.size());
    TryWrite();  // answers to the peer's negotiation go out at once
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
      case In::kSubOption: in_ = In::kSub; break;
      case In::kSub:
        if (b == TELNET_IAC) in_ = In::kSubIac;
        break;
      case In::kSubIac:
        if (b == TELNET_SE) {
          in_ = In::kData;
        } else if (b == TELNET_IAC) {
          in_ = In::kSub;  // a doubled 255 inside the subnegotiation
        } else {
          Command(b, engine);  // a command ends a subnegotiation that lacks its SE
        }
        break;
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
        break;
      case TELNET_EV_WONT:
        if (ev->neg.telopt == TELNET_TELOPT_BINARY) self->client_binary_ = false;
        break;
      default: break;  // commands, warnings: nothing for the door
    }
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
  In in_ = In::kData;
  uint8_t negotiation_ = 0;
  int negotiations_ = 0;
  bool client_binary_ = false;
  bool after_cr_ = false;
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
