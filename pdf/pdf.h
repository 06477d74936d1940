// A PDF of a calendar file or print file, as a printer would print it:
// DejaVu Sans Mono, subset and embedded, searchable; the printer strings of
// a print file become bold and wide print.
#pragma once

#include <string>

#include "base/failure.h"
#include "base/target.h"

namespace pdf {

// How the lines of a print file become pages.
struct PageSetup {
  int pageLength = 66;  // lines a page (the "PageLength" field), >= 1
  int pageWidth = 80;   // columns a line (the "PageWidth" field), >= 1
  // The paper in points, either way round (a CUPS queue's own); 0: the
  // system's paper.
  double paperWidth = 0, paperHeight = 0;
};

// Renders the code-page-437 text file `source` (a print file with printer
// control strings, or a plain calendar file) as a PDF into the open sink
// `out` (base/target.h), which the caller commits on success. A page
// every setup.pageLength lines and at a form feed, setup.pageWidth columns
// wide or, for a page that holds a wider line (such as a title in wide
// print), as wide as that line; the type as large as the paper allows, the
// text centred. A page that would need type below 1 pt is refused
// (failure::RangeCheck); a read that fails is a failure (a line too long for
// the memory failure::HeapOverflow), never the end of the file. A signal
// that asks the run to end ends it within a bounded stretch of the file
// (interrupt::FailOnSignal throws; the sink's temporary file goes with it).
// Returns code 0 on success, else the run-time failure code (a disk code
// for a target that cannot be written, e.g. 3, 5, 101;
// failure::PrinterNotReady for a missing font) and a message for the user
// that names the file and the system's reason.
failure::Status Render(const std::string& source, target::Sink& out, const PageSetup& setup);
// Render into the file or device `path`, opened and committed by the rule of
// base/target.h: a file is written whole or not at all, the old one kept
// after a failed or interrupted render.
failure::Status Render(const std::string& source, const std::string& path, const PageSetup& setup);

}  // namespace pdf
