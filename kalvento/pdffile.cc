/*
 * Gathers output in memory, writes it in chunks to a temporary file and puts that file in the
 * target's place in one rename. Create comes first, then the Append calls, then Commit; a write
 * error stays in f.err until Commit returns it. Whatever path still names when the Output dies is
 * unlinked.
 */
#include "kalvento/pdffile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace pdffile {

namespace {

constexpr std::size_t Chunk = 1 << 16;  // bytes gathered before a write

// Writes what `f` buffers; records the first failure in f.err.
void Drain(Output& f) {
  std::size_t done = 0;
  while (f.err == 0 && done < f.buf.size()) {
    ssize_t n = ::write(f.fd, f.buf.data() + done, f.buf.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) f.err = errno;
    else done += static_cast<std::size_t>(n);
  }
  f.buf.clear();
}

}  // namespace

Output::~Output() {
  if (fd >= 0) ::close(fd);
  if (!path.empty()) ::unlink(path.c_str());
}

int Create(const std::string& target, Output& f) {
  std::size_t slash = target.rfind('/');
  std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  // The same directory keeps the rename within one file system: "out/a.pdf" gives
  // "out/.a.pdf.XXXXXX".
  std::string path = target.substr(0, name) + "." + target.substr(name) + ".XXXXXX";
  f.fd = ::mkstemp(path.data());
  if (f.fd < 0) return errno;
  f.path = path;
  // umask can be read only by setting it, so the old value goes straight back.
  mode_t mask = ::umask(0);  // mkstemp makes 0600; a PDF is as readable as any new file
  ::umask(mask);
  ::fchmod(f.fd, 0666 & ~mask);
  return 0;
}

void Append(Output& f, const char* data, std::size_t length) {
  if (f.err != 0) return;
  f.buf.append(data, length);
  if (f.buf.size() >= Chunk) Drain(f);
}

int Commit(Output& f, const std::string& target, eng_vmt::Io& call) {
  call = eng_vmt::Io::Write;
  Drain(f);
  if (f.err != 0) return f.err;
  if (::fsync(f.fd) != 0) return errno;
  int fd = f.fd;
  // Cleared before the close, so that the destructor cannot close the descriptor again.
  f.fd = -1;
  if (::close(fd) != 0) return errno;
  call = eng_vmt::Io::Create;
  if (::rename(f.path.c_str(), target.c_str()) != 0) return errno;
  f.path.clear();
  return 0;
}

}  // namespace pdffile
