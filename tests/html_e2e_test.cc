// The HTML target through the built program and a real browser: the page
// of the example tables in all four kinds and of a table that overflows
// the text calendar, printed by headless Chromium (a printed page per
// calendar page, every entry and holiday in the PDF's text), checked by the
// Nu Html Checker, and read back by python3's HTML parser (every shown day
// once, its entries whole and in order, the ISO 8601 week of every row,
// each table's class on its entries). The roads: a calendar run writes the
// page in place of the print, a print makes the same page from the tables.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/kit.h"
#include "units/limits.h"
#include "tools/csv.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using kit::Exists;
using kit::ReadFile;

const std::string Chromium = "/usr/bin/chromium";
const std::string Java = "/usr/bin/java";
const std::string Python = "/usr/bin/python3";
const std::string VnuJar = BUILD_DIR "/npm/node_modules/vnu-jar/build/dist/vnu.jar";

// Fails the test when a tool the checks need is missing: the test command
// (scripts/test.sh) installs them. The Nu Html Checker, which comes from
// the npm registry, is asked for where it is used.
void RequireTools() {
  for (const std::string& tool : {Chromium, Java, Python, std::string("/usr/bin/pdfinfo"),
                                  std::string("/usr/bin/pdftotext")}) {
    ASSERT_TRUE(Exists(tool)) << tool << " is missing: bash scripts/test.sh installs it";
  }
}

// The rows of CSV text, each its fields.
std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  csv::Reader r = csv::Open(text);
  csv::Row row;
  std::string error;
  csv::Pos at;
  while (csv::NextRow(r, row, error, at)) {
    rows.emplace_back();
    for (const csv::Cell& c : row.cells) rows.back().push_back(c.text);
  }
  EXPECT_EQ(error, "");
  return rows;
}

std::string CsvText(const std::vector<std::vector<std::string>>& rows) {
  std::string text;
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) text += (i ? "," : "") + csv::Quote(row[i]);
    text += '\n';
  }
  return text;
}

sys_days Day(const std::string& iso) {
  int y = 0;
  unsigned m = 0, d = 0;
  std::sscanf(iso.c_str(), "%d-%u-%u", &y, &m, &d);
  return sys_days{year{y} / month{m} / day{d}};
}

// The ISO 8601 week of a Thursday: the weeks of its year so far.
int WeekOfThursday(sys_days thursday) {
  sys_days jan1{year_month_day{thursday}.year() / January / 1};
  return int((thursday - jan1).count() / 7 + 1);
}

// "1,452.28": two decimals, thousands grouped.
std::string Grouped(double value) {
  char s[32];
  std::snprintf(s, sizeof s, "%.2f", value);
  std::string text = s;
  for (int p = int(text.find('.')) - 3; p > 0; p -= 3) text.insert(std::size_t(p), ",");
  return text;
}

// What the pages must hold: the run's range, the entries of each date in
// the run's order as "class<TAB>text", and the holidays by date.
struct Expected {
  sys_days first, last;
  std::map<std::string, std::vector<std::string>> entries;
  std::map<std::string, std::string> holidays;
};

// The entries of the example's data tables as the day boxes format them:
// table 1 its text, a blank and the hours with "h" (nothing when blank);
// table 2 its item, a blank and the amount as "$1,452.28 " (a negative
// one as "$(27.90)") right-aligned in 11 characters.
Expected ExampleEntries(const std::string& dir) {
  Expected e{Day("2027-01-01"), Day("2027-03-31"), {}, {}};
  auto rows = [&](const std::string& table) {
    auto all = CsvRows(kit::Run({kit::KvtableBin(), "dump", dir + table + ".db"}).out);
    all.erase(all.begin());
    return all;
  };
  for (const auto& r : rows("xxinput3"))
    e.entries[r[0]].push_back("t1\t" + r[1] + " " + (r[2].empty() ? "" : r[2] + "h"));
  for (const auto& r : rows("xxinput4")) {
    const double value = std::stod(r[2]);
    std::string amount = value < 0 ? "$(" + Grouped(-value) + ")" : "$" + Grouped(value) + " ";
    e.entries[r[0]].push_back("t2\t" + r[1] + " " + std::string(11 - amount.size(), ' ') + amount);
  }
  for (const auto& r : rows("holidays")) e.holidays[r[0]] = r[1];
  return e;
}

