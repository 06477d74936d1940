// The process's signal handlers, all installed here.
//
// SIGINT, SIGTERM and SIGHUP end a run through the end-of-run path: the
// handler only records the signal. The run notices it at its next poll
// point (every output line, every day shown, every key wait, a device write
// that the signal interrupted: FailOnSignal) and ends there as a
// failure, so that the end-of-run handler writes out what is buffered and
// restores the terminal before the process dies of the signal (exit status
// 128 + n). A second signal before that ends the process at once.
//
// SIGQUIT, SIGABRT, SIGSEGV, SIGBUS and SIGFPE end the process at once.
// Whatever signal ends the process at once, the terminal is restored first,
// by the restore the screen registered (AtRestore), and the temporary files
// recorded in base/temporaries.h are removed. SIGPIPE is ignored, so that a
// port whose reader has gone fails its write; SIGXFSZ too: a write past a
// file-size limit fails with EFBIG and ends the run as a full disk does
// (both set by temporaries::SetWriteSignals).
//
// SIGALRM serves Watch: a wait on a connection that must end by a deadline.
//
// SIGWINCH, a change of the terminal's size, is noted for the screen (the
// resize it registered with AtRestore): it ends a wait for a key, whose
// reader then follows the new size; it never ends the run.
#pragma once

#include <chrono>
#include <string>

namespace interrupt {

// Installs the handlers of the signals above, for those neither ignored nor
// handled at start; call once, first thing.
void Install();
// The signal that asked the run to end; 0 for none.
int Pending();
// A flag that turns 1 when a signal asks the run to end, for a library
// that polls a cancel flag of its own while it waits (libcups' connect).
int* CancelFlag();
// Ends the run with code 128 + n when signal n asked it to end; the run's
// poll points call it.
void FailOnSignal();
// Keeps the signals that come from outside off the calling thread (all
// but those a fault or a write of its own raises): a thread that helps the
// main thread leaves them to it, whose waits they cut short and whose poll
// points notice them. The helper notices a signal that asks the run to end
// at its own poll points.
void LeaveSignals();
// Registers the screen's way back to the normal terminal and its note of a
// resize: `onSignal` and `resized` use async-signal-safe calls only (signal
// handlers run them), `stop` is RestoreScreen's.
void AtRestore(void (*onSignal)(), void (*stop)(), void (*resized)());
// Puts the terminal back on the normal screen, when a screen registered
// itself; harmless otherwise.
void RestoreScreen();
// Ends the process of signal `sig` as the default action would, after
// removing the recorded temporary files.
[[noreturn]] void Die(int sig);

// The descriptor of a connection, read anew at each look (the connection
// may reconnect): `descriptor(context)`, -1 for none.
struct Watched {
  int (*descriptor)(void* context) = nullptr;
  void* context = nullptr;
};
// Until Unwatch, looks at `connection` every tenth of a second and, once
// `deadline` has passed or a signal asks the run to end, cuts it: its
// descriptor is replaced by one on which every read and write fails at
// once, so whatever waits on the connection returns with an error. One
// connection at a time.
void Watch(const Watched& connection, std::chrono::steady_clock::time_point deadline);
// Stops looking; call before the connection is closed.
void Unwatch();

}  // namespace interrupt
