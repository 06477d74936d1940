#include "delivery/port.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "tests/paradox/kit.h"

namespace {

using kit::WriteFile;

// The DOS names take the first printer that is a character device: in a
// device directory with lp1 and usb/lp0, usb/lp2 (links to /dev/null) and a
// regular file usb/lp1, LPT1 is usb/lp0, LPT2 lp1, LPT3 usb/lp2; PRN
// takes LPT1's device; none for a missing one.
TEST(PortPath, DosPrinterNamesAreTheFirstPrinterDevice) {
  std::string dev = kit::TempDir();
  ASSERT_EQ(mkdir((dev + "usb").c_str(), 0755), 0);
  for (const char* name : {"lp1", "usb/lp0", "usb/lp2"})
    ASSERT_EQ(symlink("/dev/null", (dev + name).c_str()), 0);
  WriteFile(dev + "usb/lp1", "not a printer");
  struct Case {
    const char* port;
    std::string path;
  } cases[] = {{"prn:", dev + "usb/lp0"}, {"LPT1", dev + "usb/lp0"}, {"lpt2:", dev + "lp1"},
               {"Lpt3", dev + "usb/lp2"}, {"LPT4", "LPT4"},          {"LPT0", "LPT0"},
               {"PRN::", "PRN::"},        {"./PRN", "./PRN"},        {"LPT1.txt", "LPT1.txt"},
               {"", ""},                  {"/tmp/out.prn", "/tmp/out.prn"},
               {"LPT1  ", dev + "usb/lp0"}, {"prn: ", dev + "usb/lp0"}, {" LPT1", " LPT1"}};
  for (const Case& c : cases) EXPECT_EQ(port::Path(c.port, dev), c.path) << c.port;
  std::string none = kit::TempDir();
  for (const char* port : {"PRN", "LPT1", "lpt2", "LPT3:", "LPT3 "})
    EXPECT_EQ(port::Path(port, none), "") << port;
}

TEST(PortMessage, FailureCodesOfAPrint) {
  struct Case {
    int code;
    const char* message;
  } cases[] = {{0, ""},
               {failure::DriveNotReady, "Drive not ready"},
               {failure::PrinterNotReady, "Printer not ready"},
               {failure::HardwareFailure, "Hardware failure"},
               {failure::DiskFull, "Printer error"},
               {failure::PathNotFound, "Printer error"},
               {failure::RangeCheck, "Printer error"}};
  for (const Case& c : cases) EXPECT_EQ(port::Message(c.code), c.message) << c.code;
}

}  // namespace
