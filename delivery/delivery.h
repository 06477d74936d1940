// The two prefixed forms of a "Port" or "OutputFile" value, "PDF:path"
// and "CUPS:queue", and the delivery of a finished print or calendar file
// to them: a PDF file, or a job on a CUPS queue.
#pragma once

#include <string>
#include <vector>

#include "base/failure.h"
#include "pdf/pdf.h"

namespace delivery {

// What a "Port" or "OutputFile" value names.
enum class Kind {
  Path,     // a file or device, as it always was
  Pdf,      // a PDF file
  Cups,     // a CUPS queue
  Console,  // CON: the text shown on the console once the screen is gone
};
struct Target {
  Kind kind = Kind::Path;
  std::string name;  // the path, the PDF's path, or the queue (empty: the default destination)
};

// Reads a value: "PDF:" or "CUPS:" in any case, then the rest up to its
// trailing blanks; CON as a DOS name (any case, a colon, trailing blanks);
// any other value (also "./CUPS:x") is a path as it stands.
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

}  // namespace delivery
