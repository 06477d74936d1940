// The prefixed forms of a "Port" or "OutputFile" value, "PDF:path",
// "CUPS:queue", "ICS:path" and "HTML:path"; the delivery of a finished
// print or calendar file to the first two (a PDF file, or a job on a CUPS
// queue), and the file the other two write as their bytes come.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "pdf/pdf.h"
#include "units/outfile.h"
#include "units/wholefile.h"

namespace delivery {

// What a "Port" or "OutputFile" value names.
enum class Kind {
  Path,  // a file or device, as it always was
  Pdf,   // a PDF file
  Cups,  // a CUPS queue
  Ics,   // an iCalendar file, made from the run's pages
  Html,  // an HTML page, made by the run's walk of its pages
};
struct Target {
  Kind kind = Kind::Path;
  std::string name;  // the path, the PDF's path, or the queue (empty: the default destination)
};

// Reads a value: "PDF:", "CUPS:", "ICS:" or "HTML:" in any case, then the
// rest up to its trailing blanks; any other value (also "./CUPS:x") is a
// path as it stands.
Target Parse(const std::string& value);
// Delivers the finished text file `source` to a Pdf or Cups `target`: a PDF
// of it at the target's path, written whole; or a job on the queue, a PDF
// for a queue with a driver (on the queue's own paper when it names one)
// and the file's bytes for a raw one. A PDF path is taken as a port takes
// a file: its links followed, the file they end at replaced whole, its
// mode and owner kept, and the temporaries of killed renders beside it
// removed. Refused before anything is written: one of `runFiles` (same
// file, also through a link: 201), one that is there but not a regular
// file or that this user may not write (5), a missing directory (3), a
// missing file under /dev (152). Returns code 0, or the failure code and
// its cause.
failure::Status Deliver(const Target& target, const std::string& source,
                    const std::vector<std::string>& runFiles, const pdf::PageSetup& setup);

// A file that an iCalendar or HTML target writes as its bytes come.
// A regular file is made whole under a temporary name beside it and
// renamed over it at the end (its mode and owner kept, its links
// followed), so that a run that fails leaves the old file; a character
// device or FIFO, taken for an iCalendar file only, is written where it is.
struct OutputFile {
  std::string name;       // as the value names it, for messages
  bool inPlace = false;   // a device or FIFO
  wholefile::File whole;  // a regular file
  OutFile device;         // a device or FIFO
  int err = 0;            // errno of the first failed write to a device
};

// Checks the file of an Ics or Html `target`, refused as Deliver says for
// a PDF (but for a device or FIFO an iCalendar file takes), and opens it
// into a fresh `f`: the temporary of a regular file, the temporaries of
// killed writers beside it removed, or the device or FIFO as a port opens
// it. Code 0, or the failure code and its cause.
failure::Status Open(const Target& target, const std::vector<std::string>& runFiles,
                     OutputFile& f);
// Writes `bytes` to `f`; after a failed device write the rest is dropped
// (Close tells).
void Put(OutputFile& f, std::string_view bytes);
// Ends `f`: a regular file renamed over its target, a device flushed and
// closed. Code 0, or the failure of a write or of the rename, naming the
// file and why; the temporary goes then.
failure::Status Close(OutputFile& f);

}  // namespace delivery
