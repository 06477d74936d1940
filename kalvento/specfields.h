// The fields of the specification table read into typed values: the one
// place that names them, for the run and for a print, each with its own
// rule for a field that the table lacks.
#pragma once

#include <optional>
#include <string>

#include "delivery/delivery.h"
#include "kalvento/pagekind.h"
#include "kalvento/records.h"
#include "kalvento/runspec.h"
#include "kalvento/runtables.h"
#include "kalvento/specrecord.h"
#include "pdf/pdf.h"

namespace specfields {

// What a "Dest" text says: the destination when the text is exactly one of
// the three letters (none for any other text), and which address field
// the run reads by the text's first letter: "OutputFile" for "F...", "Port"
// for "P..." (none otherwise).
struct Dest {
  std::optional<Destination> exact;
  std::optional<Destination> address;
};
Dest ParseDest(const std::string& text);

// Reads the run-wide fields of the record in the buffer of `s` into `spec`,
// in the order the run reads them, and returns the calendar kind (none
// when no kind field holds the check mark) and the "BeginDate" and
// "EndDate" fields. Sets the printer control strings through
// printer::SelectPrinter. A field that is read and missing, or of another
// type, ends the run as every engine failure.
std::optional<PageKind> ReadRun(const specrecord::Spec& s, RunSpec& spec, DateRec& first,
                                DateRec& last);
// Reads the fields of data table `t` (1..MaxTables) from the record in the
// buffer of `s` into `spec`, by the same rule.
void ReadTable(const specrecord::Spec& s, int t, RunSpec& spec);

// What a print reads from the first record of the specification table:
// the "Port" field, for a PDF or a CUPS queue the page size, and the names
// of the run's tables, which the port must never be.
struct Print {
  delivery::Target target;
  pdf::PageSetup setup;
  runtables::Names tables;
};
// Opens the specification table of the private directory `privDir`, reads
// a print's fields from its first record and closes it. "Port", and for a PDF, a CUPS queue or an HTML page
// "PageLength" and "PageWidth", end the run when missing; a table-name field that is missing or of
// another type reads as blank, one data table a record (at most MaxTables).
Print ReadPrint(const std::string& privDir);

}  // namespace specfields
