// The static session record and interpreter state.
#include "session/door_state.h"

namespace vantra {

DoorState Door;
DriverState Driver;

void ResetDoorState() {
  Door = DoorState{};
  Driver = DriverState{};
}

}  // namespace vantra
