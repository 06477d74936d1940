#include "screen/textloc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace textloc {

namespace {

constexpr size_t MaxLine = 255;

bool IsOpen(const TextFile& f) { return f.Fd >= 0; }

// Refills an exhausted buffer; false at the end of the file or on failure.
bool Fill(TextFile& f) {
  if (f.BufPos < f.BufEnd) return true;
  ssize_t n;
  do n = read(f.Fd, f.Buf.data(), f.Buf.size());
  while (n < 0 && errno == EINTR);
  if (n < 0) f.IoResult = errno;
  f.BufPos = 0;
  f.BufEnd = n > 0 ? static_cast<int>(n) : 0;
  f.FileOff += f.BufEnd;
  return f.BufEnd > 0;
}

// Guards the reading calls: false (and I/O result 104) when not open.
bool OpenForInput(TextFile& f) {
  if (IsOpen(f)) return true;
  f.IoResult = NotOpenForInput;
  return false;
}

}  // namespace

int OpenRegular(const std::string& name) {
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // A socket, or a device node without its device, is no regular file.
  if (fd < 0 && errno == ENXIO) errno = ESPIPE;
  if (fd < 0) return -1;
  struct stat st;
  int err = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? 0 : ESPIPE;
  if (err == 0) return fd;
  close(fd);
  errno = err;
  return -1;
}

void Open(TextFile& f, const std::string& name) {
  if (IsOpen(f)) Close(f);
  f.Name = name;
  f.BufPos = f.BufEnd = 0;
  f.FileOff = 0;
  f.Fd = OpenRegular(name);
  if (f.Fd < 0) f.IoResult = errno;
}

void Close(TextFile& f) {
  if (!IsOpen(f)) {
    f.IoResult = NotOpen;
    return;
  }
  close(f.Fd);
  f.Fd = -1;
  f.BufPos = f.BufEnd = 0;
}

void ReadLine(TextFile& f, std::string& line) {
  line.clear();
  if (!OpenForInput(f)) return;
  // One byte more than a line holds, to see a CR before the LF.
  while (Fill(f)) {
    char c = f.Buf[f.BufPos++];
    if (c == '\n') break;
    if (line.size() <= MaxLine) line += c;
  }
  if (line.size() <= MaxLine && !line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > MaxLine) line.resize(MaxLine);
}

int SkipLine(TextFile& f) {
  if (!OpenForInput(f)) return 0;
  size_t len = 0;
  bool cr = false;  // the last byte before the line end is a CR
  while (Fill(f)) {
    const char* start = f.Buf.data() + f.BufPos;
    size_t avail = static_cast<size_t>(f.BufEnd - f.BufPos);
    const char* nl = static_cast<const char*>(memchr(start, '\n', avail));
    size_t n = nl ? static_cast<size_t>(nl - start) : avail;
    if (n > 0) cr = start[n - 1] == '\r';
    len += n;
    f.BufPos += static_cast<int>(n) + (nl ? 1 : 0);
    if (nl) break;
  }
  return static_cast<int>(std::min(len - (cr ? 1 : 0), MaxLine));
}

bool Eof(TextFile& f) {
  if (!OpenForInput(f)) return true;
  return !Fill(f);
}

int32_t TFilePos(TextFile& f) {
  if (!OpenForInput(f)) return 0;
  return static_cast<int32_t>(f.FileOff - (f.BufEnd - f.BufPos));
}

void TSeek(TextFile& f, int32_t seekLoc) {
  if (!OpenForInput(f)) return;
  int64_t bufStart = f.FileOff - f.BufEnd;
  if (seekLoc >= bufStart && seekLoc < f.FileOff) {
    f.BufPos = static_cast<int>(seekLoc - bufStart);
    return;
  }
  ++f.Seeks;
  if (lseek(f.Fd, seekLoc, SEEK_SET) < 0) {
    f.IoResult = errno;
    return;
  }
  f.FileOff = seekLoc;
  f.BufPos = f.BufEnd = 0;
}

}  // namespace textloc
