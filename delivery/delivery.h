// The prefixed forms of a "Port" or "OutputFile" value, "PDF:path",
// "CUPS:queue" and "HTML:path", and the delivery of a finished print or
// calendar file to the first two: a PDF file, or a job on a CUPS queue.
#pragma once

#include <string>
#include <vector>

#include "base/failure.h"
#include "pdf/pdf.h"
#include "units/wholefile.h"

namespace delivery {

// What a "Port" or "OutputFile" value names.
enum class Kind {
  Path,  // a file or device, as it always was
  Pdf,   // a PDF file
  Cups,  // a CUPS queue
  Html,  // an HTML page, made by the run's walk of its pages
};
struct Target {
  Kind kind = Kind::Path;
  std::string name;  // the path, the PDF's path, or the queue (empty: the default destination)
};

// Reads a value: "PDF:", "CUPS:" or "HTML:" in any case, then the rest up to its
// trailing blanks; any other value (also "./CUPS:x") is a path as it
// stands.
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

// Creates in `f` the temporary of a file that is to replace the file
// `name` names whole, such as an HTML page: the path taken and refused as
// a PDF's (the same failures, before anything is written), the
// temporaries of killed writers beside it removed. Code 0 or the failure.
failure::Status CreateWhole(const std::string& name, const std::vector<std::string>& runFiles,
                            wholefile::File& f);

}  // namespace delivery
