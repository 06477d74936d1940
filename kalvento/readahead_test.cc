#include "kalvento/readahead.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/failure.h"
#include "kalvento/eng_vmt.h"
#include "kalvento/runfiles.h"
#include "tests/kit.h"

namespace {

// A day's entries as text, table, record and text, to compare readings by.
std::vector<std::string> Describe(const std::vector<walk::Entry>& entries, size_t n) {
  std::vector<std::string> out;
  for (size_t i = 0; i < n; ++i)
    out.push_back(std::to_string(entries[i].table) + ":" + std::to_string(entries[i].record) + " " +
                  entries[i].text);
  return out;
}

// How a reading of the plan went: each day's entries, and the failure that
// ended it (code, message, engine message; code -1: none) and on which day.
struct Reading {
  std::vector<std::vector<std::string>> days;
  int code = -1;
  std::string message, engineMessage;
  size_t failedOn = 0;
};

class ReadAheadTest : public kit::RunTest {
 protected:
  ReadAheadTest() : RunTest({.engine = true, .cell1 = true}) {}

  // Opens the tables of `csv` (table 1 first), then cuts the file of table
  // `cut` (0: none) to its first `keep` bytes, as another process might.
  void Open(const std::vector<std::string>& csv, int16_t cut = 0, uintmax_t keep = 0) {
    if (spec_.DataTables_i > 0) runfiles::CloseInputs(spec_, tables_);
    Restart();
    for (size_t t = 0; t < csv.size(); ++t)
      OpenDataTable(static_cast<int16_t>(t + 1), "d" + std::to_string(t + 3), csv[t]);
    if (cut != 0) std::filesystem::resize_file(dir_ + "d" + std::to_string(cut + 2) + ".db", keep);
  }

  // The plan read by `take(date, entries)` (which returns the count), day
  // by day, until the first failure.
  template <typename Take>
  static Reading Read(const std::vector<DateRec>& plan, Take take) {
    Reading r;
    std::vector<walk::Entry> entries;
    for (size_t i = 0; i < plan.size(); ++i) {
      try {
        r.days.push_back(Describe(entries, take(plan[i], entries)));
      } catch (const failure::Failure& f) {
        r.code = f.code;
        r.message = f.message;
        r.engineMessage = eng_vmt::PxErrMsg_a;
        r.failedOn = i;
        break;
      }
    }
    return r;
  }

  // The plan read table by table in this thread.
  Reading InTurn(const std::vector<DateRec>& plan) {
    std::vector<std::string> room;
    return Read(plan, [&](const DateRec& date, std::vector<walk::Entry>& entries) {
      size_t n = 0;
      for (int16_t t = 1; t <= spec_.DataTables_i; ++t)
        n = readahead::ReadTableDay(spec_, tables_, date, t, entries, n, room);
      return n;
    });
  }

  // The plan read ahead by the tables' threads.
  Reading Ahead(const std::vector<DateRec>& plan) {
    std::vector<std::string> room;
    readahead::Reader ahead = readahead::Start(spec_, tables_, plan);
    return Read(plan, [&](const DateRec& date, std::vector<walk::Entry>& entries) {
      return readahead::Take(*ahead, date, entries, 0, room);
    });
  }
};

// Every day of 1994 from `first` on, `step` days apart.
std::vector<DateRec> Days(int16_t first = 1, int16_t step = 1) {
  std::vector<DateRec> days;
  const int16_t lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int n = 0;
  for (int16_t m = 1; m <= 12; ++m)
    for (int16_t d = 1; d <= lengths[m - 1]; ++d, ++n)
      if (n + 1 >= first && (n + 1 - first) % step == 0) days.push_back(DateRec{m, d, 1994});
  return days;
}

// `count` records of 1994 in date order, a few a day, with a blank date
// now and then; each text names its record.
std::string Records(int count, int perDay) {
  std::string csv = "Date:D,Text:A20\n";
  const std::vector<DateRec> days = Days();
  for (int i = 0; i < count; ++i) {
    const DateRec& d = days[static_cast<size_t>(i / perDay) % days.size()];
    if (i % 97 == 5) {
      csv += ",blank " + std::to_string(i) + "\n";
      continue;
    }
    csv += "1994-" + std::to_string(d.month / 10) + std::to_string(d.month % 10) + "-" +
           std::to_string(d.day / 10) + std::to_string(d.day % 10) + ",rec " + std::to_string(i) +
           "\n";
  }
  return csv;
}

// The tables read ahead give every day of the plan the entries that
// reading them in turn gives: tables in order and out of it, days with no
// entry, days skipped (their records passed over), tables used up early.
TEST_F(ReadAheadTest, TakesWhatReadingInTurnReads) {
  const std::vector<std::string> tables = {
      Records(1200, 3),
      "Date:D,Text:A20\n1994-03-02,later\n1994-01-05,first\n1994-01-05,second\n",
      Records(400, 1),
  };
  for (const std::vector<DateRec>& plan : {Days(), Days(2, 3), Days(200)}) {
    Open(tables);
    const Reading ahead = Ahead(plan);
    Open(tables);
    const Reading inTurn = InTurn(plan);
    EXPECT_EQ(ahead.code, -1);
    EXPECT_EQ(ahead.days, inTurn.days);
    ASSERT_EQ(ahead.days.size(), plan.size());
  }
}

// A failure met on a thread (a table cut short under the run) is raised on
// the day the reading in turn meets it, with its cause and the engine's
// message, after every day before it was taken whole.
TEST_F(ReadAheadTest, AFailureIsRaisedOnTheDayReadingInTurnMeetsIt) {
  const std::vector<std::string> tables = {Records(6000, 20), Records(3000, 10)};
  for (int16_t cut : {1, 2}) {
    SCOPED_TRACE(cut);
    Open(tables, cut, 8192);
    const Reading ahead = Ahead(Days());
    Open(tables, cut, 8192);
    const Reading inTurn = InTurn(Days());
    ASSERT_NE(inTurn.code, -1) << "the cut table read whole";
    EXPECT_GT(inTurn.failedOn, 0u) << "no day before the cut";
    EXPECT_EQ(ahead.code, inTurn.code);
    EXPECT_EQ(ahead.message, inTurn.message);
    EXPECT_EQ(ahead.engineMessage, inTurn.engineMessage);
    EXPECT_FALSE(ahead.engineMessage.empty());
    EXPECT_EQ(ahead.failedOn, inTurn.failedOn);
    EXPECT_EQ(ahead.days, inTurn.days);
  }
}

// A reader dropped before its plan is taken stops its threads, whether
// they wait for room or still read; the tables are the run's again.
TEST_F(ReadAheadTest, StopsWhereverItsThreadsAre) {
  const std::vector<std::string> tables = {Records(6000, 20), Records(3000, 10)};
  for (size_t taken : {size_t{0}, size_t{1}, size_t{200}}) {
    SCOPED_TRACE(taken);
    Open(tables);
    const paradox::TableHandle table = tables_.DataTbl[1];
    {
      std::vector<std::string> room;
      std::vector<walk::Entry> entries;
      readahead::Reader ahead = readahead::Start(spec_, tables_, Days());
      for (size_t i = 0; i < taken; ++i) readahead::Take(*ahead, Days()[i], entries, 0, room);
    }
    EXPECT_EQ(tables_.DataTbl[1], table);
    EXPECT_GE(tables_.CurrDataRec_i[1], 1);
  }
}

}  // namespace
