// Files, processes and tables for the tests of every layer.
#include "tests/paradox/kit.h"

#include <fcntl.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace kit {

namespace {

// Directories made by this process, removed when it ends (not by children
// that share its exit handlers after a fork). KV_KEEP_TMP keeps them.
std::vector<std::string>& MadeDirs() {
  static std::vector<std::string> dirs;
  return dirs;
}

void RemoveMadeDirs() {
  // The first call fixes the owner, so it has to happen in the test process itself. A forked child
  // has another process id and returns without removing its parent's directories.
  static const pid_t owner = getpid();
  if (getpid() != owner || std::getenv("KV_KEEP_TMP")) return;
  for (const auto& d : MadeDirs()) std::filesystem::remove_all(d);
}

}  // namespace

std::string TempDir() {
  // mkdtemp writes the real name over the X's, so tmpl holds the path afterwards.
  std::string tmpl = "/tmp/kvtest.XXXXXX";
  char* dir = mkdtemp(tmpl.data());
  if (!dir) ADD_FAILURE() << "mkdtemp failed";
  // True only for the first directory, as nothing is taken off the list. Calling MadeDirs before
  // atexit also matters: exit handlers and static destructors run in reverse order, so the list
  // still exists when RemoveMadeDirs walks through it.
  if (MadeDirs().empty()) {
    RemoveMadeDirs();  // fixes the owner
    std::atexit(RemoveMadeDirs);
  }
  MadeDirs().push_back(tmpl);
  return tmpl + "/";
}

std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& e : std::filesystem::directory_iterator(dir, error)) names.insert(e.path().filename());
  return names;
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream f(path, std::ios::binary);
  f << content;
}

// A file that is missing or can't be read gives an empty string, so callers that must tell this
// from an empty file use Exists.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

namespace {

// Seconds of the steady clock.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Child Start(const std::vector<std::string>& argv, const std::string& cwd) {
  Child c;
  std::string dir = TempDir();
  c.name = argv[0];
  c.outPath = dir + "stdout";
  c.errPath = dir + "stderr";
  c.started = Now();
  c.pid = fork();
  if (c.pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = open(c.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(c.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    setsid();  // no controlling terminal
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return c;
}

RunResult Wait(const Child& c, int timeoutSec) {
  RunResult r;
  int status = 0;
  struct rusage usage {};
  const double deadline = c.started + timeoutSec;
  for (;;) {
    pid_t got = wait4(c.pid, &status, WNOHANG, &usage);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ADD_FAILURE() << c.name << ": cannot wait for it: " << std::strerror(errno);
    if (got != 0) break;
    if (Now() > deadline) {
      kill(c.pid, SIGKILL);
      wait4(c.pid, &status, 0, &usage);
      ADD_FAILURE() << c.name << " did not finish within " << timeoutSec << " s";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.seconds = Now() - c.started;
  r.maxRssKiB = usage.ru_maxrss;
  r.out = ReadFile(c.outPath);
  r.err = ReadFile(c.errPath);
  return r;
}

RunResult Run(const std::vector<std::string>& argv, const std::string& cwd, int timeoutSec) {
  return Wait(Start(argv, cwd), timeoutSec);
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

namespace {

// Cuts the new mount namespace off from the machine's, so that nothing
// mounted in it reaches another: every mount private. In a chroot "/" is
// no mount point and cannot be made private; then every mount point seen
// is made private, and /dev must be one of them, so that the tmpfs mounted
// on it stays in the namespace. Any step that fails ends the set-up.
const char* const PrivateMounts =
    "set -e; if ! mount --make-rprivate / 2>/dev/null; then "
    "awk '{print $5}' /proc/self/mountinfo | while read -r m; do mount --make-private \"$m\"; done; "
    "awk '$5 == \"/dev\" {found = 1} END {exit !found}' /proc/self/mountinfo; fi";

// The set-up of a private /dev, run in the new mount namespace.
const std::string PrivateDevSetUp =
    std::string(PrivateMounts) +
    "; mount -t tmpfs -o mode=755 kvdev /dev; mknod -m 666 /dev/null c 1 3; "
    "mknod -m 666 /dev/full c 1 7; mknod -m 666 /dev/tty c 5 0; ln -s /proc/self/fd /dev/fd; "
    "ln -s /proc/self/fd/1 /dev/stdout; ln -s /proc/self/fd/2 /dev/stderr";

}  // namespace

std::vector<std::string> InPrivateDev(const std::vector<std::string>& argv) {
  // The shell makes the namespace's mounts private (unshare's own way of
  // doing it fails in a chroot), sets up /dev and becomes argv[0], so the
  // process is the one a test started.
  std::vector<std::string> all = {"/usr/bin/unshare", "-m", "--propagation", "unchanged", "/bin/sh",
                                  "-c", PrivateDevSetUp + "; exec \"$@\"", "sh"};
  all.insert(all.end(), argv.begin(), argv.end());
  return all;
}

std::string InPrivateDevLine(const std::string& command) {
  std::string line;
  for (const std::string& a : InPrivateDev({"/bin/sh", "-c", command}))
    line += (line.empty() ? "" : " ") + Quote(a);
  return line;
}

std::vector<std::string> InPrivateMounts(const std::vector<std::string>& argv) {
  std::vector<std::string> all = {"/usr/bin/unshare", "-m"};
  all.insert(all.end(), argv.begin(), argv.end());
  return all;
}

bool PrivateMountsWork() {
  static const bool works = Run(InPrivateMounts({"/bin/true"})).status == 0;
  return works;
}

bool PrivateDevWorks() {
  static const bool works = Run(InPrivateDev({"/bin/sh", "-c", "test -c /dev/full"})).status == 0;
  return works;
}

std::string InPrivateDevChild(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return std::string("cannot make a pipe: ") + std::strerror(errno);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string text;
    if (unshare(CLONE_NEWNS) != 0)
      text = std::string("no private mount namespace: ") + std::strerror(errno);
    else if (RunResult r = Run({"/bin/sh", "-c", PrivateDevSetUp}); r.status != 0)
      text = "no private /dev: " + r.err;
    else
      text = body();
    for (size_t done = 0; done < text.size();) {
      ssize_t n = write(fds[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += n;
    }
    _exit(0);  // not this process's exit handlers: its directories stay
  }
  close(fds[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buf, n);
  }
  close(fds[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return text + " (the child process failed)";
  return text;
}

// Only CR LF ends a line; a lone line feed stays inside it. "a\r\nb" and "a\r\nb\r\n" both give
// two lines, since an end mark at the very end adds no empty one.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string KvtableBin() { return KVTABLE_BIN; }
std::string SourceDir() { return SOURCE_DIR; }

std::vector<std::string> JsonFields(const std::string& dbPath,
                                    const std::vector<std::string>& options) {
  // Every line one object, read strictly as UTF-8 bytes; the text ends with
  // a line end.
  static const char reader[] =
      "import json, sys\n"
      "lines = sys.stdin.buffer.read().split(b'\\n')\n"
      "assert lines[-1] == b'', 'no line end at the end'\n"
      "for n, line in enumerate(lines[:-1], 1):\n"
      "    for key, value in json.loads(line).items():\n"
      "        print(n, key, type(value).__name__, ascii(value))\n";
  std::string command = "'" + KvtableBin() + "' dump --json";
  for (const std::string& o : options) command += " '" + o + "'";
  command += " '" + dbPath + "' | python3 -c \"$0\"";
  RunResult r = Run({"/bin/bash", "-c", "set -o pipefail; " + command, reader});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1)
    fields.push_back(r.out.substr(start, end - start));
  return fields;
}

}  // namespace kit
