/*
 * Sets up a throwaway cupsd and stands in for its printers. Start writes the configuration and two
 * PPDs into a temporary directory, forks the scheduler on them and polls its domain socket until a
 * connection succeeds. Client tools and the program under test then run behind the variables of
 * Env, which lead them to that socket. A Listener has one thread that reads connections to their
 * end and queues the bytes under a mutex, from where Next takes them. Listen has to come before
 * AddRawQueue, which needs the port it chose.
 */
#include "tests/cupsd.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include <gtest/gtest.h>

namespace cupsd {

namespace {

using namespace std::chrono;

// A PPD whose printer takes PDF as it is on one paper, its name at '@' and
// its size in points at '#': CUPS runs its PDF filter (pdftopdf) and the
// device receives a PDF.
const char* const PdfPpd = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "KVPDF.PPD"
*Manufacturer: "Kalvento"
*Product: "(PDF Test Printer)"
*ModelName: "Kalvento PDF Test Printer"
*ShortNickName: "Kalvento PDF Test Printer"
*NickName: "Kalvento PDF Test Printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *PageSize: PickOne
*DefaultPageSize: @
*PageSize @/@: ""
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*DefaultPageRegion: @
*PageRegion @/@: ""
*CloseUI: *PageRegion
*DefaultImageableArea: @
*ImageableArea @/@: "0 0 #"
*DefaultPaperDimension: @
*PaperDimension @/@: "#"
)PPD";

// PdfPpd for paper `paper` (its PPD name) of `size` points ("595 842").
std::string PpdFor(const std::string& paper, const std::string& size) {
  std::string text;
  // Every '@' and '#' in the template is replaced, so neither may appear there for another
  // purpose. With "A4" and "595 842" the imageable area line becomes *ImageableArea A4/A4: "0 0
  // 595 842".
  for (char c : std::string(PdfPpd)) text += c == '@' ? paper : c == '#' ? size : std::string(1, c);
  return text;
}

// A localhost port that is free now.
int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  // The port in the address is still 0, which makes bind choose a free one; getsockname reads it
  // back. The result stays 0 if either call fails.
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(fd);
  return port;
}

// True when something accepts connections on domain socket `path`.
bool Answers(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  // Copying at most one byte less than the array leaves the final zero of the cleared structure as
  // terminator.
  path.copy(a.sun_path, sizeof a.sun_path - 1);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

void WriteConfig(const Server& s) {
  kit::WriteFile(s.dir + "cupsd.conf",
                      "Listen " + s.socket + "\n"
                      "Listen 127.0.0.1:" + std::to_string(s.port) + "\n"
                      "LogLevel debug\n"
                      "Browsing No\n"
                      "WebInterface No\n"
                      "DefaultAuthType None\n"
                      "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                      "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                      "</Policy>\n");
  // These settings keep spool, cache, state and logs inside the server's directory. FileDevice Yes
  // is what lets AddPdfQueue use a "file:" device, which CUPS otherwise refuses.
  kit::WriteFile(s.dir + "cups-files.conf",
                      "ServerRoot " + s.dir + "\n"
                      "RequestRoot " + s.dir + "spool\n"
                      "CacheDir " + s.dir + "cache\n"
                      "StateDir " + s.dir + "state\n"
                      "AccessLog " + s.dir + "access_log\n"
                      "ErrorLog " + s.dir + "error_log\n"
                      "PageLog " + s.dir + "page_log\n"
                      "FileDevice Yes\n");
  kit::WriteFile(s.dir + "pdf.ppd", PpdFor("A4", "595 842"));
  kit::WriteFile(s.dir + "letter.ppd", PpdFor("Letter", "612 792"));
}

// Starts cupsd in the foreground as a child that ends with this process.
pid_t Spawn(const Server& s) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  // The death signal survives the exec, so a test that crashes before Stop leaves no scheduler
  // running.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  int log = open((s.dir + "cupsd.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int in = open("/dev/null", O_RDONLY);
  dup2(in, 0);
  dup2(log, 1);
  dup2(log, 2);
  std::string conf = s.dir + "cupsd.conf", files = s.dir + "cups-files.conf";
  // With -f cupsd does not fork away, so the pid from fork stays the one that Stop signals and
  // waits for.
  execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(),
        static_cast<char*>(nullptr));
  // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied from the
  // test; Start sees the child end and reports it.
  _exit(127);
}

// With the argument list `argv` behind the environment of Env.
std::vector<std::string> WithEnv(const Server& s, const std::vector<std::string>& argv) {
  std::vector<std::string> all = {"/usr/bin/env", "-u", "LPDEST", "-u", "PRINTER"};
  for (const std::string& e : Env(s)) all.push_back(e);
  all.insert(all.end(), argv.begin(), argv.end());
  return all;
}

}  // namespace

