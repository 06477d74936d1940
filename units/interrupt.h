// The process's signal handlers, all installed here.
//
// SIGINT, SIGTERM and SIGHUP end a run through the end-of-run path: the
// handler only records the signal. The run notices it at its next poll
// point (every output line, every day shown, every key wait, a device write
// that the signal interrupted: eng_vmt::FailOnSignal) and ends there as a
// failure, so that the end-of-run handler writes out what is buffered and
// restores the terminal before the process dies of the signal (exit status
// 128 + n). A second signal before that ends the process at once.
//
// SIGQUIT, SIGABRT, SIGSEGV, SIGBUS and SIGFPE end the process at once.
// Whatever signal ends the process at once, the terminal is restored first.
//
// SIGWINCH, a change of the terminal's size, is noted for the terminal
// (terminal::NoteResize): it ends a wait for a key, whose reader then
// follows the new size; it never ends the run.
#pragma once

namespace interrupt {

// Installs the handlers of the signals above, for those neither ignored nor
// handled at start; call once, first thing.
void Install();
// The signal that asked the run to end; 0 for none.
int Pending();
// Ends the process of signal `sig` as the default action would.
[[noreturn]] void Die(int sig);

}  // namespace interrupt
