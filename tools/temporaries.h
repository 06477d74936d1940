// Temporary files and directories that a signal ending the run removes
// before the process ends by that signal. The handler finds them in fixed
// slots of static storage, since a signal handler can reach nothing else.
#pragma once

#include <signal.h>

#include <string>

namespace temporaries {

// Catches the signals that end a run (hangup, interrupt, quit, terminate,
// broken pipe), but leaves one ignored at the start ignored; ignores the
// file-size limit's signal, so that a write past the limit fails and is
// reported as a full disk is.
void CatchSignals();

// Holds the caught signals until Release, so that a temporary is made and
// recorded as one step; the mask to restore.
sigset_t Hold();
void Release(const sigset_t& old);

// Records `path`, a directory when `dir`, for the signal handler, which
// removes files before directories; its slot, -1 when every slot is taken.
int Record(const std::string& path, bool dir);
// Forgets the temporary of `slot` (-1: none) without removing it.
void Forget(int slot);
// Removes the temporary of `slot` (-1: none) and forgets it.
void Remove(int slot);

// Makes the directory of template `dir` (mkdtemp) and records it in
// `slot`; false with errno set when it cannot be made.
bool MakeDir(std::string& dir, int& slot);
// Makes the file of template `path` (mkstemp) and records it in `slot`;
// the open descriptor, -1 with errno set when it cannot be made.
int MakeFile(std::string& path, int& slot);

}  // namespace temporaries
