// Test helpers of the cell content: a real overflow table to append to and
// read back, and real data tables opened as a calendar run opens them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kalvento/dates.h"

namespace celltest {

// The date that cell 1 of CellStatus holds in every test.
inline const DateRec Day1{1, 10, 1994};

// One record of the overflow table as read back.
struct OverflowRecord {
  DateRec date;
  int16_t no = 0;
  std::string text;
};

// Reset settings, a started engine, a temporary directory, cell 1 active
// on Day1; the engine is stopped afterwards.
class OverflowFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Creates an empty overflow table (by default date, short, A255) and
  // opens it as the run's overflow table; the running number starts at 0.
  void StartOverflow(const std::string& name,
                     const std::string& header = "Date:D,No:S,Text:A255");
  // Closes the overflow table and reads every record back from disk.
  std::vector<OverflowRecord> ReadOverflow();
  // Makes data table `t` from CSV text and opens it as a run does, every
  // column after the date shown.
  void OpenDataTable(int16_t t, const std::string& name, const std::string& csv);

  std::string dir_;
  std::string overflowPath_;
};

}  // namespace celltest
