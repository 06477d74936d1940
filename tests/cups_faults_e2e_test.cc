// Call type "P" through the built program against CUPS servers that
// misbehave (tests/badcups.h): every print ends within the deadline of its
// exchange, "Printer not ready" in the error file, and nothing is left in
// the temporary directory; a SIGTERM during a slow reply ends the run at
// once through the end-of-run path.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/badcups.h"
#include "tests/kit.h"

namespace {

using badcups::Fault;
using badcups::Step;

// A private directory with a print file and port "CUPS:q", and an empty
// temporary directory for the run.
struct PrintRun {
  std::string dir = kit::TempDir(), tmp = kit::TempDir();
  PrintRun() {
    kit::WriteFile(dir + PrintFile_a, "\x1B" "E" "a calendar\r\nof two lines\r\n");
    kit::MakeTable(dir + Spec_t, kit::SpecTable().Set("Port", "CUPS:q").Csv());
  }
  // Call type "P" against `server`.
  kit::RunResult Print(const badcups::Server& server) {
    return kit::Run({"/usr/bin/env", "-u", "LPDEST", "-u", "PRINTER", "CUPS_SERVER=" + server.socket,
                     "HOME=" + server.dir, "TMPDIR=" + tmp, kit::KalventoBin(), "P", dir, "Color",
                     "ascii", ""},
                    "", 60);
  }
};

// The deadline of one exchange: 5 s to connect, 10 s for the rest; the
// bound asserted leaves room for a busy machine.
constexpr double Bound = 30;

// When the server misbehaves: at the queue look-up, or at the job to a
// raw queue or to one with a driver (then with a temporary PDF).
struct When {
  const char* name;
  Step step;
  bool raw;
};
const When Whens[] = {
    {"LookUp", Step::Lookup, true},
    {"RawJob", Step::Job, true},
    {"DriverJob", Step::Job, false},
};

void PrintTo(const When& w, std::ostream* os) { *os << w.name; }

struct CupsFaults : ::testing::TestWithParam<When> {};

TEST_P(CupsFaults, EveryMisbehavingServerFailsWithinTheDeadline) {
  // The cause on standard error follows the server's name.
  const char* const noAnswer = " does not answer\n";
  struct Case {
    const char* name;
    Fault fault;
    const char* cause;
  } faults[] = {
      {"silent", Fault::Silent, noAnswer},
      {"endless chunks", Fault::EndlessChunks, noAnswer},
      {"endless attributes", Fault::EndlessAttributes, noAnswer},
      {"one byte every 5 s", Fault::Trickle, noAnswer},
      {"100 Continue over and over", Fault::EndlessContinue, noAnswer},
      {"redirect to itself", Fault::RedirectToItself, " answers HTTP status 301\n"},
      {"shorter than its Content-Length", Fault::ShortBody, noAnswer},
      {"endless header lines", Fault::EndlessHeaders, noAnswer},
  };
  const When& w = GetParam();
  for (const Case& c : faults) {
    SCOPED_TRACE(c.name);
    badcups::Server server;
    server.fault = c.fault;
    server.step = w.step;
    server.raw = w.raw;
    ASSERT_NO_FATAL_FAILURE(badcups::Start(server));
    PrintRun run;
    kit::RunResult r = run.Print(server);
    badcups::Stop(server);
    std::printf("%-34s at the %-10s  %5.1f s  %7ld KiB peak\n", c.name, w.name, r.seconds,
                r.maxRssKiB);
    EXPECT_LT(r.seconds, Bound);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(kit::ReadFile(run.dir + ErrorFile_a), "160 Printer not ready\r\n");
    EXPECT_EQ(r.err, "kalvento: server " + server.socket + c.cause);
    EXPECT_EQ(kit::Entries(run.tmp), std::set<std::string>{});
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, CupsFaults, ::testing::ValuesIn(Whens),
                         [](const auto& test) { return std::string(test.param.name); });

// A SIGTERM while the server sends its reply slowly: the run ends within
// about a second, of the signal (exit status 128 + 15, no error file), and
// the temporary PDF of a driver queue is gone, also when a second SIGTERM
// ends the process at once.
TEST(CupsSignals, SigtermDuringASlowReplyEndsTheRunAtOnce) {
  struct Case {
    bool raw;
    int signals;
  } cases[] = {{true, 1}, {false, 1}, {false, 2}};
  for (const Case& c : cases) {
    bool raw = c.raw;
    SCOPED_TRACE(std::string(raw ? "raw queue, " : "driver queue, ") + std::to_string(c.signals) +
                 " SIGTERM");
    badcups::Server server;
    server.fault = Fault::Trickle;
    server.step = Step::Job;
    server.raw = raw;
    server.signals = c.signals;
    ASSERT_NO_FATAL_FAILURE(badcups::Start(server));
    PrintRun run;
    kit::RunResult r = run.Print(server);
    auto end = std::chrono::steady_clock::now().time_since_epoch();
    badcups::Stop(server);
    ASSERT_NE(server.signalledNs, 0);
    double after = std::chrono::duration<double>(end - std::chrono::nanoseconds(server.signalledNs)).count();
    std::printf("%d SIGTERM during a slow reply (%s): the run ended %.2f s after the first\n",
                c.signals, raw ? "raw" : "driver", after);
    EXPECT_LT(after, 3.0);
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
    EXPECT_FALSE(kit::Exists(run.dir + ErrorFile_a));
    EXPECT_EQ(kit::Entries(run.tmp), std::set<std::string>{});
  }
}

// The job's state in the server's answer to it: a job cancelled or
// aborted at once is a printer failure with its cause; one pending or
// already completed is printed.
TEST(CupsJobState, OnlyAJobCancelledOrAbortedAtOnceFails) {
  struct Case {
    int state;
    const char* errorFile;
    const char* err;
  } cases[] = {
      {3, "", ""},
      {9, "", ""},
      {7, "160 Printer not ready\r\n", "kalvento: queue q cancelled the job\n"},
      {8, "160 Printer not ready\r\n", "kalvento: queue q aborted the job\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("job-state " + std::to_string(c.state));
    badcups::Server server;
    server.fault = Fault::None;
    server.step = Step::Job;
    server.jobState = c.state;
    ASSERT_NO_FATAL_FAILURE(badcups::Start(server));
    PrintRun run;
    kit::RunResult r = run.Print(server);
    badcups::Stop(server);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(kit::ReadFile(run.dir + ErrorFile_a), c.errorFile);
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
