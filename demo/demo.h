// The demonstration door: its main procedure, menu and demos.
#pragma once

namespace vantra {

// The door's main procedure: InitDoor, the menu loop, the end of the session.
// Does not return.
[[noreturn]] void RunDemo();

}  // namespace vantra
