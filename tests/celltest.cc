/*
 * Gives tests real tables on disk in place of stubs. Settings, cell 1 and the overflow handle are
 * globals shared with the code under test, so SetUp has to run before a table is made or opened.
 * StartOverflow opens a fresh table, and ReadOverflow closes it and reads its file back.
 */
#include "tests/celltest.h"

#include <algorithm>

#include "kalvento/runfiles.h"
#include "kalvento/runstate.h"
#include "kalvento/settings.h"
#include "paradox/px.h"
#include "tests/testutil.h"
#include "units/eng_vmt.h"

namespace celltest {

using eng_vmt::PX;

void OverflowFixture::SetUp() {
  settings::Reset();
  eng_vmt::InitEngine("ascii");
  dir_ = testutil::TempDir();
  runstate::CellStatus[1].Date = Day1;
  runstate::CellStatus[1].Active = true;
}

void OverflowFixture::TearDown() { paradox::PXExit(); }

void OverflowFixture::StartOverflow(const std::string& name, const std::string& header) {
  // A handle of 0 means no overflow table is open; a second call in one test closes the earlier
  // table first.
  if (runstate::OverFlowTbl != 0) PX(paradox::PXTblClose(runstate::OverFlowTbl));
  // The counter lasts for the whole process, so repeated names still give different files.
  static int serial = 0;
  overflowPath_ = dir_ + name + std::to_string(++serial);
  testutil::MakeTable(overflowPath_, header + "\n");
  runfiles::OpenOverflow(overflowPath_);
  runstate::OverflowNo_i = 0;
}

std::vector<OverflowRecord> OverflowFixture::ReadOverflow() {
  PX(paradox::PXTblClose(runstate::OverFlowTbl));
  // Cleared so that a later StartOverflow does not close the same handle again.
  runstate::OverFlowTbl = 0;
  paradox::TableHandle table = 0;
  paradox::RecordHandle record = 0;
  PX(paradox::PXTblOpen(overflowPath_, table, 0, false));
  PX(paradox::PXRecBufOpen(table, record));
  int32_t count = 0;
  PX(paradox::PXTblNRecs(table, count));
  std::vector<OverflowRecord> result;
  for (int32_t i = 0; i < count; ++i) {
    PX(i == 0 ? paradox::PXRecFirst(table) : paradox::PXRecNext(table));
    PX(paradox::PXRecGet(table, record));
    OverflowRecord r;
    eng_vmt::GetDate("", 1, table, record, r.date);
    PX(paradox::PXGetShort(record, 2, r.no));
    PX(paradox::PXGetAlpha(record, 3, r.text));
    result.push_back(r);
  }
  PX(paradox::PXTblClose(table));
  return result;
}

void OverflowFixture::OpenDataTable(int16_t t, const std::string& name,
                                    const std::string& csv) {
  const std::string path = dir_ + name;
  const size_t header = csv.find('\n');
  // Commas in the header equal the columns after the date: "Date:D,Text:A40" gives 1. The CSV
  // needs a newline after its header.
  const size_t columns = std::count(csv.begin(), csv.begin() + header, ',');
  // A run needs a record in every data table: a table without one gets a
  // record of a day that no test shows.
  const bool empty = header + 1 >= csv.size();
  testutil::MakeTable(path, empty ? csv + "9999-12-31" + std::string(columns, ',') + "\n" : csv);
  // Every column after the date is shown.
  settings::Field2_a[t] = columns >= 2 ? "shown" : "";
  settings::Field3_a[t] = columns >= 3 ? "shown" : "";
  // Dates that the table's dates never widen; BeginDate_l and EndDate_l stay false.
  DateRec first{1, 1, 1}, last{12, 31, 9999};
  runfiles::OpenDataTable(t, path, first, last);
  // Keeps the highest table number: opening 2, then 1, leaves at least 2.
  if (settings::DataTables_i < t) settings::DataTables_i = t;
}

}  // namespace celltest
