#include "units/eng_vmt.h"

#include <cerrno>

#include <gtest/gtest.h>

#include "kalvento/settings.h"

namespace {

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
  for (const auto& c : cases) EXPECT_EQ(eng_vmt::EngineErrorText(c.code), c.text) << c.code;
}

TEST(RuntimeErrorText, OwnMessagesOnly) {
  EXPECT_EQ(eng_vmt::RuntimeErrorText(101), "Disk full");
  EXPECT_EQ(eng_vmt::RuntimeErrorText(159), "Sector not found");
  EXPECT_EQ(eng_vmt::RuntimeErrorText(160), "Printer not ready");
  EXPECT_EQ(eng_vmt::RuntimeErrorText(201), "Range check");
  EXPECT_EQ(eng_vmt::RuntimeErrorText(2), "");
  EXPECT_EQ(eng_vmt::RuntimeErrorText(0), "");
}

TEST(RuntimeCode, PlatformFailuresKeepDosNumbers) {
  struct Case {
    int err;
    bool device;
    int code;
  } cases[] = {
      {ENOENT, false, 2}, {ENOTDIR, false, 3}, {EACCES, false, 5}, {ENOSPC, false, 101},
      {EROFS, false, 150}, {ENXIO, true, 152}, {ENODEV, false, 152}, {EIO, true, 162},
      {EIO, false, 101}, {ENOMEM, false, 203}, {ENOSPC, true, 160},
  };
  for (const auto& c : cases) EXPECT_EQ(eng_vmt::RuntimeCode(c.err, c.device), c.code) << c.err;
}

TEST(PX, ZeroPassesAndClearsMessage) {
  settings::Reset();
  settings::PxErrMsg_a = "old";
  eng_vmt::PX(0);
  EXPECT_EQ(settings::PxErrMsg_a, "");
}

TEST(PX, NonZeroEndsTheRunWithTheEngineMessage) {
  settings::Reset();
  try {
    eng_vmt::PX(120);
    FAIL() << "PX returned";
  } catch (const eng_vmt::Failure& f) {
    EXPECT_EQ(f.code, 0);
    EXPECT_EQ(settings::PxErrMsg_a, "Table was not found");
  }
}

TEST(DateComparisons, YearThenMonthThenDay) {
  DateRec a{1, 31, 1994}, b{2, 1, 1994}, c{12, 31, 1993};
  EXPECT_TRUE(eng_vmt::DateAfter(a, b));
  EXPECT_FALSE(eng_vmt::DateAfter(b, a));
  EXPECT_TRUE(eng_vmt::DateAfter(c, a));
  EXPECT_FALSE(eng_vmt::DateAfter(a, a));
  EXPECT_TRUE(eng_vmt::DateEqualAfter(a, a));
  EXPECT_TRUE(eng_vmt::DateEqual(a, a));
  EXPECT_FALSE(eng_vmt::DateEqual(a, b));
}

}  // namespace
