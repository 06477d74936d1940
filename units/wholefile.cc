#include "units/wholefile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "base/failure.h"
#include "units/interrupt.h"

namespace wholefile {

namespace {

constexpr std::size_t Chunk = 1 << 16;  // bytes gathered before a write

// Writes what `f` buffers; records the first failure in f.err.
void Drain(File& f) {
  std::size_t done = 0;
  while (f.err == 0 && done < f.buf.size()) {
    ssize_t n = ::write(f.fd, f.buf.data() + done, f.buf.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) f.err = n < 0 ? errno : ENOSPC;
    else done += static_cast<std::size_t>(n);
  }
  f.buf.clear();
}

// Closes and removes the temporary file, if any.
void Discard(File& f) {
  if (f.fd >= 0) ::close(f.fd);
  f.fd = -1;
  if (!f.temp.empty()) ::unlink(f.temp.c_str());
  f.temp.clear();
  interrupt::DropTemporary(f.slot);
  f.slot = -1;
}

}  // namespace

File::~File() { Discard(*this); }

int Create(const std::string& target, File& f) {
  std::size_t slash = target.rfind('/');
  std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  std::string temp = target.substr(0, name) + "." + target.substr(name) + ".XXXXXX.tmp";
  f.fd = ::mkstemps(temp.data(), 4);
  if (f.fd < 0) return errno;
  f.temp = temp;
  f.slot = interrupt::AddTemporary(temp);
  f.target = target;
  mode_t mask = ::umask(0);  // mkstemps makes 0600; the file is as readable as any new file
  ::umask(mask);
  ::fchmod(f.fd, 0666 & ~mask);
  return 0;
}

void Append(File& f, std::string_view bytes) {
  if (f.err != 0) return;
  f.buf.append(bytes);
  if (f.buf.size() >= Chunk) Drain(f);
}

int Commit(File& f, failure::Io& call) {
  call = failure::Io::Write;
  Drain(f);
  int err = f.err;
  if (err == 0 && ::fsync(f.fd) != 0) err = errno;
  int fd = f.fd;
  f.fd = -1;
  // After EINTR the descriptor is closed all the same, and the bytes are on the disk.
  if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  if (err == 0 && ::rename(f.temp.c_str(), f.target.c_str()) != 0) {
    err = errno;
    call = failure::Io::Create;
  }
  if (err != 0) {
    Discard(f);
    return err;
  }
  f.temp.clear();
  interrupt::DropTemporary(f.slot);
  f.slot = -1;
  return 0;
}

}  // namespace wholefile
