// A printer port: the file or device a "Port" or "OutputFile" value names
// (the DOS printer names among them), opened without ever waiting, and the
// copy of a text file to it line by line.
#pragma once

#include <string>
#include <vector>

#include "base/failure.h"
#include "units/outfile.h"

namespace port {

// The file or device that a port name stands for. The DOS device names
// (any case, an optional colon, trailing blanks) never name a file: PRN
// and LPT1 to LPT3 are the first of `dev`lp0..lp2 and `dev`usb/lp0..lp2
// that is a character device; COM1 to COM4 are `dev`ttyS0..ttyS3 (AUX is
// COM1) when that is a character device; NUL is `dev`null, which takes
// and drops everything; CON, the screen the browser owns, is none. Empty
// when the name has no device; any other name is a path as it stands.
std::string Path(const std::string& port, const std::string& dev = "/dev/");
// True when `port` is CON, the DOS name of the console (read as Path
// reads a DOS name).
bool IsConsole(const std::string& port);
// Why the port name `port` has no device in `dev` (Path is empty): the
// DOS name and the devices it was looked for at, or that no port is named.
std::string NoDevice(const std::string& port, const std::string& dev = "/dev/");
// True when `path` is one of `runFiles` (runtables::RunFiles): the same
// file at the end of its links, or the same device and inode.
bool IsRunFile(const std::string& path, const std::vector<std::string>& runFiles);
// Opens the port `path` (from Path) for writing into `port` by the rule of
// base/target.h, as a printer port: a device or FIFO opened as it is
// without ever waiting (and kept non-blocking, so that a write it does not
// take in time fails), a regular file replaced whole once the print is
// done, a missing one made through the links that lead to it, nothing made
// under /dev (152). A port that is one of `runFiles` (same device and
// inode, also through a link) is refused. Returns code 0 or the failure:
// 152 for no device, 160 for a device or FIFO that cannot take data now,
// 162 for an I/O error, 201 for a file of the run, else the code of a
// failed create; the message names the path and the system's reason.
failure::Status Open(const std::string& path, const std::vector<std::string>& runFiles,
                     OutFile& port);
// Copies the text file open for reading on `in` to `port`: every line whole
// and ended by CR LF (a last line without a line end gets one). Returns
// code 0 or the failure of a port write, after which the rest stays
// unwritten (the message names the port and why); a failed read ends the
// run.
failure::Status CopyLines(int in, OutFile& port);
// Copies the text file open on `in` to the port named `name` (its
// devices in `dev`), which may be none of `runFiles`, and closes the port;
// after a failure the rest is dropped, a file port keeps its old contents
// and the port is closed too. The text file stays open.
failure::Status Print(int in, const std::string& name, const std::vector<std::string>& runFiles,
                      const std::string& dev = "/dev/");
// The message of a print that failed with failure code `code` (the
// browser's four texts); empty for 0.
std::string Message(int code);

}  // namespace port
