// Seeded random calendar runs through the built program: every page has
// the page length, the print file keeps step with the calendar file, day
// numbers stand under their weekday (and weekly bands carry the weekday of
// their date), and no entry is lost or shown twice.
#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "tests/kit.h"
#include "units/pagekit.h"

namespace {

namespace chr = std::chrono;
using kit::Iso;
using kit::Exists;
using kit::ReadFile;

// A uniform integer in lo … hi.
int Pick(std::mt19937& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

// Weekday 1 = Sunday … 7 = Saturday.
int Dow(chr::sys_days d) { return static_cast<int>(chr::weekday{d}.c_encoding()) + 1; }

// Position of weekday `dow` in a week starting at `firstDow` (1 … 7).
int Position(int dow, int firstDow) { return (dow - firstDow + 7) % 7 + 1; }

// The left ends of the frame's rules.
bool IsRowRule(char c) {
  using namespace pagekit;
  return c == VerticalRight || c == VerticalDoubleRightSingle || c == DoubleVerticalRight;
}
bool IsTopRule(char c) { return c == pagekit::DownRight || c == pagekit::DoubleDownRight; }
bool IsBottomRule(char c) { return c == pagekit::UpRight || c == pagekit::DoubleUpRight; }
// The vertical rules between and around boxes.
const std::string VerticalRules{pagekit::Vertical, pagekit::DoubleVertical};
// Blanks and the shade around a day number or label.
const std::string Ground{' ', pagekit::Shade};

std::string Trim(const std::string& s, const std::string& chars = " ") {
  size_t b = s.find_first_not_of(chars), e = s.find_last_not_of(chars);
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// The first frame character of a line after its indent, or 0.
char FrameChar(const std::string& line) {
  size_t i = line.find_first_not_of(' ');
  return i == std::string::npos ? 0 : line[i];
}

// The box fields of a grid line: the text between its vertical rules.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = line.find_first_of(VerticalRules);
  while (start != std::string::npos) {
    size_t end = line.find_first_of(VerticalRules, start + 1);
    if (end == std::string::npos) break;
    fields.push_back(line.substr(start + 1, end - start - 1));
    start = end;
  }
  return fields;
}

// One week row of a box-grid page: the day-number fields (empty for "Day"
// pages) and, per column, the box's text lines.
struct Row {
  std::vector<std::string> numbers;
  std::vector<std::vector<std::string>> boxes;
};

// A box-grid page as parsed from its lines.
struct Page {
  std::vector<std::string> header;
  std::vector<Row> rows;
};

// Parses one page of `pageLines` lines starting at `lines[from]`; checks the
// frame: one top and one bottom rule, blank lines after it.
Page ParsePage(const std::vector<std::string>& lines, size_t from, int pageLines, bool dayNumbers) {
  Page page;
  int tops = 0, bottoms = 0;
  Row* row = nullptr;
  bool numberLineDue = false, afterBottom = false;
  for (size_t i = from; i < from + pageLines; ++i) {
    const std::string& line = lines[i];
    char c = FrameChar(line);
    if (afterBottom) {
      EXPECT_EQ(c, 0) << "line after the bottom rule: " << line;
    } else if (IsTopRule(c)) {
      tops++;
      page.header = Fields(lines[i + 1]);
      ++i;
    } else if (IsBottomRule(c)) {
      bottoms++;
      afterBottom = true;
    } else if (IsRowRule(c)) {
      page.rows.emplace_back();
      row = &page.rows.back();
      row->boxes.resize(page.header.size());
      numberLineDue = dayNumbers;
    } else if (row && numberLineDue) {
      row->numbers = Fields(line);
      numberLineDue = false;
    } else if (row) {
      std::vector<std::string> f = Fields(line);
      EXPECT_EQ(f.size(), row->boxes.size()) << line;
      for (size_t k = 0; k < f.size() && k < row->boxes.size(); ++k) row->boxes[k].push_back(f[k]);
    }
  }
  EXPECT_EQ(tops, 1);
  EXPECT_EQ(bottoms, 1);
  return page;
}

// One band of a weekly page: its label lines and, per text column, its
// lines (a shaded band has one column across the whole text area).
struct Band {
  std::vector<std::string> labels;
  std::vector<std::vector<std::string>> columns;
};

// Parses one weekly page of `pageLines` lines starting at `lines[from]`;
// checks the frame: one top and one bottom rule, blank lines after it.
std::vector<Band> ParseWeekPage(const std::vector<std::string>& lines, size_t from, int pageLines) {
  std::vector<Band> bands;
  int tops = 0, bottoms = 0;
  bool afterBottom = false;
  for (size_t i = from; i < from + pageLines; ++i) {
    const std::string& line = lines[i];
    char c = FrameChar(line);
    if (afterBottom) {
      EXPECT_EQ(c, 0) << "line after the bottom rule: " << line;
    } else if (IsTopRule(c) || IsRowRule(c)) {
      tops += IsTopRule(c);
      bands.emplace_back();
    } else if (IsBottomRule(c)) {
      bottoms++;
      afterBottom = true;
    } else if (!bands.empty()) {
      std::vector<std::string> f = Fields(line);
      Band& band = bands.back();
      EXPECT_GE(f.size(), 2u) << line;
      if (f.size() < 2) continue;
      if (band.columns.empty()) band.columns.resize(f.size() - 1);
      EXPECT_EQ(f.size() - 1, band.columns.size()) << line;
      band.labels.push_back(f[0]);
      for (size_t k = 1; k < f.size() && k <= band.columns.size(); ++k) band.columns[k - 1].push_back(f[k]);
    }
  }
  EXPECT_EQ(tops, 1);
  EXPECT_EQ(bottoms, 1);
  return bands;
}

// The settings of one random run.
struct RunCase {
  std::string kind;
  int firstDow = 1, daysPerWeek = 7, pageLength = 66, pageWidth = 80, weeksPerPage = 1, colsPerDay = 1;
  int top = 0, bottom = 0, left = 0, right = 0;
  chr::sys_days begin, end;
  std::string setup;
  bool blankBegin = false, blankEnd = false;  // range from the data alone
};

// The first days of the weeks a weekly run of `rc` shows: every week with
// a shown weekday in the range and, when the end date was left blank and
// falls on a hidden weekday, the week after it, whose days are not shaded.
std::vector<chr::sys_days> WeekStarts(const RunCase& rc) {
  std::vector<chr::sys_days> starts;
  for (auto d = rc.begin; d <= rc.end; d += chr::days{1}) {
    int p = Position(Dow(d), rc.firstDow);
    if (p > rc.daysPerWeek) continue;
    if (starts.empty() || starts.back() != d - chr::days{p - 1}) starts.push_back(d - chr::days{p - 1});
  }
  int p = Position(Dow(rc.end), rc.firstDow);
  if (rc.blankEnd && p > rc.daysPerWeek) starts.push_back(rc.end + chr::days{8 - p});
  return starts;
}

// Pages a run of `rc` makes.
int ExpectedPages(const RunCase& rc) {
  if (rc.kind == "Weekly") return int(WeekStarts(rc).size());
  if (rc.kind == "Monthly") {
    chr::year_month_day b{rc.begin}, e{rc.end};
    int months = (int(e.year()) - int(b.year())) * 12 + int(unsigned(e.month())) - int(unsigned(b.month()));
    return std::max(months + 1, 1);
  }
  if (rc.kind == "Day") {
    int n = 0;
    for (auto d = rc.begin; d <= rc.end; d += chr::days{1}) n += Position(Dow(d), rc.firstDow) <= rc.daysPerWeek;
    // Past a last date on a hidden weekday the next shown day is not shaded
    // when the end date was left blank, so it gets a page of its own.
    return n + (rc.blankEnd && Position(Dow(rc.end), rc.firstDow) > rc.daysPerWeek);
  }
  // The week of the begin date, or the next one when it is a hidden weekday.
  int p = Position(Dow(rc.begin), rc.firstDow);
  chr::sys_days weekStart = p <= rc.daysPerWeek ? rc.begin - chr::days{p - 1} : rc.begin + chr::days{8 - p};
  int days = (rc.end - weekStart).count() + 1, perPage = rc.weeksPerPage * 7;
  return std::max((days + perPage - 1) / perPage, 1);
}

// The specification table of `rc`, with the given border, printer and alignment.
kit::SpecTable Spec(const RunCase& rc) {
  const std::string check = "\xE2\x88\x9A";
  kit::SpecTable spec;
  spec.Set("Calendar-Month", rc.kind == "Monthly" ? check : "")
      .Set("Calendar-Spec", rc.kind == "Specified" ? check : "")
      .Set("Calendar-Week", rc.kind == "Weekly" ? check : "")
      .Set("Calendar-Day", rc.kind == "Day" ? check : "")
      .Set("ColsPerDay", std::to_string(rc.colsPerDay))
      .Set("FirstDOW", std::to_string(rc.firstDow))
      .Set("DaysPerWeek", std::to_string(rc.daysPerWeek))
      .Set("PageLength", std::to_string(rc.pageLength))
      .Set("PageWidth", std::to_string(rc.pageWidth))
      .Set("WeeksPerPage", std::to_string(rc.weeksPerPage))
      .Set("Margin Top", std::to_string(rc.top))
      .Set("Margin Bottom", std::to_string(rc.bottom))
      .Set("Margin Left", std::to_string(rc.left))
      .Set("Margin Right", std::to_string(rc.right))
      .Set("BeginDate", rc.blankBegin ? "" : Iso(rc.begin))
      .Set("EndDate", rc.blankEnd ? "" : Iso(rc.end))
      .Set("SetupString", rc.setup);
  return spec;
}

// A run case drawn from `rng`: kind, week, page and margins, dates.
RunCase RandomCase(std::mt19937& rng) {
  static const char* const kinds[] = {"Monthly", "Specified", "Day", "Weekly"};
  RunCase rc;
  rc.kind = kinds[Pick(rng, 0, 3)];
  rc.colsPerDay = Pick(rng, 1, 3);
  rc.firstDow = Pick(rng, 1, 7);
  rc.daysPerWeek = Pick(rng, 1, 7);
  rc.pageLength = Pick(rng, 30, 100);
  rc.pageWidth = Pick(rng, 40, 160);
  rc.weeksPerPage = Pick(rng, 1, 8);
  rc.top = Pick(rng, 0, 4);
  rc.bottom = Pick(rng, 0, 4);
  rc.left = Pick(rng, 0, 5);
  rc.right = Pick(rng, 0, 5);
  rc.begin = chr::sys_days{chr::year{1990} / 1 / 1} + chr::days{Pick(rng, 0, 41 * 365 - 100)};
  int span = rc.kind == "Monthly" ? Pick(rng, 0, 80) : rc.kind == "Day" ? Pick(rng, 0, 12) : Pick(rng, 0, 60);
  rc.end = rc.begin + chr::days{span};
  rc.setup = Pick(rng, 0, 1) ? "\\027E\\027&l0O" : "";
  rc.blankBegin = Pick(rng, 0, 3) == 0;
  rc.blankEnd = Pick(rng, 0, 3) == 0;
  return rc;
}

// The bands of a weekly page show the week from `weekStart`: one per
// shown day, each labelled with its day number and, from four text lines
// on, the weekday of its date.
void CheckWeekPage(const std::vector<Band>& bands, const RunCase& rc, chr::sys_days weekStart) {
  ASSERT_EQ(bands.size(), size_t(rc.daysPerWeek));
  for (int j = 0; j < rc.daysPerWeek; ++j) {
    chr::sys_days date = weekStart + chr::days{j};
    const std::vector<std::string>& labels = bands[j].labels;
    size_t t = labels.size();
    if (t >= 3) {
      std::string number;
      for (char c : labels[(t + 1) / 2 - 1]) {
        if (c != ' ' && c != pagekit::Shade) number += c;
      }
      EXPECT_EQ(number, std::to_string(unsigned(chr::year_month_day{date}.day()))) << Iso(date);
    }
    if (t >= 4) {
      EXPECT_EQ(Trim(labels[t - 2], Ground), kit::EnglishDays[Dow(date) - 1]) << Iso(date);
    }
  }
}

// Number of CR LF line ends in `text`.
size_t LineEnds(const std::string& text) {
  size_t n = 0;
  for (size_t i = text.find("\r\n"); i != std::string::npos; i = text.find("\r\n", i + 2)) n++;
  return n;
}

// The day numbers of a monthly page stand under their weekdays: every
// shown day of the month once, in the column of its weekday.
void CheckMonthPage(const Page& page, const RunCase& rc, chr::year_month month) {
  ASSERT_EQ(page.header.size(), size_t(rc.daysPerWeek));
  const size_t w = page.header[0].size();
  for (int c = 1; c <= rc.daysPerWeek; ++c) {
    std::string name = kit::EnglishDays[(rc.firstDow + c - 2) % 7];
    EXPECT_EQ(Trim(page.header[c - 1]), name.substr(0, std::min(w, name.size()))) << c;
  }
  std::set<unsigned> seen;
  for (const Row& row : page.rows) {
    ASSERT_EQ(row.numbers.size(), size_t(rc.daysPerWeek));
    for (int c = 1; c <= rc.daysPerWeek; ++c) {
      std::string number = Trim(row.numbers[c - 1], Ground);
      if (number.empty()) continue;
      unsigned day = unsigned(std::stoi(number));
      chr::sys_days date{month / chr::day{day}};
      EXPECT_EQ(Position(Dow(date), rc.firstDow), c) << Iso(date);
      EXPECT_TRUE(seen.insert(day).second) << Iso(date) << " twice";
    }
  }
  chr::sys_days first{month / 1}, last{month / chr::last};
  for (auto d = first; d <= last; d += chr::days{1}) {
    bool shown = Position(Dow(d), rc.firstDow) <= rc.daysPerWeek;
    EXPECT_EQ(seen.count(unsigned(chr::year_month_day{d}.day())), shown ? 1u : 0u) << Iso(d);
  }
}

TEST(CalendarRandom, EveryPageHasThePageLengthAndDaysStandUnderTheirWeekdays) {
  std::mt19937 rng(19940109);
  static const char* const printers[] = {"", "HPLaserjet", "Epson"};
  int runs = 0, refused = 0;
  for (int n = 0; n < 60; ++n) {
    RunCase rc = RandomCase(rng);
    kit::SpecTable spec = Spec(rc);
    spec.Set("Border", Pick(rng, 0, 1) ? "Single" : "Double")
        .Set("DateAlign", Pick(rng, 0, 1) ? "Left" : Pick(rng, 0, 1) ? "Center" : "Right")
        .Set("Printer", printers[Pick(rng, 0, 2)])
        .Set("Font", Pick(rng, 0, 1) ? "Compressed" : "");
    std::string data = "Date:D,Text:A60\n" + Iso(rc.begin) + ",first entry\n" + Iso(rc.end) + ",last entry\n";
    std::string dir = kit::TempDir();
    kit::MakeRun(dir, spec, {data});
    SCOPED_TRACE(testing::Message() << "run " << n << " " << rc.kind << " " << Iso(rc.begin) << ".." << Iso(rc.end)
                                    << " dow " << rc.firstDow << "/" << rc.daysPerWeek << " page "
                                    << rc.pageWidth << "x" << rc.pageLength << " weeks " << rc.weeksPerPage
                                    << " columns " << rc.colsPerDay);
    auto r = kit::Calendar(dir);
    ASSERT_EQ(r.status, 0) << r.err;
    if (Exists(dir + "xxxxkve.sc")) {
      std::string error = ReadFile(dir + "xxxxkve.sc");
      EXPECT_TRUE(error == "201 Range check\r\n" || error == "200 Division by zero\r\n") << error;
      refused++;
      continue;
    }
    runs++;
    std::string text = ReadFile(dir + "xxkvent1.sc"), print = ReadFile(dir + "xxkvent2.sc");
    std::vector<std::string> lines = kit::Lines(text);
    int pages = ExpectedPages(rc);
    ASSERT_EQ(lines.size(), size_t(pages * rc.pageLength));
    EXPECT_EQ(LineEnds(text), lines.size());
    EXPECT_EQ(text.find('\x1B'), std::string::npos) << "control string in the calendar file";
    const std::string setup = rc.setup.empty() ? "" : "\x1B" "E\x1B&l0O";
    EXPECT_EQ(print.substr(0, setup.size()), setup);
    EXPECT_EQ(LineEnds(print), lines.size());
    for (const auto& line : lines) EXPECT_LE(int(line.size()), rc.pageWidth - rc.right) << line;
    chr::year_month month = chr::year_month_day{rc.begin}.year() / chr::year_month_day{rc.begin}.month();
    std::vector<chr::sys_days> weeks = WeekStarts(rc);
    for (int p = 0; p < pages; ++p, month += chr::months{1}) {
      if (rc.kind == "Weekly") {
        CheckWeekPage(ParseWeekPage(lines, size_t(p) * rc.pageLength, rc.pageLength), rc, weeks[p]);
        continue;
      }
      Page page = ParsePage(lines, size_t(p) * rc.pageLength, rc.pageLength, rc.kind != "Day");
      if (rc.kind == "Monthly") CheckMonthPage(page, rc, month);
    }
  }
  EXPECT_GE(runs, 50) << refused << " runs refused";
}

// One data entry or holiday name (table 0) of the nothing-lost test.
struct Entry {
  std::string date, token, text;
  int table = 0;
  bool active = false;
};

// An entry text: its token first, then lower-case words, blanks and line
// feeds, up to about `length` characters.
std::string EntryText(std::mt19937& rng, const std::string& token, int length) {
  std::string text = token;
  while (int(text.size()) < length) {
    text += Pick(rng, 0, 5) == 0 ? "\n" : " ";
    if (Pick(rng, 0, 9) == 0) text += "\n";
    int letters = Pick(rng, 1, 14);
    for (int k = 0; k < letters; ++k) text += char('a' + Pick(rng, 0, 25));
  }
  return text;
}

// Without blanks, line feeds and shading.
std::string Squeeze(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c != ' ' && c != '\n' && c != pagekit::Shade) out += c;
  }
  return out;
}

