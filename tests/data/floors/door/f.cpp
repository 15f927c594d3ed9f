// The face may use {fmt}, not the platform's libraries.
#include <fmt/format.h>
#include <alsa/asoundlib.h>
