// dump - and info -: the copy of standard input never outlives the
// command, neither when a signal ends it nor when the input never ends.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/paradox/kit.h"

namespace {

using kit::KvtableBin;

// Starts "kvtable dump -" with TMPDIR `tmp` reading from a pipe, its
// standard output and error to file `streams`; the pipe's write end in
// `in`.
pid_t StartDumpFromPipe(const std::string& tmp, const std::string& streams, int& in) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[0], 0);
    close(fds[0]);
    close(fds[1]);
    int out = open(streams.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(out, 2);
    setenv("TMPDIR", tmp.c_str(), 1);
    execl(KvtableBin().c_str(), "kvtable", "dump", "-", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[0]);
  in = fds[1];
  return pid;
}

bool Empty(const std::string& dir) {
  return std::filesystem::is_empty(dir);
}

TEST(StdinTable, SigtermWhileCopyingLeavesNothing) {
  std::string dir = kit::TempDir(), tmp = dir + "tmp/";
  std::filesystem::create_directory(tmp);
  kit::MakeTable(dir + "t", "A:S\n1\n");
  std::string table = kit::ReadFile(dir + "t.db");
  int in = -1;
  pid_t pid = StartDumpFromPipe(tmp, dir + "streams", in);
  ASSERT_GT(pid, 0);
  // Half the table, so that the copy waits for the rest.
  ASSERT_EQ(write(in, table.data(), table.size() / 2), ssize_t(table.size() / 2));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  close(in);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(Empty(tmp));
}

TEST(StdinTable, EndlessInputIsRefusedAndLeavesNothing) {
  std::string dir = kit::TempDir(), tmp = dir + "tmp/";
  std::filesystem::create_directory(tmp);
  kit::MakeTable(dir + "t", "A:S\n1\n");
  for (std::string feed : {"cat '" + dir + "t.db' /dev/zero", std::string("cat /dev/zero")}) {
    kit::RunResult r = kit::Run(
        {"/bin/sh", "-c", feed + " | TMPDIR='" + tmp + "' '" + KvtableBin() + "' dump -"}, "", 60);
    EXPECT_EQ(r.status, 1) << feed;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kvtable: standard input is longer than any Paradox table can be "
                     "(2147516415 bytes)\n") << feed;
    EXPECT_TRUE(Empty(tmp)) << feed;
  }
  // A whole table on standard input is read, and its copy is gone too.
  kit::RunResult whole = kit::Run(
      {"/bin/sh", "-c", "TMPDIR='" + tmp + "' '" + KvtableBin() + "' dump - < '" + dir + "t.db'"});
  EXPECT_EQ(whole.out, "A:S\n1\n") << whole.err;
  EXPECT_TRUE(Empty(tmp));
}

}  // namespace
