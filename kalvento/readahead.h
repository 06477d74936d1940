// The data tables read ahead of the pages, side by side: a thread for each
// table reads its entries day by day, in the order the pages ask for them
// (the run's plan: its active days, page by page, box by box), formatted as
// the day boxes show them, and hands them over a day at a time through a
// ring of its own, while the page loop lays out and writes the days before.
//
// A table's entries depend only on the days asked of it, so they come out
// as if the tables were read in turn; a failure met on a thread (an engine
// failure, a signal noticed there) is raised by Take when the pages reach
// the day it was met on, as the loop reading in turn would have raised it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "kalvento/records.h"
#include "kalvento/runspec.h"
#include "kalvento/walk.h"
#include "units/daterec.h"

namespace readahead {

// Reads the entries of data table `t` of `tables` dated `date` into
// `entries` from index `n` on, each as retrieve::RetrieveData formats it,
// the texts of the entries already there reused and more room taken from
// `room`; returns the index after the last entry read. Entries past it are
// left as they are.
size_t ReadTableDay(const RunSpec& spec, RunTables& tables, const DateRec& date, int16_t t,
                    std::vector<walk::Entry>& entries, size_t n, std::vector<std::string>& room);

// The reading threads of a run and what they have read.
struct Ahead;
// Stops the threads of an Ahead and frees it.
struct Stop {
  void operator()(Ahead* ahead) const;
};
using Reader = std::unique_ptr<Ahead, Stop>;

// Starts a thread for each data table of `spec` that reads it for the
// days of `plan` (ascending, as the pages will ask for them). `spec` and
// `tables` must outlive the reader, and no other code may read the data
// tables until it is gone. None when the process may start no more
// threads: the tables are then read in turn.
Reader Start(const RunSpec& spec, RunTables& tables, std::vector<DateRec> plan);

// Moves the entries of every data table on `date`, the plan's next day,
// into `entries` from index `n` on, table by table, as ReadTableDay puts
// them there; returns the index after the last. Raises the failure that a
// thread met reading that day.
size_t Take(Ahead& ahead, const DateRec& date, std::vector<walk::Entry>& entries, size_t n,
            std::vector<std::string>& room);

}  // namespace readahead