// The structure of the page, a part a line (tests/htmldom.py).
std::vector<std::vector<std::string>> Dom(const std::string& page) {
  kit::RunResult r = kit::Run({Python, kit::SourceDir() + "/tests/htmldom.py", page});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::vector<std::string>> parts;
  std::size_t start = 0;
  for (std::size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = r.out.substr(start, end - start);
    parts.emplace_back();
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
      parts.back().push_back(line.substr(from, tab - from));
    parts.back().push_back(line.substr(from));
    for (std::string& part : parts.back())
      for (std::size_t p; (p = part.find("\\n")) != std::string::npos;) part.replace(p, 2, "\n");
  }
  return parts;
}

// `text` without its white space.
std::string Squeezed(std::string text) {
  text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }),
             text.end());
  return text;
}

// Prints `page` to `pdf` in headless Chromium, with a fresh profile.
void PrintToPdf(const std::string& page, const std::string& pdf) {
  std::string profile = kit::TempDir();
  std::vector<std::string> argv = {Chromium, "--headless", "--disable-gpu", "--disable-quic",
                                   "--no-first-run", "--disable-background-networking",
                                   "--disable-component-update", "--disable-sync",
                                   "--user-data-dir=" + profile, "--no-pdf-header-footer",
                                   "--print-to-pdf=" + pdf};
  if (geteuid() == 0) argv.push_back("--no-sandbox");
  argv.push_back("file://" + page);
  kit::RunResult r = kit::Run(argv, "", 100);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(Exists(pdf)) << r.err;
}

int PdfPages(const std::string& pdf) {
  kit::RunResult r = kit::Run({"/usr/bin/pdfinfo", pdf});
  std::size_t at = r.out.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(r.out.substr(at + 6));
}

