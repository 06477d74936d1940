#include "base/failure.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

// The failure code that `f` ends the run with, or -1 when it returns.
template <typename F>
int FailureOf(F f) {
  try {
    f();
  } catch (const failure::Failure& e) {
    return e.code;
  }
  return -1;
}

TEST(RuntimeErrorText, OwnMessagesOnly) {
  EXPECT_EQ(failure::RuntimeErrorText(101), "Disk full");
  EXPECT_EQ(failure::RuntimeErrorText(159), "Sector not found");
  EXPECT_EQ(failure::RuntimeErrorText(160), "Printer not ready");
  EXPECT_EQ(failure::RuntimeErrorText(201), "Range check");
  EXPECT_EQ(failure::RuntimeErrorText(2), "");
  EXPECT_EQ(failure::RuntimeErrorText(0), "");
}

// Every platform error a file or device call meets gets the failure code
// of its kind; codes with a message are reported in the error file, the
// others end the process with the code as its status.
TEST(IoCode, EachPlatformErrorGetsTheCodeOfItsKind) {
  using failure::Io;
  struct Case {
    int err;
    Io call;
    bool device;
    int code;
  } cases[] = {
      // Opening an existing name.
      {ENOENT, Io::Open, false, 2},
      {ENOTDIR, Io::Open, false, 3},
      {ELOOP, Io::Open, false, 3},
      {ENAMETOOLONG, Io::Open, false, 3},
      {EMFILE, Io::Open, false, 4},
      {ENFILE, Io::Open, false, 4},
      {EACCES, Io::Open, false, 5},
      {EPERM, Io::Open, false, 5},
      {EISDIR, Io::Open, false, 5},
      {EROFS, Io::Open, false, 150},
      {ENXIO, Io::Open, false, 152},
      {ENODEV, Io::Open, false, 152},
      {EBUSY, Io::Open, false, 5},
      // Creating: a missing directory is a path not found.
      {ENOENT, Io::Create, false, 3},
      {ELOOP, Io::Create, false, 3},
      {ENAMETOOLONG, Io::Create, false, 3},
      {EMFILE, Io::Create, false, 4},
      {EACCES, Io::Create, false, 5},
      {EISDIR, Io::Create, false, 5},
      {EROFS, Io::Create, false, 150},
      {ENOSPC, Io::Create, false, 101},
      {EIO, Io::Create, false, 162},
      {ENOMEM, Io::Create, false, 203},
      // Reading and writing an open disk file.
      {EIO, Io::Read, false, 100},
      {EISDIR, Io::Read, false, 100},
      {ENOSPC, Io::Write, false, 101},
      {EDQUOT, Io::Write, false, 101},
      {EFBIG, Io::Write, false, 101},
      {EIO, Io::Write, false, 101},
      {EROFS, Io::Write, false, 150},
      {EBADF, Io::Write, false, 101},
      // A character device.
      {ENXIO, Io::Write, true, 152},
      {ENODEV, Io::Write, true, 152},
      {ENOSPC, Io::Write, true, 160},
      {EBADF, Io::Write, true, 160},
      {EIO, Io::Write, true, 162},
      {EIO, Io::Read, true, 162},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure::IoCode(c.err, c.call, c.device), c.code)
        << strerror(c.err) << " call " << static_cast<int>(c.call) << " device " << c.device;
  }
}

TEST(Require, RangeAndDivisorRefusals) {
  EXPECT_EQ(FailureOf([] { failure::Require(true); }), -1);
  EXPECT_EQ(FailureOf([] { failure::Require(false); }), failure::RangeCheck);
  EXPECT_EQ(FailureOf([] { failure::RequireIn(1, 1, 7); }), -1);
  EXPECT_EQ(FailureOf([] { failure::RequireIn(7, 1, 7); }), -1);
  EXPECT_EQ(FailureOf([] { failure::RequireIn(0, 1, 7); }), failure::RangeCheck);
  EXPECT_EQ(FailureOf([] { failure::RequireIn(8, 1, 7); }), failure::RangeCheck);
  EXPECT_EQ(FailureOf([] { failure::RequireDivisor(1); }), -1);
  EXPECT_EQ(FailureOf([] { failure::RequireDivisor(0); }), failure::DivisionByZero);
  EXPECT_EQ(FailureOf([] { failure::RequireDivisor(-1); }), failure::RangeCheck);
}

// A status carries its code and message to the one place that ends the run.
TEST(Fail, StatusKeepsItsMessage) {
  try {
    failure::Fail(failure::Status{failure::PrinterNotReady, "queue q not found"});
    FAIL() << "returned";
  } catch (const failure::Failure& f) {
    EXPECT_EQ(f.code, failure::PrinterNotReady);
    EXPECT_EQ(f.message, "queue q not found");
  }
}

}  // namespace
