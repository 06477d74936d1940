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
  }
  void TearDown() override {
    cupsd::Stop(server);
    cupsd::Close(printer);
  }
};

TEST_F(CupsQueues, FindTellsRawQueuesFromQueuesWithADriver) {
  struct Case {
    std::string name;
    int code;
    bool raw;
  } cases[] = {
      {"raw", 0, true},
      {"pdf", 0, false},
      {"RAW", 0, true},  // CUPS matches queue names in any case
      {"nosuch", failure::PrinterNotReady, false},
      {"", failure::PrinterNotReady, false},  // no default destination yet
      {"raw pdf", failure::PrinterNotReady, false},
      {"../raw", failure::PrinterNotReady, false},
      {"raw#1", failure::PrinterNotReady, false},
      {"r\x84w", failure::PrinterNotReady, false},
      {std::string(128, 'r'), failure::PrinterNotReady, false},
  };
  for (const Case& c : cases) {
    cups::Queue q;
    EXPECT_EQ(cups::Find(c.name, q).code, c.code) << c.name;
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
  EXPECT_EQ(cups::Send(q, server.dir + "missing.sc", false).code, failure::FileNotFound);
  cupsd::Client(server, {"/usr/sbin/cupsreject", "raw"});
  EXPECT_EQ(cups::Send(q, path, false).code, cups::JobRefused);
  cupsd::Client(server, {"/usr/sbin/cupsaccept", "raw"});
  cupsd::Client(server, {"/usr/sbin/lpadmin", "-x", "raw"});
  EXPECT_EQ(cups::Send(q, path, false).code, failure::PrinterNotReady);  // gone meanwhile
  cupsd::Stop(server);
  cups::Queue gone;
  EXPECT_EQ(cups::Find("pdf", gone).code, failure::PrinterNotReady);
  EXPECT_EQ(cups::Send(q, path, false).code, failure::PrinterNotReady);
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
