// The prefixed forms of a "Port" or "OutputFile" value, "PDF:path",
// "CUPS:queue", "ICS:path" and "HTML:path"; the delivery of a finished
// print or calendar file to the first two (a PDF file, or a job on a CUPS
// queue), and the file the other two write as their bytes come.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "base/target.h"
#include "pdf/pdf.h"

namespace delivery {

// What a "Port" or "OutputFile" value names.
enum class Kind {
  Path,     // a file or device, as it always was
  Pdf,      // a PDF file
  Cups,     // a CUPS queue
  Console,  // CON: the text shown on the console once the screen is gone
  Ics,      // an iCalendar file, made from the run's pages
  Html,     // an HTML page, made by the run's walk of its pages
};
struct Target {
  Kind kind = Kind::Path;
  std::string name;  // the path, the PDF's path, or the queue (empty: the default destination)
};

// Reads a value: "PDF:", "CUPS:", "ICS:" or "HTML:" in any case, then the
// rest up to its trailing blanks; CON as a DOS name (any case, a colon,
// trailing blanks); any other value (also "./CUPS:x") is a path as it
// stands.
Target Parse(const std::string& value);
// The text of the file open for reading on `in`, whole, for the console;
// a failed read ends the run.
std::string ConsoleText(int in);
// Shows `text` (code page 437) on the console as the PC console shows it
// (console::ShowText), after the full screen is restored. Code 0, or the
// failure of the write and its cause.
failure::Status Show(const std::string& text);
// Delivers the finished text file `source` to a Pdf, Cups or Console
// `target`: a PDF of it at the target's path; a job on the queue, a PDF for
// a queue with a driver (on the queue's own paper when it names one, made in
// a scratch file of base/temporaries.h) and the file's bytes for a raw one;
// or the text on the console (Show). A PDF path follows the rule of
// base/target.h with a port's rules: its links followed, a regular file
// replaced whole with its mode and owner kept (the temporaries of killed
// renders beside it removed), a device or FIFO written in place. Refused
// before anything is written: one of `runFiles` (same file, also through a
// link: 201), a directory or a file this user may not write (5), a missing
// directory (3), a missing file under /dev (152). Returns code 0, or the
// failure code and its cause.
failure::Status Deliver(const Target& target, const std::string& source,
                    const std::vector<std::string>& runFiles, const pdf::PageSetup& setup);

// A file that an iCalendar or HTML target writes as its bytes come, by
// the rule of base/target.h with a port's rules, as a PDF's: a regular file
// made whole under a temporary name beside it and renamed over it at the
// end (its mode and owner kept, its links followed), so that a run that
// fails leaves the old file; a character device or FIFO written where it
// is.
struct OutputFile {
  target::Sink sink;
  int err = 0;  // errno of the first failed write
};

// Opens the file of an Ics or Html `target` into a fresh `f`, refused as
// Deliver says for a PDF. Code 0, or the failure code and its cause.
failure::Status Open(const Target& target, const std::vector<std::string>& runFiles,
                     OutputFile& f);
// Writes `bytes` to `f`; after a failed write the rest is dropped (Close
// tells).
void Put(OutputFile& f, std::string_view bytes);
// Ends `f`: a regular file renamed over its target, a device closed. Code
// 0, or the failure of a write or of the rename, naming the file and why;
// the temporary goes then.
failure::Status Close(OutputFile& f);

}  // namespace delivery
