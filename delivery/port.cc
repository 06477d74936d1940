#include "delivery/port.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/failure.h"
#include "units/strings.h"

namespace port {

namespace {

// The kinds of DOS device names.
enum class Dos { None, Printer, Serial, Null, Console };
// A DOS device name read: its kind, its number from 0 (LPT1, COM1), and
// the name in upper case without colon.
struct DosName {
  Dos kind = Dos::None;
  int n = 0;
  std::string name;
};

// Reads a port name as DOS does: any case, an optional colon, trailing
// blanks (which DOS drops from a name).
DosName ReadDos(const std::string& port) {
  std::string name = port.substr(0, port.find_last_not_of(' ') + 1);
  if (!name.empty() && name.back() == ':') name.pop_back();
  for (char& c : name) c = strings::UpCase(c);
  auto numbered = [&](const char* stem, char last) {
    return name.size() == 4 && name.compare(0, 3, stem) == 0 && name[3] >= '1' && name[3] <= last;
  };
  if (name == "PRN") return {Dos::Printer, 0, name};
  if (numbered("LPT", '3')) return {Dos::Printer, name[3] - '1', name};
  if (name == "AUX") return {Dos::Serial, 0, name};
  if (numbered("COM", '4')) return {Dos::Serial, name[3] - '1', name};
  if (name == "NUL") return {Dos::Null, 0, name};
  if (name == "CON") return {Dos::Console, 0, name};
  return {};
}

// The devices a DOS name may stand for, in the order they are tried.
std::vector<std::string> Candidates(const DosName& d, const std::string& dev) {
  std::string n = std::to_string(d.n);
  switch (d.kind) {
    case Dos::Printer: return {dev + "lp" + n, dev + "usb/lp" + n};
    case Dos::Serial: return {dev + "ttyS" + n};
    case Dos::Null: return {dev + "null"};
    case Dos::None:
    case Dos::Console: break;
  }
  return {};
}

bool IsCharDevice(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

bool UnderDev(const std::string& path) { return path.rfind("/dev/", 0) == 0; }

// True when the open file `st` is one of `files`.
bool IsOneOf(const struct stat& st, const std::vector<std::string>& files) {
  for (const std::string& name : files) {
    struct stat other;
    if (::stat(name.c_str(), &other) == 0 && other.st_dev == st.st_dev &&
        other.st_ino == st.st_ino)
      return true;
  }
  return false;
}

// The failure code of a port open that failed with errno `err`: a printer
// that is absent, busy or offline shows here on Linux, not at the first
// write. Anything else has the code of a failed create.
int OpenFailure(int err, const std::string& path) {
  struct stat st;
  bool exists = ::stat(path.c_str(), &st) == 0;
  bool device = UnderDev(path) || (exists && S_ISCHR(st.st_mode));
  switch (err) {
    case ENXIO:  // no reader on a FIFO; no device behind the name
      return exists && S_ISFIFO(st.st_mode) ? failure::PrinterNotReady : failure::DriveNotReady;
    case ENODEV: return failure::DriveNotReady;
    case EIO: return failure::HardwareFailure;
    case EBUSY:
    case EAGAIN: return failure::PrinterNotReady;
    case ENOENT:
      if (device) return failure::DriveNotReady;
      break;
    case EACCES:
    case EPERM:
      if (device) return failure::PrinterNotReady;
      break;
  }
  return failure::IoCode(err, failure::Io::Create);
}

// What went wrong when port `path` could not be opened with errno `err`.
std::string OpenCause(int err, const std::string& path) {
  struct stat st;
  bool exists = ::stat(path.c_str(), &st) == 0;
  if (err == ENXIO && exists && S_ISFIFO(st.st_mode)) return "nothing reads from " + path;
  if (err == ENXIO && exists && S_ISSOCK(st.st_mode)) return path + " is a socket, not a port";
  if (err == ENOENT) return "no device " + path;
  return "cannot open " + path + ": " + failure::Reason(err, failure::Io::Open);
}

// The failure of a port write that failed with errno `err`: its code
// and what happened; code 0 for 0.
failure::Status WriteFailure(const OutFile& port, int err) {
  if (err == 0) return {};
  int code = failure::IoCode(err, failure::Io::Write, port.Device);
  if (port.Device && err == EAGAIN) return {code, port.Name + " takes no data"};
  return {code, "cannot write to " + port.Name + ": " + failure::Reason(err, failure::Io::Write)};
}

// Writes `text` to the port; the errno of a failed write, or 0.
int Put(OutFile& port, std::string_view text) { return outfile::TryWrite(port, text, false); }

// The copy of CopyLines: 0 or the errno of a failed port write.
int CopyLinesErr(int in, OutFile& port) {
  static std::array<char, 65536> buf;
  char last = '\n';  // the last byte copied; a line end before the first
  for (;;) {
    ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failure::FailIo(errno, failure::Io::Read);
    if (n == 0) break;
    const char* p = buf.data();
    const char* end = p + n;
    while (p < end) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
      const char* stop = nl ? nl : end;
      if (stop > p) last = stop[-1];
      if (int err = Put(port, std::string_view(p, stop - p))) return err;
      if (!nl) break;
      // A line end that is a lone LF becomes CR LF.
      if (int err = Put(port, last == '\r' ? "\n" : "\r\n")) return err;
      last = '\n';
      p = nl + 1;
    }
  }
  if (last == '\n') return 0;
  return Put(port, last == '\r' ? "\n" : "\r\n");
}

// Opens `path` for writing, creating it where it is missing: as a regular
// file at the end of its links, never under /dev. The descriptor, or -1
// with the failure in `failed`.
int OpenOrCreate(const std::string& path, int flags, failure::Status& failed) {
  int fd = ::open(path.c_str(), flags);
  if (fd >= 0) return fd;
  if (errno != ENOENT || UnderDev(path)) {
    int err = errno;
    failed = {OpenFailure(err, path), OpenCause(err, path)};
    return -1;
  }
  std::string made = Resolve(path);
  if (made.empty()) {
    failed = {failure::IoCode(ENOENT, failure::Io::Create),
              "cannot create " + path + ": " + failure::Reason(ENOENT, failure::Io::Create)};
    return -1;
  }
  if (UnderDev(made)) {
    failed = {failure::DriveNotReady, "no device " + made};
    return -1;
  }
  fd = ::open(made.c_str(), flags | O_CREAT | O_EXCL, 0644);
  if (fd >= 0) return fd;
  int err = errno;
  // Made by another meanwhile, or a link that reappeared: left to the next print.
  int code = err == EEXIST ? failure::DriveNotReady : OpenFailure(err, made);
  failed = {code, "cannot create " + path + ": " + failure::Reason(err, failure::Io::Create, made)};
  return -1;
}

}  // namespace

std::string Path(const std::string& port, const std::string& dev) {
  DosName d = ReadDos(port);
  if (d.kind == Dos::None) return port;
  for (const std::string& path : Candidates(d, dev))
    if (IsCharDevice(path)) return path;
  return "";
}

bool IsConsole(const std::string& port) { return ReadDos(port).kind == Dos::Console; }

std::string NoDevice(const std::string& port, const std::string& dev) {
  DosName d = ReadDos(port);
  if (d.kind == Dos::None) return "no port is named";
  if (d.kind == Dos::Console) return d.name + " is the screen, which takes no print";
  std::string tried;
  for (const std::string& path : Candidates(d, dev)) tried += (tried.empty() ? "" : " or ") + path;
  return d.name + ": no device " + tried;
}

std::string Resolve(const std::string& path) {
  std::string at = path;
  for (int links = 0; links < 40; ++links) {
    char buf[4096];
    ssize_t n = ::readlink(at.c_str(), buf, sizeof buf);
    if (n < 0) break;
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

bool IsRunFile(const std::string& path, const std::vector<std::string>& runFiles) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && IsOneOf(st, runFiles);
}

failure::Status Open(const std::string& path, const std::vector<std::string>& runFiles,
                     OutFile& port) {
  // Not blocking: a FIFO without a reader or a device that is not ready
  // fails at once instead of holding the run; a write that finds no room
  // waits only for a while (outfile::TryFlush).
  if (path.empty()) return {failure::DriveNotReady, "no port is named"};
  failure::Status failed;
  int fd = OpenOrCreate(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, failed);
  if (fd < 0) return failed;
  struct stat st;
  // errno is saved at once: building a message may change it.
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    failed = {failure::IoCode(err, failure::Io::Create), "cannot open " + path + ": " + failure::Reason(err, failure::Io::Open)};
  } else if (IsOneOf(st, runFiles)) {
    failed = {failure::RangeCheck, path + " is a file of this run"};
  } else if (S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
    int err = errno;
    failed = {failure::IoCode(err, failure::Io::Create), "cannot empty " + path + ": " + failure::Reason(err, failure::Io::Write)};
  }
  if (failed.code != 0) {
    ::close(fd);
    return failed;
  }
  port = OutFile{};
  port.Name = path;
  port.Fd = fd;
  port.Device = !S_ISREG(st.st_mode);
  return {};
}

failure::Status CopyLines(int in, OutFile& port) { return WriteFailure(port, CopyLinesErr(in, port)); }

std::string Message(int code) {
  switch (code) {
    case 0: return "";
    case failure::DriveNotReady: return "Drive not ready";
    case failure::PrinterNotReady: return "Printer not ready";
    case failure::HardwareFailure: return "Hardware failure";
    default: return "Printer error";
  }
}

failure::Status Print(int in, const std::string& name, const std::vector<std::string>& runFiles,
                      const std::string& dev) {
  std::string path = Path(name, dev);
  if (path.empty()) return {failure::DriveNotReady, NoDevice(name, dev)};
  OutFile port;
  failure::Status printed = Open(path, runFiles, port);
  if (printed.code != 0) return printed;
  printed = CopyLines(in, port);
  if (printed.code == 0) printed = WriteFailure(port, outfile::TryFlush(port));
  // After a failed write the rest is dropped; the port is not left open.
  if (printed.code == 0) outfile::Close(port);
  else outfile::Abandon(port);
  return printed;
}

}  // namespace port
