// A regular file written whole or not at all: under a temporary name beside
// it, forced to the disk, then renamed over it, so that a reader sees the
// old file or the whole new one, never a part. The outputs of both programs
// reach it through target.h, which follows links and keeps devices.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "base/temporaries.h"

namespace wholefile {

// A file being written. Whatever ends its life before Commit (a failure,
// a failure that a signal raised) closes and removes the temporary file; a
// signal that ends the process at once removes it too.
struct File {
  std::string target;     // the name it gets once whole
  temporaries::File temp;  // the temporary file; gone once renamed
  std::string buf;        // bytes not yet written
  int err = 0;            // errno of the first failed write
  off_t written = 0;      // bytes written so far
  off_t started = 0;      // of them, those whose way to the disk has begun
};

// Creates the temporary file for `target` in target's directory (the
// naming and locking of temporaries.h, `ext` ending its name), first
// removing those that killed writers left there: with the mode and owner of
// an existing target (the owner as far as the system lets this user give
// it), else the mode a new file gets. Code 0, or the failure code of the
// create and "cannot create TARGET: reason". `f` must be fresh.
failure::Status Create(const std::string& target, File& f, const std::string& ext = "");
// Appends bytes; after a failed write they are dropped (f.err tells).
void Append(File& f, std::string_view bytes);
// Writes what is buffered; the errno of the first failed write, 0 if none.
int Flush(File& f);
// Writes the rest, forces it to the disk, renames it to its target (still
// locked, so that a stale sweep never takes it) and closes it. Code 0, or
// the failure code of the write or the rename and what failed ("cannot
// write TARGET: reason", "cannot create TARGET: reason"); the temporary
// file goes on failure.
failure::Status Commit(File& f);
// Drops the file: the temporary goes, the target stays as it was.
void Abandon(File& f);

}  // namespace wholefile
