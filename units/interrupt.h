// Ending a run on SIGINT, SIGTERM or SIGHUP through the end-of-run path.
//
// The handler only records the signal. The run notices it at its next poll
// point (every output line, every day shown, every key wait, a device write
// that the signal interrupted) and ends there as a failure, so that the
// end-of-run handler writes out what is buffered and restores the terminal
// before the process dies of the signal (exit status 128 + n). A second
// signal before that ends the process at once, the terminal restored.
#pragma once

namespace interrupt {

// Catches the three signals, those not ignored at start; call once.
void Install();
// The signal that asked the run to end; 0 for none.
int Pending();
// Ends the run (throws eng_vmt::Failure) when a signal is pending.
void Poll();
// Ends the process of signal `sig` as the default action would.
[[noreturn]] void Die(int sig);

}  // namespace interrupt
