#include "base/temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

namespace temporaries {

namespace {

// The signals that end a process and that a temporary must not outlive.
const int Ending[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// What a slot holds.
enum State : int { Free, FileSlot, DirSlot };

// One recorded temporary: the handler reads `path` only while `state` is
// not Free.
struct Slot {
  volatile sig_atomic_t state = Free;
  char path[PATH_MAX] = {};
};
// Temporaries at once: a PDF and its scratch copy for a queue, the
// calendar files, the direct destination, the error file, a table being
// made; with room to spare. Global: the handler of an ending signal
// removes what they name.
Slot Slots[12];

sigset_t EndingSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : Ending) sigaddset(&set, s);
  return set;
}

// The handler of EndOnSignals and of SIGPIPE for a filter.
void OnEndingSignal(int sig) { RemoveAllAndDie(sig); }

// Sets `handler` for `sig` unless it was ignored at the start.
void CatchUnlessIgnored(int sig, void (*handler)(int)) {
  struct sigaction old {};
  if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
  struct sigaction act {};
  act.sa_handler = handler;
  act.sa_mask = EndingSet();  // a second signal waits until the first has cleaned up
  sigaction(sig, &act, nullptr);
}

// True when `path` names the file open on `fd` (no link).
bool SameFile(const std::string& path, int fd) {
  struct stat named, open;
  return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// True when `file` is a temporary of NAME: ".NAME.", six characters,
// ".tmp", then nothing or an extension of up to four characters.
bool IsTemporaryOf(const std::string& file, const std::string& name) {
  std::string stem = "." + name + ".";
  if (file.size() < stem.size() + 10 || file.compare(0, stem.size(), stem) != 0) return false;
  std::string tail = file.substr(stem.size() + 6);
  if (tail.compare(0, 4, ".tmp") != 0) return false;
  std::string ext = tail.substr(4);
  return ext.empty() || (ext[0] == '.' && ext.size() <= 5 && ext.find('/') == std::string::npos);
}

}  // namespace

void SetWriteSignals(BrokenPipe pipe) {
  struct sigaction old {};
  if (sigaction(SIGXFSZ, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) signal(SIGXFSZ, SIG_IGN);
  if (pipe == BrokenPipe::Fails) signal(SIGPIPE, SIG_IGN);
  else CatchUnlessIgnored(SIGPIPE, OnEndingSignal);
}

void EndOnSignals() {
  for (int s : Ending) CatchUnlessIgnored(s, OnEndingSignal);
}

void RemoveAll() {
  for (Slot& s : Slots)
    if (s.state == FileSlot) ::unlink(s.path);
  for (Slot& s : Slots)
    if (s.state == DirSlot) ::rmdir(s.path);
}

void RemoveAllAndDie(int sig) {
  RemoveAll();
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}

sigset_t Hold() {
  sigset_t set = EndingSet(), old;
  sigprocmask(SIG_BLOCK, &set, &old);
  return old;
}

void Release(const sigset_t& old) { sigprocmask(SIG_SETMASK, &old, nullptr); }

int Record(const std::string& path, bool dir) {
  if (path.size() >= sizeof Slots[0].path) return -1;
  sigset_t old = Hold();
  int found = -1;
  for (int i = 0; i < int(std::size(Slots)) && found < 0; i++) {
    if (Slots[i].state != Free) continue;
    std::memcpy(Slots[i].path, path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_release);  // the path before the state
    Slots[i].state = dir ? DirSlot : FileSlot;
    found = i;
  }
  Release(old);
  return found;
}

void Forget(int slot) {
  if (slot < 0) return;
  Slots[slot].state = Free;
  std::atomic_signal_fence(std::memory_order_release);  // freed before the path changes
}

void Remove(int slot) {
  if (slot < 0) return;
  if (Slots[slot].state == FileSlot) ::unlink(Slots[slot].path);
  if (Slots[slot].state == DirSlot) ::rmdir(Slots[slot].path);
  Forget(slot);
}

const std::string& Dir() {
  static const std::string dir = [] {
    const char* env = std::getenv("TMPDIR");
    std::string d = env && *env ? env : "/tmp";
    return d.back() == '/' ? d : d + "/";
  }();
  return dir;
}

File::File(File&& other) noexcept : path(std::move(other.path)), fd(other.fd), slot(other.slot) {
  other.path.clear();
  other.fd = other.slot = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this == &other) return *this;
  Discard(*this);
  path = std::move(other.path);
  fd = other.fd;
  slot = other.slot;
  other.path.clear();
  other.fd = other.slot = -1;
  return *this;
}

File::~File() { Discard(*this); }

failure::Status Make(const std::string& dir, const std::string& name, const std::string& ext,
                     File& f) {
  std::string suffix = ".tmp" + ext;
  for (;;) {
    std::string path = dir + "." + name + ".XXXXXX" + suffix;
    sigset_t old = Hold();
    int fd = ::mkostemps(path.data(), int(suffix.size()), O_CLOEXEC);
    int err = errno;
    int slot = fd >= 0 ? Record(path, false) : -1;
    Release(old);
    if (fd < 0) {
      std::string where = dir.empty() ? "the current directory" : dir;
      failure::Status failed =
          failure::IoFailure(err, failure::Io::Create, "cannot make a temporary file in " + where);
      errno = err;
      return failed;
    }
    // Locked at once; a temporary removed as stale before the lock held is
    // made anew. Where the file system has no locks (flock fails other than
    // by a signal), the file stays unlocked: no stale sweep removes it then.
    bool locked = ::flock(fd, LOCK_EX) == 0 || errno != EINTR;
    if (locked && SameFile(path, fd)) {
      f.path = path;
      f.fd = fd;
      f.slot = slot;
      return {};
    }
    ::close(fd);
    Forget(slot);
  }
}

void Keep(File& f) {
  Forget(f.slot);
  f.slot = -1;
  f.path.clear();
  if (f.fd >= 0) ::close(f.fd);
  f.fd = -1;
}

void Discard(File& f) {
  if (f.fd >= 0) ::close(f.fd);
  f.fd = -1;
  if (!f.path.empty()) ::unlink(f.path.c_str());
  f.path.clear();
  Forget(f.slot);
  f.slot = -1;
}

void RemoveStale(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    if (!IsTemporaryOf(e->d_name, name)) continue;
    std::string path = dir + e->d_name;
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

bool MakeDir(std::string& dir, int& slot) {
  sigset_t old = Hold();
  bool made = ::mkdtemp(dir.data()) != nullptr;
  int err = errno;
  slot = made ? Record(dir, true) : -1;
  Release(old);
  errno = err;
  return made;
}

}  // namespace temporaries
