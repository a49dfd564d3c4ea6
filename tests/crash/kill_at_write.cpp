// Loaded into the game by tools/crash-test (LD_PRELOAD): counts the writes and syncs that reach
// the preference store's files (prefs.db and its -wal) and kills the process just before the
// one numbered SB_KILL_AT_WRITE. With SB_WRITE_COUNT_FILE set, the count is written there at a
// normal exit, so that a first run tells how many writes there are to kill at.

#include <dlfcn.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long target = -1;
long count = 0;

bool IsStoreFile(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  const char* slash = std::strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  return std::strcmp(name, "prefs.db") == 0 || std::strcmp(name, "prefs.db-wal") == 0;
}

void Count(int fd) {
  if (target < 0) {
    const char* text = std::getenv("SB_KILL_AT_WRITE");
    target = text ? std::atol(text) : 0;
  }
  if (!IsStoreFile(fd)) return;
  if (++count == target) raise(SIGKILL);
}

template <class F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

struct Report {
  ~Report() {
    if (const char* file = std::getenv("SB_WRITE_COUNT_FILE"))
      if (FILE* out = std::fopen(file, "w")) {
        std::fprintf(out, "%ld\n", count);
        std::fclose(out);
      }
  }
} report;

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
  static auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
  Count(fd);
  return real(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t at) {
  static auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  Count(fd);
  return real(fd, data, size, at);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t at) {
  static auto real = Real<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  Count(fd);
  return real(fd, data, size, at);
}

int fsync(int fd) {
  static auto real = Real<int (*)(int)>("fsync");
  Count(fd);
  return real(fd);
}

int fdatasync(int fd) {
  static auto real = Real<int (*)(int)>("fdatasync");
  Count(fd);
  return real(fd);
}

}  // extern "C"
