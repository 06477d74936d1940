// Whole calendar runs through the built program: where the lines go for
// each destination, and which pages the run driver makes at the edges of
// its date range.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "tests/kit.h"

namespace {

namespace fs = std::filesystem;
using kit::Exists;
using kit::ReadFile;

const std::string Data = "Date:D,Text:A40\n";
const int PageLength = 66;  // the default specification table's page

// Every file of `dir` with its bytes.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename()] = ReadFile(e.path());
  return files;
}

// The caption of every page of a calendar file, blanks removed: the second
// line of the page that is not blank.
std::vector<std::string> Captions(const std::string& text) {
  std::vector<std::string> lines = kit::Lines(text), captions;
  for (size_t page = 0; page + PageLength <= lines.size(); page += PageLength) {
    int nonBlank = 0;
    for (size_t i = page; i < page + PageLength; ++i) {
      if (lines[i].find_first_not_of(' ') == std::string::npos || ++nonBlank < 2) continue;
      std::string caption;
      for (char c : lines[i]) {
        if (c != ' ') caption += c;
      }
      captions.push_back(caption);
      break;
    }
  }
  EXPECT_EQ(lines.size(), captions.size() * PageLength) << "a page is not " << PageLength << " lines";
  return captions;
}

// Makes the run and runs it; fails when the program reports an error.
std::string RunCalendar(const kit::SpecTable& spec, const std::vector<std::string>& data) {
  std::string dir = kit::TempDir();
  kit::MakeRun(dir, spec, data);
  auto r = kit::Calendar(dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(Exists(dir + "xxxxkve.sc")) << ReadFile(dir + "xxxxkve.sc");
  return dir;
}

// A two-month run with printer codes and a set-up string, so that the
// calendar file and the print file differ.
kit::SpecTable PrinterSpec() {
  kit::SpecTable spec;
  spec.Set("EndDate", "1994-02-28")
      .Set("Printer", "HPLaserjet")
      .Set("Font", "Compressed")
      .Set("SetupString", "\\027E");
  return spec;
}

TEST(CalendarRun, ScreenDestinationChangesOnlyTheTwoCalendarFiles) {
  std::string dir = kit::TempDir();
  kit::SpecTable spec = PrinterSpec();
  spec.Set("OutputFile", dir + "out.txt").Set("Port", dir + "port");
  kit::MakeRun(dir, spec, {Data + "1994-01-05,Dentist\n"});
  auto before = Snapshot(dir);
  auto r = kit::Calendar(dir);
  ASSERT_EQ(r.status, 0) << r.err;
  auto after = Snapshot(dir);
  ASSERT_TRUE(after.count("xxkvent1.sc") && after.count("xxkvent2.sc"));
  EXPECT_EQ(Captions(after["xxkvent1.sc"]), (std::vector<std::string>{"January1994", "February1994"}));
  after.erase("xxkvent1.sc");
  after.erase("xxkvent2.sc");
  EXPECT_EQ(after, before);
}

TEST(CalendarRun, OutputFileIsTheCalendarFileAndPortIsThePrintFile) {
  struct Case {
    std::string dest, field, copyOf;
  } cases[] = {{"F", "OutputFile", "xxkvent1.sc"}, {"P", "Port", "xxkvent2.sc"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dest);
    std::string dir = kit::TempDir();
    kit::SpecTable spec = PrinterSpec();
    spec.Set("Dest", c.dest).Set(c.field, dir + "destination");
    kit::MakeRun(dir, spec, {Data + "1994-01-05,Dentist\n"});
    auto r = kit::Calendar(dir);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(Exists(dir + "xxxxkve.sc")) << ReadFile(dir + "xxxxkve.sc");
    std::string copy = ReadFile(dir + c.copyOf);
    EXPECT_EQ(kit::Lines(copy).size(), size_t(2 * PageLength));
    EXPECT_EQ(ReadFile(dir + "destination"), copy);
  }
  // The print file starts with the set-up string and carries the codes.
  std::string dir = RunCalendar(PrinterSpec(), {Data + "1994-01-05,Dentist\n"});
  std::string print = ReadFile(dir + "xxkvent2.sc");
  EXPECT_EQ(print.substr(0, 2), "\x1B" "E");
  EXPECT_NE(print.find("\x1B(s3B"), std::string::npos);
  EXPECT_EQ(ReadFile(dir + "xxkvent1.sc").find('\x1B'), std::string::npos);
}

// A printer string and the string that ends it, such as bold on and off.
struct CodePair {
  std::string on, off;
};

// `line` without the strings of `pairs`; `paired` is cleared when a string
// opens what is open already, ends what is not open, or is left open.
std::string WithoutCodes(const std::string& line, const std::vector<CodePair>& pairs, bool& paired) {
  std::string text;
  std::vector<bool> open(pairs.size(), false);
  for (size_t i = 0; i < line.size();) {
    size_t matched = 0;
    for (size_t k = 0; k < pairs.size() && matched == 0; ++k) {
      bool on = line.compare(i, pairs[k].on.size(), pairs[k].on) == 0;
      if (!on && line.compare(i, pairs[k].off.size(), pairs[k].off) != 0) continue;
      if (open[k] == on) paired = false;
      open[k] = on;
      matched = (on ? pairs[k].on : pairs[k].off).size();
    }
    if (matched == 0) text += line[i++];
    else i += matched;
  }
  for (bool o : open) paired = paired && !o;
  return text;
}

std::string Trim(const std::string& s) {
  size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? "" : s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The printer strings of a print line come on top of its text: on pages of
// 255-character lines (bold weekday headers, bold day labels, bold or
// expanded titles) every string that turns bold or expanded print on is
// ended on its line, the port gets the print file, and without the strings
// the print file has the text of the calendar file.
TEST(CalendarRun, WidePrintLinesKeepEveryPrinterString) {
  const std::string check = "\xE2\x88\x9A";
  const std::vector<CodePair> hp = {{"\x1B(s3B", "\x1B(s0B"}};
  const std::vector<CodePair> epson = {{"\x1BG", "\x1BH"}, {"\x1BW1", "\x1BW0"}};
  struct Case {
    const char* kind;
    const char* width;
    const char* printer;
    const char* titleWidth;  // 2: the title is bold in normal width
    const std::vector<CodePair>& codes;
  } cases[] = {
      {"Calendar-Month", "256", "HPLaserjet", "2", hp},
      {"Calendar-Week", "255", "HPLaserjet", "2", hp},
      {"Calendar-Day", "255", "HPLaserjet", "2", hp},
      {"Calendar-Month", "256", "Epson", "255", epson},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.printer);
    std::string dir = kit::TempDir();
    kit::SpecTable spec;
    spec.Set("Calendar-Month", "").Set(c.kind, check).Set("PageWidth", c.width);
    spec.Set("Printer", c.printer).Set("TitleWidth", c.titleWidth).Set("SetupString", "\\027E");
    spec.Set("EndDate", "1994-01-14").Set("Dest", "P").Set("Port", dir + "port");
    kit::MakeRun(dir, spec, {Data + "1994-01-05,Dentist\n1994-01-12,Holiday\n"});
    auto r = kit::Calendar(dir);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(Exists(dir + "xxxxkve.sc")) << ReadFile(dir + "xxxxkve.sc");
    std::string print = ReadFile(dir + "xxkvent2.sc");
    EXPECT_EQ(ReadFile(dir + "port"), print);
    ASSERT_EQ(print.substr(0, 2), "\x1B" "E");
    std::vector<std::string> plain = kit::Lines(ReadFile(dir + "xxkvent1.sc"));
    std::vector<std::string> printed = kit::Lines(print.substr(2));
    ASSERT_EQ(printed.size(), plain.size());
    size_t longest = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
      longest = std::max(longest, printed[i].size());
      bool paired = true;
      std::string text = WithoutCodes(printed[i], c.codes, paired);
      if (paired && Trim(text) == Trim(plain[i])) continue;
      ADD_FAILURE() << "line " << i + 1 << (paired ? " lost text" : " lost a closing string");
      break;
    }
    EXPECT_GT(longest, 255u);
  }
}

