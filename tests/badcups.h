// A CUPS server that misbehaves, for tests: it listens on a domain socket
// in a temporary directory, speaks just enough HTTP and IPP to answer a
// queue look-up and a job, and at the chosen step sends a reply that never
// ends or never comes. Runs in a thread of the test.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace badcups {

// How the server misbehaves.
enum class Fault {
  Silent,             // takes the request and never answers
  EndlessChunks,      // a chunked IPP reply whose attributes never end
  EndlessAttributes,  // a reply of a huge Content-Length, attributes sent without end
  Trickle,            // a proper reply, one byte every 5 s
  EndlessContinue,    // "100 Continue" over and over
  RedirectToItself,   // "301 Moved Permanently" to the same resource, each time
  ShortBody,          // a Content-Length longer than the reply, then silence
  EndlessHeaders,     // header lines without end
  None,               // answers every request properly, the job in state `jobState`
};
// When it misbehaves.
enum class Step {
  Lookup,  // at the first request (the queue look-up)
  Job,     // at the job: the look-up is answered properly
};

// One server.
struct Server {
  Fault fault = Fault::Silent;
  Step step = Step::Lookup;
  bool raw = true;             // the queue found has no driver (else the job is a PDF)
  int signals = 0;             // at the faulty reply, sends the client this many SIGTERMs
  int jobState = 3;            // the job's state in the answer to the job (3: pending)
  std::string dir;             // its directory, ending in '/'
  std::string socket;          // its domain socket, what CUPS_SERVER names
  int fd = -1;
  std::thread thread;
  std::atomic<bool> stop{false};
  std::atomic<long long> signalledNs{0};  // steady-clock time of the first SIGTERM; 0 before
};

// Starts serving `s` (its fault, step and queue set).
void Start(Server& s);
// Stops serving and waits for the thread.
void Stop(Server& s);

}  // namespace badcups