void Start(Server& s) {
  s.dir = kit::TempDir();
  // The scheduler's filters run as user lp when it runs as root.
  chmod(s.dir.c_str(), 0755);
  s.socket = s.dir + "cups.sock";
  s.port = FreePort();
  WriteConfig(s);
  s.pid = Spawn(s);
  auto deadline = steady_clock::now() + seconds(20);
  while (!Answers(s.socket)) {
    int status;
    // Gives up when the child has already ended or 20 s have passed. FAIL only returns from this
    // function, so callers need ASSERT_NO_FATAL_FAILURE to stop as well.
    if (waitpid(s.pid, &status, WNOHANG) == s.pid || steady_clock::now() > deadline) {
      Stop(s);
      FAIL() << "cupsd did not start: " << kit::ReadFile(s.dir + "cupsd.out")
             << kit::ReadFile(s.dir + "error_log");
    }
    std::this_thread::sleep_for(milliseconds(20));
  }
}

void Stop(Server& s) {
  // A pid of -1 passed to kill would signal every process this user may signal. The check also
  // lets a test stop the server itself before its TearDown does so again.
  if (s.pid <= 0) return;
  kill(s.pid, SIGTERM);
  int status;
  waitpid(s.pid, &status, 0);
  s.pid = -1;
}

std::vector<std::string> Env(const Server& s) {
  return {"CUPS_SERVER=" + s.socket, "HOME=" + s.dir};
}

void UseInThisProcess(const Server& s) {
  unsetenv("LPDEST");
  unsetenv("PRINTER");
  for (const std::string& e : Env(s)) {
    // Splits at the first '=', so a value may itself contain one.
    size_t eq = e.find('=');
    setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
  }
}

kit::RunResult Kalvento(const Server& s, const std::string& call, const std::string& dir,
                             const std::string& cwd) {
  return kit::Run(WithEnv(s, {kit::KalventoBin(), call, dir, "Color", "ascii", ""}), cwd);
}

std::string Client(const Server& s, const std::vector<std::string>& argv) {
  kit::RunResult r = kit::Run(WithEnv(s, argv));
  // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value;
  // the output is returned even after a failure.
  EXPECT_EQ(r.status, 0) << argv[0] << ": " << r.err;
  return r.out;
}

void AddRawQueue(const Server& s, const std::string& name, int port) {
  // After -p, -E enables the queue and makes it accept jobs; before it, the same option would ask
  // for encryption. Giving no PPD makes the queue raw.
  Client(s, {"/usr/sbin/lpadmin", "-p", name, "-E", "-v",
             "socket://127.0.0.1:" + std::to_string(port)});
}

void AddPdfQueue(const Server& s, const std::string& name, const std::string& path, bool letter) {
  Client(s, {"/usr/sbin/lpadmin", "-p", name, "-E", "-v", "file:" + path, "-P",
             s.dir + (letter ? "letter.ppd" : "pdf.ppd")});
}

bool WaitForJobs(const Server& s, int timeoutMs) {
  auto deadline = steady_clock::now() + milliseconds(timeoutMs);
  // lpstat -o lists unfinished jobs, so empty output means done. The list is read before the
  // clock, so even a timeout of 0 gets one look.
  while (!Client(s, {"/usr/bin/lpstat", "-o"}).empty()) {
    if (steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(milliseconds(100));
  }
  return true;
}

namespace {

// Takes connections until the listener is closed.
void Serve(Listener& l) {
  std::vector<int> silent;
  for (;;) {
    int c = accept4(l.fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) break;
    // Silent connections stay open until the listener closes, so the sender meets no answer rather
    // than a hang-up. The flag is read without the lock: set it before Listen.
    if (!l.answer) {
      silent.push_back(c);
      continue;
    }
    std::string data;
    char buf[65536];
    ssize_t n;
    while ((n = read(c, buf, sizeof buf)) > 0) data.append(buf, static_cast<size_t>(n));
    close(c);
    // Locked only once the connection has ended, so a slow sender never holds up Next. A
    // connection without data still adds an empty entry.
    std::lock_guard<std::mutex> lock(l.m);
    l.received.push_back(data);
    l.changed.notify_all();
  }
  for (int c : silent) close(c);
}

}  // namespace

void Listen(Listener& l) {
  l.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(bind(l.fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(getsockname(l.fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
  ASSERT_EQ(listen(l.fd, 8), 0);
  l.port = ntohs(a.sin_port);
  // Started last, since Serve needs the listening socket. It works on the caller's Listener by
  // reference, which must therefore stay in place until Close has joined the thread.
  l.thread = std::thread(Serve, std::ref(l));
}

std::string Next(Listener& l, int timeoutMs) {
  std::unique_lock<std::mutex> lock(l.m);
  // The condition is tested before waiting, so data that arrived before this call is returned at
  // once. Entries leave from the front, in the order their connections ended.
  if (!l.changed.wait_for(lock, milliseconds(timeoutMs), [&] { return !l.received.empty(); })) {
    ADD_FAILURE() << "nothing reached the listener within " << timeoutMs << " ms";
    return "";
  }
  std::string data = l.received.front();
  l.received.erase(l.received.begin());
  return data;
}

void Close(Listener& l) {
  if (l.fd < 0) return;
  // On Linux shutdown wakes the thread blocked in accept4, which then fails and ends Serve. The
  // descriptor is closed after the join, so its number can't be reused while Serve still holds it.
  // A connection being read delays the join until its sender closes.
  shutdown(l.fd, SHUT_RDWR);
  if (l.thread.joinable()) l.thread.join();
  close(l.fd);
  l.fd = -1;
}

}  // namespace cupsd
