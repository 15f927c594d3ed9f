// vxsound: plays a door's speaker tones on the machine's sound device.
//
// A door starts it at the first tone that needs the device, with a socket
// as standard input and output (platform/sound/sound_helper.h is the
// wire); it is not a command for people. It loads the sound library
// itself, so the door maps none of it, and a door linked without a dynamic
// loader still has sound.
#include <sys/stat.h>

#include <cstdio>

#include "platform/sound/audio_alsa.h"
#include "platform/sound/sound_helper.h"

int main(int argc, char**) {
  struct stat st;
  if (argc > 1 || ::fstat(0, &st) != 0 || !S_ISSOCK(st.st_mode)) {
    std::fputs("vxsound: plays a door's tones; doors start it themselves\n", stderr);
    return 2;
  }
  vantra::AlsaOutput alsa;
  return vantra::ServeTones(0, alsa);
}
