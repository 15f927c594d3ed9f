// Peer credentials of the console socket.
#include "platform/console/console_socket_peer.h"

#include <sys/socket.h>

namespace vantra {

bool PeerUid(int fd, unsigned& uid) {
  struct ucred cred = {};
  socklen_t length = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
    return false;
  uid = unsigned(cred.uid);
  return true;
}

// Root passes whatever the door's user is: a door run by 1000 takes peers 1000 and 0 and refuses
// 1001.
bool PeerMayAttach(unsigned peer_uid, unsigned door_uid) {
  return peer_uid == door_uid || peer_uid == 0;
}

// Root must still find the folder's owner: in a folder of 1000, it refuses a door run by 0.
bool DoorMayBeTrusted(unsigned door_uid, unsigned dir_owner, unsigned self_uid) {
  return door_uid == dir_owner && (self_uid == 0 || door_uid == self_uid);
}

}  // namespace vantra
