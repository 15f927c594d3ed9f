// The seam: standard headers only, it does no I/O.
#include <cstdint>
#include <string.h>
#include <thread>
#include <unistd.h>
#include <sys/stat.h>
#include <poll.h>
// Up a floor by angle brackets.
#include <input/keys.h>
