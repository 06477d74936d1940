// A private CUPS scheduler for tests: its own configuration, spool, cache,
// log and state in a temporary directory, listening on a domain socket
// there and on a free localhost port, started as a child of the test and
// ended by its pid; never the machine's own CUPS. Queues are added with
// the CUPS client tools, pointed at it by CUPS_SERVER. A small listener
// stands in for a network printer.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/kit.h"

namespace cupsd {

// One scheduler.
struct Server {
  std::string dir;     // its directory, ending in '/'
  std::string socket;  // its domain socket, what CUPS_SERVER names
  int port = 0;        // its localhost port
  pid_t pid = -1;
};

// Starts a scheduler in a fresh directory and waits until it answers;
// fails the test when it does not.
void Start(Server& s);
// Ends the scheduler by its pid and waits for it; a stopped one is left.
void Stop(Server& s);
// Settings ("NAME=value") for a program's environment that point it at
// the server and at no default of the user's (LPDEST, PRINTER, HOME).
std::vector<std::string> Env(const Server& s);
// Sets those settings in this process, for code under test that runs here.
void UseInThisProcess(const Server& s);
// Runs the built program with call type `call` on private directory `dir`
// against the server, in `cwd` when given.
kit::RunResult Kalvento(const Server& s, const std::string& call, const std::string& dir,
                             const std::string& cwd = "");
// Runs a CUPS client tool (lpadmin, lpstat, cupsreject ...) against the
// server; fails the test when it fails.
std::string Client(const Server& s, const std::vector<std::string>& argv);
// Adds queue `name` without a driver (raw), whose device is a socket on
// localhost `port`.
void AddRawQueue(const Server& s, const std::string& name, int port);
// Adds queue `name` with a driver that takes PDF on A4 paper (US Letter
// when `letter`), whose device is file `path`.
void AddPdfQueue(const Server& s, const std::string& name, const std::string& path,
                 bool letter = false);
// Waits until the server has no job left to print; false after timeoutMs.
bool WaitForJobs(const Server& s, int timeoutMs = 30000);

// A TCP listener on a free localhost port that takes connections one after
// another and keeps the bytes each sent until it closed.
struct Listener {
  int fd = -1;
  int port = 0;
  std::thread thread;
  std::mutex m;
  std::condition_variable changed;
  std::vector<std::string> received;  // one entry per finished connection
  bool answer = true;                 // false: accept, then stay silent
};
// Starts listening.
void Listen(Listener& l);
// The bytes of the next finished connection; fails the test after timeoutMs.
std::string Next(Listener& l, int timeoutMs = 30000);
// Stops listening.
void Close(Listener& l);

}  // namespace cupsd
