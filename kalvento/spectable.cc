#include "kalvento/spectable.h"

#include "kalvento/eng_vmt.h"
#include "kalvento/runfiles.h"
#include "kalvento/runstate.h"
#include "kalvento/runtables.h"
#include "kalvento/settings.h"
#include "kalvento/specfields.h"
#include "kalvento/specrecord.h"

namespace spectable {

using eng_vmt::PX;

void ReadSpecTable(std::optional<PageKind>& kind, DateRec& first, DateRec& last) {
  using namespace settings;
  runstate::Overflow_r.number = 0;
  int record = 0;  // the record in the buffer, for a failure
  eng_vmt::Within(
      [&] { return eng_vmt::JoinPlaces(runtables::SpecPlace(), eng_vmt::RecordPlace(record)); },
      [&] {
        specrecord::Spec s;
        specrecord::Open(s);
        PX(paradox::PXTblNRecs(s.table, DataTables_i));
        if (DataTables_i > MaxTables) PX(TooManyTables);
        record = 1;
        specrecord::ReadFirst(s);
        kind = specfields::ReadRun(s, first, last);
        for (int t = 1; t <= DataTables_i; ++t) {
          specfields::ReadTable(s, t);
          if (t == DataTables_i) break;
          record = t + 1;
          specrecord::ReadNext(s);
        }
        specrecord::Close(s);
        record = 0;
      });
}

void Initialize(std::optional<PageKind>& kind, DateRec& first, DateRec& last, bool& fit) {
  ReadSpecTable(kind, first, last);
  fit = kind == PageKind::Monthly;
  runfiles::OpenRunFiles(first, last);
}

}  // namespace spectable
