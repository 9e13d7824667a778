// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into laserpic-cli with LD_PRELOAD, this makes the serial line fail
// the way real lines do. LASERPIC_TEST_LINE says how:
//   drain  the drain fails, as when a USB adapter is unplugged while the
//          bytes are still going out;
//   write  the line takes the first 100 bytes and then refuses more.
#include <dlfcn.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

bool failing(const char* how) {
  const char* chosen = std::getenv("LASERPIC_TEST_LINE");
  return chosen && std::strcmp(chosen, how) == 0;
}

constexpr ssize_t kTaken = 100;
ssize_t gWritten = 0;

}  // namespace

extern "C" int tcdrain(int fd) {
  if (failing("drain")) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    errno = EIO;
    return -1;
  }
  using Drain = int (*)(int);
  static const auto real = reinterpret_cast<Drain>(::dlsym(RTLD_NEXT, "tcdrain"));
  return real(fd);
}

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static const auto real = reinterpret_cast<Write>(::dlsym(RTLD_NEXT, "write"));
  // Only the line: a terminal that is not one of the standard streams.
  if (!failing("write") || fd <= STDERR_FILENO || !::isatty(fd)) return real(fd, data, size);
  if (gWritten >= kTaken) {
    errno = EIO;
    return -1;
  }
  const ssize_t n = real(fd, data, std::min<size_t>(size, size_t(kTaken - gWritten)));
  if (n > 0) gWritten += n;
  return n;
}
