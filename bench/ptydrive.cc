// Times the browser in a pseudo-terminal of 80x25: from the start of the
// program to its first screen, and from each key to the screen it leads to
// (the last byte of the burst of output that answers the key), beside the
// time "wc -l" takes over the same file; and a search that runs to the end
// of the file beside "grep -c -i" of the same text.
// Usage: ptydrive KALVENTO DIR   (DIR holds xxkvent1.sc)
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int QuietMs = 300;  // no output for this long ends a burst

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Reads output until it has been quiet for QuietMs and, when `until` is
// given, holds that text (for at most a minute); the time of the last byte
// read, and the bytes.
Clock::time_point Burst(int fd, std::string& out, const char* until = "") {
  Clock::time_point start = Clock::now(), last = start;
  char buf[65536];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, QuietMs) <= 0) {
      bool waiting = out.find(until) == std::string::npos;
      if (!waiting || Clock::now() - start > std::chrono::minutes(1)) return last;
      continue;
    }
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return last;
    last = Clock::now();
    out.append(buf, static_cast<size_t>(n));
  }
}

// Runs argv to its end with output to /dev/null; its time in ms.
double TimeRun(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  Clock::time_point t0 = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (!freopen("/dev/null", "w", stdout)) _exit(127);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return Ms(Clock::now() - t0);
}

// A text that the calendar file does not hold.
const char* const Missing = "dentist";

struct Key {
  const char* name;
  std::string bytes;  // sent at once; the time runs from the last part
  std::string before; // typed first, not timed (a prompt's entry)
  std::string after;  // typed after the answer, not timed (a message's key)
  const char* answer; // what the answer shows
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ptydrive KALVENTO DIR\n");
    return 2;
  }
  std::string bin = argv[1], dir = argv[2];
  if (dir.back() != '/') dir += '/';
  const int runs = 5;

  double floor = 1e9, grepFloor = 1e9;
  for (int i = 0; i < runs; ++i) floor = std::min(floor, TimeRun({"wc", "-l", dir + "xxkvent1.sc"}));
  // Bytes as they are, as the browser compares them.
  setenv("LC_ALL", "C", 1);
  for (int i = 0; i < runs; ++i)
    grepFloor = std::min(grepFloor, TimeRun({"grep", "-c", "-i", Missing, dir + "xxkvent1.sc"}));
  unsetenv("LC_ALL");

  // End, a jump to line 999,000 and PgUp from there, Home, and from the
  // top a search (Ctrl-Z) for a text that is not there, to its message.
  const std::vector<Key> keys = {
      {"End", "\x1bOF", "", "", ""},
      {"Jump to 999000", "\r", "J999000", "", ""},
      {"PgUp", "\x1b[5~", "", "", ""},
      {"Home", "\x1bOH", "", "", ""},
      {"Search to the end", "\r", std::string("\x1a") + Missing, " ", "Not Found"}};
  std::vector<double> open;
  std::vector<std::vector<double>> keyMs(keys.size());
  for (int i = 0; i < runs; ++i) {
    winsize ws{25, 80, 0, 0};
    int fd = -1;
    Clock::time_point t0 = Clock::now();
    pid_t pid = forkpty(&fd, nullptr, nullptr, &ws);
    if (pid == 0) {
      setenv("TERM", "xterm-256color", 1);
      execl(bin.c_str(), bin.c_str(), "V", dir.c_str(), "Color", "ascii", "", static_cast<char*>(nullptr));
      _exit(127);
    }
    std::string out;
    Clock::time_point shown = Burst(fd, out);
    if (out.find("Kalvento Calendar") == std::string::npos) {
      std::fprintf(stderr, "no browser screen: %s\n", out.c_str());
      return 1;
    }
    open.push_back(Ms(shown - t0));
    for (size_t k = 0; k < keys.size(); ++k) {
      for (char c : keys[k].before) {
        if (write(fd, &c, 1) != 1) return 1;
        Burst(fd, out);
      }
      Clock::time_point sent = Clock::now();
      if (write(fd, keys[k].bytes.data(), keys[k].bytes.size()) < 0) return 1;
      std::string answer;
      Clock::time_point done = Burst(fd, answer, keys[k].answer);
      if (answer.empty() || answer.find(keys[k].answer) == std::string::npos) {
        std::fprintf(stderr, "no answer to %s\n", keys[k].name);
        return 1;
      }
      keyMs[k].push_back(Ms(done - sent));
      for (char c : keys[k].after) {
        if (write(fd, &c, 1) != 1) return 1;
        Burst(fd, out);
      }
    }
    if (write(fd, "\x1b", 1) != 1) return 1;
    std::string rest;
    Burst(fd, rest);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    close(fd);
  }
  auto best = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  auto worst = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
  std::printf("wc -l (floor)          %8.1f ms\n", floor);
  std::printf("open to first screen   %8.1f ms best, %.1f ms worst  (%.2fx the floor)\n",
              best(open), worst(open), best(open) / floor);
  for (size_t k = 0; k + 1 < keys.size(); ++k)
    std::printf("%-22s %8.2f ms best, %.2f ms worst\n", keys[k].name, best(keyMs[k]),
                worst(keyMs[k]));
  const std::vector<double>& search = keyMs.back();
  std::printf("grep -c -i (floor)     %8.1f ms\n", grepFloor);
  std::printf("search to the end      %8.1f ms best, %.1f ms worst  (%.2fx the floor)\n",
              best(search), worst(search), best(search) / grepFloor);
  return 0;
}
