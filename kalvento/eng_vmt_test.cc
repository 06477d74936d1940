/*
 * Checks which text an engine code gets, and that PX clears the message on success and throws on
 * failure.
 */
#include "kalvento/eng_vmt.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "tests/units/kit.h"

namespace {

using kit::FailureOf;

// The codes 199, 200, 250 and 251 pin both ends of the internal-error range.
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

TEST(PX, ZeroPassesAndClearsMessage) {
  // Planted so that the clearing shows even if the message was empty before.
  eng_vmt::PxErrMsg_a = "old";
  eng_vmt::PX(0);
  EXPECT_EQ(eng_vmt::PxErrMsg_a, "");
}

TEST(PX, NonZeroEndsTheRunWithTheEngineMessage) {
  // The 0 expected is the code PX throws for an engine failure, not success; the message tells
  // which one.
  EXPECT_EQ(FailureOf([] { eng_vmt::PX(120); }), 0);
  EXPECT_EQ(eng_vmt::PxErrMsg_a, "Table was not found");
}

}  // namespace
