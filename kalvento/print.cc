#include "kalvento/print.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "kalvento/delivery.h"
#include "kalvento/runtables.h"
#include "kalvento/settings.h"
#include "kalvento/specrecord.h"
#include "units/browse.h"
#include "units/eng_vmt.h"
#include "units/strings.h"
#include "units/textloc.h"

namespace print {

namespace {

// What a print reads from the first record of the specification table:
// the "Port" field, for a PDF or a CUPS queue the page size, and the names
// of the run's tables, which the port must never be.
struct PortSettings {
  delivery::Target target;
  pdf::PageSetup setup;
  std::vector<std::string> runFiles;
};

PortSettings ReadPort() {
  specrecord::Spec s;
  specrecord::Open(s);
  specrecord::ReadFirst(s);
  PortSettings port;
  port.target = delivery::Parse(specrecord::Alpha(s, "Port"));
  if (port.target.kind != delivery::Kind::Path) {
    port.setup.pageLength = specrecord::Short(s, "PageLength");
    port.setup.pageWidth = specrecord::Short(s, "PageWidth");
  }
  port.runFiles = runtables::RunFiles(runtables::FromSpec(s));
  specrecord::Close(s);
  return port;
}

// The printer number of a DOS printer name: PRN and LPT1 to LPT3, any
// case, an optional colon, trailing blanks (which DOS drops from a name);
// -1 for any other name.
int DosPrinter(const std::string& port) {
  std::string name = port.substr(0, port.find_last_not_of(' ') + 1);
  if (!name.empty() && name.back() == ':') name.pop_back();
  for (char& c : name) c = strings::UpCase(c);
  if (name == "PRN") return 0;
  if (name.size() == 4 && name.compare(0, 3, "LPT") == 0 && name[3] >= '1' && name[3] <= '3')
    return name[3] - '1';
  return -1;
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
      return exists && S_ISFIFO(st.st_mode) ? eng_vmt::PrinterNotReady : eng_vmt::DriveNotReady;
    case ENODEV: return eng_vmt::DriveNotReady;
    case EIO: return eng_vmt::HardwareFailure;
    case EBUSY:
    case EAGAIN: return eng_vmt::PrinterNotReady;
    case ENOENT:
      if (device) return eng_vmt::DriveNotReady;
      break;
    case EACCES:
    case EPERM:
      if (device) return eng_vmt::PrinterNotReady;
      break;
  }
  return eng_vmt::IoCode(err, eng_vmt::Io::Create);
}

// The failure code of a port write that failed with errno `err`, or 0.
int WriteFailure(const OutFile& port, int err) {
  return err == 0 ? 0 : eng_vmt::IoCode(err, eng_vmt::Io::Write, port.Device);
}

// Writes `text` to the port; the failure code of a failed write, or 0.
int Put(OutFile& port, std::string_view text) {
  return WriteFailure(port, outfile::TryWrite(port, text, false));
}

// Opens the print file for reading; a failure ends the run.
int OpenPrintFile() {
  int in = textloc::OpenRegular(settings::PrivDir_a + PrintFile_a);
  if (in < 0) eng_vmt::FailIo(errno, eng_vmt::Io::Open);
  return in;
}

// Copies the print file to the port, which may be none of `runFiles`. A
// port that cannot be opened or written gives its failure code; the print
// file's own failures end the run.
int PrintTo(const std::string& portName, const std::vector<std::string>& runFiles) {
  int in = OpenPrintFile();
  OutFile port;
  int code = OpenPort(PortPath(portName), runFiles, port);
  if (code == 0) code = CopyLines(in, port);
  ::close(in);
  if (code == 0) code = WriteFailure(port, outfile::TryFlush(port));
  // After a failed write the rest is dropped; the port is not left open.
  if (code == 0) outfile::Close(port);
  else outfile::Abandon(port);
  return code;
}

// The print to the port `port` names: code 0, or the failure code and the
// renderer's message when it has one.
pdf::Result Print(const PortSettings& port) {
  if (port.target.kind == delivery::Kind::Path)
    return {PrintTo(port.target.name, port.runFiles), ""};
  ::close(OpenPrintFile());
  return delivery::Deliver(port.target, settings::PrivDir_a + PrintFile_a, port.runFiles,
                           port.setup);
}

}  // namespace

