// The browser's text search over the lines of a text file, read in large
// blocks: a line is what textloc::ReadLine gives (its CR LF or LF end and
// a trailing CR dropped, cut to 255 characters), and letters a to z match
// either case while every other byte matches only itself.
#pragma once

#include <cstdint>
#include <string>

#include "screen/textloc.h"

namespace linesearch {

// A line that holds the text: the offset of its first byte and the
// character position (from 1) of the text in it.
struct Match {
  int64_t lineStart = 0;
  int32_t position = 0;
};

// Looks for `text` in the lines of `f` from byte offset `from` (the start
// of a line) to the end of the file; true at the first line that holds it.
// Reads `f` with its own buffer and leaves the file's reading position
// alone; a read failure sets f.IoResult and gives false.
// Precondition: `f` open, `text` not empty.
bool Find(textloc::TextFile& f, int64_t from, const std::string& text, Match& match);

}  // namespace linesearch