// Every check of a page made from the example's tables (or tables like
// them) with the expectations `e`, weeks from Sunday, seven days shown.
void CheckPage(const std::string& page, const Expected& e) {
  const char* const dayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                               "Thursday", "Friday", "Saturday"};
  const auto dom = Dom(page);
  ASSERT_GE(dom.size(), 5u);
  EXPECT_EQ(dom[0], (std::vector<std::string>{"title", "Kalvento Example Calendar"}));
  EXPECT_EQ(dom[1], (std::vector<std::string>{"heading", "Kalvento Example Calendar"}));
  EXPECT_EQ(dom[2], (std::vector<std::string>{"legend", "t1", "xxinput3"}));
  EXPECT_EQ(dom[3], (std::vector<std::string>{"legend", "t2", "xxinput4"}));
  EXPECT_EQ(dom[4], (std::vector<std::string>{"legend", "hol", "Holiday"}));
  int pages = 0;
  std::vector<std::string> columns, texts;  // the header row; every entry's text in order
  std::optional<sys_days> previous;
  int week = 0;                  // the week the row's th gave
  bool weekChecked = true;       // its row's first day was checked against it
  std::vector<std::string> got;  // the entries of the day being read
  std::string date, cls;
  auto endDay = [&] {
    if (date.empty()) return;
    std::vector<std::string> want;
    if (e.holidays.count(date)) want.push_back("hol\tHoliday: " + e.holidays.at(date));
    const bool inRange = Day(date) >= e.first && Day(date) <= e.last;
    EXPECT_EQ(cls, inRange ? "" : "out") << date;
    if (inRange && e.entries.count(date))
      for (const std::string& x : e.entries.at(date)) want.push_back(x);
    EXPECT_EQ(got, want) << date;
    got.clear();
    date.clear();
  };
  for (std::size_t i = 5; i < dom.size(); ++i) {
    const auto& p = dom[i];
    if (p[0] != "entry") endDay();
    if (p[0] == "page") {
      ++pages;
      columns.clear();
    } else if (p[0] == "column") {
      columns.push_back(p[1]);
    } else if (p[0] == "week") {
      EXPECT_TRUE(weekChecked) << "a row without a day";
      week = std::stoi(p[1]);
      weekChecked = false;
    } else if (p[0] == "day") {
      date = p[2];
      cls = p[3];
      const sys_days d = Day(date);
      // Shown once, in order, with no day left out.
      if (previous) {
        EXPECT_EQ(d, *previous + days{1}) << date;
      }
      previous = d;
      const unsigned dow = weekday{d}.c_encoding();  // 0 = Sunday
      const bool onePerPage = columns.size() == 2;
      ASSERT_GT(columns.size(), std::size_t(std::stoi(p[1])) + 1);
      EXPECT_EQ(columns[std::size_t(std::stoi(p[1])) + 1], dayNames[dow]) << date;
      if (!onePerPage) {
        EXPECT_EQ(std::stoul(p[1]), dow) << date;
      }
      if (!weekChecked) {
        // Rows run from Sunday: the week of their Thursday.
        EXPECT_EQ(week, WeekOfThursday(d - days{dow} + days{4})) << date;
        weekChecked = true;
      }
    } else if (p[0] == "entry") {
      ASSERT_FALSE(date.empty());
      got.push_back(p[1] + "\t" + p[2]);
      texts.push_back(p[2]);
    } else if (p[0] == "none") {
      EXPECT_LE(std::stoi(p[1]) + 2, int(columns.size()));
    } else {
      ADD_FAILURE() << "unexpected part " << p[0];
    }
  }
  endDay();
  ASSERT_TRUE(previous.has_value());
  EXPECT_LE(*previous, e.last + days{6});
  EXPECT_GE(*previous, e.last);
  // Every entry of the range was shown.
  std::size_t wanted = e.holidays.size() - 1;  // Memorial Day lies after the range
  for (const auto& [d, list] : e.entries)
    if (Day(d) >= e.first && Day(d) <= e.last) wanted += list.size();
  EXPECT_EQ(texts.size(), wanted);

  // Headless Chromium prints a sheet per calendar page, and every entry
  // and holiday is in the PDF's text, in the page's order.
  const std::string pdf = page + ".pdf";
  PrintToPdf(page, pdf);
  EXPECT_EQ(PdfPages(pdf), pages);
  kit::RunResult text = kit::Run({"/usr/bin/pdftotext", "-raw", pdf, "-"});
  ASSERT_EQ(text.status, 0) << text.err;
  const std::string printed = Squeezed(text.out);
  std::size_t at = 0;
  for (const std::string& t : texts) {
    std::size_t found = printed.find(Squeezed(t), at);
    EXPECT_NE(found, std::string::npos) << t;
    if (found != std::string::npos) at = found;
  }

  // The Nu Html Checker finds no error. Where it could not be installed
  // (scripts/test.sh takes it from the npm registry), the test says so.
  if (!kit::Exists(VnuJar))
    GTEST_SKIP() << "the Nu Html Checker is not installed at " << VnuJar
                 << ": the npm registry could not be reached (build/npm/install.log)";
  kit::RunResult vnu = kit::Run({Java, "-jar", VnuJar, "--errors-only", page}, "", 100);
  EXPECT_EQ(vnu.status, 0) << vnu.err;
  EXPECT_EQ(vnu.err, "");
}

// Makes the example tables in a fresh directory, the kind field `kind`
// checked, the calendar going to the HTML page "calendar.html".
std::string MakeExample(const std::string& kind) {
  std::string dir = kit::TempDir();
  for (const auto& f : fs::directory_iterator(kit::SourceDir() + "/examples"))
    kit::MakeTable(dir + f.path().stem().string(), ReadFile(f.path()));
  std::vector<std::string> set = {kit::KvtableBin(), "set", dir + "xxxkvent.db", "Dest=P",
                                  "Port=HTML:calendar.html"};
  for (const char* k : {"Calendar-Month", "Calendar-Spec", "Calendar-Week", "Calendar-Day"})
    set.push_back(std::string(k) + "=" + (kind == k ? "\u221A" : ""));
  kit::RunResult r = kit::Run(set);
  EXPECT_EQ(r.status, 0) << r.err;
  return dir;
}