std::string PortPath(const std::string& port, const std::string& dev) {
  int n = DosPrinter(port);
  if (n < 0) return port;
  for (const char* dir : {"", "usb/"}) {
    std::string path = dev + dir + "lp" + std::to_string(n);
    if (IsCharDevice(path)) return path;
  }
  return "";
}

bool IsRunFile(const std::string& path, const std::vector<std::string>& runFiles) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && IsOneOf(st, runFiles);
}

int OpenPort(const std::string& path, const std::vector<std::string>& runFiles, OutFile& port) {
  if (path.empty()) return eng_vmt::DriveNotReady;
  // Not blocking: a FIFO without a reader or a device that is not ready
  // fails at once instead of holding the run; a write that finds no room
  // waits only for a while (outfile::TryFlush).
  int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ::open(path.c_str(), flags);
  // A missing port is made as a new regular file, never under /dev and
  // never through a link that leads nowhere (it may lead into /dev).
  if (fd < 0 && errno == ENOENT && !UnderDev(path)) {
    fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0644);
    if (fd < 0 && errno == EEXIST) return eng_vmt::DriveNotReady;
  }
  if (fd < 0) return OpenFailure(errno, path);
  struct stat st;
  int code = 0;
  if (::fstat(fd, &st) != 0) code = eng_vmt::IoCode(errno, eng_vmt::Io::Create);
  else if (IsOneOf(st, runFiles)) code = eng_vmt::RangeCheck;
  else if (S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0)
    code = eng_vmt::IoCode(errno, eng_vmt::Io::Create);
  if (code != 0) {
    ::close(fd);
    return code;
  }
  port = OutFile{};
  port.Name = path;
  port.Fd = fd;
  port.Device = !S_ISREG(st.st_mode);
  return 0;
}

int CopyLines(int in, OutFile& port) {
  static std::array<char, 65536> buf;
  char last = '\n';  // the last byte copied; a line end before the first
  for (;;) {
    ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) eng_vmt::FailIo(errno, eng_vmt::Io::Read);
    if (n == 0) break;
    const char* p = buf.data();
    const char* end = p + n;
    while (p < end) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
      const char* stop = nl ? nl : end;
      if (stop > p) last = stop[-1];
      if (int code = Put(port, std::string_view(p, stop - p))) return code;
      if (!nl) break;
      // A line end that is a lone LF becomes CR LF.
      if (int code = Put(port, last == '\r' ? "\n" : "\r\n")) return code;
      last = '\n';
      p = nl + 1;
    }
  }
  if (last == '\n') return 0;
  return Put(port, last == '\r' ? "\n" : "\r\n");
}

std::string PortMessage(int code) {
  switch (code) {
    case 0: return "";
    case eng_vmt::DriveNotReady: return "Drive not ready";
    case eng_vmt::PrinterNotReady: return "Printer not ready";
    case eng_vmt::HardwareFailure: return "Hardware failure";
    default: return "Printer error";
  }
}

std::string PrintFile(bool reportErrors) {
  pdf::Result r = Print(ReadPort());
  if (r.code != 0 && !reportErrors) delivery::FailWith(r);
  return PortMessage(r.code);
}

void BrowsePrint(bool engineNotStarted) {
  std::string message;
  bool startEngine = engineNotStarted;
  for (;;) {
    textloc::TextFile calendar;
    calendar.Name = settings::PrivDir_a + TextFile_a;
    bool leave = browse::Browser(calendar, settings::Monitor_a, message, "");
    textloc::Close(calendar);
    if (leave) return;
    if (startEngine) {
      eng_vmt::InitEngine(settings::SortOrder_a);
      startEngine = false;
    }
    message = PrintFile(true);
  }
}

}  // namespace print
