// Printing through CUPS: finding a queue on the CUPS server and sending it
// one job. The only code that sees libcups, which it loads on first use. The server is the one CUPS
// clients use (CUPS_SERVER, client.conf, else the local scheduler). It
// has 5 s to take the connection and 10 s for each exchange, request and
// answer; an answer larger than 1 MiB is refused; a signal that asks the
// run to end cuts the exchange at once; nothing asks for a password.
#pragma once

#include <string>

#include "base/failure.h"

namespace cups {

// A queue on the CUPS server.
struct Queue {
  std::string name;   // the queue's name (the default destination's when asked for it)
  bool raw = false;   // no driver: takes a print file's bytes as they are
  // The queue's default paper in points (its "media-default"); 0 when it
  // names none that CUPS knows.
  double paperWidth = 0, paperHeight = 0;
};

// Looks up queue `name`, or the default destination when `name` is empty,
// into `queue`. A name CUPS cannot hold, an unknown queue, a queue not
// accepting jobs, no default or no server to reach is "Printer not ready"
// (160), and so is a libcups that cannot be loaded; the message names the
// queue or the server and what is wrong.
failure::Status Find(const std::string& name, Queue& queue);
// Sends file `path` to `queue` (found by Find) as one job titled
// "Kalvento calendar": as a PDF when `pdf`, else as raw bytes. Returns once
// the server has accepted it (an empty file makes no job): code 0, or the
// failure and its cause: "Printer not ready" (160) when the server cannot
// be reached or refuses, cancels or aborts the job, "Hardware failure"
// (162) when it says the printer's device failed, the read code when the
// file cannot be read.
failure::Status Send(const Queue& queue, const std::string& path, bool pdf);

}  // namespace cups