// A calendar run that ends well.
void RunCalendar(const std::string& dir) {
  kit::RunResult r = kit::Calendar(dir);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_FALSE(Exists(dir + ErrorFile_a)) << ReadFile(dir + ErrorFile_a);
}

class HtmlKinds : public ::testing::TestWithParam<const char*> {};

TEST_P(HtmlKinds, ExamplePagePrintsValidatesAndHoldsEveryDay) {
  RequireTools();
  std::string dir = MakeExample(GetParam());
  RunCalendar(dir);
  ASSERT_TRUE(Exists(dir + "calendar.html"));
  CheckPage(dir + "calendar.html", ExampleEntries(dir));
}

INSTANTIATE_TEST_SUITE_P(Kinds, HtmlKinds,
                         ::testing::Values("Calendar-Month", "Calendar-Spec", "Calendar-Week",
                                           "Calendar-Day"),
                         [](const auto& kind) { return std::string(kind.param).substr(9); });

// A day whose entries the text calendar's box cannot hold: the overflow
// table gets the rest as always, and the page has every entry whole, its
// code-page-437 letters and box characters as UTF-8 and its markup
// characters as text.
TEST(Html, ATableThatOverflowsTheTextCalendarIsWholeOnThePage) {
  RequireTools();
  std::string dir = MakeExample("Calendar-Month");
  auto rows = CsvRows(ReadFile(kit::SourceDir() + "/examples/xxinput3.csv"));
  for (int i = 1; i <= 8; ++i) {
    rows.push_back({"2027-02-10",
                    "Caf\u00e9 <M\u00fcller> & S\u00f6hne \"" + std::to_string(i) +
                        "\" \u2554\u2550\u2557 a long entry that no box of the text calendar holds",
                    std::to_string(i)});
  }
  std::stable_sort(rows.begin() + 1, rows.end(),
                   [](const auto& a, const auto& b) { return a[0] < b[0]; });
  std::remove((dir + "xxinput3.db").c_str());
  kit::MakeTable(dir + "xxinput3", CsvText(rows));
  RunCalendar(dir);
  EXPECT_NE(kit::DumpTable(dir + "xxovflow"), "Date:D,Number:S,Text:A255\n") << "the text calendar overflows";
  ASSERT_TRUE(Exists(dir + "calendar.html"));
  CheckPage(dir + "calendar.html", ExampleEntries(dir));
  EXPECT_NE(ReadFile(dir + "calendar.html")
                .find("Caf\u00e9 &lt;M\u00fcller&gt; &amp; S\u00f6hne &quot;8&quot; \u2554\u2550\u2557"),
            std::string::npos);
}

