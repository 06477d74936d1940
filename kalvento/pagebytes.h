// A file made from the run's pages in parts that do not depend on each
// other (the iCalendar file, the HTML page): the bytes of the pages are made
// on threads of their own, side by side, a few pages ahead, while the
// calling thread walks the tables and hands the bytes on in order. The sink
// is called on the calling thread, so that a write that blocks (a FIFO, a
// port) or that a signal cuts short behaves as if written in line; or,
// for a sink that never blocks for long (a regular file), on a thread of
// its own.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "kalvento/walk.h"

namespace pagebytes {

// Appends the bytes of one page to `out`.
using PageMaker = std::function<void(const walk::Page&, std::string& out)>;

// How a file is made: `head` appends the bytes before the first page and
// sets what the pages share; `pager` gives a PageMaker for one thread,
// with room of its own (each thread calls it once, after the head, and
// makers of different threads run side by side); `tail` appends the bytes
// after the last page.
struct Format {
  std::function<void(const walk::Calendar&, std::string& out)> head;
  std::function<PageMaker()> pager;
  std::function<void(std::string& out)> tail;
};

// Where the bytes of the file go, in order.
using Sink = std::function<void(std::string_view)>;

// A writer of the file `format` makes to `sink`, the pages made on threads
// of their own, and the sink called on one more when `aside`. A failure
// while making a page (or, aside, writing it) ends the run when the
// calling thread next hands a page or ends the file; the threads stop when
// the writer is gone.
walk::Writer Writer(Format format, Sink sink, bool aside);

}  // namespace pagebytes