TEST(CalendarRun, PagesAtTheEdgesOfTheDateRange) {
  const std::string check = "\xE2\x88\x9A";
  struct Case {
    std::string what;
    kit::SpecTable spec;
    std::string data;
    std::vector<std::string> captions;
  } cases[] = {
      {"monthly, 15 January to 10 March",
       kit::SpecTable().Set("BeginDate", "1994-01-15").Set("EndDate", "1994-03-10"),
       "1994-02-01,a\n",
       {"January1994", "February1994", "March1994"}},
      // A table out of date order widens the range to its earliest and
      // latest dates, not its first and last records'.
      {"monthly, a table out of date order",
       kit::SpecTable().Set("BeginDate", "1994-03-10").Set("EndDate", "1994-01-15"),
       "1994-03-20,a\n1994-01-01,b\n",
       {"January1994", "February1994", "March1994"}},
      {"daily Monday to Friday up to a Saturday",
       kit::SpecTable()
           .Set("Calendar-Month", "")
           .Set("Calendar-Day", check)
           .Set("FirstDOW", "2")
           .Set("DaysPerWeek", "5")
           .Set("BeginDate", "1994-01-10")
           .Set("EndDate", "1994-01-15"),
       "1994-01-12,a\n",
       {"January10,1994", "January11,1994", "January12,1994", "January13,1994", "January14,1994"}},
      {"weekly Monday to Friday up to a Saturday",
       kit::SpecTable()
           .Set("Calendar-Month", "")
           .Set("Calendar-Week", check)
           .Set("FirstDOW", "2")
           .Set("DaysPerWeek", "5")
           .Set("BeginDate", "1994-01-09")
           .Set("EndDate", "1994-01-22"),
       "1994-01-12,a\n",
       {"January10,1994toJanuary14,1994", "January17,1994toJanuary21,1994"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = RunCalendar(c.spec, {Data + c.data});
    EXPECT_EQ(Captions(ReadFile(dir + "xxkvent1.sc")), c.captions);
  }
}

// Weekly settings whose bands cannot be laid out end the run before its
// first page, with the failure in the error file.
TEST(CalendarRun, WeeklyBandsWithoutRoomAreRefusedBeforeTheFirstPage) {
  struct Case {
    std::string what, field, value, error;
  } cases[] = {
      {"no text columns", "ColsPerDay", "0", "200 Division by zero\r\n"},
      {"text columns without width", "PageWidth", "22", "201 Range check\r\n"},
      {"no text line", "PageLength", "10", "201 Range check\r\n"},
      {"more lines than a day holds", "PageLength", "1000", "201 Range check\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::SpecTable spec;
    spec.Set("Calendar-Month", "").Set("Calendar-Week", "\xE2\x88\x9A").Set(c.field, c.value);
    std::string dir = kit::TempDir();
    kit::MakeRun(dir, spec, {Data + "1994-01-05,Dentist\n"});
    auto r = kit::Calendar(dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir + "xxxxkve.sc"), c.error);
    EXPECT_EQ(ReadFile(dir + "xxkvent1.sc"), "");
    EXPECT_EQ(ReadFile(dir + "xxkvent2.sc"), "");
  }
}

TEST(CalendarRun, NoKindSelectedMakesEmptyFilesAndLeavesTheTablesIntact) {
  kit::SpecTable spec;
  spec.Set("Calendar-Month", "");
  std::string dir = kit::TempDir();
  kit::MakeRun(dir, spec, {Data + "1994-01-05,Dentist\n"});
  auto before = Snapshot(dir);
  auto r = kit::Calendar(dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(Exists(dir + "xxxxkve.sc"));
  auto after = Snapshot(dir);
  EXPECT_EQ(after["xxkvent1.sc"], "");
  EXPECT_EQ(after["xxkvent2.sc"], "");
  after.erase("xxkvent1.sc");
  after.erase("xxkvent2.sc");
  EXPECT_EQ(after, before);
  EXPECT_EQ(kit::DumpTable(dir + "in3"), Data + "1994-01-05,Dentist\n");
  EXPECT_EQ(kit::DumpTable(dir + "xxovflow"), kit::OverflowCsv());
}

// A screen run ends with whole calendar files, with argument "4" and
// without it: without a terminal, where the browser of a run without "4"
// finds Esc at once, nothing waits for a key.
TEST(CalendarRun, ScreenRunWithAndWithoutArgumentFourEndsWithCompleteFiles) {
  for (std::string argument : {"4", "", "5", "44"}) {
    SCOPED_TRACE("argument '" + argument + "'");
    std::string dir = kit::TempDir();
    kit::MakeRun(dir, kit::SpecTable(), {Data + "1994-01-05,Dentist\n"});
    auto start = std::chrono::steady_clock::now();
    auto r = kit::Run({kit::KalventoBin(), "C", dir, "Color", "ascii", argument}, dir, 20);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(Exists(dir + "xxxxkve.sc")) << ReadFile(dir + "xxxxkve.sc");
    std::string text = ReadFile(dir + "xxkvent1.sc");
    EXPECT_EQ(kit::Lines(text).size(), size_t(PageLength));
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_NE(text.find("Dentist"), std::string::npos);
    EXPECT_EQ(kit::Lines(ReadFile(dir + "xxkvent2.sc")).size(), size_t(PageLength));
  }
}

// Makes table `name` of `dir` from CSV text in code page `codePage`.
void MakeInCodePage(const std::string& dir, const std::string& name, const std::string& csv,
                    int codePage) {
  kit::WriteFile(dir + name + ".csv", csv);
  auto r = kit::Run({kit::KvtableBin(), "make", "--force", "--codepage",
                          std::to_string(codePage), dir + name + ".db", dir + name + ".csv"});
  ASSERT_EQ(r.status, 0) << r.err;
}

// Data and language tables whose headers name code page 1252 reach the
// calendar in code page 437, a character without a code page 437 form as
// '?'; the overflow table gets code page 437 whatever its header says.
TEST(CalendarRun, TablesInOtherCodePagesReachTheCalendarInCodePage437) {
  std::string dir = kit::TempDir();
  std::string data = Data;
  for (int i = 0; i < 30; i++) data += "1994-01-05,Caf\xC3\xA9 \xE2\x82\xAC " + std::to_string(i) + "\n";
  kit::MakeRun(dir, kit::SpecTable(), {});
  MakeInCodePage(dir, "in3", data, 1252);
  std::string language = kit::EnglishLanguageCsv();
  language.replace(language.find("January"), 7, "J\xC3\xA4nner");
  MakeInCodePage(dir, "language", language, 1252);
  MakeInCodePage(dir, "xxovflow", kit::OverflowCsv(), 1252);
  auto r = kit::Calendar(dir);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_FALSE(Exists(dir + "xxxxkve.sc")) << ReadFile(dir + "xxxxkve.sc");
  std::string text = ReadFile(dir + "xxkvent1.sc");
  EXPECT_NE(text.find("Caf\x82 ? 0"), std::string::npos);
  EXPECT_NE(text.find("J \x84 n n e r"), std::string::npos);  // the caption is letter-spaced
  std::string overflow = ReadFile(dir + "xxovflow.db");
  EXPECT_NE(overflow.find("Caf\x82 ? 29"), std::string::npos);
}

}  // namespace
