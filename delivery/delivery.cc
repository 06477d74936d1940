#include "delivery/delivery.h"

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "base/failure.h"
#include "delivery/cups.h"
#include "delivery/port.h"
#include "units/interrupt.h"
#include "units/outfile.h"
#include "units/strings.h"
#include "units/wholefile.h"

namespace delivery {

namespace {

// True when `value` starts with `prefix` (upper case), in any case.
bool HasPrefix(const std::string& value, std::string_view prefix) {
  if (value.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (strings::UpCase(value[i]) != prefix[i]) return false;
  return true;
}

// A file made in the temporary directory, removed when it goes (also when
// a failure ends the run, or a signal ends the process at once).
struct TempFile {
  std::string path;
  int slot = -1;  // its registration with the signal handlers
  ~TempFile() {
    if (!path.empty()) ::unlink(path.c_str());
    interrupt::DropTemporary(slot);
  }
};

// The temporary directory: TMPDIR, else /tmp; ending in '/'.
std::string TempDir() {
  const char* env = std::getenv("TMPDIR");
  std::string dir = env && *env ? env : "/tmp";
  return dir.back() == '/' ? dir : dir + "/";
}

// Whether process `pid` runs (also as another user).
bool Running(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// The process that made the temporary `name` of a queue's PDF
// ("kalvento-PID-XXXXXX.pdf", or the renderer's ".kalvento-PID-XXXXXX.pdf.
// XXXXXX.tmp" beside it); 0 for any other name.
pid_t MakerOf(const std::string& name) {
  bool renderer = !name.empty() && name[0] == '.';
  std::string n = renderer ? name.substr(1) : name;
  constexpr std::string_view Stem = "kalvento-";
  std::size_t dash = n.find('-', Stem.size());
  if (n.rfind(Stem, 0) != 0 || dash == std::string::npos || dash == Stem.size() || dash > 18) return 0;
  std::string_view rest = std::string_view(n).substr(dash + 1);
  bool pdf = rest.size() == 10 && rest.substr(6) == ".pdf";
  bool temp = renderer && rest.size() == 21 && rest.substr(6, 5) == ".pdf." && rest.substr(17) == ".tmp";
  if (!pdf && !temp) return 0;
  pid_t pid = 0;
  for (std::size_t i = Stem.size(); i < dash; ++i) {
    if (n[i] < '0' || n[i] > '9') return 0;
    pid = pid * 10 + (n[i] - '0');
  }
  return pid;
}

// Removes from the temporary directory `dir` what a print that was killed
// (SIGKILL, which nothing can catch) left there: the temporaries of a
// process that no longer runs. Those of a print still running stay.
void RemoveKilledTemps(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    pid_t pid = MakerOf(e->d_name);
    if (pid > 0 && pid != ::getpid() && !Running(pid)) ::unlink((dir + e->d_name).c_str());
  }
  ::closedir(d);
}

// Makes a new empty temporary file for a PDF, named after this process;
// code 0 or the failure, naming the temporary directory and why.
failure::Status MakeTemp(TempFile& f) {
  RemoveKilledTemps(TempDir());
  std::string name = TempDir() + "kalvento-" + std::to_string(::getpid()) + "-XXXXXX.pdf";
  int fd = ::mkstemps(name.data(), 4);
  if (fd < 0) {
    int err = errno;
    return failure::IoFailure(err, failure::Io::Create, "cannot make a temporary file in " + TempDir());
  }
  ::close(fd);
  f.path = name;
  f.slot = interrupt::AddTemporary(name);
  return {};
}

// What a file target is called in the message that names none.
const char* FileNoun(Kind kind) {
  switch (kind) {
    case Kind::Ics: return "iCalendar file";
    case Kind::Html: return "HTML file";
    default: return "PDF file";
  }
}

// Where the file of `target` goes, checked as a port is before anything is
// written: the file at the end of its links (in `path`), which must be a
// new file outside /dev or a regular file this user may write that is not
// one of `runFiles`, in a directory where its temporary can be made. A PDF
// or an HTML page replaces the file by a rename, which must never replace a
// device, FIFO or directory; an iCalendar file is written into a character
// device or FIFO where it is. Code 0 or the failure.
failure::Status CheckFile(const Target& target, const std::vector<std::string>& runFiles,
                          std::string& path) {
  const std::string& name = target.name;
  const bool inPlace = target.kind == Kind::Ics;
  if (name.empty()) {
    return {failure::IoCode(ENOENT, failure::Io::Create),
            std::string("no ") + FileNoun(target.kind) + " is named"};
  }
  path = port::Resolve(name);
  if (path.empty()) return failure::IoFailure(ENOENT, failure::Io::Create, "cannot create " + name);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (path.rfind("/dev/", 0) == 0) return {failure::DriveNotReady, "no device " + path};
  } else if (S_ISDIR(st.st_mode)) {
    return failure::IoFailure(EISDIR, failure::Io::Create, "cannot write " + name);
  } else if (inPlace && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
    return {};
  } else if (!S_ISREG(st.st_mode)) {
    return {failure::AccessDenied, "cannot write " + name + ": not a regular file"};
  } else if (port::IsRunFile(path, runFiles)) {
    return {failure::RangeCheck, name + " is a file of this run"};
  } else if (::access(path.c_str(), W_OK) != 0) {
    int err = errno;
    return failure::IoFailure(err, failure::Io::Create, "cannot write " + name);
  }
  std::string dir = path.substr(0, path.rfind('/') + 1);
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    int err = errno;
    return failure::IoFailure(err, failure::Io::Create, "cannot create a file in " + dir);
  }
  return {};
}

failure::Status MakePdf(const std::string& source, const std::string& target,
                    const pdf::PageSetup& setup) {
  if (setup.pageLength < 1 || setup.pageWidth < 1) return {failure::RangeCheck, ""};
  return pdf::Render(source, target, setup);
}

// A job on queue `name`: the bytes for a raw queue, else a PDF made in a
// temporary file that goes once the server has it.
failure::Status SendToQueue(const std::string& name, const std::string& source,
                        const pdf::PageSetup& setup) {
  cups::Queue queue;
  if (failure::Status found = cups::Find(name, queue); found.code != 0) return found;
  if (queue.raw) return cups::Send(queue, source, false);
  TempFile pdf;
  if (failure::Status temp = MakeTemp(pdf); temp.code != 0) return temp;
  // The queue's own paper, so that CUPS need not crop or scale the page.
  pdf::PageSetup paged = setup;
  paged.paperWidth = queue.paperWidth;
  paged.paperHeight = queue.paperHeight;
  failure::Status made = MakePdf(source, pdf.path, paged);
  if (made.code != 0) return made;
  return cups::Send(queue, pdf.path, true);
}

}  // namespace

