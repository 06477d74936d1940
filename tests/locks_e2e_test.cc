// Table locks between calendar runs and the table tool, through the built
// programs: a run stopped halfway keeps kvtable set and make --force off
// the tables it has open, a set told to wait does so, and the run, let go,
// ends well with every record of its overflow table; a run whose table
// another process holds in a way that conflicts fails with the engine's
// message, and one that only shares it runs.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "paradox/px.h"
#include "tests/kit.h"

namespace {

using kit::Exists;
using kit::ReadFile;

// The calendar run of `dir` under the fault injector, with `env`
// (NAME=VALUE each), started and not waited for.
kit::Child StartRun(const std::string& dir, const std::vector<std::string>& env) {
  std::vector<std::string> argv{"/usr/bin/env", "LD_PRELOAD=" FAULTSHIM_LIB};
  argv.insert(argv.end(), env.begin(), env.end());
  argv.insert(argv.end(), {kit::KalventoBin(), "C", dir, "Color", "ascii", "4"});
  return kit::Start(argv, dir);
}

// Whether process `pid` has file `path` open.
bool HasOpen(pid_t pid, const std::string& path) {
  std::error_code error;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& e : std::filesystem::directory_iterator(fds, error)) {
    if (std::filesystem::read_symlink(e.path(), error) == std::filesystem::path(path)) return true;
  }
  return false;
}

// Whether some process waits for a lock of file `path` (a line of
// /proc/locks marked "->" names the file's inode).
bool LockAwaited(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  std::string locks = ReadFile("/proc/locks");
  for (size_t start = 0; start < locks.size();) {
    size_t end = locks.find('\n', start);
    if (end == std::string::npos) end = locks.size();
    std::string line = locks.substr(start, end - start);
    if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos) return true;
    start = end + 1;
  }
  return false;
}

// Kills and reaps a child that a failed test leaves running or stopped;
// `pid` is -1 once the test has waited for it.
struct Reaper {
  pid_t pid;
  ~Reaper() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
};

// Runs kvtable with `args`.
kit::RunResult Kvtable(const std::vector<std::string>& args) {
  std::vector<std::string> argv{kit::KvtableBin()};
  argv.insert(argv.end(), args.begin(), args.end());
  return kit::Run(argv);
}

const std::string InUse =
    ": in use: another process has the table open (a calendar run, or kvtable); give --wait to "
    "wait until it is closed\n";

