// The tables, fixture and helpers of the program's tests.
#include "tests/kit.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "kalvento/endrun.h"
#include "kalvento/eng_vmt.h"
#include "base/temporaries.h"
#include "kalvento/runfiles.h"
#include "paradox/px.h"
#include "screen/fwrite.h"
#include "tools/codepage.h"
#include "tools/csv.h"
#include "units/outfile.h"

namespace kit {

namespace {

// The values of record 1 of the default specification table; the fields
// not named here are empty.
const std::map<std::string, std::string> Defaults = {
    {"Calendar-Month", "\xE2\x88\x9A"},  // the check mark, UTF-8
    {"Title", "Plan"},
    {"DateAlign", "Left"},
    {"Border", "Single"},
    {"Language", "English"},
    {"Input", "in"},
    {"Overflow", "xxovflow"},
    {"Dest", "S"},
    {"FirstDOW", "1"},
    {"DaysPerWeek", "7"},
    {"Margin Top", "0"},
    {"Margin Bottom", "0"},
    {"Margin Left", "0"},
    {"Margin Right", "0"},
    {"PageWidth", "80"},
    {"TitleWidth", "40"},
    {"PageLength", "66"},
    {"WeeksPerPage", "2"},
    {"ColsPerDay", "2"},
    {"BeginDate", "1994-01-01"},
    {"EndDate", "1994-01-31"},
    {"Digits", "5"},
    {"Decimals", "0"},
    {"Negative", "N"},
    {"USFormat", "Y"},
    {"AlignNum", "Left"},
    {"Indent", "0"},
};

// The tests of the program's parts run as the program does: a write to a
// pipe or connection whose reader has gone fails, a write past a file-size
// limit fails.
const bool WriteSignalsSet = [] {
  // The call hangs on the initialiser of a global, so no test or fixture has to make it; the
  // constant's value carries nothing.
  temporaries::SetWriteSignals(temporaries::BrokenPipe::Fails);
  return true;
}();

}  // namespace

// The cut at find + 1 keeps the line feed, which the SpecTable constructor takes off again. The
// example file has to hold a line feed: without one, npos + 1 wraps to 0 and the result is empty.
std::string SpecFieldsCsv() {
  const std::string text = ReadFile(SourceDir() + "/examples/xxxkvent.csv");
  return text.substr(0, text.find('\n') + 1);
}

// Splits the header at every comma, with no regard for quotes, and each field at its last colon,
// so a name may itself hold colons. Each field gets exactly one value, its default or an empty
// string; Csv and MakeRun rely on that when they read the first value.
SpecTable::SpecTable() {
  std::string header = SpecFieldsCsv();
  header.pop_back();
  for (size_t at = 0; at <= header.size();) {
    // The last field has no comma after it, so npos is capped to the header's size. For "A:D,B:S"
    // (7 characters) the commas are 3 and 7; `at` then becomes 8 and the loop ends.
    size_t comma = std::min(header.find(',', at), header.size());
    const std::string field = header.substr(at, comma - at);
    const size_t colon = field.rfind(':');
    const std::string name = field.substr(0, colon);
    auto value = Defaults.find(name);
    fields.push_back({name, field.substr(colon + 1), {value == Defaults.end() ? "" : value->second}});
    at = comma + 1;
  }
}

// Setting a later record does not raise `records`: call Records too, or Csv leaves the value out.
// An unknown name fails the test without stopping it, and the chain of calls goes on.
SpecTable& SpecTable::Set(const std::string& name, const std::string& value, int record) {
  for (auto& f : fields) {
    if (f.name != name) continue;
    // Records skipped over become empty strings that count as set. Setting only record 3 of a
    // field holding "80" gives "80", "", value, so Csv writes record 2 empty and does not repeat
    // "80".
    if (static_cast<int>(f.values.size()) < record) f.values.resize(record);
    f.values[record - 1] = value;
    return *this;
  }
  ADD_FAILURE() << "no field " << name;
  return *this;
}

// Unlike Set, this accepts a name that is not there; a later Set of an omitted field fails the
// test.
SpecTable& SpecTable::Omit(const std::string& name) {
  std::erase_if(fields, [&](const Field& f) { return f.name == name; });
  return *this;
}

SpecTable& SpecTable::Records(int n) {
  records = n;
  return *this;
}

std::string SpecTable::Csv() const {
  std::string csv;
  for (size_t i = 0; i < fields.size(); ++i) {
    csv += (i ? "," : "") + csv::Quote(fields[i].name + ":" + fields[i].type);
  }
  csv += "\n";
  for (int r = 0; r < records; ++r) {
    for (size_t i = 0; i < fields.size(); ++i) {
      const auto& v = fields[i].values;
      // Later records repeat the per-table fields of record 1 unless set.
      std::string value = r < static_cast<int>(v.size()) ? v[r] : "";
      // Only a record beyond the stored values falls back to record 1. With two records, an
      // untouched "PageWidth" is written as 80 twice, while one set to "" for record 2 stays empty
      // there.
      if (r > 0 && value.empty() && r >= static_cast<int>(v.size())) value = v[0];
      csv += (i ? "," : "") + csv::Quote(value);
    }
    csv += "\n";
  }
  return csv;
}

// The rows come in groups: weekdays, full months, short months, the MONTH/DAY row and the word
// between dates. "May" stands in both month groups, so the English word alone does not identify a
// row.
std::string EnglishLanguageCsv() {
  return "English:A20,Other:A20\n"
         "Sunday,So\nMonday,Mo\nTuesday,Tu\nWednesday,We\nThursday,Th\nFriday,Fr\nSaturday,Sa\n"
         "January,M1\nFebruary,M2\nMarch,M3\nApril,M4\nMay,M5\nJune,M6\nJuly,M7\n"
         "August,M8\nSeptember,M9\nOctober,M10\nNovember,M11\nDecember,M12\n"
         "Jan,m1\nFeb,m2\nMar,m3\nApr,m4\nMay,m5\nJun,m6\nJul,m7\nAug,m8\nSep,m9\nOct,m10\n"
         "Nov,m11\nDec,m12\nMONTH,DAY\nto,til\n";
}

std::string OverflowCsv() { return "Date:D,Number:S,Text:A255\n"; }

void MakeRun(const std::string& dir, const SpecTable& spec, const std::vector<std::string>& data) {
  // Works on a copy, so the caller can use one specification for several directories and have SDir
  // filled in afresh for each.
  SpecTable run = spec;
  for (auto& f : run.fields) {
    if (f.name == "SDir" && f.values[0].empty()) f.values[0] = dir;
  }
  MakeTable(dir + "xxxkvent", run.Csv());
  MakeTable(dir + "language", EnglishLanguageCsv());
  MakeTable(dir + "xxovflow", OverflowCsv());
  for (size_t t = 0; t < data.size(); ++t) {
    // Numbering starts at 3: data[0] becomes "in3", data[1] "in4".
    MakeTable(dir + "in" + std::to_string(t + 3), data[t]);
  }
}

void MakeBusyRun(const std::string& dir, const std::string& overflow) {
  static std::map<std::string, std::string> made;  // by `overflow`: the directory made
  // A reference into the map, so filling `from` below also records the directory for later calls.
  // An empty string means that nothing has been made yet for this `overflow`.
  std::string& from = made[overflow];
  if (from.empty()) {
    from = TempDir();
    SpecTable spec;
    spec.Set("BeginDate", "1994-01-01")
        .Set("EndDate", "1994-12-31")
        .Set("PageWidth", "132")
        .Set("Dest", "F")
        .Set("OutputFile", "out.txt");
    std::string data = "Date:D,Text:A60\n";
    for (int m = 1; m <= 12; ++m) {
      // Stopping at day 28 keeps every date valid in every month; 12 x 28 x 25 gives 8400 records.
      for (int d = 1; d <= 28; ++d) {
        char date[16];
        std::snprintf(date, sizeof date, "1994-%02d-%02d", m, d);
        for (int k = 1; k <= 25; ++k)
          data += std::string(date) + ",entry " + std::to_string(k) + " of the day " + date + "\n";
      }
    }
    MakeRun(from, spec, {data});
    // Replaces the empty overflow table that MakeRun has just made; the rows must fit its columns
    // of date, number and text.
    if (!overflow.empty()) MakeTable(from + "xxovflow", OverflowCsv() + overflow);
  }
  // The tables are copied byte for byte, so the specification in `dir` still names the first
  // directory in SDir, where MakeRun filled it in.
  for (const char* t : {"xxxkvent.db", "language.db", "xxovflow.db", "in3.db"})
    WriteFile(dir + t, ReadFile(from + t));
}

std::string KalventoBin() { return KALVENTO_BIN; }

RunResult Calendar(const std::string& dir, const std::string& runArgument,
                   const std::string& monitor) {
  return Run({KalventoBin(), "C", dir, monitor, "ascii", runArgument}, dir);
}

std::string CsvField(const std::string& text) { return csv::Quote(text); }

std::string Cp437(const std::string& utf8) {
  std::string out, error;
  // The failure does not end the test; the caller still gets whatever `out` holds.
  if (!codepage::FromUtf8(utf8, out, error)) ADD_FAILURE() << error;
  return out;
}

void SetEnglishNames(RunSpec& spec) {
  // The run's arrays count from 1 and the name lists from 0: DOW[1] is "Sunday", MOY_r[9]
  // "September" and MON_r[9] "Sep". Element 0 is left as it was.
  for (int i = 1; i <= 7; ++i) spec.DOW[i] = EnglishDays[i - 1];
  for (int i = 1; i <= 12; ++i) {
    spec.MOY_r[i] = EnglishMonths[i - 1];
    spec.MON_r[i] = std::string(EnglishMonths[i - 1]).substr(0, 3);
  }
  spec.DateOrder_a = "MDY";
  spec.To_a = " to ";
}

void OpenOutputs(CalendarFiles& files, const std::string& dir) {
  const char* names[] = {"plain", "print", "dest"};
  OutFile* each[] = {&files.Calendar_f, &files.CalendarP_f, &files.Calendar2_f};
  for (int i = 0; i < 3; ++i) {
    *each[i] = OutFile{};
    // Nothing is put between the two, so `dir` must end in '/'.
    each[i]->Name = dir + names[i];
    outfile::Create(*each[i]);
  }
}

void CloseOutputs(CalendarFiles& files) {
  outfile::Close(files.Calendar_f);
  outfile::Close(files.CalendarP_f);
  outfile::Close(files.Calendar2_f);
}

void RunTest::SetUp() {
  spec_ = RunSpec{};
  tables_ = RunTables{};
  std::ranges::fill(cells_, CellRec{});
  dir_ = TempDir();
  TakeSteps(true);
}

void RunTest::TearDown() {
  if (steps_.outputs) CloseOutputs(tables_.files);
  paradox::PXExit();
}

void RunTest::Restart() {
  // Must come before the reset of tables_, which would wipe the file records that the closing
  // needs. The directory dir_ stays, with the files of earlier cases in it.
  if (steps_.outputs) CloseOutputs(tables_.files);
  spec_ = RunSpec{};
  tables_ = RunTables{};
  std::ranges::fill(cells_, CellRec{});
  TakeSteps(false);
}

void RunTest::TakeSteps(bool engine) {
  if (steps_.privateDir) {
    spec_.command.PrivDir_a = dir_;
    endrun::SetErrorDir(dir_);
  }
  // Restart passes false because the engine started by SetUp is still running; only TearDown stops
  // it.
  if (steps_.engine && engine) eng_vmt::InitEngine("ascii");
  if (steps_.englishNames) SetEnglishNames(spec_);
  if (steps_.outputs) OpenOutputs(tables_.files, dir_);
  if (steps_.cell1) {
    cells_[1].Date = Day1;
    cells_[1].Active = true;
  }
  if (steps_.screen) fw::Reset();
}

void RunTest::StartOverflow(const std::string& name, const std::string& header) {
  // A handle of 0 means that no overflow table is open.
  if (tables_.Overflow_r.table != 0) eng_vmt::PX(paradox::PXTblClose(tables_.Overflow_r.table));
  static int serial = 0;
  // The counter runs on through all tests of the process, so calling twice with one name gives two
  // paths, such as "ov1" and "ov2", and a table never lands on an earlier one.
  overflowPath_ = dir_ + name + std::to_string(++serial);
  MakeTable(overflowPath_, header + "\n");
  runfiles::OpenOverflow(tables_, overflowPath_);
  tables_.Overflow_r.number = 0;
}

// Needs a StartOverflow before it, and another one before anything more is appended, since the
// run's table is closed afterwards. Fields are read by position, so the header given there must
// have a date, a short and a text, in that order.
std::vector<OverflowRecord> RunTest::ReadOverflow() {
  eng_vmt::PX(paradox::PXTblClose(tables_.Overflow_r.table));
  // Keeps the next StartOverflow from closing the same handle again.
  tables_.Overflow_r.table = 0;
  paradox::TableHandle table = 0;
  paradox::RecordHandle record = 0;
  eng_vmt::PX(paradox::PXTblOpen(overflowPath_, table, 0, false));
  eng_vmt::PX(paradox::PXRecBufOpen(table, record));
  int32_t count = 0;
  eng_vmt::PX(paradox::PXTblNRecs(table, count));
  std::vector<OverflowRecord> result;
  for (int32_t i = 0; i < count; ++i) {
    // An empty table never gets here, as the loop runs `count` times.
    eng_vmt::PX(i == 0 ? paradox::PXRecFirst(table) : paradox::PXRecNext(table));
    eng_vmt::PX(paradox::PXRecGet(table, record));
    OverflowRecord r;
    eng_vmt::GetDate("", 1, table, record, r.date);
    eng_vmt::PX(paradox::PXGetShort(record, 2, r.no));
    eng_vmt::PX(paradox::PXGetAlpha(record, 3, r.text));
    result.push_back(r);
  }
  eng_vmt::PX(paradox::PXTblClose(table));
  return result;
}

void RunTest::OpenDataTable(int16_t t, const std::string& name,
                                    const std::string& csv) {
  const std::string path = dir_ + name;
  const size_t header = csv.find('\n');
  // Counts the commas of the header line, which is the number of columns after the date; the text
  // must therefore hold a line feed.
  const size_t columns = std::count(csv.begin(), csv.begin() + header, ',');
  // A run needs a record in every data table: a table without one gets a
  // record of a day that no test shows.
  const bool empty = header + 1 >= csv.size();
  // "Date:D,Text:A60\n" has its line feed at 15 and a size of 16, so it counts as empty and gets
  // the row "9999-12-31,", with one comma for its one further column.
  MakeTable(path, empty ? csv + "9999-12-31" + std::string(columns, ',') + "\n" : csv);
  // Every column after the date is shown.
  spec_.Field2_a[t] = columns >= 2 ? "shown" : "";
  spec_.Field3_a[t] = columns >= 3 ? "shown" : "";
  // Dates that the table's dates never widen; BeginDate_l and EndDate_l stay false.
  DateRec first{1, 1, 1}, last{12, 31, 9999};
  runfiles::OpenDataTable(spec_, tables_, t, path, first, last);
  // Keeps the highest number opened, so tables may be opened in any order.
  if (spec_.DataTables_i < t) spec_.DataTables_i = t;
}

void RunTest::OpenHolidays(const std::string& csv) {
  MakeTable(dir_ + "hol", csv);
  runfiles::OpenHolidays(spec_, tables_, dir_ + "hol");
  spec_.Holiday_l = true;
}

// Bytes outside printer strings go to `rest` unchanged. One mode is handed to every printer string
// in turn, so the result shows their combined effect at the end of the text.
Scanned ScanPrint(std::string_view text) {
  Scanned s;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != pdfscan::Esc) {
      s.rest += text[i++];
      continue;
    }
    // ApplyAt returns how many bytes the string at `i` takes up; the loop moves on only by that
    // amount.
    i += pdfscan::ApplyAt(text, i, s.mode);
  }
  return s;
}

}  // namespace kit
