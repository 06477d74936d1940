#include "units/interrupt.h"

#include <signal.h>
#include <unistd.h>

#include "units/eng_vmt.h"
#include "units/terminal.h"

namespace interrupt {

namespace {

volatile sig_atomic_t Signal = 0;

// Records the first signal; a second one ends the process at once.
void OnSignal(int sig) {
  if (Signal != 0) {
    terminal::RestoreOnSignal();
    Die(sig);
  }
  Signal = sig;
}

}  // namespace

void Install() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;  // kept ignored
    struct sigaction sa {};
    sa.sa_handler = OnSignal;  // no SA_RESTART: a wait for a key or a device returns
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
}

int Pending() { return Signal; }

void Poll() {
  if (Signal != 0) eng_vmt::Fail(128 + Signal);
}

void Die(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}

}  // namespace interrupt
