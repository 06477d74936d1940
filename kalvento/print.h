// Printing a finished calendar: the browse-and-print loop and the copy of
// the print file to the printer port named in the specification table.
#pragma once

#include <string>
#include <vector>

#include "kalvento/outfile.h"

namespace print {

// Shows the calendar file in the browser until the user leaves; each print
// request prints and opens the browser again with the outcome. Starts the
// engine before the first print when `engineNotStarted`, never stops it.
void BrowsePrint(bool engineNotStarted);
// Copies the print file whole, line by line, to the port named in the
// specification table, read anew on each call; a "PDF:" or "CUPS:" port
// gets a PDF of it or a job on the queue instead, paged by the table's page
// length and width. With `reportErrors` a port that cannot be opened or
// written ends the copy and returns its message; otherwise every failure
// ends the run. Empty on success. A print file that cannot be opened as a
// regular file ends the run before the port is touched.
std::string PrintFile(bool reportErrors);

// The file or device that a port name stands for: the DOS printer names
// PRN and LPT1 to LPT3 (any case, an optional colon, trailing blanks) are
// the first of `dev`lp0..lp2 and `dev`usb/lp0..lp2 that is a character
// device, empty when neither is; any other name is a path as it stands.
std::string PortPath(const std::string& port, const std::string& dev = "/dev/");
// True when `path` is one of `runFiles` (runtables::RunFiles): same device
// and inode, also through a link.
bool IsRunFile(const std::string& path, const std::vector<std::string>& runFiles);
// Opens the port `path` (from PortPath) for writing into `port` without
// ever waiting: an existing file, device or FIFO is opened as it is, a
// missing one is created as a regular file, except under /dev, where only
// what exists is opened, and a link that leads nowhere is no device (152).
// A port that is one of `runFiles` (same device and inode, also through a
// link) is refused before it is emptied; a regular file is emptied only
// then. The port stays non-blocking, so that a write it does not take in
// time fails. Returns 0 or the failure code: 152 for no device, 160 for a
// device or FIFO that cannot take data now, 162 for an I/O error, 201 for a
// file of the run, else the code of a failed create.
int OpenPort(const std::string& path, const std::vector<std::string>& runFiles, OutFile& port);
// Copies the text file open for reading on `in` to `port`: every line whole
// and ended by CR LF (a last line without a line end gets one). Returns 0
// or the failure code of a failed port write, after which the rest stays
// unwritten; a failed read ends the run.
int CopyLines(int in, OutFile& port);
// The message of a print that failed with failure code `code`.
std::string PortMessage(int code);

}  // namespace print
