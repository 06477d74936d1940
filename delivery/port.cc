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
#include "base/target.h"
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

// The failure of a port write that failed with errno `err`: its code
// and what happened; code 0 for 0.
failure::Status WriteFailure(const OutFile& port, int err) {
  if (err == 0) return {};
  return target::WriteFailure(port.Sink, err);
}

// Writes `text` to the port; the errno of a failed write, or 0.
int Put(OutFile& port, std::string_view text) { return outfile::TryWrite(port, text, false); }

// The copy of CopyLines: 0 or the errno of a failed port write.
int CopyLinesErr(int in, OutFile& port) {
  std::array<char, 65536> buf;  // one read's bytes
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

bool IsRunFile(const std::string& path, const std::vector<std::string>& runFiles) {
  // By name too: a run file not made yet is replaced only when the run ends.
  std::string named = target::Resolve(path);
  for (const std::string& file : runFiles)
    if (!named.empty() && target::Resolve(file) == named) return true;
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && IsOneOf(st, runFiles);
}

failure::Status Open(const std::string& path, const std::vector<std::string>& runFiles,
                     OutFile& port) {
  if (path.empty()) return {failure::DriveNotReady, "no port is named"};
  failure::Status opened = outfile::Open(path, port);
  if (opened.code != 0) return opened;
  if (IsRunFile(port.Sink.path, runFiles)) {
    outfile::Abandon(port);
    return {failure::RangeCheck, path + " is a file of this run"};
  }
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
  // After a failed write the rest is dropped and a file keeps its old
  // contents; the port is not left open.
  if (printed.code == 0) printed = target::Commit(port.Sink);
  else outfile::Abandon(port);
  return printed;
}

}  // namespace port
