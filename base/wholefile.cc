#include "base/wholefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/failure.h"
#include "base/temporaries.h"

namespace wholefile {

namespace {

constexpr std::size_t Chunk = 1 << 16;  // bytes gathered before a write
// Bytes written before the system is asked to start putting them on the
// disk: a big file goes there while the rest is made, and Commit's wait
// for the disk is short.
constexpr off_t StartAt = 4 << 20;

// The failure of `call` on the file `target` with errno `err`.
failure::Status Failed(int err, failure::Io call, const std::string& target) {
  const char* verb = call == failure::Io::Create ? "cannot create " : "cannot write ";
  return failure::IoFailure(err, call, verb + target, target);
}

// Gives the new file the mode and owner of `old`: the owner, else at
// least the group; failing both, the file is this user's, as any file it
// makes.
void KeepModeAndOwner(int fd, const struct stat& old) {
  ::fchmod(fd, old.st_mode & 07777);
  bool kept = ::fchown(fd, old.st_uid, old.st_gid) == 0 ||
              ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
  static_cast<void>(kept);
  ::fchmod(fd, old.st_mode & 07777);  // fchown may have cleared set-id bits
}

// Forces the directory entry of the renamed file `path` to the disk.
void SyncDirectory(const std::string& path) {
  std::string dir = path.substr(0, path.rfind('/') + 1);
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

failure::Status Create(const std::string& target, File& f, const std::string& ext) {
  std::size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string name = target.substr(dir.size());
  temporaries::RemoveStale(dir, name);  // what a killed writer left beside it
  failure::Status made = temporaries::Make(dir, name, ext, f.temp);
  if (made.code != 0) {
    int err = errno;
    return Failed(err, failure::Io::Create, target);
  }
  f.target = target;
  struct stat old;
  if (::stat(target.c_str(), &old) == 0) {
    KeepModeAndOwner(f.temp.fd, old);
    return {};
  }
  mode_t mask = ::umask(0);  // a temporary is made 0600; the file is as readable as any new file
  ::umask(mask);
  ::fchmod(f.temp.fd, 0666 & ~mask);
  return {};
}

namespace {

// Writes all of `bytes` to the temporary; records the first failure in f.err.
void WriteOut(File& f, std::string_view bytes) {
  std::size_t done = 0;
  while (f.err == 0 && done < bytes.size()) {
    ssize_t n = ::write(f.temp.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) f.err = n < 0 ? errno : ENOSPC;
    else done += static_cast<std::size_t>(n);
  }
  f.written += static_cast<off_t>(done);
  if (f.written - f.started < StartAt) return;
  // A hint: Commit's fsync still forces every byte to the disk.
  ::sync_file_range(f.temp.fd, f.started, f.written - f.started, SYNC_FILE_RANGE_WRITE);
  f.started = f.written;
}

}  // namespace

int Flush(File& f) {
  WriteOut(f, f.buf);
  f.buf.clear();
  return f.err;
}

void Append(File& f, std::string_view bytes) {
  if (f.err != 0) return;
  // A big piece with nothing before it goes as it is, not through the buffer.
  if (f.buf.empty() && bytes.size() >= Chunk) return WriteOut(f, bytes);
  f.buf.append(bytes);
  if (f.buf.size() >= Chunk) Flush(f);
}

failure::Status Commit(File& f) {
  int err = Flush(f);
  if (err == 0 && ::fsync(f.temp.fd) != 0) err = errno;
  if (err != 0) {
    Abandon(f);
    return Failed(err, failure::Io::Write, f.target);
  }
  // Renamed while open and locked; the bytes are on the disk, so the close
  // that follows loses nothing.
  if (::rename(f.temp.path.c_str(), f.target.c_str()) != 0) {
    err = errno;
    Abandon(f);
    return Failed(err, failure::Io::Create, f.target);
  }
  temporaries::Keep(f.temp);
  SyncDirectory(f.target);
  return {};
}

void Abandon(File& f) {
  temporaries::Discard(f.temp);
  f.buf.clear();
}

}  // namespace wholefile