// Without the locks, a run stopped halfway while kvtable set changed its
// overflow table went on appending to the file renamed away, and the table
// kept one of its records. With them, while the run is stopped, set and
// make --force refuse its overflow and data tables and change nothing; a
// set with --wait waits; the run, let go, ends with the whole calendar and
// every overflow record of a run nobody disturbed, and then the waiting
// set makes its change.
TEST(TableLocks, ARunStoppedHalfwayKeepsItsTablesFromSetAndMake) {
  std::string ref = kit::TempDir();
  kit::MakeBusyRun(ref);
  kit::RunResult r = kit::Wait(StartRun(ref, {}));
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_FALSE(Exists(ref + "xxxxkve.sc"));
  const std::string overflow = kit::DumpTable(ref + "xxovflow");
  ASSERT_GT(std::count(overflow.begin(), overflow.end(), '\n'), 100);

  std::string dir = kit::TempDir();
  kit::MakeBusyRun(dir);
  // Stopped as its first write begins: the first buffer of calendar lines
  // or overflow records is full, and most pages are still to come.
  kit::Child run = StartRun(dir, {"KV_FAULT_AT=1", "KV_FAULT_SIGNAL=" + std::to_string(SIGSTOP)});
  Reaper runReaper{run.pid};
  int status = 0;
  ASSERT_EQ(waitpid(run.pid, &status, WUNTRACED), run.pid);
  ASSERT_TRUE(WIFSTOPPED(status)) << "the run ended before it was stopped";
  ASSERT_TRUE(HasOpen(run.pid, dir + "xxovflow.db") && HasOpen(run.pid, dir + "in3.db"))
      << "the run was not stopped halfway";

  kit::WriteFile(dir + "other.csv", "Date:D,Text:A60\n1994-01-01,other\n");
  const std::vector<std::vector<std::string>> refused = {
      {"set", dir + "xxovflow.db", "Text=changed"},
      {"set", dir + "in3.db", "Text=changed"},
      {"make", "--force", dir + "in3.db", dir + "other.csv"},
  };
  for (const auto& args : refused) {
    SCOPED_TRACE(args[0] + " " + args[args.size() - 2]);
    const std::set<std::string> files = kit::Entries(dir);
    const std::string target = args[0] == "set" ? args[1] : args[2];
    const std::string before = ReadFile(target);
    kit::RunResult k = Kvtable(args);
    EXPECT_EQ(k.status, 1);
    EXPECT_EQ(k.err, target + InUse);
    EXPECT_TRUE(ReadFile(target) == before) << "the table changed";
    EXPECT_EQ(kit::Entries(dir), files);
  }

  kit::Child waiting =
      kit::Start({kit::KvtableBin(), "set", "--wait", dir + "in3.db", "Text=changed"});
  Reaper waitingReaper{waiting.pid};
  for (int i = 0; i < 2000 && !LockAwaited(dir + "in3.db"); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(LockAwaited(dir + "in3.db")) << "set --wait does not wait for the table";

  kill(run.pid, SIGCONT);
  r = kit::Wait(run);
  runReaper.pid = -1;
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(Exists(dir + "xxxxkve.sc"));
  EXPECT_TRUE(kit::DumpTable(dir + "xxovflow") == overflow) << "the overflow table lost records";
  EXPECT_TRUE(ReadFile(dir + "xxkvent1.sc") == ReadFile(ref + "xxkvent1.sc"));

  kit::RunResult set = kit::Wait(waiting);
  waitingReaper.pid = -1;
  EXPECT_EQ(set.status, 0) << set.err;
  const std::string changed = "Date:D,Text:A60\n1994-01-01,changed\n";
  EXPECT_EQ(kit::DumpTable(dir + "in3").substr(0, changed.size()), changed);
}

// One table of a run held by this process while the run starts.
struct Held {
  const char* table;
  paradox::TableLock lock;
  bool refused;  // the run fails
};

// A run whose table this process holds: a lock that conflicts ends the run
// with the engine's "Table is locked", in the error file and with exit
// status 0 as every engine failure, and leaves the overflow table as it
// was; one that only shares the table lets the run end well.
TEST(TableLocks, ARunFailsWhenAnotherProcessHoldsItsTableInTheWay) {
  const Held cases[] = {
      {"xxovflow", paradox::TableLock::Write, true},      // another run appends to it
      {"xxovflow", paradox::TableLock::Replace, true},    // kvtable set replaces it
      {"in3", paradox::TableLock::Replace, true},
      {"xxxkvent", paradox::TableLock::Replace, true},
      {"xxovflow", paradox::TableLock::Read, false},      // read while the run appends
      {"in3", paradox::TableLock::Read, false},           // two runs read one table
      {"in3", paradox::TableLock::Write, false},          // a writer does not keep readers out
  };
  kit::SpecTable spec;
  spec.Set("BeginDate", "1994-01-01").Set("EndDate", "1994-01-31");
  std::string data = "Date:D,Text:A60\n";
  for (int k = 1; k <= 20; ++k) data += "1994-01-10,entry " + std::to_string(k) + "\n";
  for (const Held& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " held " + std::to_string(int(c.lock)));
    std::string dir = kit::TempDir();
    kit::MakeRun(dir, spec, {data});
    const std::string overflow = ReadFile(dir + "xxovflow.db");
    paradox::TableHandle held = 0;
    ASSERT_EQ(paradox::PXTblOpenLocked(dir + c.table, held, c.lock, false), paradox::PXSUCCESS);
    kit::RunResult r = kit::Calendar(dir);
    EXPECT_EQ(paradox::PXTblClose(held), paradox::PXSUCCESS);
    EXPECT_EQ(r.status, 0) << r.err;
    if (c.refused) {
      EXPECT_EQ(ReadFile(dir + "xxxxkve.sc"), "Table is locked\r\n");
      EXPECT_TRUE(ReadFile(dir + "xxovflow.db") == overflow);
    } else {
      EXPECT_FALSE(Exists(dir + "xxxxkve.sc")) << ReadFile(dir + "xxxxkve.sc");
      EXPECT_FALSE(ReadFile(dir + "xxovflow.db") == overflow) << "the run wrote no overflow";
    }
  }
}

}  // namespace
