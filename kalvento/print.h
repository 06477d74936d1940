// Printing a finished calendar: the browse-and-print loop and the copy of
// the print file to the printer port named in the specification table.
#pragma once

#include <string>

namespace print {

// Shows the calendar file in the browser until the user leaves; each print
// request prints and opens the browser again with the outcome. Starts the
// engine before the first print when `engineNotStarted`, never stops it.
void BrowsePrint(bool engineNotStarted);
// Copies the print file line by line to the port named in the
// specification table, read anew on each call. With `reportErrors` a failed port write
// ends the copy and returns its message; otherwise every failure ends the
// run. Empty on success.
std::string PrintFile(bool reportErrors);
// The file or device that a port name stands for: the DOS printer names
// PRN and LPT1 to LPT3 (any case, an optional colon) are /dev/lp0 to
// /dev/lp2 when present, else /dev/usb/lp0 to /dev/usb/lp2; any other
// name is a path as it stands.
std::string PortPath(const std::string& port);
// The message of a port write that failed with errno value `err`; `device`
// tells a character device from a file.
std::string PortMessage(int err, bool device);

}  // namespace print
