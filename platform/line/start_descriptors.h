// The descriptors a door starts with.
//
// A BBS may start the door with standard input, output or error closed; the
// next descriptor the door opens would then take that number, and whatever
// the library writes to stderr for the sysop would reach whoever holds it
// (the caller's socket, say). So the first thing a door does is to open
// every closed one of 0 to 2 on /dev/null, and to note which descriptors it
// was handed: a handle the BBS names later (DOOR32.SYS) must be one of
// those, never one the door opened itself.
#pragma once

namespace vantra {

// Opens closed descriptors 0 to 2 on /dev/null and records the descriptors
// that are open now as handed over. Call before anything opens a file;
// PosixPlatform does it first of all.
void TakeStartDescriptors();

// True when `fd` was open when TakeStartDescriptors ran (and was not one of
// the /dev/null stand-ins it opened). A process that never called it
// trusts every descriptor.
bool HandedOver(int fd);

}  // namespace vantra
