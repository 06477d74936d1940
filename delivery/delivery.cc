#include "delivery/delivery.h"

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
#include "units/strings.h"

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

// Makes a new empty temporary file for a PDF; 0 or the failure code.
int MakeTemp(TempFile& f) {
  std::string name = TempDir() + "kalvento-XXXXXX.pdf";
  int fd = ::mkstemps(name.data(), 4);
  if (fd < 0) return failure::IoCode(errno, failure::Io::Create);
  ::close(fd);
  f.path = name;
  f.slot = interrupt::AddTemporary(name);
  return 0;
}

// Whether a PDF may be written to `path`: a new file, or a regular file
// that is not one of `runFiles`. The PDF replaces the old file by a rename,
// which must never replace a device, FIFO or directory. 0 or the failure
// code.
int CheckPdfPath(const std::string& path, const std::vector<std::string>& runFiles) {
  if (path.empty()) return failure::IoCode(ENOENT, failure::Io::Create);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return 0;
  if (!S_ISREG(st.st_mode)) return failure::AccessDenied;
  return port::IsRunFile(path, runFiles) ? failure::RangeCheck : 0;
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
  if (int code = MakeTemp(pdf)) return {code, ""};
  failure::Status made = MakePdf(source, pdf.path, setup);
  if (made.code != 0) return made;
  return cups::Send(queue, pdf.path, true);
}

}  // namespace

Target Parse(const std::string& value) {
  if (HasPrefix(value, "PDF:")) return {Kind::Pdf, value.substr(4)};
  if (HasPrefix(value, "CUPS:")) return {Kind::Cups, value.substr(5)};
  return {Kind::Path, value};
}

failure::Status Deliver(const Target& target, const std::string& source,
                    const std::vector<std::string>& runFiles, const pdf::PageSetup& setup) {
  if (target.kind == Kind::Cups) return SendToQueue(target.name, source, setup);
  if (int code = CheckPdfPath(target.name, runFiles)) return {code, ""};
  return MakePdf(source, target.name, setup);
}

}  // namespace delivery
