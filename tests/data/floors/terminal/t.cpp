// Above the platform: only standard headers.
#include <cstdint>
#include <stdint.h>
#include <string>
#include <pthread.h>
#include <fmt/format.h>
#include <signal.h>
#include <csignal>
#include <thread>
#include <mutex>
