#include "tests/celltest.h"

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
  settings::CellStatus[1].Date = Day1;
  settings::CellStatus[1].Active = true;
}

void OverflowFixture::TearDown() { paradox::PXExit(); }

void OverflowFixture::StartOverflow(const std::string& name, const std::string& header) {
  if (settings::OverFlowTbl != 0) PX(paradox::PXTblClose(settings::OverFlowTbl));
  static int serial = 0;
  overflowPath_ = dir_ + name + std::to_string(++serial);
  testutil::MakeTable(overflowPath_, header + "\n");
  PX(paradox::PXTblOpen(overflowPath_, settings::OverFlowTbl, 0, false));
  PX(paradox::PXRecBufOpen(settings::OverFlowTbl, settings::OverFlowRec));
  settings::OverflowNo_i = 0;
}

std::vector<OverflowRecord> OverflowFixture::ReadOverflow() {
  PX(paradox::PXTblClose(settings::OverFlowTbl));
  settings::OverFlowTbl = 0;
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
  testutil::MakeTable(path, csv);
  paradox::TableHandle& table = settings::DataTbl[t];
  PX(paradox::PXTblOpen(path, table, 0, false));
  PX(paradox::PXRecBufOpen(table, settings::DataRec[t]));
  PX(paradox::PXTblNRecs(table, settings::TotalDataRecs_i[t]));
  settings::CurrDataRec_i[t] = 1;
  if (settings::TotalDataRecs_i[t] > 0) {
    PX(paradox::PXRecFirst(table));
    PX(paradox::PXRecGet(table, settings::DataRec[t]));
  }
  int fields = 0;
  PX(paradox::PXRecNFlds(table, fields));
  for (int f = 1; f <= 3 && f < fields; ++f) {
    PX(paradox::PXFldType(table, static_cast<paradox::FieldHandle>(f + 1),
                          settings::FormatData_r[t][f].FieldType_a));
  }
  if (settings::DataTables_i < t) settings::DataTables_i = t;
}

}  // namespace celltest
