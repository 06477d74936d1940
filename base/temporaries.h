// The temporaries of both programs and the signals that must not leave one
// behind, in one place.
//
// A temporary is recorded in a fixed slot of static storage while it
// exists, since a signal handler can reach nothing else; a handler that
// ends the process at once removes what the slots hold (RemoveAll). A slot
// is written only while the ending signals are held (Hold), so a handler
// never sees half a name.
//
// Every temporary file is named ".NAME.XXXXXX.tmp" (NAME the file it
// stands for, XXXXXX random) and locked (flock) by its maker for as long as
// it is open: one that nobody holds locked is what a killed process
// (SIGKILL, which nothing catches) left, and RemoveStale removes it. The
// directory of scratch files is TMPDIR, else /tmp (Dir).
//
// SIGXFSZ is ignored in both programs: a write past a file-size limit
// fails with EFBIG and is reported as a full disk. SIGPIPE is set by
// SetWriteSignals, the one place that sets either.
#pragma once

#include <signal.h>

#include <string>

#include "base/failure.h"

namespace temporaries {

// What a write to a pipe whose reader has gone does.
enum class BrokenPipe {
  Fails,        // the write fails with EPIPE (the calendar program: a port)
  EndsProcess,  // the process ends of SIGPIPE, its temporaries removed (the table tool, a filter)
};
// Ignores SIGXFSZ and sets SIGPIPE as `pipe` says; a signal ignored at the
// start stays ignored.
void SetWriteSignals(BrokenPipe pipe);
// Catches hangup, interrupt, quit and terminate (those not ignored at the
// start) with a handler that removes the temporaries and ends the process
// by that signal: for a program that has nothing else to do on a signal.
void EndOnSignals();
// Removes the recorded temporaries, files before directories. Safe in a
// signal handler.
void RemoveAll();
// RemoveAll, then ends the process of signal `sig` as its default action
// would. Safe in a signal handler.
[[noreturn]] void RemoveAllAndDie(int sig);

// Holds the signals that end a process (hangup, interrupt, quit,
// terminate) until Release, so that a temporary is made and recorded as
// one step; the mask to restore.
sigset_t Hold();
void Release(const sigset_t& old);

// Records `path`, a directory when `dir`; its slot, -1 when every slot is
// taken or the path is too long (the temporary then goes unrecorded).
int Record(const std::string& path, bool dir);
// Forgets the temporary of `slot` (-1: none) without removing it.
void Forget(int slot);
// Removes the temporary of `slot` (-1: none) and forgets it.
void Remove(int slot);

// The directory of scratch files: TMPDIR, else /tmp, ending in '/'; read
// from the environment once.
const std::string& Dir();

// A temporary file: open, locked, recorded; closed and removed when it goes
// unless Keep took it.
struct File {
  std::string path;
  int fd = -1;
  int slot = -1;
  File() = default;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;  // discards this one's first
  ~File();
};
// Makes the temporary "DIR.NAME.XXXXXX.tmp" followed by `ext` (empty, or
// an extension such as ".db" that a reader of the file needs) in `dir`
// (empty or ending in '/'): created, locked and recorded in one step, with
// mode 0600. Code 0, or the failure of the create and "cannot create a
// temporary file in DIR: reason".
failure::Status Make(const std::string& dir, const std::string& name, const std::string& ext,
                     File& f);
// The temporary has been renamed into place: forgets its slot and closes
// it, nothing removed.
void Keep(File& f);
// Closes and removes the temporary; harmless on one already gone.
void Discard(File& f);
// Removes the temporaries for NAME in `dir` (empty or ending in '/') that
// no process holds locked: those of a process that was killed. Another
// process's temporary stays.
void RemoveStale(const std::string& dir, const std::string& name);

// Makes the directory of template `dir` (mkdtemp) and records it in `slot`;
// false with errno set when it cannot be made.
bool MakeDir(std::string& dir, int& slot);

}  // namespace temporaries
