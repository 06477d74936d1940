#include "kalvento/spectable.h"

#include "kalvento/runfiles.h"
#include "kalvento/runstate.h"
#include "kalvento/settings.h"
#include "kalvento/specfields.h"
#include "kalvento/specrecord.h"
#include "units/eng_vmt.h"

namespace spectable {

using eng_vmt::PX;

void ReadSpecTable(std::optional<PageKind>& kind, DateRec& first, DateRec& last) {
  using namespace settings;
  runstate::Overflow_r.number = 0;
  specrecord::Spec s;
  specrecord::Open(s);
  PX(paradox::PXTblNRecs(s.table, DataTables_i));
  if (DataTables_i > MaxTables) PX(TooManyTables);
  specrecord::ReadFirst(s);
  kind = specfields::ReadRun(s, first, last);
  for (int t = 1; t <= DataTables_i; ++t) {
    specfields::ReadTable(s, t);
    if (t < DataTables_i) specrecord::ReadNext(s);
  }
  specrecord::Close(s);
}

void Initialize(std::optional<PageKind>& kind, DateRec& first, DateRec& last) {
  ReadSpecTable(kind, first, last);
  runfiles::OpenRunFiles(first, last);
}

}  // namespace spectable
