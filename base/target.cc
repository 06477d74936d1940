#include "base/target.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "base/failure.h"
#include "base/wholefile.h"

namespace target {

namespace {

// A port that takes no byte for this long is not ready (its write fails
// with EAGAIN), like a printer that times out.
constexpr auto PortTimeout = std::chrono::seconds(20);

bool UnderDev(const std::string& path) { return path.rfind("/dev/", 0) == 0; }

// The failure code of a device or FIFO open that failed with errno `err`: a
// printer that is absent, busy or offline shows here on Linux, not at the
// first write. Anything else has the code of a failed create.
int OpenFailure(int err, const struct stat& st) {
  switch (err) {
    case ENXIO:  // no reader on a FIFO; no device behind the name
      return S_ISFIFO(st.st_mode) ? failure::PrinterNotReady : failure::DriveNotReady;
    case ENODEV: return failure::DriveNotReady;
    case EIO: return failure::HardwareFailure;
    case EBUSY:
    case EAGAIN:
    case EACCES:
    case EPERM: return failure::PrinterNotReady;
    case ENOENT: return failure::DriveNotReady;
  }
  return failure::IoCode(err, failure::Io::Create);
}

// What went wrong when the device or FIFO `path` could not be opened with
// errno `err`.
std::string OpenCause(int err, const std::string& path, const struct stat& st) {
  if (err == ENXIO && S_ISFIFO(st.st_mode)) return "nothing reads from " + path;
  if (err == ENOENT) return "no device " + path;
  return "cannot open " + path + ": " + failure::Reason(err, failure::Io::Open);
}

// Waits a little for room on the non-blocking descriptor `fd`. The short
// sleep first keeps a driver whose poll always says ready from a busy loop.
void AwaitRoom(int fd) {
  ::poll(nullptr, 0, 10);
  pollfd p{fd, POLLOUT, 0};
  ::poll(&p, 1, 250);
}

bool Stopped(const Sink& s) { return s.options.stop && s.options.stop(); }

// Writes all of `bytes` to the descriptor of an in-place sink; 0 or errno.
int WriteInPlace(Sink& s, std::string_view bytes) {
  std::size_t done = 0;
  auto progress = std::chrono::steady_clock::now();  // when the device last took a byte
  while (done < bytes.size()) {
    ssize_t n = ::write(s.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR && !Stopped(s)) continue;
    if (n < 0 && errno == EAGAIN && !Stopped(s) &&
        (!s.options.port || std::chrono::steady_clock::now() - progress < PortTimeout)) {
      AwaitRoom(s.fd);
      continue;
    }
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    done += static_cast<std::size_t>(n);
    progress = std::chrono::steady_clock::now();
  }
  return 0;
}

// Opens the device or FIFO `s.path` (described by `st`) in place.
failure::Status OpenInPlace(Sink& s, const struct stat& st) {
  // Not blocking, so that a FIFO without a reader or a device that is not
  // ready fails at once instead of holding the process.
  int fd = ::open(s.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    return {OpenFailure(err, st), OpenCause(err, s.path, st)};
  }
  // Anything but a port waits for its reader as long as the reader needs.
  if (!s.options.port) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  s.kind = Kind::InPlace;
  s.fd = fd;
  s.closeFd = true;
  return {};
}

// Refuses a target whose directory takes no new file: code 0 or the failure.
failure::Status CheckDirectory(const std::string& path) {
  std::string dir = path.substr(0, path.rfind('/') + 1);
  if (::access(dir.c_str(), W_OK | X_OK) == 0) return {};
  int err = errno;
  return failure::IoFailure(err, failure::Io::Create, "cannot create a file in " + dir);
}

}  // namespace

std::string Resolve(const std::string& path) {
  std::string at = path;
  for (int links = 0; links < 40; ++links) {
    char buf[4096];
    ssize_t n = ::readlink(at.c_str(), buf, sizeof buf);
    if (n <= 0) break;
    std::string next(buf, static_cast<std::size_t>(n));
    std::size_t slash = at.rfind('/');
    if (next.front() != '/' && slash != std::string::npos) next = at.substr(0, slash + 1) + next;
    at = next;
    if (links == 39) return "";
  }
  std::size_t slash = at.rfind('/');
  std::string dir = slash == std::string::npos ? "." : at.substr(0, slash == 0 ? 1 : slash);
  char* real = ::realpath(dir.c_str(), nullptr);
  if (!real) return "";
  std::string full = real;
  std::free(real);
  return (full == "/" ? "" : full) + "/" + at.substr(slash + 1);
}

failure::Status Open(const std::string& name, Sink& s, const Options& options) {
  s.name = name;
  s.options = options;
  if (name.empty()) return {failure::IoCode(ENOENT, failure::Io::Create), "no file is named"};
  struct stat st;
  // A device or FIFO is opened by its name, through whatever links lead to
  // it (/dev/stdout names a descriptor of the process, not a path).
  if (::stat(name.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
    s.path = name;
    return OpenInPlace(s, st);
  }
  s.path = Resolve(name);
  if (s.path.empty())
    return failure::IoFailure(ENOENT, failure::Io::Create, "cannot create " + name);
  if (::stat(s.path.c_str(), &st) != 0) {
    int err = errno;
    if (err != ENOENT) return failure::IoFailure(err, failure::Io::Create, "cannot create " + name);
    // Nothing is ever created under /dev: a name there is a device or none.
    if (UnderDev(s.path)) return {failure::DriveNotReady, "no device " + s.path};
  } else if (S_ISDIR(st.st_mode)) {
    return failure::IoFailure(EISDIR, failure::Io::Create, "cannot write " + name);
  } else if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
    return OpenInPlace(s, st);
  } else if (S_ISSOCK(st.st_mode)) {
    return {failure::DriveNotReady, name + " is a socket, not a file or a device"};
  } else if (!S_ISREG(st.st_mode)) {
    return {failure::AccessDenied, "cannot write " + name + ": not a file, a character device or a FIFO"};
  } else if (::access(s.path.c_str(), W_OK) != 0) {
    int err = errno;
    return failure::IoFailure(err, failure::Io::Create, "cannot write " + name);
  }
  if (failure::Status refused = CheckDirectory(s.path); refused.code != 0) return refused;
  if (failure::Status made = wholefile::Create(s.path, s.file, options.ext); made.code != 0)
    return made;
  s.kind = Kind::Whole;
  return {};
}

void OnDescriptor(int fd, const std::string& name, Sink& s, const Options& options) {
  s.name = s.path = name;
  s.options = options;
  s.kind = Kind::InPlace;
  s.fd = fd;
  s.closeFd = false;
}

int Write(Sink& s, std::string_view bytes) {
  if (s.kind == Kind::InPlace) return WriteInPlace(s, bytes);
  wholefile::Append(s.file, bytes);
  return s.file.err;
}

failure::Status WriteFailure(const Sink& s, int err) {
  bool device = s.kind == Kind::InPlace;
  int code = failure::IoCode(err, failure::Io::Write, device);
  if (device && s.options.port && err == EAGAIN) return {code, s.name + " takes no data"};
  return {code, "cannot write to " + s.name + ": " + failure::Reason(err, failure::Io::Write)};
}

failure::Status Commit(Sink& s) {
  Kind kind = s.kind;
  s.kind = Kind::None;
  if (kind == Kind::Whole) return wholefile::Commit(s.file);
  if (kind != Kind::InPlace || !s.closeFd) return {};
  int fd = s.fd;
  s.fd = -1;
  if (::close(fd) == 0 || errno == EINTR) return {};
  int err = errno;
  return WriteFailure(s, err);
}

void Abandon(Sink& s) {
  if (s.kind == Kind::Whole) wholefile::Abandon(s.file);
  if (s.kind == Kind::InPlace && s.closeFd) ::close(s.fd);
  s.fd = -1;
  s.kind = Kind::None;
}

bool IsOpen(const Sink& s) { return s.kind != Kind::None; }

}  // namespace target
