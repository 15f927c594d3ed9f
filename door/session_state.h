// The session record under another name, for the door-author API's own
// files: there the name Door is the class (vantra/door.h), while the
// procedural API's record is the variable vantra::Door.
#pragma once

#include "session/door_state.h"

namespace vantra {

inline DoorState& State() { return Door; }

}  // namespace vantra
