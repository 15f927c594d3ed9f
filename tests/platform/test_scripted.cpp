// The scripted platform a test drives the door with: actions at its idle
// waits.
#include <functional>

#include "fixture.h"

namespace vantra::test {
namespace {

// An idle-wait action that schedules the next one (a script that reacts to
// each wait) runs each in turn.
TEST_F(DoorTest, IdleWaitActionsMayScheduleMoreActions) {
  int runs = 0;
  std::function<void()> again = [&] {
    if (++runs < 5) sp.AtIdleWait(1, again);
  };
  sp.AtIdleWait(1, again);
  for (int i = 0; i < 6; ++i) sp.IdleWait(10);
  EXPECT_EQ(runs, 5);
}

}  // namespace
}  // namespace vantra::test
