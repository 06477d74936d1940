// A write-fault injector for tests, loaded into a program with LD_PRELOAD.
// It counts the calls of write, pwrite, fsync and fdatasync on regular
// files and acts on the Nth (KV_FAULT_AT, from 1):
//   KV_FAULT_ERRNO   the call fails with this errno (default ENOSPC);
//   KV_FAULT_STICKY  set: every later counted call fails too (a full disk);
//   KV_FAULT_SIGNAL  instead of failing, the process sends itself this
//                    signal and the call then goes ahead.
// KV_FAULT_COUNT names a file that receives the number of counted calls
// when the process exits. KV_FAULT_DLOPEN names a library that dlopen does
// not find. KV_FAULT_DEVDIR names a directory that stands for the printer
// and serial devices (/dev/lp*, /dev/usb/lp*, /dev/ttyS*) in open and stat.
// KV_FAULT_THREADS: every pthread_create fails with this errno, as when
// the process may start no more threads. KV_FAULT_FLOCK: every flock fails
// with this errno, as on a file system
// without locks. KV_FAULT_WAIT_RESIZE ("COLSxROWS"): the first wait for
// terminal input (poll or ppoll on standard input without a time-out) first
// gives the terminal that size, so that its SIGWINCH comes between the
// program's last look at the size and its wait.
#include <sys/file.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdarg>
#include <string>

namespace {

long Count = 0;

long EnvNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

bool RegularFile(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// True when this call is to fail (errno set); may send the signal instead.
bool Fault(int fd) {
  if (!RegularFile(fd)) return false;
  long n = ++Count, at = EnvNumber("KV_FAULT_AT", 0);
  if (at <= 0 || n < at) return false;
  if (long sig = EnvNumber("KV_FAULT_SIGNAL", 0)) {
    if (n == at) kill(getpid(), int(sig));
    return false;
  }
  if (n > at && EnvNumber("KV_FAULT_STICKY", 0) == 0) return false;
  errno = int(EnvNumber("KV_FAULT_ERRNO", ENOSPC));
  return true;
}

// Before a wait on `fds` for ever: the resize of KV_FAULT_WAIT_RESIZE, once.
void ResizeBeforeWait(const struct pollfd* fds, nfds_t n) {
  static bool done = false;
  const char* size = std::getenv("KV_FAULT_WAIT_RESIZE");
  if (done || !size || n < 1 || fds[0].fd != STDIN_FILENO) return;
  done = true;
  struct winsize ws {};
  if (std::sscanf(size, "%hux%hu", &ws.ws_col, &ws.ws_row) == 2) ioctl(STDIN_FILENO, TIOCSWINSZ, &ws);
}

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

struct Reporter {
  ~Reporter() {
    const char* path = std::getenv("KV_FAULT_COUNT");
    if (!path) return;
    if (FILE* f = std::fopen(path, "w")) {
      std::fprintf(f, "%ld\n", Count);
      std::fclose(f);
    }
  }
} reporter;

}  // namespace

// The path that stands for `path`: in KV_FAULT_DEVDIR for a printer or
// serial device, else `path` itself.
const char* Device(const char* path, std::string& mapped) {
  const char* dir = std::getenv("KV_FAULT_DEVDIR");
  if (!dir || !path) return path;
  for (const char* stem : {"/dev/lp", "/dev/usb/lp", "/dev/ttyS"}) {
    if (std::strncmp(path, stem, std::strlen(stem)) != 0) continue;
    mapped = std::string(dir) + (path + 5);
    return mapped.c_str();
  }
  return path;
}

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(args, int)) : 0;
  va_end(args);
  std::string mapped;
  static auto next = Next<int (*)(const char*, int, ...)>("open");
  return next(Device(path, mapped), flags, mode);
}

int stat(const char* path, struct stat* st) {
  std::string mapped;
  static auto next = Next<int (*)(const char*, struct stat*)>("stat");
  return next(Device(path, mapped), st);
}

ssize_t write(int fd, const void* buf, size_t n) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
  return Fault(fd) ? -1 : real(fd, buf, n);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  return Fault(fd) ? -1 : real(fd, buf, n, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t offset) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  return Fault(fd) ? -1 : real(fd, buf, n, offset);
}

int fsync(int fd) {
  static auto real = Next<int (*)(int)>("fsync");
  return Fault(fd) ? -1 : real(fd);
}

int fdatasync(int fd) {
  static auto real = Next<int (*)(int)>("fdatasync");
  return Fault(fd) ? -1 : real(fd);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                   void* arg) {
  static auto real = Next<int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)>(
      "pthread_create");
  if (long err = EnvNumber("KV_FAULT_THREADS", 0)) return int(err);
  return real(thread, attr, start, arg);
}

int flock(int fd, int operation) {
  static auto real = Next<int (*)(int, int)>("flock");
  if (long err = EnvNumber("KV_FAULT_FLOCK", 0)) {
    errno = int(err);
    return -1;
  }
  return real(fd, operation);
}

int poll(struct pollfd* fds, nfds_t n, int timeout) {
  static auto real = Next<int (*)(struct pollfd*, nfds_t, int)>("poll");
  if (timeout < 0) ResizeBeforeWait(fds, n);
  return real(fds, n, timeout);
}

int ppoll(struct pollfd* fds, nfds_t n, const struct timespec* timeout, const sigset_t* mask) {
  static auto real =
      Next<int (*)(struct pollfd*, nfds_t, const struct timespec*, const sigset_t*)>("ppoll");
  if (!timeout) ResizeBeforeWait(fds, n);
  return real(fds, n, timeout, mask);
}

void* dlopen(const char* file, int flags) {
  static auto real = Next<void* (*)(const char*, int)>("dlopen");
  const char* missing = std::getenv("KV_FAULT_DLOPEN");
  if (file && missing && std::strcmp(file, missing) == 0) file = "kv-fault-no-such-library.so";
  return real(file, flags);
}

}  // extern "C"
