// The kit's tables: made and dumped by the table tool's own code, in this
// process. Apart from the rest of the kit, so that tests of the layers
// without tables link no table library.
#include <gtest/gtest.h>

#include "paradox/px.h"
#include "tests/paradox/kit.h"
#include "tools/kvtable.h"

namespace kit {

namespace {

// The table layer for one kvtable call: started for it unless the test has
// started it already, and then stopped again.
struct EngineForCall {
  bool started = paradox::PXInit() == paradox::PXSUCCESS;
  ~EngineForCall() {
    if (started) paradox::PXExit();
  }
};

}  // namespace

void MakeTable(const std::string& path, const std::string& csv) {
  std::string csvPath = path + ".csv";
  WriteFile(csvPath, csv);
  EngineForCall engine;
  kvtable::Options options;
  options.force = true;
  ASSERT_EQ(kvtable::Make(path + ".db", csvPath, options), 0) << "kvtable make " << path;
}

std::string DumpTable(const std::string& path) {
  EngineForCall engine;
  kvtable::Options options;
  static const std::string dumps = TempDir();
  options.output = dumps + "dump.csv";
  EXPECT_EQ(kvtable::Dump(path + ".db", options), 0) << "kvtable dump " << path;
  return ReadFile(options.output);
}

}  // namespace kit
