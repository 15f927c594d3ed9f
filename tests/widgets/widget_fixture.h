// Widgets that wait for keys: a remote session that the wait never ends,
// and the numbered lists the dialog box shows.
#pragma once

#include <string>
#include <vector>

#include "fixture.h"

namespace vantra::test {

class WaitingRemoteTest : public DoorTest {
 protected:
  // A remote session in `mode` with time left and a fresh minute, so the
  // wait for keys never ends it.
  void Start(int16_t mode) {
    StartRemoteScreen(mode);
    Door.TimeLeft = 60;
    Door.MinuteMark = Door.LastActivity = ClockSecondsRounded();
  }
};

// A dialog box's list: the unused entry 0, then "Item #1" .. "Item #n".
inline std::vector<std::string> Numbered(int n) {
  std::vector<std::string> items{""};
  for (int i = 1; i <= n; ++i) items.push_back("Item #" + std::to_string(i));
  return items;
}

}  // namespace vantra::test
