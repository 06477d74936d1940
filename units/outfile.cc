#include "units/outfile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "base/failure.h"
#include "units/interrupt.h"

namespace outfile {

namespace {

constexpr size_t FlushAt = 64 * 1024;
// A port that takes no byte for this long is not ready (its write fails
// with EAGAIN), like a printer that times out.
constexpr auto PortTimeout = std::chrono::seconds(20);

// Waits a little for room on the non-blocking port `fd`. The short sleep
// first keeps a driver whose poll always says ready from a busy loop.
void AwaitRoom(int fd) {
  ::poll(nullptr, 0, 10);
  pollfd p{fd, POLLOUT, 0};
  ::poll(&p, 1, 250);
}

// Ends the run when a write failed, naming the file and why, or when a
// signal interrupted it.
void Check(const OutFile& f, int err) {
  interrupt::FailOnSignal();
  if (err == 0) return;
  std::string cause = f.Device && err == EAGAIN
                          ? f.Name + " takes no data"
                          : "cannot write to " + f.Name + ": " + failure::Reason(err, failure::Io::Write);
  failure::Fail({failure::IoCode(err, failure::Io::Write, f.Device), cause});
}

// Ends the run when `f` cannot be created, naming it and why.
[[noreturn]] void FailCreate(const OutFile& f, int err) {
  failure::Fail(failure::IoFailure(err, failure::Io::Create, "cannot create " + f.Name));
}

}  // namespace

int TryFlush(OutFile& f) {
  size_t done = 0;
  auto progress = std::chrono::steady_clock::now();  // when the port last took a byte
  while (done < f.Buf.size()) {
    ssize_t n = ::write(f.Fd, f.Buf.data() + done, f.Buf.size() - done);
    if (n < 0 && errno == EINTR && !interrupt::Pending()) continue;
    if (n < 0 && errno == EAGAIN && !interrupt::Pending() &&
        std::chrono::steady_clock::now() - progress < PortTimeout) {
      AwaitRoom(f.Fd);
      continue;
    }
    if (n <= 0) {
      f.Buf.erase(0, done);
      return n < 0 ? errno : ENOSPC;
    }
    done += static_cast<size_t>(n);
    progress = std::chrono::steady_clock::now();
  }
  f.Buf.clear();
  return 0;
}

// A device gets every line at once so that a printer failure shows at the
// line it happened.
int TryWrite(OutFile& f, std::string_view text, bool endLine) {
  f.Buf.append(text);
  if (endLine) {
    f.Buf.push_back('\r');
    f.Buf.push_back('\n');
  }
  if (f.Device || f.Buf.size() >= FlushAt) return TryFlush(f);
  return 0;
}

void Abandon(OutFile& f) {
  if (f.Fd < 0) return;
  ::close(f.Fd);
  f.Fd = -1;
  f.Buf.clear();
}

void Create(OutFile& f) {
  // Not blocking, so that a FIFO of that name never holds the run (no
  // reader: ENXIO); only a regular file is kept.
  int fd = ::open(f.Name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) FailCreate(f, errno == ENXIO ? ESPIPE : errno);
  struct stat st;
  int err = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : ESPIPE;
  if (err != 0) {
    ::close(fd);
    FailCreate(f, err);
  }
  f.Fd = fd;
  f.Device = false;
  f.Buf.clear();
  f.Buf.reserve(FlushAt + 512);  // room for one line more than a flush holds
}

void Write(OutFile& f, std::string_view text, bool endLine) {
  interrupt::FailOnSignal();
  Check(f, TryWrite(f, text, endLine));
}

void Close(OutFile& f) {
  if (f.Fd < 0) return;
  Check(f, TryFlush(f));
  int fd = f.Fd;
  f.Fd = -1;
  if (::close(fd) != 0 && errno != EINTR) Check(f, errno);
}

void FlushBuffered(OutFile& f) {
  // A device gets every line at once: what it holds is the rest of a
  // write that failed, and trying it again would only wait once more.
  if (f.Fd >= 0 && !f.Device) TryFlush(f);
}

bool IsOpen(const OutFile& f) { return f.Fd >= 0; }

}  // namespace outfile
