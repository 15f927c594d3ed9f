// The serial line: a terminal device in raw mode through termios.
//
// Flow control is the kernel's: XON/XOFF from the caller by the line
// discipline (IXON; the two bytes never reach the buffer), RTS/CTS by the
// hardware (CRTSCTS). On top of that the kit holds the caller when its own
// buffer fills: above 1536 waiting bytes it sends XOFF and drops RTS, below
// 512 it sends XON and raises RTS; a full buffer is simply not read, so the
// kernel's buffer fills and holds the sender too.
//
// What real lines taught us: a pseudo-terminal refuses the modem-line
// requests, which means "no modem lines" (carrier present), not an error;
// the kernel must not hang the line up when the door closes it to hand the
// caller back (HUPCL off; DTR goes down only when the door drops it); a
// BREAK is not an interrupt (IGNBRK, no BRKINT, no ISIG); the carrier is
// DCD as the kit reads it (CLOCAL on, so the kernel does not hang the line
// up under us).
#include "platform/line/line_serial.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/line/line_stream.h"

namespace vantra {

namespace {

constexpr size_t kHoldAbove = 1536;
constexpr size_t kReleaseBelow = 512;
constexpr uint8_t kXon = 17;
constexpr uint8_t kXoff = 19;

struct Rate {
  int32_t baud;
  speed_t code;
};
constexpr Rate kRates[] = {
    {110, B110},         {150, B150},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000},
};

bool Unsupported(int err) {
  return err == ENOTTY || err == EINVAL || err == ENOSYS;
}

class SerialLine : public StreamLine {
 public:
  SerialLine(int fd, bool owned, int saved_flags, const termios& saved, const SerialParams& p)
      : StreamLine(fd, fd), owned_(owned), saved_flags_(saved_flags), saved_(saved), params_(p) {}
  ~SerialLine() override { Close(); }
  bool CarrierNeedsLooking() const override { return true; }

  bool Setup(std::string& error) {
    termios t = saved_;
    t.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | PARMRK | INPCK | IXON | IXOFF | IXANY |
                   IMAXBEL);
    t.c_iflag |= IGNBRK;
    if (params_.flow & 1) t.c_iflag |= IXON | IXOFF;
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN | TOSTOP);
    t.c_cflag &= ~(HUPCL | CRTSCTS);
    // Baud 0: the BBS set the line up (speed and character format) and it
    // stays as it is.
    if (params_.baud != 0) {
      t.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD);
      switch (params_.data_bits) {
        case 5: t.c_cflag |= CS5; break;
        case 6: t.c_cflag |= CS6; break;
        case 7: t.c_cflag |= CS7; break;
        default: t.c_cflag |= CS8; break;
      }
      if (params_.parity == 1) t.c_cflag |= PARENB | PARODD;
      if (params_.parity == 2) t.c_cflag |= PARENB;
    }
    if (params_.flow & 2) t.c_cflag |= CRTSCTS;
    t.c_cflag |= CREAD | CLOCAL;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    t.c_cc[VSTART] = kXon;
    t.c_cc[VSTOP] = kXoff;
    // A connect rate the port has no setting for (14400, 33600) is the
    // modem's business; the port stays at the rate the BBS locked it to.
    for (const Rate& r : kRates) {
      if (r.baud == params_.baud) {
        cfsetispeed(&t, r.code);
        cfsetospeed(&t, r.code);
      }
    }
    if (tcsetattr(in_fd_, TCSANOW, &t) != 0) {
      error = std::string("cannot set up the line: ") + strerror(errno);
      return false;
    }
    ModemLines(TIOCMBIS, TIOCM_DTR | TIOCM_RTS);
    return true;
  }

  void SetDTR(int16_t on) override {
    if (closed_) return;
    // What the door wrote before it hangs up leaves first, the terminal's
    // own buffer included: dropping DTR under it would cost the caller the
    // goodbye. Bounded (10 s at most): a caller holding XOFF is hung up
    // all the same.
    if (!on) DrainBeforeHangUp();
    ModemLines(on ? TIOCMBIS : TIOCMBIC, TIOCM_DTR);
    dtr_down_ = (on == 0);
  }

  void Close() override {
    if (closed_) return;
    // What the door wrote leaves first (bounded: a caller holding XOFF
    // does not keep the door).
    if (!dtr_down_) Drain();
    if (held_) Release();
    termios back = saved_;
    // Closing must not hang up a caller the BBS takes back; after the door
    // dropped DTR the line stays as the hang-up left it.
    if (!dtr_down_) back.c_cflag &= ~HUPCL;
    tcsetattr(in_fd_, TCSANOW, &back);
    if (dtr_down_) ModemLines(TIOCMBIC, TIOCM_DTR);
    fcntl(in_fd_, F_SETFL, saved_flags_);
    if (owned_) close(in_fd_);
    MarkLost();
    closed_ = true;
  }

 protected:
  bool LineCarrier() override {
    if (!modem_ || closed_) return true;
    int bits = 0;
    if (ioctl(in_fd_, TIOCMGET, &bits) != 0) {
      if (Unsupported(errno)) modem_ = false;
      return true;
    }
    return (bits & TIOCM_CD) != 0;
  }

  void ReceiveLevel(size_t waiting) override {
    if (!held_ && waiting > kHoldAbove) {
      held_ = true;
      if (params_.flow & 1) tcflow(in_fd_, TCIOFF);
      if (params_.flow & 2) ModemLines(TIOCMBIC, TIOCM_RTS);
    } else if (held_ && waiting < kReleaseBelow) {
      Release();
    }
  }

 private:
  void Release() {
    held_ = false;
    if (params_.flow & 1) tcflow(in_fd_, TCION);
    if (params_.flow & 2) ModemLines(TIOCMBIS, TIOCM_RTS);
  }

  void ModemLines(unsigned long request, int bits) {
    if (!modem_) return;
    if (ioctl(in_fd_, request, &bits) != 0 && Unsupported(errno)) modem_ = false;
  }

  bool owned_;
  int saved_flags_;
  termios saved_;
  SerialParams params_;
  bool modem_ = true;
  bool held_ = false;
  bool dtr_down_ = false;
  bool closed_ = false;
};

std::unique_ptr<LineKit> Prepare(int fd, bool owned, const SerialParams& params,
                                 std::string& error) {
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) {
    error = std::string("not a terminal: ") + strerror(errno);
    if (owned) close(fd);
    return nullptr;
  }
  int flags = fcntl(fd, F_GETFL);
  if (!owned) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  auto line = std::make_unique<SerialLine>(fd, owned, flags, saved, params);
  if (!line->Setup(error)) return nullptr;  // the destructor puts it back
  return line;
}

}  // namespace

std::unique_ptr<LineKit> OpenSerialDevice(const std::string& path, const SerialParams& params,
                                          std::string& error) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open " + path + ": " + strerror(errno);
    return nullptr;
  }
  auto line = Prepare(fd, true, params, error);
  if (!line) error = path + ": " + error;
  return line;
}

std::unique_ptr<LineKit> SerialLineOnFd(int fd, const SerialParams& params, std::string& error) {
  return Prepare(fd, false, params, error);
}

}  // namespace vantra
