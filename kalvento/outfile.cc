#include "kalvento/outfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "units/eng_vmt.h"
#include "units/interrupt.h"

namespace outfile {

namespace {

constexpr size_t FlushAt = 64 * 1024;

// Writes the buffer out; 0, or the errno of the write that failed. What
// was written leaves the buffer, so that nothing is written twice.
int WriteBuffer(OutFile& f) {
  size_t done = 0;
  int err = 0;
  while (done < f.Buf.size()) {
    ssize_t n = ::write(f.Fd, f.Buf.data() + done, f.Buf.size() - done);
    if (n < 0 && errno == EINTR && !interrupt::Pending()) continue;
    if (n <= 0) {
      err = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
  f.Buf.erase(0, done);
  return err;
}

// Writes the buffer out, ending the run when that fails; a device gets
// every line at once so that a printer failure stops the run at the line
// it happened.
void Flush(OutFile& f) {
  int err = WriteBuffer(f);
  interrupt::Poll();
  if (err != 0) eng_vmt::FailIo(err, eng_vmt::Io::Write, f.Device);
}

}  // namespace

void Create(OutFile& f) {
  int fd = ::open(f.Name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) eng_vmt::FailIo(errno, eng_vmt::Io::Create);
  struct stat st;
  f.Fd = fd;
  f.Device = fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
  f.Buf.clear();
}

void Write(OutFile& f, const std::string& text, bool endLine) {
  interrupt::Poll();
  f.Buf += text;
  if (endLine) f.Buf += "\r\n";
  if (f.Device || f.Buf.size() >= FlushAt) Flush(f);
}

void Close(OutFile& f) {
  if (f.Fd < 0) return;
  Flush(f);
  int fd = f.Fd;
  f.Fd = -1;
  if (::close(fd) != 0 && errno != EINTR) eng_vmt::FailIo(errno, eng_vmt::Io::Write, f.Device);
}

void FlushBuffered(OutFile& f) {
  if (f.Fd >= 0) WriteBuffer(f);
}

bool IsOpen(const OutFile& f) { return f.Fd >= 0; }

}  // namespace outfile
