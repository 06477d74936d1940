#include "kalvento/spectable.h"

#include "kalvento/eng_vmt.h"
#include "kalvento/runtables.h"
#include "kalvento/specfields.h"
#include "kalvento/specrecord.h"

namespace spectable {

using eng_vmt::PX;

RunSpec ReadSpecTable(const Command& command, std::optional<PageKind>& kind, DateRec& first,
                      DateRec& last) {
  RunSpec spec;
  spec.command = command;
  int record = 0;  // the record in the buffer, for a failure
  eng_vmt::Within(
      [&] {
        return eng_vmt::JoinPlaces(runtables::SpecPlace(command.PrivDir_a),
                                   eng_vmt::RecordPlace(record));
      },
      [&] {
        specrecord::Spec s;
        specrecord::Open(command.PrivDir_a, s);
        PX(paradox::PXTblNRecs(s.table, spec.DataTables_i));
        if (spec.DataTables_i > MaxTables) PX(TooManyTables);
        record = 1;
        specrecord::ReadFirst(s);
        kind = specfields::ReadRun(s, spec, first, last);
        for (int t = 1; t <= spec.DataTables_i; ++t) {
          specfields::ReadTable(s, t, spec);
          if (t == spec.DataTables_i) break;
          record = t + 1;
          specrecord::ReadNext(s);
        }
        specrecord::Close(s);
        record = 0;
      });
  return spec;
}

}  // namespace spectable
