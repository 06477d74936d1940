/*
 * Checks how eng_vmt turns error numbers into texts and failure codes, and how its guards refuse
 * bad values. The two mappings with many cases run as tables in a loop; the rest are direct calls.
 * Refusals are seen through FailureOf, which runs a callable and gives back a number: -1 where the
 * guard lets the value through, otherwise the failure code. PxErrMsg_a is shared state that
 * outlives a PX call, so the PX tests set it before the call or read it afterwards.
 */
#include "units/eng_vmt.h"

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "tests/units/kit.h"

namespace {

using kit::FailureOf;

// The numbered text covers 200 to 250 with both ends included, so 199 and 251 are the nearest
// codes that must fall through to the undefined text. 10 and 11 are separate codes that share one
// message.
TEST(EngineErrorText, TableAndRanges) {
  struct Case {
    int code;
    std::string text;
  } cases[] = {
      {0, "No error"},
      {10, "Sharing violation"},
      {11, "Sharing violation"},
      {120, "Table was not found"},
      {93, "Feature not available for tables older than Paradox 4.0"},
      {136, "Can't modify table opened on non-maintained secondary index"},
      {213, "Engine Internal error no: 213"},
      {200, "Engine Internal error no: 200"},
      {250, "Engine Internal error no: 250"},
      {199, "Undefined Engine errorcode"},
      {251, "Undefined Engine errorcode"},
      {-1, "Undefined Engine errorcode"},
  };
  // The code is streamed so that a failing row names itself; EXPECT_EQ lets the remaining rows
  // run.
  for (const auto& c : cases) EXPECT_EQ(eng_vmt::EngineErrorText(c.code), c.text) << c.code;
}

TEST(RuntimeErrorText, OwnMessagesOnly) {
  EXPECT_EQ(eng_vmt::RuntimeErrorText(101), "Disk full");
  EXPECT_EQ(eng_vmt::RuntimeErrorText(159), "Sector not found");
  EXPECT_EQ(eng_vmt::RuntimeErrorText(160), "Printer not ready");
  EXPECT_EQ(eng_vmt::RuntimeErrorText(201), "Range check");
  // 2 is also what IoCode gives when a name to be opened does not exist, so that failure is among
  // the codes without a message here.
  EXPECT_EQ(eng_vmt::RuntimeErrorText(2), "");
  EXPECT_EQ(eng_vmt::RuntimeErrorText(0), "");
}

// Every platform error a file or device call meets gets the failure code
// of its kind; codes with a message are reported in the error file, the
// others end the process with the code as its status.
TEST(IoCode, EachPlatformErrorGetsTheCodeOfItsKind) {
  using eng_vmt::Io;
  // The error alone does not decide the code. ENOENT gives 2 on Open but 3 on Create, and EIO
  // gives 100 on Read, 101 on Write and 162 on Create or on a device.
  struct Case {
    int err;
    Io call;
    // True for a character device: ENOSPC on Write is then 160, where a disk file gets 101.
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
    EXPECT_EQ(eng_vmt::IoCode(c.err, c.call, c.device), c.code)
        << strerror(c.err) << " call " << static_cast<int>(c.call) << " device " << c.device;
  }
}

TEST(Require, RangeAndDivisorRefusals) {
  EXPECT_EQ(FailureOf([] { eng_vmt::Require(true); }), -1);
  EXPECT_EQ(FailureOf([] { eng_vmt::Require(false); }), eng_vmt::RangeCheck);
  // Both bounds belong to the range: 1 and 7 pass, while 0 and 8 are refused.
  EXPECT_EQ(FailureOf([] { eng_vmt::RequireIn(1, 1, 7); }), -1);
  EXPECT_EQ(FailureOf([] { eng_vmt::RequireIn(7, 1, 7); }), -1);
  EXPECT_EQ(FailureOf([] { eng_vmt::RequireIn(0, 1, 7); }), eng_vmt::RangeCheck);
  EXPECT_EQ(FailureOf([] { eng_vmt::RequireIn(8, 1, 7); }), eng_vmt::RangeCheck);
  EXPECT_EQ(FailureOf([] { eng_vmt::RequireDivisor(1); }), -1);
  // The two bad divisors fail differently: 0 is a division by zero, -1 a range failure.
  EXPECT_EQ(FailureOf([] { eng_vmt::RequireDivisor(0); }), eng_vmt::DivisionByZero);
  EXPECT_EQ(FailureOf([] { eng_vmt::RequireDivisor(-1); }), eng_vmt::RangeCheck);
}

TEST(PX, ZeroPassesAndClearsMessage) {
  // A stale text is planted first, so the test fails if PX(0) leaves the message alone.
  eng_vmt::PxErrMsg_a = "old";
  eng_vmt::PX(0);
  EXPECT_EQ(eng_vmt::PxErrMsg_a, "");
}

TEST(PX, NonZeroEndsTheRunWithTheEngineMessage) {
  // The run ends with 0, neither the -1 of a call that passes nor the engine code 120. The cause
  // can therefore be read only from the message, which must still be there after the failure.
  EXPECT_EQ(FailureOf([] { eng_vmt::PX(120); }), 0);
  EXPECT_EQ(eng_vmt::PxErrMsg_a, "Table was not found");
}

TEST(DateComparisons, YearThenMonthThenDay) {
  // The fields are month, day, year. Each pair has a lesser field pointing the wrong way: a has a
  // higher day than b but an earlier month, and c has a higher month and an equal day to a but an
  // earlier year.
  DateRec a{1, 31, 1994}, b{2, 1, 1994}, c{12, 31, 1993};
  // The second argument is the one asked about: true means b is later than a.
  EXPECT_TRUE(eng_vmt::DateAfter(a, b));
  EXPECT_FALSE(eng_vmt::DateAfter(b, a));
  EXPECT_TRUE(eng_vmt::DateAfter(c, a));
  EXPECT_FALSE(eng_vmt::DateAfter(a, a));
  EXPECT_TRUE(eng_vmt::DateEqualAfter(a, a));
  EXPECT_TRUE(eng_vmt::DateEqual(a, a));
  EXPECT_FALSE(eng_vmt::DateEqual(a, b));
}

}  // namespace
