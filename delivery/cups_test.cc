#include "delivery/cups.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "tests/cupsd.h"
#include "tests/kit.h"

namespace {

// A private scheduler with a raw queue "raw" whose device is a listener
// and a queue "pdf" with a driver that takes PDF.
struct CupsQueues : ::testing::Test {
  cupsd::Server server;
  cupsd::Listener printer;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(cupsd::Start(server));
    cupsd::UseInThisProcess(server);
    ASSERT_NO_FATAL_FAILURE(cupsd::Listen(printer));
    cupsd::AddRawQueue(server, "raw", printer.port);
    cupsd::AddPdfQueue(server, "pdf", server.dir + "out.pdf");
    cupsd::AddPdfQueue(server, "letter", server.dir + "letter.pdf", true);
  }
  void TearDown() override {
    cupsd::Stop(server);
    cupsd::Close(printer);
  }
};

TEST_F(CupsQueues, FindTellsRawQueuesFromQueuesWithADriver) {
  const std::string invalid = " is not a name CUPS can hold";
  struct Case {
    std::string name;
    int code;
    bool raw;
    std::string message;
  } cases[] = {
      {"raw", 0, true, ""},
      {"pdf", 0, false, ""},
      {"RAW", 0, true, ""},  // CUPS matches queue names in any case
      {"nosuch", failure::PrinterNotReady, false,
       "queue nosuch not found on " + server.socket},
      {"", failure::PrinterNotReady, false, "no default destination"},  // none yet
      {"raw pdf", failure::PrinterNotReady, false, "queue raw pdf" + invalid},
      {"../raw", failure::PrinterNotReady, false, "queue ../raw" + invalid},
      {"raw#1", failure::PrinterNotReady, false, "queue raw#1" + invalid},
      {"r\x84w", failure::PrinterNotReady, false, "queue r\x84w" + invalid},
      {std::string(128, 'r'), failure::PrinterNotReady, false,
       "queue " + std::string(128, 'r') + invalid},
  };
  for (const Case& c : cases) {
    cups::Queue q;
    failure::Status found = cups::Find(c.name, q);
    EXPECT_EQ(found.code, c.code) << c.name;
    EXPECT_EQ(found.message, c.message) << c.name;
    EXPECT_EQ(q.raw, c.raw) << c.name;
  }
  cupsd::Client(server, {"/usr/sbin/lpadmin", "-d", "pdf"});
  cups::Queue q;
  EXPECT_EQ(cups::Find("", q).code, 0);
  EXPECT_EQ(q.name, "pdf");
  EXPECT_FALSE(q.raw);
}

// Every byte value, a line longer than 255 characters and a form feed:
// a raw queue passes them to the device as they are, in one job titled
// "Kalvento calendar". An empty file makes no job.
TEST_F(CupsQueues, RawJobReachesTheDeviceByteForByte) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  bytes += std::string(300, 'w') + "\r\n\f\x1B" "E";
  std::string path = server.dir + "print.sc";
  kit::WriteFile(path, bytes);
  kit::WriteFile(server.dir + "empty.sc", "");
  cups::Queue q;
  ASSERT_EQ(cups::Find("raw", q).code, 0);
  EXPECT_EQ(cups::Send(q, server.dir + "empty.sc", false).code, 0);  // no job
  EXPECT_EQ(cups::Send(q, path, false).code, 0);
  EXPECT_EQ(cupsd::Next(printer), bytes);
  // The scheduler's page log names the job.
  EXPECT_TRUE(cupsd::WaitForJobs(server));
  EXPECT_NE(kit::ReadFile(server.dir + "page_log").find(" Kalvento calendar "), std::string::npos);
}

TEST_F(CupsQueues, RefusedJobsMissingFilesAndAStoppedServer) {
  std::string path = server.dir + "print.sc";
  kit::WriteFile(path, "line\r\n");
  cups::Queue q;
  ASSERT_EQ(cups::Find("raw", q).code, 0);
  failure::Status sent = cups::Send(q, server.dir + "missing.sc", false);
  EXPECT_EQ(sent.code, failure::FileNotFound);
  EXPECT_EQ(sent.message, "cannot read " + server.dir + "missing.sc: No such file or directory");
  // A queue that rejects jobs: found no more, and a job for it refused;
  // a printer failure either way, never a file code.
  cupsd::Client(server, {"/usr/sbin/cupsreject", "raw"});
  cups::Queue rejecting;
  failure::Status found = cups::Find("raw", rejecting);
  EXPECT_EQ(found.code, failure::PrinterNotReady);
  EXPECT_EQ(found.message, "queue raw is not accepting jobs");
  sent = cups::Send(q, path, false);
  EXPECT_EQ(sent.code, failure::PrinterNotReady);
  EXPECT_EQ(sent.message, "queue raw is not accepting jobs");
  cupsd::Client(server, {"/usr/sbin/cupsaccept", "raw"});
  cupsd::Client(server, {"/usr/sbin/lpadmin", "-x", "raw"});
  sent = cups::Send(q, path, false);  // gone meanwhile
  EXPECT_EQ(sent.code, failure::PrinterNotReady);
  EXPECT_EQ(sent.message, "queue raw not found on " + server.socket);
  cupsd::Stop(server);
  cups::Queue gone;
  found = cups::Find("pdf", gone);
  EXPECT_EQ(found.code, failure::PrinterNotReady);
  EXPECT_EQ(found.message, "server " + server.socket + " does not answer");
  sent = cups::Send(q, path, false);
  EXPECT_EQ(sent.code, failure::PrinterNotReady);
  EXPECT_EQ(sent.message, "server " + server.socket + " does not answer");
}

// A queue's own paper comes from its default media: US Letter for the
// Letter queue, A4 for the A4 one, none for a raw queue.
TEST_F(CupsQueues, FindReadsTheQueuesPaper) {
  struct Case {
    const char* name;
    double width, height;
  } cases[] = {{"letter", 612, 792}, {"pdf", 595.28, 841.89}, {"raw", 0, 0}};
  for (const Case& c : cases) {
    cups::Queue q;
    ASSERT_EQ(cups::Find(c.name, q).code, 0) << c.name;
    EXPECT_NEAR(q.paperWidth, c.width, 0.01) << c.name;
    EXPECT_NEAR(q.paperHeight, c.height, 0.01) << c.name;
  }
}

// A server that takes the connection and never answers: the look-up gives
// up after its timeout instead of waiting for good.
TEST(CupsServer, SilentServerIsNotReady) {
  cupsd::Listener silent;
  silent.answer = false;
  ASSERT_NO_FATAL_FAILURE(cupsd::Listen(silent));
  setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(silent.port)).c_str(), 1);
  cups::Queue q;
  EXPECT_EQ(cups::Find("raw", q).code, failure::PrinterNotReady);
  cupsd::Close(silent);
}

}  // namespace