// The day boxes of the monthly or weekly pages of a run, in page order:
// the date ("" for the boxes of neighbouring months) and the box's lines,
// a weekly day's column after column.
std::vector<std::pair<std::string, std::vector<std::string>>> DayBoxes(const std::vector<std::string>& lines,
                                                                       const RunCase& rc) {
  std::vector<std::pair<std::string, std::vector<std::string>>> boxes;
  int pages = ExpectedPages(rc);
  if (rc.kind == "Weekly") {
    std::vector<chr::sys_days> weeks = WeekStarts(rc);
    for (int p = 0; p < pages; ++p) {
      std::vector<Band> bands = ParseWeekPage(lines, size_t(p) * rc.pageLength, rc.pageLength);
      for (size_t j = 0; j < bands.size(); ++j) {
        std::vector<std::string> box;
        for (const auto& column : bands[j].columns) box.insert(box.end(), column.begin(), column.end());
        boxes.emplace_back(Iso(weeks[p] + chr::days{j}), box);
      }
    }
    return boxes;
  }
  chr::year_month month = chr::year_month_day{rc.begin}.year() / chr::year_month_day{rc.begin}.month();
  for (int p = 0; p < pages; ++p, month += chr::months{1}) {
    Page page = ParsePage(lines, size_t(p) * rc.pageLength, rc.pageLength, true);
    for (const Row& row : page.rows) {
      for (size_t c = 0; c < row.boxes.size(); ++c) {
        std::string number = Trim(row.numbers[c], Ground);
        std::string date = number.empty() ? "" : Iso(chr::sys_days{month / chr::day{unsigned(std::stoi(number))}});
        boxes.emplace_back(date, row.boxes[c]);
      }
    }
  }
  return boxes;
}

