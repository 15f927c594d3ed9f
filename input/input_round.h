// The input round: one look at everything a waiting door listens to, used
// by every wait for input (GetKey, the chat, the dialog box's wait for the
// rest of a cursor sequence, the two terminal probes' waits for their answers).
//
// A round, in this order: what the caller's terminal told about itself
// (window size, name) is taken into the session when the wait saw it
// change; the line is looked at, so that a caller
// who typed while the door was held (stopped, or busy past the idle limit)
// counts as active before the minute tick judges him; the local key is
// taken (or only looked at) and offered to the sysop's key check, which
// runs the minute tick; a hang-up signal or a lost carrier is noticed; one
// byte from the caller is taken. A round that found nothing is followed by
// the platform's idle wait, whose report tells the next round where to
// look: after a quiet wait the round asks the line and the keyboard
// nothing, so a waiting door costs one poll per round.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace vantra {

// The longest idle wait between two rounds of a key wait (GetKey, the
// chat). A key, a byte from the caller, a hang-up signal or a closed
// connection end it at once; only the minute tick (counted in whole
// seconds) and a serial line's carrier, read once a round, need the clock.
// Each wake-up costs the machine a scheduling round, and a node spends most
// of its life waiting for its caller.
constexpr int kKeyWaitMs = 500;

struct RoundRules {
  enum class Local { kLeave, kLook, kTake };
  // The local keyboard: not looked at, looked at (the key stays for the
  // door's next read), or the key taken.
  Local local = Local::kTake;
  // The sysop's key check a taken key goes through (it runs the minute
  // tick and may use the key up); nullptr for a wait without the tick.
  void (*check)(std::string& key) = nullptr;
  // A one-character local key ends the round before the line is asked
  // (the chat: the sysop's typing goes first, the caller's byte waits).
  bool local_first = false;
  // The caller's bytes, and the hang-up signal and the carrier, looked at.
  bool line = true;
  // The idle wait after a round that found nothing. A key wait with the
  // minute tick (wait_ms kKeyWaitMs and a check) waits until the tick is
  // due, and never less than this.
  int wait_ms = kKeyWaitMs;
};

struct RoundResult {
  // The local key after the check ("" when none, or when the check used it).
  std::string key;
  // A local key was taken (whether or not the check used it up).
  bool pressed = false;
  // Local::kLook: a local key waits.
  bool local_waiting = false;
  // A hang-up signal came, or the carrier is lost with a port open.
  bool gone = false;
  // The caller's byte taken in this round, -1 when none.
  int16_t caller = -1;
};

// A terminal probe that stopped waiting before its answer came (a caller
// far away, a slow gateway) expects it late: up to `reports` cursor
// reports (ESC [ row ; column R) that reach an input round within
// `seconds` are dropped from the caller's bytes rather than given to the
// door as keys, where their ESC would answer a menu. Only a report whose
// bytes are all in at once is recognised; anything else that starts with
// ESC is the caller's keys, in order.
void ExpectLateReports(int reports, double seconds);
// No report expected any more and no bytes held back for the door (a new
// session).
void ResetLateReports();

class InputRound {
 public:
  explicit InputRound(const RoundRules& rules) : rules_(rules) {}
  // One round; the idle wait first when the previous round found nothing.
  RoundResult Next();

 private:
  int WaitMs() const;
  RoundRules rules_;
  bool idle_ = false;
  // What the last idle wait saw; before the first, everything may be new.
  WaitReport seen_;
};

}  // namespace vantra
