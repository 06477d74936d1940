// A file written whole or not at all: under a temporary name beside its
// target, forced to the disk, then renamed to the target, so that a reader
// sees the old file or the whole new one, never a part.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/failure.h"

namespace wholefile {

// A file being written. Whatever ends its life before Commit (a failure,
// a failure that a signal raised) closes and removes the temporary file; a
// signal that ends the process at once removes it too.
struct File {
  std::string target;  // the name it gets once whole
  std::string temp;    // the temporary file; empty once renamed
  int fd = -1;
  std::string buf;     // bytes not yet written
  int err = 0;         // errno of the first failed write
  int slot = -1;       // the temporary file's registration with the signal handlers
  ~File();
};

// Creates the temporary file for `target` in target's directory, named
// ".NAME.XXXXXX.tmp", locked (flock) for as long as it is open: with the
// mode and owner of an existing target (the owner as far as the system
// lets this user give it), else the mode a new file gets. Code 0, or the
// failure code of the create and "cannot create TARGET: reason". `f` must
// be fresh.
failure::Status Create(const std::string& target, File& f);
// Removes the temporaries of `target` that no process holds locked: those
// of a writer that was killed. Another writer's temporary stays.
void RemoveStale(const std::string& target);
// Appends bytes; after a failed write they are dropped (f.err tells).
void Append(File& f, std::string_view bytes);
// Writes the rest, forces it to the disk, renames it to its target (still
// locked, so that RemoveStale never takes it) and closes it. Code 0, or the
// failure code of the write or the rename and what failed ("cannot write
// TARGET: reason", "cannot create TARGET: reason"); the temporary file goes
// on failure.
failure::Status Commit(File& f);

}  // namespace wholefile
