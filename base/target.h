// The one rule for every file either program writes: the calendar files,
// the error file, a port or output file, a PDF, a table that the table tool
// makes or changes, a dump or a table's facts. Open a target, write bytes to
// the sink it gives, then Commit (or Abandon):
//
//   target::Sink out;
//   if (failure::Status s = target::Open(path, out); s.code != 0) return s;
//   if (int err = target::Write(out, bytes)) return target::WriteFailure(out, err);
//   return target::Commit(out);
//
// - A regular file (or a name that is not there yet) is replaced whole: the
//   bytes go to a temporary beside the file (wholefile.h), which Commit
//   forces to the disk and renames over it, keeping its mode and, where the
//   system allows, its owner. Until then the old file stays as it was.
// - A character device or a FIFO (/dev/null, /dev/stdout, a terminal, a
//   named pipe) is opened and written in place, never replaced, never
//   removed. The open never waits: a FIFO that nobody reads fails at once.
// - A symbolic link is followed: the file it ends at is replaced, a
//   dangling link makes the file it names.
// - A directory, a file the user may not write, a directory where the
//   temporary cannot be made, anything else that is neither a file nor a
//   device (a socket, a block device), and a new file directly under /dev
//   are refused by Open, before anything is written, the cause named.
// - A temporary is removed whatever ends the process (temporaries.h); one
//   that a killed writer (SIGKILL) left beside the target is removed by the
//   next Open of that target.
#pragma once

#include <string>
#include <string_view>

#include "base/failure.h"
#include "base/wholefile.h"

namespace target {

// How a sink writes.
enum class Kind {
  None,     // not open
  Whole,    // a regular file, replaced whole at Commit
  InPlace,  // a device, a FIFO or a descriptor given: written as it is
};

// What a caller asks beyond the rule.
struct Options {
  // A printer port's rules (the calendar program): a device stays
  // non-blocking, and one that takes no byte for 20 seconds fails its write
  // (EAGAIN). Otherwise a device write waits as long as its reader needs.
  bool port = false;
  // Asked when a write is interrupted by a signal or waits for room: true
  // ends the write with EINTR (a signal that asks the run to end).
  bool (*stop)() = nullptr;
  // An extension that the temporary's name ends in, for a reader that
  // opens it by name (".db" for a table); empty for none.
  std::string ext;
};

// An open target.
struct Sink {
  std::string name;       // as it was named, for messages
  std::string path;       // the file at the end of its links
  Kind kind = Kind::None;
  wholefile::File file;   // Whole: the file being made
  int fd = -1;            // InPlace: the descriptor written
  bool closeFd = false;   // InPlace: the descriptor is closed at the end
  Options options;
};

// Opens `name` for writing by the rule above. Code 0, or the failure code
// and its cause: 152 "no device PATH" for a missing file under /dev (and
// for a socket), 160 "nothing reads from PATH" for a FIFO without a reader,
// 5 for a directory or a file the user may not write, the code of the
// failed create otherwise ("cannot create NAME: reason"). `s` must be
// fresh.
failure::Status Open(const std::string& name, Sink& s, const Options& options = {});
// A sink that writes in place to the open descriptor `fd` (standard
// output, a temporary file already made), named `name` in messages; `fd`
// stays open.
void OnDescriptor(int fd, const std::string& name, Sink& s, const Options& options = {});
// Writes all of `bytes`; 0, or the errno of a write that failed (the rest
// then stays unwritten). A whole file gathers bytes before it writes.
int Write(Sink& s, std::string_view bytes);
// The failure of a write to `s` that failed with `err`: its code and "cannot
// write to NAME: reason" ("NAME takes no data" for a port that timed out).
failure::Status WriteFailure(const Sink& s, int err);
// Ends the writing: a whole file is written out, forced to the disk and
// renamed into place; a device is closed. Code 0, or the failure and its
// cause (the old file then stays, the temporary gone).
failure::Status Commit(Sink& s);
// Ends the writing without a result: the temporary goes and the target stays
// as it was; a device is closed. Harmless on a sink not open.
void Abandon(Sink& s);
// True while the sink is open.
bool IsOpen(const Sink& s);
// The file a chain of symbolic links from `path` ends at, with its
// directory as an absolute path without links; `path` itself when it is
// no link. Empty when that directory does not exist or a chain is too
// long.
std::string Resolve(const std::string& path);
}  // namespace target
