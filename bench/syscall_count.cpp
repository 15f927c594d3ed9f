/*
 * Counts writes and sends on their way to the real functions. The linker's wrap option sends calls
 * to the __wrap_ versions, which add to two process-wide totals and pass the arguments on through
 * the __real_ names.
 */
#include "bench/syscall_count.h"

#include <sys/socket.h>
#include <sys/types.h>

#include <atomic>

namespace {

std::atomic<int64_t> g_calls{0};
std::atomic<int64_t> g_bytes{0};

}  // namespace

extern "C" {

ssize_t __real_write(int fd, const void* buf, size_t n);
ssize_t __real_send(int fd, const void* buf, size_t n, int flags);

ssize_t __wrap_write(int fd, const void* buf, size_t n) {
  g_calls.fetch_add(1, std::memory_order_relaxed);
  // Added before the call, so a short or failed write still counts in full.
  g_bytes.fetch_add(int64_t(n), std::memory_order_relaxed);
  return __real_write(fd, buf, n);
}

ssize_t __wrap_send(int fd, const void* buf, size_t n, int flags) {
  g_calls.fetch_add(1, std::memory_order_relaxed);
  g_bytes.fetch_add(int64_t(n), std::memory_order_relaxed);
  return __real_send(fd, buf, n, flags);
}

}  // extern "C"

namespace vantra::bench {

WriteCalls CountedWrites() {
  return {g_calls.load(std::memory_order_relaxed), g_bytes.load(std::memory_order_relaxed)};
}

}  // namespace vantra::bench