Target Parse(const std::string& value) {
  // Trailing blanks end a PDF path or a queue name, as they end a DOS name.
  auto rest = [&](std::size_t from) {
    std::string name = value.substr(from);
    return name.substr(0, name.find_last_not_of(' ') + 1);
  };
  if (HasPrefix(value, "PDF:")) return {Kind::Pdf, rest(4)};
  if (HasPrefix(value, "CUPS:")) return {Kind::Cups, rest(5)};
  if (HasPrefix(value, "ICS:")) return {Kind::Ics, rest(4)};
  if (HasPrefix(value, "HTML:")) return {Kind::Html, rest(5)};
  return {Kind::Path, value};
}

failure::Status Deliver(const Target& target, const std::string& source,
                    const std::vector<std::string>& runFiles, const pdf::PageSetup& setup) {
  if (target.kind == Kind::Cups) return SendToQueue(target.name, source, setup);
  std::string path;
  if (failure::Status refused = CheckFile(target, runFiles, path); refused.code != 0) return refused;
  wholefile::RemoveStale(path);  // what a killed render left beside it
  failure::Status made = MakePdf(source, path, setup);
  if (made.code != 0 && made.message.empty()) made.message = "cannot write " + target.name;
  return made;
}

failure::Status Open(const Target& target, const std::vector<std::string>& runFiles,
                     OutputFile& f) {
  std::string path;
  if (failure::Status refused = CheckFile(target, runFiles, path); refused.code != 0) return refused;
  f.name = target.name;
  struct stat st;
  f.inPlace = ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
  if (f.inPlace) return port::Open(path, runFiles, f.device);
  wholefile::RemoveStale(path);  // what a killed writer left beside it
  return wholefile::Create(path, f.whole);
}

void Put(OutputFile& f, std::string_view bytes) {
  if (!f.inPlace) return wholefile::Append(f.whole, bytes);
  if (f.err == 0) f.err = outfile::TryWrite(f.device, bytes, false);
}

failure::Status Close(OutputFile& f) {
  if (!f.inPlace) return wholefile::Commit(f.whole);
  if (f.err == 0) f.err = outfile::TryFlush(f.device);
  if (f.err == 0) {
    outfile::Close(f.device);
    return {};
  }
  outfile::Abandon(f.device);
  int code = failure::IoCode(f.err, failure::Io::Write, true);
  if (f.err == EAGAIN) return {code, f.name + " takes no data"};
  return {code, "cannot write to " + f.name + ": " + failure::Reason(f.err, failure::Io::Write)};
}

}  // namespace delivery
