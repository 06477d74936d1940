#include "kalvento/print.h"

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "kalvento/settings.h"
#include "tests/kit.h"
#include "units/eng_vmt.h"

namespace {

using kit::ReadFile;
using kit::WriteFile;

TEST(PortPath, DosPrinterNamesAreThePrinterDevices) {
  std::string lp0 = print::PortPath("PRN");
  EXPECT_TRUE(lp0 == "/dev/lp0" || lp0 == "/dev/usb/lp0") << lp0;
  std::string dev = lp0.substr(0, lp0.size() - 1);
  struct Case {
    const char* port;
    std::string path;
  } cases[] = {{"prn:", dev + "0"},  {"LPT1", dev + "0"},      {"lpt2:", dev + "1"},
               {"Lpt3", dev + "2"},  {"LPT4", "LPT4"},         {"LPT0", "LPT0"},
               {"PRN::", "PRN::"},   {"./PRN", "./PRN"},       {"LPT1.txt", "LPT1.txt"},
               {"", ""},             {"/tmp/out.prn", "/tmp/out.prn"}};
  for (const Case& c : cases) EXPECT_EQ(print::PortPath(c.port), c.path) << c.port;
}

TEST(PortMessage, PlatformErrorsOfAPortWrite) {
  struct Case {
    int err;
    bool device;
    const char* message;
  } cases[] = {{ENXIO, true, "Drive not ready"},    {ENODEV, true, "Drive not ready"},
               {ENXIO, false, "Drive not ready"},   {ENOSPC, true, "Printer not ready"},
               {EPIPE, true, "Printer not ready"},  {EIO, true, "Hardware failure"},
               {ENOSPC, false, "Printer error"},    {EFBIG, false, "Printer error"}};
  for (const Case& c : cases)
    EXPECT_EQ(print::PortMessage(c.err, c.device), c.message) << c.err << " " << c.device;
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
      {std::string(300, 'w') + "\r\nz\r\n", std::string(255, 'w') + "\r\nz\r\n"},
  };
  std::string port = dir_ + "port.prn";
  SetPort(port);
  for (const Case& c : cases) {
    WriteFile(dir_ + PrintFile_a, c.print);
    WriteFile(port, "old text");
    EXPECT_EQ(print::PrintFile(true), "");
    EXPECT_EQ(ReadFile(port), c.port);
  }
}

// A failed write ends the copy with its message; the next print reads the
// port anew and starts again from the first line.
TEST_F(PrintFileTest, FailedWriteGivesItsMessageAndTheNextPrintStartsOver) {
  WriteFile(dir_ + PrintFile_a, "one\r\ntwo\r\n");
  SetPort("/dev/full");
  EXPECT_EQ(print::PrintFile(true), "Printer not ready");
  std::string port = dir_ + "port.prn";
  SetPort(port);
  EXPECT_EQ(print::PrintFile(true), "");
  EXPECT_EQ(ReadFile(port), "one\r\ntwo\r\n");
}

TEST_F(PrintFileTest, WithoutReportingAFailedWriteEndsTheRun) {
  WriteFile(dir_ + PrintFile_a, "one\r\n");
  SetPort("/dev/full");
  EXPECT_EQ(kit::FailureOf([] { print::PrintFile(false); }), eng_vmt::PrinterNotReady);
}

TEST_F(PrintFileTest, MissingPrintFileOrPortDirectoryEndsTheRun) {
  SetPort(dir_ + "port.prn");
  EXPECT_THROW(print::PrintFile(true), eng_vmt::Failure);
  WriteFile(dir_ + PrintFile_a, "one\r\n");
  SetPort(dir_ + "no/such/dir/port.prn");
  EXPECT_THROW(print::PrintFile(true), eng_vmt::Failure);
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
