// The recorded temporaries and the handler that removes them. A slot is
// written only while the caught signals are held, so the handler never
// sees one half written.
#include "tools/temporaries.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace temporaries {

namespace {

const int Caught[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE};

// What a slot holds.
enum State : int { Free, File, Dir };

// One recorded temporary.
struct Slot {
  volatile sig_atomic_t state = Free;
  char path[4096] = {};
};

Slot slots[8];

// Removes the recorded files, then the recorded directories, and ends the
// process by signal `sig` once the handler returns. Async-signal-safe.
void OnSignal(int sig) {
  for (Slot& s : slots)
    if (s.state == File) unlink(s.path);
  for (Slot& s : slots)
    if (s.state == Dir) rmdir(s.path);
  signal(sig, SIG_DFL);
  raise(sig);  // delivered when the handler returns: the signal is blocked in it
}

// The caught signals as a set.
sigset_t CaughtSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : Caught) sigaddset(&set, s);
  return set;
}

}  // namespace

void CatchSignals() {
  struct sigaction act {};
  act.sa_handler = OnSignal;
  act.sa_mask = CaughtSet();  // a second signal waits until the first has cleaned up
  for (int s : Caught) {
    struct sigaction old {};
    sigaction(s, nullptr, &old);
    if (old.sa_handler != SIG_IGN) sigaction(s, &act, nullptr);
  }
  signal(SIGXFSZ, SIG_IGN);
}

sigset_t Hold() {
  sigset_t set = CaughtSet(), old;
  sigprocmask(SIG_BLOCK, &set, &old);
  return old;
}

void Release(const sigset_t& old) { sigprocmask(SIG_SETMASK, &old, nullptr); }

int Record(const std::string& path, bool dir) {
  if (path.size() >= sizeof slots[0].path) return -1;
  sigset_t old = Hold();
  int found = -1;
  for (int i = 0; i < int(std::size(slots)) && found < 0; i++) {
    if (slots[i].state != Free) continue;
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].state = dir ? Dir : File;
    found = i;
  }
  Release(old);
  return found;
}

void Forget(int slot) {
  if (slot >= 0) slots[slot].state = Free;
}

void Remove(int slot) {
  if (slot < 0) return;
  if (slots[slot].state == File) unlink(slots[slot].path);
  if (slots[slot].state == Dir) rmdir(slots[slot].path);
  Forget(slot);
}

bool MakeDir(std::string& dir, int& slot) {
  sigset_t old = Hold();
  bool made = mkdtemp(dir.data()) != nullptr;
  slot = made ? Record(dir, true) : -1;
  Release(old);
  return made;
}

int MakeFile(std::string& path, int& slot) {
  sigset_t old = Hold();
  int fd = mkstemp(path.data());
  slot = fd >= 0 ? Record(path, false) : -1;
  Release(old);
  return fd;
}

}  // namespace temporaries
