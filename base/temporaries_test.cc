// kvtable leaves nothing behind however a command ends: a signal during
// make (its directory beside the table) or during dump -o (its file
// beside the output) removes them and ends the process by that signal;
// a write past the file-size limit is a failure that removes them too.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/paradox/kit.h"

namespace {

using kit::KvtableBin;

// Starts kvtable with `args` in directory `cwd`, reading nothing (its
// standard input /dev/null), its standard output and error to file
// "streams" there; its process id.
pid_t StartKvtable(const std::vector<std::string>& args, const std::string& cwd) {
  std::vector<std::string> argv{KvtableBin()};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(127);
    int in = open("/dev/null", O_RDONLY);
    int out = open("streams", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    execv(cargv[0], cargv.data());
    _exit(127);
  }
  return pid;
}

// A CSV of 60,000 rows of 255 numbers: a table of nearly the most a
// table of 2 KB blocks holds, which takes kvtable a while to make or dump.
std::string BigCsv() {
  std::string header, row;
  for (int i = 0; i < 255; i++) {
    header += (i ? ",F" : "F") + std::to_string(i) + ":N";
    row += i ? ",0.1" : "0.1";
  }
  std::string csv = header + "\n";
  csv.reserve(csv.size() + 60000 * (row.size() + 1));
  for (int i = 0; i < 60000; i++) csv += row + "\n";
  return csv;
}

TEST(Temporaries, SignalDuringMakeOrDumpLeavesNothingBehind) {
  std::string dir = kit::TempDir();
  kit::WriteFile(dir + "big.csv", BigCsv());
  ASSERT_EQ(kit::Run({KvtableBin(), "make", dir + "big.db", dir + "big.csv"}).status, 0);
  const struct {
    const char* what;
    std::vector<std::string> args;  // run in the test's directory, the output in work/
  } commands[] = {
      {"make", {"make", "-o", "work/t.db", "big.csv"}},
      {"dump -o", {"dump", "-o", "work/out.csv", "big.db"}},
      {"dump --sql -o", {"dump", "--sql", "-o", "work/out.sql", "big.db"}},
  };
  for (const auto& c : commands) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(c.what) + ", signal " + std::to_string(sig));
      std::string work = dir + "work/";
      std::filesystem::remove_all(work);
      std::filesystem::create_directory(work);
      pid_t pid = StartKvtable(c.args, dir);
      ASSERT_GT(pid, 0);
      // Waits for the temporary to appear, then sends the signal.
      int status = 0;
      bool ended = false;
      while (std::filesystem::is_empty(work) && !ended) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ASSERT_FALSE(ended) << "ended before its temporary appeared, status " << status;
      kill(pid, sig);
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
      std::vector<std::string> left;
      for (const auto& e : std::filesystem::directory_iterator(work))
        left.push_back(e.path().filename().string());
      EXPECT_EQ(left, std::vector<std::string>{});
    }
  }
}

// Past the file-size limit a write fails (the process does not die of
// SIGXFSZ): the command names the cause and removes its temporary.
TEST(Temporaries, FileSizeLimitIsAFailureThatLeavesNothing) {
  std::string dir = kit::TempDir();
  kit::WriteFile(dir + "big.csv", BigCsv());
  ASSERT_EQ(kit::Run({KvtableBin(), "make", dir + "big.db", dir + "big.csv"}).status, 0);
  const struct {
    const char* what;
    std::string command;  // run in dir, under a limit of 1 MB
    std::string err;      // what standard error holds
  } cases[] = {
      {"make", "make -o work/t.db big.csv", "work/t.db: "},
      {"dump -o", "dump -o work/out.csv big.db", "kvtable: cannot write to work/out.csv: file too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string work = dir + "work/";
    std::filesystem::remove_all(work);
    std::filesystem::create_directory(work);
    kit::RunResult r = kit::Run(
        {"/bin/sh", "-c", "ulimit -f 2048 && exec '" + KvtableBin() + "' " + c.command}, dir);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(work));
  }
}

}  // namespace
