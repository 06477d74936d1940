// Advisory locks on table files: no process replaces a table that another
// has open, and no two processes write one table at once.
//
// The locks are open file description locks (fcntl F_OFD_SETLK) on two
// bytes of the table file. The use byte is held shared by every open table
// and exclusively by a command that renames a new file over the table; the
// write byte is held exclusively by a table opened for writing. Such a lock
// belongs to the open file, not to the process: the system drops it when
// the table's file is closed or the process ends, however it ends; two
// tables of one process that are the same file hold their locks side by
// side, and closing one leaves the other's (a lock of the older per-process
// kind would be dropped with the first close of any descriptor of the file).
// The bytes need not exist: a lock is only a claim, and the file is read
// and written as if there were none.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "paradox/px_internal.h"

namespace paradox {
namespace detail {

namespace {

constexpr off_t UseByte = 0;
constexpr off_t WriteByte = 1;

// Takes lock `type` (F_RDLCK or F_WRLCK) on byte `at` of `fd`, waiting
// for it when `wait`. 0, or the errno of the failure: EAGAIN when another
// open file holds a lock in the way.
int LockByte(int fd, short type, off_t at, bool wait) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = at;
  lock.l_len = 1;
  while (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) != 0) {
    if (errno == EINTR) continue;
    return errno == EACCES ? EAGAIN : errno;
  }
  return 0;
}

// A file system that keeps no locks (some network and user-space ones)
// answers so; the table is then used without them, as before locks.
bool NoLocksHere(int err) {
  return err == ENOLCK || err == EINVAL || err == EOPNOTSUPP || err == ENOSYS;
}

// Whether `path` still names the file open as `fd`: a command that
// replaced the table while this process waited for its lock leaves `fd`
// on the old file, which nobody reads any more.
bool StillNamed(int fd, const std::string& path) {
  struct stat open, named;
  return fstat(fd, &open) == 0 && stat(path.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace

PXCode LockFile(int fd, const std::string& path, TableLock lock, bool writable, bool wait,
                bool& replaced) {
  replaced = false;
  if (lock == TableLock::Replace && !writable) return PXERR_INSUFRIGHTS;
  int err = LockByte(fd, lock == TableLock::Replace ? F_WRLCK : F_RDLCK, UseByte, wait);
  // A table that may not be written is never written through this file.
  if (!err && lock == TableLock::Write && writable) err = LockByte(fd, F_WRLCK, WriteByte, wait);
  if (err == EAGAIN) return PXERR_TABLELOCKED;
  if (err && !NoLocksHere(err)) return PXERR_GENERALSYS;
  replaced = !StillNamed(fd, path);
  return PXSUCCESS;
}

}  // namespace detail

using namespace detail;

PXCode PXFileLock(const std::string& path, bool wait, FileLock& lock) {
  PXFileUnlock(lock);
  for (;;) {
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? PXSUCCESS : PXERR_INSUFRIGHTS;
    struct stat st;
    // Only a regular file is replaced; a device or FIFO is written in place.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      return PXSUCCESS;
    }
    bool replaced = false;
    PXCode rc = LockFile(fd, path, TableLock::Replace, true, wait, replaced);
    if (rc == PXSUCCESS && !replaced) {
      lock.fd = fd;
      return PXSUCCESS;
    }
    close(fd);
    if (rc != PXSUCCESS) return rc;
  }
}

void PXFileUnlock(FileLock& lock) {
  if (lock.fd >= 0) close(lock.fd);
  lock.fd = -1;
}

}  // namespace paradox