// Every entry and holiday name of an active day is in its box or in the
// overflow table, never both; entries are found by the unique token that
// starts them and stand in their boxes whole and in order (compared without
// blanks and shading, as wrapping only breaks at blanks and line feeds or
// splits a word); overflow records are the whole texts, numbered 1, 2, 3 …
// in order.
TEST(CalendarRandom, NothingIsLostAndNothingShownTwice) {
  std::mt19937 rng(19940510);
  const std::regex tokenRe("[YZ][0-9]+");
  int overflowed = 0, shown = 0;
  for (int n = 0; n < 45; ++n) {
    RunCase rc;
    rc.kind = n % 3 == 2 ? "Weekly" : "Monthly";
    rc.firstDow = Pick(rng, 1, 7);
    rc.daysPerWeek = Pick(rng, 1, 7);
    rc.colsPerDay = Pick(rng, 1, 3);
    // Short pages overflow holiday names too; a weekly day holds at most
    // 255 lines.
    rc.pageLength = rc.kind == "Weekly" ? Pick(rng, 20, 60) : Pick(rng, 20, 100);
    rc.pageWidth = Pick(rng, 85, 160);
    rc.left = Pick(rng, 0, 3);
    rc.right = Pick(rng, 0, 3);
    rc.begin = chr::sys_days{chr::year{1994} / 1 / 1} + chr::days{Pick(rng, 0, 700)};
    rc.end = rc.begin + chr::days{Pick(rng, 0, 45)};
    int tables = Pick(rng, 1, 3);
    bool blankLine = Pick(rng, 0, 1);
    kit::SpecTable spec = Spec(rc);
    spec.Records(tables).Set("BlankLine", blankLine ? "Yes" : "");
    std::vector<std::string> data(tables, "Date:D,Text:A255\n");
    std::vector<Entry> entries;
    // Holidays come first in their boxes, so they lead the entries.
    bool holidays = Pick(rng, 0, 1);
    std::string holidayCsv = "Date:D,Name:A40\n";
    for (auto d = rc.begin; holidays && d <= rc.end; d += chr::days{1}) {
      if (Pick(rng, 0, 3) != 0) continue;
      Entry e{Iso(d), "Y" + std::to_string(entries.size()), "", 0,
              Position(Dow(d), rc.firstDow) <= rc.daysPerWeek};
      e.text = e.token;
      for (int words = Pick(rng, 0, 4); words > 0; --words) e.text += " holiday";
      holidayCsv += e.date + "," + e.text + "\n";
      entries.push_back(e);
    }
    if (holidays) spec.Set("Holidays", "Yes");
    for (int t = 0; t < tables; ++t) {
      spec.Set("Indent", std::to_string(Pick(rng, 0, 4)), t + 1);
      for (auto d = rc.begin; d <= rc.end; d += chr::days{1}) {
        int count = d == rc.begin || d == rc.end ? 1 : Pick(rng, 0, 7) - 2;
        for (int k = 0; k < count; ++k) {
          Entry e{Iso(d), "Z" + std::to_string(entries.size()), "", t + 1,
                  Position(Dow(d), rc.firstDow) <= rc.daysPerWeek};
          e.text = EntryText(rng, e.token, Pick(rng, 1, 3) == 1 ? Pick(rng, 60, 200) : Pick(rng, 3, 40));
          data[t] += e.date + ",\"" + e.text + "\"\n";
          entries.push_back(e);
        }
      }
    }
    std::string dir = kit::TempDir();
    kit::MakeRun(dir, spec, data);
    kit::MakeTable(dir + "holidays", holidayCsv + "2099-01-01,never shown\n");
    SCOPED_TRACE(testing::Message() << "run " << n << " " << rc.kind << " " << Iso(rc.begin) << ".." << Iso(rc.end)
                                    << " dow " << rc.firstDow << "/" << rc.daysPerWeek << " page " << rc.pageWidth
                                    << "x" << rc.pageLength << " columns " << rc.colsPerDay << " blank line "
                                    << blankLine << " holidays " << holidays);
    auto r = kit::Calendar(dir);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(Exists(dir + "xxxxkve.sc")) << ReadFile(dir + "xxxxkve.sc");

    // Boxes: date → squeezed text and whether the marker is set.
    std::vector<std::string> lines = kit::Lines(ReadFile(dir + "xxkvent1.sc"));
    std::map<std::string, std::string> boxText;
    std::set<std::string> marked;
    std::map<std::string, size_t> boxLines;  // date → text lines of its box
    std::map<std::string, std::string> tokenDate;  // token → date of the box showing it
    ASSERT_EQ(lines.size(), size_t(ExpectedPages(rc) * rc.pageLength));
    for (const auto& [date, box] : DayBoxes(lines, rc)) {
      std::string all;
      for (size_t k = 0; k < box.size(); ++k) {
        if (box[k].find('*') == std::string::npos) {
          all += box[k];
          continue;
        }
        EXPECT_EQ(k + 1, box.size()) << "marker above the last line on " << date;
        marked.insert(date);
      }
      for (std::sregex_iterator it(all.begin(), all.end(), tokenRe), e; it != e; ++it) {
        EXPECT_TRUE(tokenDate.emplace(it->str(), date).second) << it->str() << " shown twice";
      }
      if (date >= Iso(rc.begin) && date <= Iso(rc.end)) boxText[date] = Squeeze(all);
      boxLines[date] = box.size();
    }

    // Overflow records.
    std::string dump = kit::DumpTable(dir + "xxovflow");
    std::map<std::string, size_t> overflowAt;  // token → record number
    std::map<std::string, std::string> overflowText, overflowDate;
    size_t number = 0;
    std::string previousDate;
    size_t start = dump.find('\n') + 1;
    while (start < dump.size()) {
      size_t end = dump.find('\n', start);
      std::string rec = dump.substr(start, end - start);
      start = end + 1;
      size_t c1 = rec.find(','), c2 = rec.find(',', c1 + 1);
      ++number;
      EXPECT_EQ(rec.substr(c1 + 1, c2 - c1 - 1), std::to_string(number));
      std::string text = rec.substr(c2 + 1), token = text.substr(0, text.find(' '));
      EXPECT_TRUE(overflowAt.emplace(token, number).second) << token << " overflowed twice";
      overflowText[token] = text;
      overflowDate[token] = rec.substr(0, c1);
      EXPECT_LE(previousDate, overflowDate[token]) << "overflow records out of date order";
      previousDate = overflowDate[token];
    }

    // Every entry exactly once; the shown ones whole and in order per box;
    // the overflowed ones whole, in entry order within their day.
    std::map<std::string, std::string> expectedBox;
    std::map<std::string, size_t> lastRecordOfDay;
    for (const Entry& e : entries) {
      bool inBox = tokenDate.count(e.token) > 0, inOverflow = overflowAt.count(e.token) > 0;
      if (!e.active) {
        EXPECT_FALSE(inBox || inOverflow) << e.token << " of a hidden weekday shown";
        continue;
      }
      EXPECT_NE(inBox, inOverflow) << e.token << " on " << e.date << (inBox ? " in both" : " lost");
      if (inBox) {
        EXPECT_EQ(tokenDate[e.token], e.date) << e.token;
        expectedBox[e.date] += Squeeze(e.text);
        shown++;
      }
      if (inOverflow) {
        std::string flat = e.text;
        std::replace(flat.begin(), flat.end(), '\n', ' ');
        EXPECT_EQ(overflowText[e.token], flat);
        EXPECT_EQ(overflowDate[e.token], e.date);
        // A box without text lines has no room for the marker.
        EXPECT_EQ(marked.count(e.date), boxLines[e.date] > 0 ? 1u : 0u) << "marker on " << e.date;
        EXPECT_GT(overflowAt[e.token], lastRecordOfDay[e.date]) << e.token << " out of order";
        lastRecordOfDay[e.date] = overflowAt[e.token];
        overflowed++;
      }
    }
    for (const auto& [date, text] : boxText) EXPECT_EQ(text, expectedBox[date]) << date;
    for (const auto& date : marked) EXPECT_TRUE(lastRecordOfDay.count(date)) << "marker without overflow " << date;
  }
  EXPECT_GT(overflowed, 100);
  EXPECT_GT(shown, 100);
}

}  // namespace
