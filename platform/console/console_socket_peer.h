// Who is at the other end of a console socket, and who may be.
//
// The socket file is the door's user's alone (0600 in a 0700 folder), and
// every connection is checked again by the kernel's word on the peer
// (SO_PEERCRED): a door takes only its own user and root; vxsysop trusts a
// door only when it runs as the owner of the folder and, unless vxsysop runs
// as root, as vxsysop's own user.
#pragma once

namespace vantra {

// The effective user of the process at the other end of a connected
// Unix-domain socket. False when the kernel cannot say.
bool PeerUid(int fd, unsigned& uid);

bool PeerMayAttach(unsigned peer_uid, unsigned door_uid);
bool DoorMayBeTrusted(unsigned door_uid, unsigned dir_owner, unsigned self_uid);

}  // namespace vantra
