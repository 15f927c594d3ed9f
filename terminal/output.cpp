// The one output path. SendRaw hands every byte to the local interpreter
// and, in a remote session, to the serial kit, which gathers it: the line
// gets a whole screen in one write when the door next waits (the kit's
// flush), or a chunk once one is full. The pipe colour codes are one floor
// up, in send_text.cpp.
//
// Where this departs from the order "local first, then the line": a bell
// and a tune's end (^N) go to the caller, with everything before them,
// before the local speaker sounds, so the caller is never held by a sound
// only the sysop hears. A cursor report the interpreter queues still goes
// out before the request's last byte.
//
// A line that does not take the output (a caller who never reads, XOFF
// held) is waited for here, between rounds of the session: the round the
// input floor installs (the sysop's keys, the minute tick), then hang-up
// signals and the carrier, which the kit reports lost once the line has
// taken nothing for its stall limit.
#include "terminal/output.h"

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "terminal/charset.h"
#include "session/clock.h"
#include "session/door_state.h"
#include "session/exit.h"
#include "session/serial.h"
#include "terminal/driver.h"
#include "terminal/interpreter/replies.h"

namespace vantra {

namespace {

constexpr uint8_t kBell = 7, kMusicEnd = 14;
constexpr int kOutputWaitMs = 250;

OutputWaitRound g_round = nullptr;

// The one place the door's output bytes leave for the kit.
void Transmit(const std::string& text, std::size_t from, std::size_t n) {
  Platform& platform = CurrentPlatform();
  if (from == 0 && n == text.size())
    platform.ComWriteString(text);
  else
    platform.ComWriteString(text.substr(from, n));
}

// Waits until no more than `allowed` bytes wait for the line.
void WaitForLine(std::size_t allowed) {
  Platform& platform = CurrentPlatform();
  while (platform.ComOutputWaiting() > allowed) {
    platform.ComOutputWait(kOutputWaitMs);
    if (g_round) g_round();
    if (platform.HangupRequested() || ComCarrierLost()) ExitDoorAndEnd(kExitCarrierLost);
  }
}

}  // namespace

void SetOutputWaitRound(OutputWaitRound round) {
  g_round = round;
}

// The interpreter takes the bytes in stretches that never reach beyond the
// screen (it cuts before a bell, a tune's end and a cursor request); in a
// remote session each stretch then goes to the kit, so a cursor report the
// interpreter queued (sent here, before the stretch) finds the bytes before
// the request gathered and the request's last byte not yet. A bell or a tune's end goes the other way
// round: to the kit first, out on the line when somebody will hear the
// sound, then to the interpreter, which sounds it.
void SendRaw(const std::string& text) {
  Door.LastActivity = ClockSecondsRounded();
  Platform& platform = CurrentPlatform();
  const bool remote = Door.ComPort != 0;
  ApplyCallerCharset();  // the emulation may have changed since the last call
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  for (std::size_t done = 0; done < text.size();) {
    if (bytes[done] == kBell || bytes[done] == kMusicEnd) {
      if (remote) {
        Transmit(text, done, 1);
        if (platform.ToneHeard()) WaitForLine(0);
      }
      AnsiAvatarDriverBytes(bytes + done, 1);
      ++done;
      continue;
    }
    const std::size_t n = AnsiAvatarDriverBytes(bytes + done, text.size() - done);
    SendDriverReplies();  // a cursor report, before the request's last byte
    if (remote) Transmit(text, done, n);
    done += n;
  }
  // Output waiting for the line beyond what the kit allows holds the door
  // until it leaves.
  if (remote) WaitForLine(platform.ComOutputAhead());
  platform.Present();
}

}  // namespace vantra
