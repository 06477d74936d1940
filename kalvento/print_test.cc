#include "kalvento/print.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "delivery/port.h"
#include "tests/kit.h"

namespace {

using kit::ReadFile;
using kit::WriteFile;

// The browser's text of a print with its failures reported.
std::string PrintMessage(const Command& command) {
  return port::Message(print::PrintFile(command, true).code);
}

// A private directory with the specification table and the print file.
struct PrintFileTest : kit::RunTest {
  PrintFileTest() : RunTest({.privateDir = true, .engine = true}) {}
  void SetPort(const std::string& port) {
    kit::MakeTable(dir_ + Spec_t, kit::SpecTable().Set("Port", port).Csv());
  }
};

TEST_F(PrintFileTest, PortFileGetsEveryLineWithALineEnd) {
  std::string setup = "\x1B(s0p\x1B&l1O";
  struct Case {
    std::string print, port;
  } cases[] = {
      {"", ""},
      {setup, setup + "\r\n"},
      {setup + "a\r\n\r\nccc\r\n", setup + "a\r\n\r\nccc\r\n"},
      {"lf\nlast", "lf\r\nlast\r\n"},
      {setup + std::string(300, 'w') + "\r\nz\r\n", setup + std::string(300, 'w') + "\r\nz\r\n"},
      {"cr\r\r\nin\rside\nend\r", "cr\r\r\nin\rside\r\nend\r\n"},
  };
  std::string port = dir_ + "port.prn";
  SetPort(port);
  for (const Case& c : cases) {
    WriteFile(dir_ + PrintFile_a, c.print);
    WriteFile(port, "old text");
    EXPECT_EQ(PrintMessage(spec_.command), "");
    EXPECT_EQ(ReadFile(port), c.port);
  }
}

// A failed write ends the copy with its message; the next print reads the
// port anew and starts again from the first line.
TEST_F(PrintFileTest, FailedWriteGivesItsMessageAndTheNextPrintStartsOver) {
  WriteFile(dir_ + PrintFile_a, "one\r\ntwo\r\n");
  SetPort("/dev/full");
  EXPECT_EQ(PrintMessage(spec_.command), "Printer not ready");
  std::string port = dir_ + "port.prn";
  SetPort(port);
  EXPECT_EQ(PrintMessage(spec_.command), "");
  EXPECT_EQ(ReadFile(port), "one\r\ntwo\r\n");
}

TEST_F(PrintFileTest, WithoutReportingAFailedWriteEndsTheRun) {
  WriteFile(dir_ + PrintFile_a, "one\r\n");
  SetPort("/dev/full");
  EXPECT_EQ(kit::FailureOf([&] { print::PrintFile(spec_.command, false); }), failure::PrinterNotReady);
}

// A missing print file ends the run in both modes (file not found); a
// missing port directory is path not found, a message when reported; a
// port that is a link to a file not made yet makes that file.
TEST_F(PrintFileTest, MissingPrintFileOrPortDirectory) {
  SetPort(dir_ + "port.prn");
  for (bool report : {true, false})
    EXPECT_EQ(kit::FailureOf([&] { print::PrintFile(spec_.command, report); }), failure::FileNotFound);
  WriteFile(dir_ + PrintFile_a, "one\r\n");
  SetPort(dir_ + "no/such/dir/port.prn");
  EXPECT_EQ(kit::FailureOf([&] { print::PrintFile(spec_.command, false); }), failure::PathNotFound);
  EXPECT_EQ(PrintMessage(spec_.command), "Printer error");
  ASSERT_EQ(symlink((dir_ + "nothing").c_str(), (dir_ + "link").c_str()), 0);
  SetPort(dir_ + "link");
  EXPECT_EQ(PrintMessage(spec_.command), "");
  EXPECT_EQ(kit::ReadFile(dir_ + "nothing"), "one\r\n");
}

// Call type "P" through the built program: the port gets the print file;
// a failed write leaves the error file.
TEST(PrintCall, CopiesThePrintFileOrReportsThePrinter) {
  struct Case {
    std::string port, errorFile;
  } cases[] = {{"port.prn", ""}, {"/dev/full", "160 Printer not ready\r\n"}};
  for (const Case& c : cases) {
    std::string dir = kit::TempDir();
    std::string port = c.port[0] == '/' ? c.port : dir + c.port;
    kit::MakeTable(dir + Spec_t, kit::SpecTable().Set("Port", port).Csv());
    WriteFile(dir + PrintFile_a, "\x1B" "Eline 1\r\nline 2\r\n");
    kit::RunResult r = kit::Run({kit::KalventoBin(), "P", dir, "Color", "ascii", ""});
    EXPECT_EQ(r.status, 0) << r.err;
    if (c.errorFile.empty()) {
      EXPECT_FALSE(kit::Exists(dir + ErrorFile_a)) << ReadFile(dir + ErrorFile_a);
      EXPECT_EQ(ReadFile(port), "\x1B" "Eline 1\r\nline 2\r\n");
    } else {
      EXPECT_EQ(ReadFile(dir + ErrorFile_a), c.errorFile);
    }
  }
}

// Without a terminal the browser reads Esc at once: "V" and a screen run
// without "4" end by themselves; "V" without a calendar file fails to open
// it (file not found, 2, a failure without a message: no error file).
TEST(ViewCall, WithoutTerminalEndsAtOnce) {
  std::string dir = kit::TempDir();
  WriteFile(dir + TextFile_a, "a calendar\r\n");
  kit::RunResult r = kit::Run({kit::KalventoBin(), "V", dir, "Color", "x", ""}, "", 20);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(kit::Exists(dir + ErrorFile_a));

  std::string empty = kit::TempDir();
  r = kit::Run({kit::KalventoBin(), "V", empty, "Color", "x", ""}, "", 20);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "Runtime error 2\n");
  EXPECT_FALSE(kit::Exists(empty + ErrorFile_a));

  std::string run = kit::TempDir();
  kit::MakeRun(run, kit::SpecTable(), {"Date:D,Text:A20\n1994-01-05,Meeting\n"});
  r = kit::Calendar(run, "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(kit::Exists(run + ErrorFile_a));
  EXPECT_NE(ReadFile(run + TextFile_a).find("Meeting"), std::string::npos);
}

}  // namespace
