#include "units/interrupt.h"

#include <signal.h>
#include <unistd.h>

#include "units/terminal.h"

namespace interrupt {

namespace {

volatile sig_atomic_t Signal = 0;

// Puts the terminal back and ends the process of `sig`.
void RestoreAndDie(int sig) {
  terminal::RestoreOnSignal();
  Die(sig);
}

// Records the first signal; a second one ends the process at once.
void OnSignal(int sig) {
  if (Signal != 0) RestoreAndDie(sig);
  Signal = sig;
}

// Sets `handler` for `sig` unless the signal is ignored or handled already.
// No SA_RESTART: a wait for a key or a device returns.
void Catch(int sig, void (*handler)(int)) {
  struct sigaction old {};
  if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) return;
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

// Notes a change of the terminal's size.
void OnResize(int) { terminal::NoteResize(); }

}  // namespace

void Install() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) Catch(sig, OnSignal);
  Catch(SIGWINCH, OnResize);
  for (int sig : {SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE}) Catch(sig, RestoreAndDie);
}

int Pending() { return Signal; }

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
