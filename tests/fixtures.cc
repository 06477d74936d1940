/*
 * Builds the tables of a calendar run as CSV text, writes them to a directory and helps to run the
 * program and compare its output. A SpecTable starts from the example header and the defaults
 * below, is adjusted through chained calls, and becomes text in Csv. MakeRun turns that text and
 * the companion tables into files, which must exist before Calendar starts the built program on
 * the same directory. RunDirTest instead starts the engine inside the test process.
 */
#include "tests/fixtures.h"

#include <iconv.h>

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "kalvento/settings.h"
#include "tests/testutil.h"
#include "units/eng_vmt.h"

namespace fixtures {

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

// Quotes a CSV value only where it needs it, and doubles inner quotes: a"b becomes "a""b".
std::string Quote(const std::string& v) {
  if (v.find_first_of(",\"\n\r") == std::string::npos) return v;
  std::string q = "\"";
  for (char c : v) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

}  // namespace

std::string SpecFieldsCsv() {
  const std::string text = testutil::ReadFile(testutil::SourceDir() + "/examples/xxxkvent.csv");
  // The + 1 keeps the line feed, so records can be appended directly. The example file must
  // contain one: npos + 1 wraps to 0 and would give an empty header.
  return text.substr(0, text.find('\n') + 1);
}

SpecTable::SpecTable() {
  std::string header = SpecFieldsCsv();
  // Drops the line feed, which would otherwise end up in the last field's type.
  header.pop_back();
  // For "a:D,b:S" (7 characters) the first comma is at 3 and the next field starts at 4; no
  // further comma is found, so min gives 7, `at` becomes 8 and the loop ends.
  for (size_t at = 0; at <= header.size();) {
    size_t comma = std::min(header.find(',', at), header.size());
    const std::string field = header.substr(at, comma - at);
    const size_t colon = field.rfind(':');
    const std::string name = field.substr(0, colon);
    auto value = Defaults.find(name);
    // A header field without a default starts empty. A default whose name is not in the header is
    // silently ignored.
    fields.push_back({name, field.substr(colon + 1), {value == Defaults.end() ? "" : value->second}});
    at = comma + 1;
  }
}

SpecTable& SpecTable::Set(const std::string& name, const std::string& value, int record) {
  for (auto& f : fields) {
    if (f.name != name) continue;
    // Grows the list up to `record`, leaving skipped records explicitly empty. The table's record
    // count does not change; that takes a call of Records.
    if (static_cast<int>(f.values.size()) < record) f.values.resize(record);
    f.values[record - 1] = value;
    return *this;
  }
  ADD_FAILURE() << "no field " << name;
  return *this;
}

SpecTable& SpecTable::Omit(const std::string& name) {
  // Unlike Set, an unknown name passes without a test failure.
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
    csv += (i ? "," : "") + Quote(fields[i].name + ":" + fields[i].type);
  }
  csv += "\n";
  for (int r = 0; r < records; ++r) {
    for (size_t i = 0; i < fields.size(); ++i) {
      const auto& v = fields[i].values;
      // Later records repeat the per-table fields of record 1 unless set.
      std::string value = r < static_cast<int>(v.size()) ? v[r] : "";
      // The size test separates "never set" from "set to empty". With values {"in"}, record 2 (r =
      // 1) repeats "in"; after Set("Input", "", 2) the list has two values and record 2 stays
      // empty.
      if (r > 0 && value.empty() && r >= static_cast<int>(v.size())) value = v[0];
      csv += (i ? "," : "") + Quote(value);
    }
    csv += "\n";
  }
  return csv;
}

std::string EnglishLanguageCsv() {
  // No column holds a key, so row order matters: weekdays 1 to 7, months 8 to 19, short months 20
  // to 31, then two single words. "May" occurs twice, in rows 12 and 24.
  return "English:A20,Other:A20\n"
         "Sunday,So\nMonday,Mo\nTuesday,Tu\nWednesday,We\nThursday,Th\nFriday,Fr\nSaturday,Sa\n"
         "January,M1\nFebruary,M2\nMarch,M3\nApril,M4\nMay,M5\nJune,M6\nJuly,M7\n"
         "August,M8\nSeptember,M9\nOctober,M10\nNovember,M11\nDecember,M12\n"
         "Jan,m1\nFeb,m2\nMar,m3\nApr,m4\nMay,m5\nJun,m6\nJul,m7\nAug,m8\nSep,m9\nOct,m10\n"
         "Nov,m11\nDec,m12\nMONTH,DAY\nto,til\n";
}

std::string OverflowCsv() { return "Date:D,Number:S,Text:A255\n"; }

void MakeRun(const std::string& dir, const SpecTable& spec, const std::vector<std::string>& data) {
  // Works on a copy, so the caller's specification keeps its empty SDir and can be used for
  // another directory.
  SpecTable run = spec;
  for (auto& f : run.fields) {
    if (f.name == "SDir" && f.values[0].empty()) f.values[0] = dir;
  }
  testutil::MakeTable(dir + "xxxkvent", run.Csv());
  testutil::MakeTable(dir + "language", EnglishLanguageCsv());
  testutil::MakeTable(dir + "xxovflow", OverflowCsv());
  for (size_t t = 0; t < data.size(); ++t) {
    // Numbering starts at 3: data[0] becomes "in3", data[1] "in4", matching the default Input
    // prefix "in".
    testutil::MakeTable(dir + "in" + std::to_string(t + 3), data[t]);
  }
}

void RunDirTest::SetUp() {
  // The reset comes first so that it cannot undo the private directory set below; the error
  // directory is in place before the engine starts.
  settings::Reset();
  dir_ = testutil::TempDir();
  settings::PrivDir_a = dir_;
  eng_vmt::SetErrorDir(dir_);
  eng_vmt::InitEngine("ascii");
}

// GoogleTest also calls this after a failed assertion, so the engine is not left running for the
// next test.
void RunDirTest::TearDown() { paradox::PXExit(); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    // A final CR LF adds no empty line: "a\r\n" gives one line, "a\r\n\r\n" two. Text after the
    // last CR LF is kept as a line.
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

testutil::RunResult Calendar(const std::string& dir, const std::string& runArgument,
                             const std::string& monitor) {
  return testutil::Run({testutil::KalventoBin(), "C", dir, monitor, "ascii", runArgument}, dir);
}

std::string Cp437(const std::string& utf8) {
  iconv_t cd = iconv_open("CP437", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv has no CP437";
    return utf8;
  }
  // Code page 437 uses one byte per character and UTF-8 at least one, so the input size is always
  // enough. The three-byte check mark becomes one byte, and the resize below cuts off the two left
  // over.
  std::string out(utf8.size(), '\0');
  char* in = const_cast<char*>(utf8.data());
  char* o = out.data();
  size_t inLeft = utf8.size(), outLeft = out.size();
  if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1)) {
    // iconv leaves `in` at the character it could not convert, so the message can show it. The
    // part converted so far is still returned.
    ADD_FAILURE() << "no code page 437 form at: " << std::string(in, inLeft).substr(0, 20);
  }
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace fixtures
