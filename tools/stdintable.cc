// dump - and info -: the table on standard input, copied to a temporary
// file for the table layer, which opens tables by name. The copy never
// outlives the command: it is written unnamed (O_TMPFILE) and given a
// name in a private directory only to be opened, both removed at once;
// a signal that ends the command removes them too. Where the file system
// has no unnamed files, the named copy is made from the start.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/temporaries.h"
#include "tools/kvtable.h"

namespace kvtable {

namespace {

// The most bytes a Paradox table can take: a 64 KB header and 65535
// blocks of 32 KB.
constexpr int64_t MaxTableBytes = 0xFFFF + int64_t(0xFFFF) * 32768;
constexpr int BaseHeader = 0x58;

// The number of bytes of the table whose first bytes are `head` (at
// least the common header): its header and blocks. A header that is no
// table's gives its own length: the table layer refuses it.
int64_t DeclaredSize(const unsigned char* head, size_t n) {
  if (n < size_t(BaseHeader) || head[0x05] < 1 || head[0x05] > 32) return int64_t(n);
  int64_t headerSize = head[0x02] | head[0x03] << 8;
  int64_t blocks = head[0x0C] | head[0x0D] << 8;
  return std::max<int64_t>(BaseHeader, headerSize + blocks * head[0x05] * 1024);
}

// Reads up to `size` bytes of standard input; the count, -1 on a failure.
ssize_t ReadIn(char* buf, size_t size) {
  for (;;) {
    ssize_t n = read(STDIN_FILENO, buf, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// Writes all `n` bytes at `p` to `fd`; false on a failure.
bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= size_t(w);
  }
  return true;
}

// Copies the table on standard input to `fd`: the bytes its header
// counts; what follows them is read past (the table layer never reads
// it) up to the most a table can take. False with a message.
bool CopyStdin(int fd, std::string& error) {
  std::vector<char> buf(1 << 20);
  int64_t total = 0, limit = BaseHeader;
  bool headerSeen = false;
  for (;;) {
    size_t want = buf.size();
    if (total < limit) want = size_t(std::min<int64_t>(int64_t(want), limit - total));
    ssize_t n = ReadIn(buf.data(), want);
    if (n < 0) {
      error = std::string("cannot read standard input: ") + std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    size_t keep = total < limit ? size_t(std::min<int64_t>(n, limit - total)) : 0;
    if (keep > 0 && !WriteAll(fd, buf.data(), keep)) {
      error = std::string("cannot copy standard input: ") + std::strerror(errno);
      return false;
    }
    total += n;
    if (!headerSeen && total >= BaseHeader) {
      unsigned char head[BaseHeader];
      if (pread(fd, head, sizeof head, 0) != BaseHeader) {
        error = std::string("cannot copy standard input: ") + std::strerror(errno);
        return false;
      }
      headerSeen = true;
      limit = DeclaredSize(head, sizeof head);
    }
    if (total > MaxTableBytes) {
      error = "standard input is longer than any Paradox table can be (" +
              std::to_string(MaxTableBytes) + " bytes)";
      return false;
    }
  }
}

// Gives the unnamed file `fd` the name `path`, recorded in `copy`.
bool Name(int fd, const std::string& path, StdinCopy& copy) {
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  sigset_t held = temporaries::Hold();
  bool ok = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
  if (ok) copy.file = temporaries::Record(path, false);
  temporaries::Release(held);
  return ok;
}

// The copy: unnamed in `tmp` when the file system allows, else `path` in
// the private directory `dir` (a template), `named` then; its temporaries
// recorded in `copy`.
int CreateCopy(const std::string& tmp, std::string& dir, std::string& path, bool& named,
               StdinCopy& copy) {
  named = false;
  int fd = open(tmp.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  if (!temporaries::MakeDir(dir, copy.dir)) return -1;
  named = true;
  path = dir + "/stdin.db";
  sigset_t held = temporaries::Hold();
  fd = open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) copy.file = temporaries::Record(path, false);
  temporaries::Release(held);
  return fd;
}

}  // namespace

void RemoveStdinCopy(StdinCopy& copy) {
  temporaries::Remove(copy.file);
  temporaries::Remove(copy.dir);
  copy = StdinCopy{};
}

int OnStdinTable(int (*command)(const std::string&, const Options&), Options options) {
  const std::string& tmp = temporaries::Dir();
  std::string dir = tmp + "kvtable-XXXXXX", path;
  bool named = false;
  StdinCopy copy;
  int fd = CreateCopy(tmp, dir, path, named, copy);
  std::string error;
  bool ok = fd >= 0;
  if (!ok) error = std::string("cannot create a temporary file: ") + std::strerror(errno);
  ok = ok && CopyStdin(fd, error);
  if (ok && !named &&
      !(temporaries::MakeDir(dir, copy.dir) && Name(fd, path = dir + "/stdin.db", copy))) {
    error = std::string("cannot name the temporary file: ") + std::strerror(errno);
    ok = false;
  }
  if (fd >= 0) close(fd);
  int status = 1;
  if (ok) {
    options.label = "<stdin>";
    options.stdinCopy = &copy;
    status = command(path, options);
  } else {
    std::fprintf(stderr, "kvtable: %s\n", error.c_str());
  }
  RemoveStdinCopy(copy);
  return status;
}

}  // namespace kvtable
