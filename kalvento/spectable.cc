/*
 * Builds the run's set-up in one pass: run-wide fields come from the first record, then each
 * record fills the slot of its own data table.
 */
#include "kalvento/spectable.h"

#include "kalvento/specfields.h"
#include "kalvento/specrecord.h"
#include "units/eng_vmt.h"

namespace spectable {

using eng_vmt::PX;

RunSpec ReadSpecTable(const Command& command, std::optional<PageKind>& kind, DateRec& first,
                      DateRec& last) {
  RunSpec spec;
  spec.command = command;
  specrecord::Spec s;
  specrecord::Open(command.PrivDir_a, s);
  PX(paradox::PXTblNRecs(s.table, spec.DataTables_i));
  // Checked before any record is read, since the table number indexes the per-table arrays.
  if (spec.DataTables_i > MaxTables) PX(TooManyTables);
  specrecord::ReadFirst(s);
  kind = specfields::ReadRun(s, spec, first, last);
  for (int t = 1; t <= spec.DataTables_i; ++t) {
    specfields::ReadTable(s, t, spec);
    if (t < spec.DataTables_i) specrecord::ReadNext(s);
  }
  specrecord::Close(s);
  return spec;
}

}  // namespace spectable
