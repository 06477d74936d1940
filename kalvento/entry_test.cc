#include "kalvento/entry.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "paradox/px.h"
#include "tests/kit.h"
#include "units/eng_vmt.h"

namespace {

// Whether the engine is started, asked of the engine itself: a start while
// it runs is refused as "already initialized".
bool EngineStarted() {
  if (paradox::PXInit() == paradox::PXERR_ALREADYINIT) return true;
  paradox::PXExit();
  return false;
}

// Other call types start the engine and stop it again, and do nothing else;
// "D" leaves the engine alone.
class EntryEngine : public kit::RunTest {};

TEST_F(EntryEngine, OtherCallTypesStartAndStopTheEngine) {
  for (std::string type : {"v", "", "X", "Delete"}) {
    SCOPED_TRACE("call type '" + type + "'");
    Restart();
    const std::string dir = kit::TempDir();
    const bool starts = type != "Delete";
    // Stopped again afterwards.
    ASSERT_FALSE(EngineStarted());
    entry::Run({type, dir, "Color", "ascii", ""});
    EXPECT_FALSE(EngineStarted());
    // Started by the call: an engine already running makes the start fail.
    ASSERT_EQ(paradox::PXInit(), 0);
    try {
      entry::Run({type, dir, "Color", "ascii", ""});
      EXPECT_FALSE(starts) << "the engine was not started";
      EXPECT_TRUE(EngineStarted()) << "D stopped the engine";
    } catch (const failure::Failure& f) {
      EXPECT_TRUE(starts);
      EXPECT_EQ(f.code, 0);
      EXPECT_EQ(eng_vmt::PxErrMsg_a, eng_vmt::EngineErrorText(paradox::PXERR_ALREADYINIT));
    }
    paradox::PXExit();
  }
}

}  // namespace
