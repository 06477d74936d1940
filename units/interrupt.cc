#include "units/interrupt.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <initializer_list>

#include "base/temporaries.h"

#include "base/failure.h"

namespace interrupt {

namespace {

// What the handlers share with the run; a handler can reach nothing else.
volatile sig_atomic_t Signal = 0;
int Cancel = 0;  // CancelFlag's, set with Signal

// The screen's restores and its note of a resize, registered when it starts:
// the handlers call them, and the run's failure path stops the screen
// through StopScreen without reaching up to it.
void (*RestoreOnSignal)() = nullptr;
void (*StopScreen)() = nullptr;
void (*NoteResize)() = nullptr;

// The connection being watched, its deadline (steady-clock nanoseconds)
// and the descriptor that replaces it when it is cut; global, as the
// alarm handler cuts it.
struct WatchState {
  std::atomic<int (*)(void*)> descriptor{nullptr};
  std::atomic<void*> context{nullptr};
  std::atomic<long long> deadline{0};
  std::atomic<int> null{-1};
  struct sigaction oldAlarm {};
};
WatchState Watching;

constexpr long TickMicroseconds = 100000;

// The steady clock in nanoseconds, as a handler may read it.
long long NowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Puts the terminal back and ends the process of `sig`.
void RestoreAndDie(int sig) {
  if (RestoreOnSignal) RestoreOnSignal();
  Die(sig);
}

// Records the first signal; a second one ends the process at once.
void OnSignal(int sig) {
  if (Signal != 0) RestoreAndDie(sig);
  Signal = sig;
  Cancel = 1;
}

// A tick of Watch: cuts the watched connection once its deadline has
// passed or a signal asks the run to end.
void OnAlarm(int) {
  int saved = errno;
  int (*descriptor)(void*) = Watching.descriptor.load();
  if (descriptor && (Signal != 0 || NowNs() >= Watching.deadline.load())) {
    int fd = descriptor(Watching.context.load());
    int null = Watching.null.load();
    if (fd >= 0 && null >= 0 && fd != null) dup2(null, fd);
  }
  errno = saved;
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

// Starts or stops (0) the ticks of Watch.
void SetTicks(long microseconds) {
  itimerval t{};
  t.it_interval.tv_usec = microseconds;
  t.it_value.tv_usec = microseconds;
  setitimer(ITIMER_REAL, &t, nullptr);
}

// Notes a change of the terminal's size for the screen.
void OnResize(int) {
  if (NoteResize) NoteResize();
}

}  // namespace

void Install() {
  // A port whose reader has gone fails its write instead of ending the run.
  temporaries::SetWriteSignals(temporaries::BrokenPipe::Fails);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) Catch(sig, OnSignal);
  Catch(SIGWINCH, OnResize);
  for (int sig : {SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE}) Catch(sig, RestoreAndDie);
}

int Pending() { return Signal; }

int* CancelFlag() { return &Cancel; }

void FailOnSignal() {
  if (int sig = Pending()) failure::Fail(128 + sig);
}

void LeaveSignals() {
  sigset_t set;
  sigfillset(&set);
  for (int own : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGPIPE, SIGXFSZ})
    sigdelset(&set, own);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void AtRestore(void (*onSignal)(), void (*stop)(), void (*resized)()) {
  RestoreOnSignal = onSignal;
  StopScreen = stop;
  NoteResize = resized;
}

void RestoreScreen() {
  if (StopScreen) StopScreen();
}

void Die(int sig) { temporaries::RemoveAllAndDie(sig); }

void Watch(const Watched& connection, std::chrono::steady_clock::time_point deadline) {
  Watching.null = open("/dev/null", O_RDWR | O_CLOEXEC);
  Watching.deadline =
      std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count();
  Watching.context = connection.context;
  Watching.descriptor = connection.descriptor;
  struct sigaction sa {};
  sa.sa_handler = OnAlarm;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGALRM, &sa, &Watching.oldAlarm);
  SetTicks(TickMicroseconds);
}

void Unwatch() {
  SetTicks(0);
  Watching.descriptor = nullptr;
  sigaction(SIGALRM, &Watching.oldAlarm, nullptr);
  if (Watching.null >= 0) close(Watching.null);
  Watching.null = -1;
}

}  // namespace interrupt
