// Runs that end part-way, through the built program: a write that fails at
// every point of a calendar run (a full disk, an I/O error), signals that
// arrive at several points, and a page that is refused. After each, the
// overflow table opens here and in pxlib with its old records and a prefix
// of the run's, the error file is one whole line or absent, and the
// calendar files hold complete lines of the full run up to the failure;
// a temporary that a killed run left goes with the next run.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "paradox/pxlib.h"
#include "tests/kit.h"
#include "tests/screen/tmux.h"

namespace {

using kit::Exists;
using kit::ReadFile;

const char* const Outputs[] = {"xxkvent1.sc", "xxkvent2.sc", "out.txt"};
const std::string OldRecords =
    "1993-12-30,1,old one\n1993-12-31,2,old two\n1993-12-31,3,old three\n";

// Environment variables set for the runs of one scope.
class ScopedEnv {
 public:
  ScopedEnv& Set(const char* name, const std::string& value) {
    setenv(name, value.c_str(), 1);
    names_.push_back(name);
    return *this;
  }
  ~ScopedEnv() {
    for (const char* n : names_) unsetenv(n);
  }

 private:
  std::vector<const char*> names_;
};

// A fresh copy of the busy run (kit.h) in `dir`, its overflow table
// holding old records first.
void MakeBusyRun(const std::string& dir) { kit::MakeBusyRun(dir, OldRecords); }

// Number and text of every record of the overflow table as pxlib reads it.
std::vector<std::pair<int, std::string>> PxlibRecords(const std::string& path) {
  std::vector<std::pair<int, std::string>> records;
  pxdoc_t* doc = PX_new();
  if (PX_open_file(doc, path.c_str()) != 0) {
    ADD_FAILURE() << "pxlib cannot open " << path;
    PX_delete(doc);
    return records;
  }
  for (int i = 0; i < PX_get_num_records(doc); ++i) {
    pxval_t** v = PX_retrieve_record(doc, i);
    if (!v) {
      ADD_FAILURE() << "pxlib cannot read record " << i;
      break;
    }
    records.emplace_back(int(v[1]->value.lval), v[2]->isnull ? "" : v[2]->value.str.val);
    for (int f = 0; f < PX_get_num_fields(doc); ++f) {
      if (v[f]->type == pxfAlpha && !v[f]->isnull) doc->free(doc, v[f]->value.str.val);
      doc->free(doc, v[f]);
    }
    doc->free(doc, v);
  }
  PX_close(doc);
  PX_delete(doc);
  return records;
}

// What a run that ran to its end leaves.
struct Reference {
  std::string outputs[3];
  std::vector<std::string> overflow;  // dump lines
  long writes = 0;                    // counted write calls of the run
};

// Lines of "kvtable dump".
std::vector<std::string> DumpLines(const std::string& dir) {
  std::vector<std::string> lines;
  std::string dump = kit::DumpTable(dir + "xxovflow");
  for (size_t start = 0; start < dump.size();) {
    size_t end = dump.find('\n', start);
    lines.push_back(dump.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

Reference RunToTheEnd() {
  Reference ref;
  std::string dir = kit::TempDir();
  MakeBusyRun(dir);
  {
    ScopedEnv env;
    env.Set("LD_PRELOAD", FAULTSHIM_LIB).Set("KV_FAULT_COUNT", dir + "count");
    auto r = kit::Calendar(dir);
    EXPECT_EQ(r.status, 0) << r.err;
  }
  EXPECT_FALSE(Exists(dir + "xxxxkve.sc"));
  for (int i = 0; i < 3; ++i) ref.outputs[i] = ReadFile(dir + Outputs[i]);
  ref.overflow = DumpLines(dir);
  ref.writes = std::stol(ReadFile(dir + "count"));
  // The old records, then the run's numbered from 1 on.
  EXPECT_GT(ref.overflow.size(), 300u);
  for (size_t i = 4; i < ref.overflow.size(); ++i) {
    std::string rec = ref.overflow[i];
    size_t c1 = rec.find(',');
    EXPECT_EQ(rec.substr(c1 + 1, rec.find(',', c1 + 1) - c1 - 1), std::to_string(i - 3));
  }
  return ref;
}

const Reference& Full() {
  static const Reference ref = RunToTheEnd();
  return ref;
}

// The temporaries left in `dir`.
std::vector<std::string> Temporaries(const std::string& dir) {
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".tmp") left.push_back(e.path().filename().string());
  return left;
}

// The checks that hold however a run ended; `what` names the run. A run
// killed (SIGKILL) may leave the temporaries of its files, which nothing
// could remove; every other end leaves none.
void CheckLeftovers(const std::string& dir, const kit::RunResult& r, const std::string& what,
                    bool killed = false) {
  SCOPED_TRACE(what);
  const Reference& ref = Full();
  // Overflow table: the old records and a prefix of the run's, in our
  // reader and in pxlib.
  std::vector<std::string> lines = DumpLines(dir);
  ASSERT_GE(lines.size(), 4u);
  ASSERT_LE(lines.size(), ref.overflow.size());
  for (size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], ref.overflow[i]) << "record " << i;
  auto records = PxlibRecords(dir + "xxovflow.db");
  ASSERT_EQ(records.size(), lines.size() - 1);
  for (size_t i = 3; i < records.size(); ++i) EXPECT_EQ(records[i].first, int(i) - 2);
  EXPECT_EQ(records.back().second, lines.back().substr(lines.back().rfind(',') + 1));

  // Error file: one whole line or none; none means a failing exit status.
  if (Exists(dir + "xxxxkve.sc")) {
    std::string err = ReadFile(dir + "xxxxkve.sc");
    EXPECT_EQ(err.find("\r\n"), err.size() - 2) << err;
    EXPECT_EQ(r.status, 0);
  } else {
    EXPECT_NE(r.status, 0);
  }
  EXPECT_EQ(r.out, "");
  if (!killed) {
    EXPECT_EQ(Temporaries(dir), std::vector<std::string>{});  // no half-made file
  }

  // Output files: complete lines of the full run.
  for (int i = 0; i < 3; ++i) {
    std::string text = ReadFile(dir + Outputs[i]);
    EXPECT_EQ(ref.outputs[i].compare(0, text.size(), text), 0) << Outputs[i] << " is no prefix";
    if (!text.empty()) {
      EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << Outputs[i];
    }
  }
}

// Runs the busy calendar made in `dir` with the fault injector set by `env`.
kit::RunResult FaultedRun(const std::string& dir, ScopedEnv& env) {
  env.Set("LD_PRELOAD", FAULTSHIM_LIB);
  return kit::Calendar(dir);
}

TEST(FaultE2E, AFailingWriteAnywhereLeavesEverythingWhole) {
  const long writes = Full().writes;
  ASSERT_GT(writes, 10);
  struct Mode {
    const char* what;
    int err;
    bool sticky;
  } modes[] = {{"disk full", ENOSPC, true}, {"I/O error", EIO, false}};
  for (const Mode& m : modes) {
    for (long n = 1; n <= writes; ++n) {
      std::string dir = kit::TempDir();
      kit::RunResult r;
      {
        ScopedEnv env;
        env.Set("KV_FAULT_AT", std::to_string(n)).Set("KV_FAULT_ERRNO", std::to_string(m.err));
        if (m.sticky) env.Set("KV_FAULT_STICKY", "1");
        MakeBusyRun(dir);
        kit::WriteFile(dir + "xxxxkve.sc", "stale\r\n");  // an earlier run's report
        r = FaultedRun(dir, env);
      }
      CheckLeftovers(dir, r, std::string(m.what) + " at write " + std::to_string(n));
      EXPECT_NE(ReadFile(dir + "xxxxkve.sc"), "stale\r\n") << "taken for this run's report";
      // A full disk takes the error file with it: the exit status tells.
      if (m.sticky) {
        EXPECT_EQ(r.status, 101);
      }
    }
  }
}

TEST(FaultE2E, SignalsAtSeveralPointsLeaveEverythingWhole) {
  const long writes = Full().writes;
  for (int sig : {SIGKILL, SIGINT, SIGTERM, SIGHUP}) {
    for (long n : {1L, writes / 3, 2 * writes / 3, writes}) {
      std::string dir = kit::TempDir();
      kit::RunResult r;
      {
        ScopedEnv env;
        env.Set("KV_FAULT_AT", std::to_string(n)).Set("KV_FAULT_SIGNAL", std::to_string(sig));
        MakeBusyRun(dir);
        r = FaultedRun(dir, env);
      }
      std::string what = std::string(strsignal(sig)) + " at write " + std::to_string(n);
      EXPECT_EQ(r.status, 128 + sig) << what;
      EXPECT_FALSE(Exists(dir + "xxxxkve.sc")) << what;
      CheckLeftovers(dir, r, what, sig == SIGKILL);
      // The next run removes what a killed one left beside its files.
      if (sig == SIGKILL) {
        EXPECT_EQ(kit::Calendar(dir).status, 0) << what;
        EXPECT_EQ(Temporaries(dir), std::vector<std::string>{}) << what;
      }
      // A signal that can be caught ends the run at its next line, after
      // the lines made so far are written out.
      if (sig != SIGKILL) {
        EXPECT_FALSE(ReadFile(dir + "xxkvent1.sc").empty()) << what;
        EXPECT_FALSE(ReadFile(dir + "out.txt").empty()) << what;
      }
    }
  }
}

// A signal that ends a run on the progress screen leaves the terminal as
// it was, and the run's lines written out.
TEST(FaultE2E, ASignalRestoresTheTerminal) {
  if (!tmux::Available()) FAIL() << "tmux is not installed (scripts/deps.sh installs it)";
  std::string dir = kit::TempDir();
  kit::SpecTable spec;
  spec.Set("Msg", "Y").Set("EndDate", "1994-03-31");
  kit::MakeRun(dir, spec, {"Date:D,Text:A20\n1994-01-05,Meeting\n1994-03-31,Close\n"});
  tmux::Session s;
  std::string command = "LD_PRELOAD=" + tmux::Quote(FAULTSHIM_LIB) +
                        " KV_FAULT_AT=1 KV_FAULT_SIGNAL=" + std::to_string(SIGTERM) + " " +
                        tmux::Quote(kit::KalventoBin()) + " C " + tmux::Quote(dir) +
                        " Color ascii 4";
  ASSERT_TRUE(tmux::StartWatched(s, command));
  ASSERT_TRUE(tmux::WaitForEnd(s)) << tmux::Capture(s);
  EXPECT_EQ(tmux::ExitStatus(s), std::to_string(128 + SIGTERM));
  EXPECT_NE(tmux::ModesBefore(s).find("icanon"), std::string::npos) << tmux::ModesBefore(s);
  EXPECT_EQ(tmux::ModesAfter(s), tmux::ModesBefore(s));
  EXPECT_EQ(tmux::Query(s, "#{alternate_on}"), "0");
  EXPECT_EQ(tmux::Query(s, "#{cursor_flag}"), "1");
  tmux::Kill(s);
  EXPECT_EQ(kit::Lines(ReadFile(dir + "xxkvent1.sc")).size(), 3u * 66);
  EXPECT_FALSE(Exists(dir + "xxxxkve.sc"));
}

// The iCalendar file and the HTML page are made and written on threads of
// their own. A signal that comes while one of them writes (the run stopped
// at a write of the file, then sent the signal) ends the run as anywhere
// else: its exit status, the old file kept, no temporary left.
TEST(FaultE2E, ASignalWhileAnExportWritesEndsTheRun) {
  for (const std::string file : {"out.ics", "out.html"}) {
    SCOPED_TRACE(file);
    const std::string dir = kit::TempDir();
    MakeBusyRun(dir);
    const std::string port = (file == "out.ics" ? "Port=ICS:" : "Port=HTML:") + file;
    ASSERT_EQ(kit::Run({kit::KvtableBin(), "set", dir + "xxxkvent.db", port, "Dest=P"}).status, 0);
    kit::WriteFile(dir + file, "old\n");
    const kit::Child run = kit::Start({"/usr/bin/env", "LD_PRELOAD=" FAULTSHIM_LIB, "KV_FAULT_AT=3",
                                       "KV_FAULT_SIGNAL=" + std::to_string(SIGSTOP),
                                       kit::KalventoBin(), "P", dir, "Color", "ascii", "4"},
                                      dir);
    int status = 0;
    ASSERT_EQ(waitpid(run.pid, &status, WUNTRACED), run.pid);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the run ended before its third write";
    kill(run.pid, SIGTERM);
    kill(run.pid, SIGCONT);
    const kit::RunResult r = kit::Wait(run);
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
    EXPECT_EQ(ReadFile(dir + file), "old\n");
    EXPECT_EQ(Temporaries(dir), std::vector<std::string>{});
  }
}

// A process that may start no more threads reads its tables in turn and
// makes its pages itself: the same calendar files and overflow records, the
// same iCalendar file and HTML page.
TEST(FaultE2E, WithoutThreadsARunMakesTheSameFiles) {
  const Reference& ref = Full();
  std::string dir = kit::TempDir();
  MakeBusyRun(dir);
  kit::RunResult r;
  {
    ScopedEnv env;
    env.Set("KV_FAULT_THREADS", std::to_string(EAGAIN));
    r = FaultedRun(dir, env);
  }
  EXPECT_EQ(r.status, 0) << r.err;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadFile(dir + Outputs[i]), ref.outputs[i]) << Outputs[i];
  EXPECT_EQ(DumpLines(dir), ref.overflow);
  for (const std::string file : {"out.ics", "out.html"}) {
    SCOPED_TRACE(file);
    const std::string port = (file == "out.ics" ? "Port=ICS:" : "Port=HTML:") + file;
    std::string made[2];
    for (int threads = 0; threads < 2; ++threads) {
      const std::string d = kit::TempDir();
      MakeBusyRun(d);
      ASSERT_EQ(kit::Run({kit::KvtableBin(), "set", d + "xxxkvent.db", port, "Dest=P"}).status, 0);
      std::vector<std::string> argv{"/usr/bin/env", "SOURCE_DATE_EPOCH=1798804800"};
      if (threads == 0) argv.insert(argv.end(), {"LD_PRELOAD=" FAULTSHIM_LIB, "KV_FAULT_THREADS=11"});
      argv.insert(argv.end(), {kit::KalventoBin(), "P", d, "Color", "ascii", "4"});
      const kit::RunResult run = kit::Wait(kit::Start(argv, d));
      ASSERT_EQ(run.status, 0) << run.err;
      made[threads] = ReadFile(d + file);
    }
    EXPECT_GT(made[1].size(), 100000u);
    EXPECT_TRUE(made[0] == made[1]) << "the files differ";
  }
}

// Monday first, May 1994 needs six week rows, which a page of 17 lines
// cannot hold: the May page is refused after February to April are made.
TEST(FaultE2E, ARefusedPageKeepsThePagesBeforeIt) {
  auto run = [](const std::string& end) {
    std::string dir = kit::TempDir();
    kit::SpecTable spec;
    spec.Set("BeginDate", "1994-02-01")
        .Set("EndDate", end)
        .Set("PageLength", "17")
        .Set("FirstDOW", "2");
    kit::MakeRun(dir, spec, {"Date:D,Text:A40\n1994-02-03,Dentist\n1994-04-12,Review\n"});
    auto r = kit::Calendar(dir);
    EXPECT_EQ(r.status, 0) << r.err;
    return dir;
  };
  std::string full = run("1994-04-30"), refused = run("1994-05-31");
  ASSERT_FALSE(Exists(full + "xxxxkve.sc")) << ReadFile(full + "xxxxkve.sc");
  EXPECT_EQ(ReadFile(refused + "xxxxkve.sc"), "201 Range check\r\n");
  for (const char* file : {"xxkvent1.sc", "xxkvent2.sc"}) {
    std::string pages = ReadFile(full + file);
    EXPECT_EQ(kit::Lines(pages).size(), 3u * 17) << file;
    EXPECT_EQ(ReadFile(refused + file), pages) << file;
  }
}

}  // namespace