// The roads of the target: a calendar run writes the calendar files as a
// screen run does and the page in place of the print; a print (call type
// P) makes the same page from the tables without touching the calendar
// files or the overflow table.
TEST(Html, ACalendarRunAndAPrintMakeTheSamePage) {
  std::string dir = MakeExample("Calendar-Month");
  RunCalendar(dir);
  const std::string page = ReadFile(dir + "calendar.html");
  const std::string plain = ReadFile(dir + TextFile_a), print = ReadFile(dir + PrintFile_a);
  std::string screen = MakeExample("Calendar-Month");
  ASSERT_EQ(kit::Run({kit::KvtableBin(), "set", screen + "xxxkvent.db", "Dest=S"}).status, 0);
  RunCalendar(screen);
  EXPECT_EQ(plain, ReadFile(screen + TextFile_a));
  EXPECT_EQ(print, ReadFile(screen + PrintFile_a));
  EXPECT_FALSE(Exists(screen + "calendar.html"));

  std::remove((dir + "calendar.html").c_str());
  std::remove((dir + TextFile_a).c_str());
  std::remove((dir + PrintFile_a).c_str());
  const std::string overflow = ReadFile(dir + "xxovflow.db");
  kit::RunResult r = kit::Run({kit::KalventoBin(), "P", dir, "Color", "ascii", ""}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(Exists(dir + ErrorFile_a));
  EXPECT_EQ(ReadFile(dir + "calendar.html"), page);
  EXPECT_FALSE(Exists(dir + TextFile_a));
  EXPECT_FALSE(Exists(dir + PrintFile_a));
  EXPECT_EQ(ReadFile(dir + "xxovflow.db"), overflow);
}

// The target is kept as a PDF target is: refused with the same failures
// before any table is read, and whatever ends the run leaves the old page
// and no temporary beside it.
TEST(Html, FailuresAsThePdfTargetsAndTheOldPageKept) {
  std::string dir = MakeExample("Calendar-Month");
  struct Case {
    std::string what, port;
    int status;
    std::string errorFile, cause;
  } cases[] = {
      {"missing directory", "HTML:" + dir + "missing/cal.html", 3, "",
       "cannot create " + dir + "missing/cal.html: no such directory"},
      {"no path", "HTML:  ", 3, "", "no HTML file is named"},
      {"a directory", "HTML:" + dir, 5, "", "cannot write " + dir + ": is a directory"},
      {"a table of the run", "HTML:" + dir + "xxinput3.db", 0, "201 Range check\r\n",
       dir + "xxinput3.db is a file of this run"},
  };
  for (const char* call : {"P", "C"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(call) + ": " + c.what);
      ASSERT_EQ(kit::Run({kit::KvtableBin(), "set", dir + "xxxkvent.db", "Port=" + c.port}).status, 0);
      std::remove((dir + ErrorFile_a).c_str());
      kit::RunResult r = kit::Run({kit::KalventoBin(), call, dir, "Color", "ascii", "4"}, dir);
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(Exists(dir + ErrorFile_a) ? ReadFile(dir + ErrorFile_a) : "", c.errorFile);
      std::string report = c.status == 0 ? "" : "Runtime error " + std::to_string(c.status) + "\n";
      EXPECT_EQ(r.err, "kalvento: " + c.cause + "\n" + report);
    }
  }
  EXPECT_FALSE(Exists(dir + "missing"));
  struct stat st;
  EXPECT_TRUE(stat("/dev/null", &st) == 0 && S_ISCHR(st.st_mode));

  // A run that fails on a data table that cannot be read (a print after
  // the page's temporary was made): the old page stays and no temporary
  // is left.
  ASSERT_EQ(kit::Run({kit::KvtableBin(), "set", dir + "xxxkvent.db", "Port=HTML:cal.html"}).status, 0);
  kit::WriteFile(dir + "cal.html", "old");
  chmod((dir + "cal.html").c_str(), 0640);
  kit::WriteFile(dir + "xxinput4.db", "not a table");
  for (const char* call : {"P", "C"}) {
    SCOPED_TRACE(call);
    std::remove((dir + ErrorFile_a).c_str());
    kit::RunResult r = kit::Run({kit::KalventoBin(), call, dir, "Color", "ascii", "4"}, dir);
    EXPECT_TRUE(Exists(dir + ErrorFile_a)) << r.err;
    EXPECT_EQ(ReadFile(dir + "cal.html"), "old");
  }
  for (const std::string& name : kit::Entries(dir)) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  // The page replaces the old file whole, its mode kept.
  std::remove((dir + "xxinput4.db").c_str());
  kit::MakeTable(dir + "xxinput4", ReadFile(kit::SourceDir() + "/examples/xxinput4.csv"));
  std::remove((dir + ErrorFile_a).c_str());
  kit::RunResult r = kit::Run({kit::KalventoBin(), "P", dir, "Color", "ascii", "4"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir + "cal.html").rfind("<!doctype html>", 0), 0u);
  ASSERT_EQ(stat((dir + "cal.html").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace
