#include "units/wholefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

// Writes `bytes` to the file; records the first failure in f.err.
void Write(File& f, std::string_view bytes) {
  std::size_t done = 0;
  while (f.err == 0 && done < bytes.size()) {
    ssize_t n = ::write(f.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) f.err = n < 0 ? errno : ENOSPC;
    else done += static_cast<std::size_t>(n);
  }
}

// Writes what `f` buffers.
void Drain(File& f) {
  Write(f, f.buf);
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

// The name of target's temporaries up to their random part:
// "DIR/.NAME.".
std::string TempStem(const std::string& target) {
  std::size_t slash = target.rfind('/');
  std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  return target.substr(0, name) + "." + target.substr(name) + ".";
}

// True when `path` names the file open on `fd` (no link).
bool SameFile(const std::string& path, int fd) {
  struct stat named, open;
  return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// The failure of `call` on the file `target` with errno `err`.
failure::Status Failed(int err, failure::Io call, const std::string& target) {
  const char* verb = call == failure::Io::Create ? "cannot create " : "cannot write ";
  return failure::IoFailure(err, call, verb + target);
}

}  // namespace

File::~File() { Discard(*this); }

failure::Status Create(const std::string& target, File& f) {
  std::string temp = TempStem(target) + "XXXXXX.tmp";
  for (;;) {
    std::string name = temp;
    f.fd = ::mkstemps(name.data(), 4);
    if (f.fd < 0) return Failed(errno, failure::Io::Create, target);
    // Locked at once; a temporary removed as stale before the lock held is
    // made anew. Where the file system has no locks (flock fails other than
    // by a signal), the file stays unlocked: no stale sweep removes it then.
    bool locked = ::flock(f.fd, LOCK_EX) == 0 || errno != EINTR;
    if (locked && SameFile(name, f.fd)) {
      f.temp = name;
      f.slot = interrupt::AddTemporary(name);
      break;
    }
    ::close(f.fd);
  }
  f.target = target;
  struct stat old;
  if (::stat(target.c_str(), &old) == 0) {
    ::fchmod(f.fd, old.st_mode & 07777);
    // Not everyone may give a file away: the owner, else at least the
    // group; failing both, the file is this user's, as any file it makes.
    bool kept = ::fchown(f.fd, old.st_uid, old.st_gid) == 0 ||
                ::fchown(f.fd, static_cast<uid_t>(-1), old.st_gid) == 0;
    static_cast<void>(kept);
    ::fchmod(f.fd, old.st_mode & 07777);  // fchown may have cleared set-id bits
    return {};
  }
  mode_t mask = ::umask(0);  // mkstemps makes 0600; the file is as readable as any new file
  ::umask(mask);
  ::fchmod(f.fd, 0666 & ~mask);
  return {};
}

void RemoveStale(const std::string& target) {
  std::string stem = TempStem(target);
  std::size_t slash = stem.rfind('/');
  std::string dir = slash == std::string::npos ? "." : stem.substr(0, slash + 1);
  std::string prefix = stem.substr(slash == std::string::npos ? 0 : slash + 1);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    // The form Create makes: the stem, six characters, ".tmp".
    if (name.size() != prefix.size() + 10 || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - 4, 4, ".tmp") != 0)
      continue;
    std::string path = (slash == std::string::npos ? "" : dir) + name;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        SameFile(path, fd))
      ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(d);
}

void Append(File& f, std::string_view bytes) {
  if (f.err != 0) return;
  // A big piece with nothing before it goes as it is, not through the buffer.
  if (f.buf.empty() && bytes.size() >= Chunk) return Write(f, bytes);
  f.buf.append(bytes);
  if (f.buf.size() >= Chunk) Drain(f);
}

failure::Status Commit(File& f) {
  Drain(f);
  int err = f.err;
  if (err == 0 && ::fsync(f.fd) != 0) err = errno;
  if (err != 0) {
    Discard(f);
    return Failed(err, failure::Io::Write, f.target);
  }
  // Renamed while open and locked; the bytes are on the disk, so the close
  // that follows loses nothing.
  if (::rename(f.temp.c_str(), f.target.c_str()) != 0) {
    err = errno;
    Discard(f);
    return Failed(err, failure::Io::Create, f.target);
  }
  f.temp.clear();
  interrupt::DropTemporary(f.slot);
  f.slot = -1;
  ::close(f.fd);
  f.fd = -1;
  return {};
}

}  // namespace wholefile
