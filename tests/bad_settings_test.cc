// Specification-table values outside what a page can be made of never crash or
// hang the program: each run ends normally or with a refusal in the error
// file; values within their meaning always make a calendar.
#include <algorithm>
#include <cstdio>
#include <random>

#include <gtest/gtest.h>

#include "tests/kit.h"

namespace {

TEST(BadSettings, EveryRunEndsWithCalendarOrRefusal) {
  const char* const shorts[] = {"FirstDOW",      "DaysPerWeek", "Margin Top", "Margin Bottom",
                                "Margin Left",   "Margin Right", "PageWidth", "TitleWidth",
                                "PageLength",    "WeeksPerPage", "Digits",    "Decimals",
                                "Indent",        "ColsPerDay"};
  const char* const values[] = {"", "-32767", "-1", "0", "1", "2", "3", "7", "8", "9",
                                "30", "66", "255", "256", "1000", "32767"};
  const char* const kinds[] = {"Calendar-Month", "Calendar-Spec", "Calendar-Day", "Calendar-Week"};
  const std::string data = "Date:D,Text:A60,Count:S\n1994-01-05,A long entry of several words,3\n"
                           "1994-01-05,Second,-4\n1994-02-10,\"Third\nwith a line feed\",\n";
  std::mt19937 rng(20261222);
  int calendars = 0;
  for (int run = 0; run < 40; ++run) {
    kit::SpecTable spec;
    spec.Set("Calendar-Month", "").Set("Field 2", "Count");
    spec.Set(kinds[rng() % 4], "\xE2\x88\x9A");
    for (int k = 1 + rng() % 4; k > 0; --k) spec.Set(shorts[rng() % 14], values[rng() % 16]);
    std::string dir = kit::TempDir();
    kit::MakeRun(dir, spec, {data});
    kit::RunResult r = kit::Calendar(dir);
    ASSERT_EQ(r.status, 0) << spec.Csv() << r.err;
    std::string error = kit::ReadFile(dir + "xxxxkve.sc");
    if (error.empty()) {
      ++calendars;
      EXPECT_FALSE(kit::ReadFile(dir + "xxkvent1.sc").empty()) << spec.Csv();
      continue;
    }
    EXPECT_TRUE(error == "201 Range check\r\n" || error == "200 Division by zero\r\n")
        << error << spec.Csv();
  }
  EXPECT_GT(calendars, 5);
}

// Each value within its field's meaning, set alone on the default monthly
// calendar (or the kind it belongs to), makes a whole calendar: a refusal of
// any of them is a fault.
TEST(BadSettings, EachValidSettingMakesACalendar) {
  struct Case {
    std::string field;
    std::vector<std::string> values;
    std::string kind = "Calendar-Month";
  } cases[] = {
      {"FirstDOW", {"1", "2", "4", "7"}},
      {"DaysPerWeek", {"1", "2", "5", "7"}},
      {"Margin Top", {"0", "1", "5"}},
      {"Margin Bottom", {"0", "1", "5"}},
      {"Margin Left", {"0", "1", "10"}},
      {"Margin Right", {"0", "1", "10"}},
      {"PageWidth", {"40", "80", "132", "255"}},
      {"TitleWidth", {"1", "40", "80"}},
      {"PageLength", {"30", "66", "100"}},
      {"WeeksPerPage", {"1", "4", "8"}, "Calendar-Spec"},
      {"Digits", {"0", "1", "7", "20"}},
      {"Decimals", {"0", "2", "6"}},
      {"Indent", {"", "-1", "0", "2", "30", "255"}},
      {"FirstDOW", {"1", "7"}, "Calendar-Day"},
      {"DaysPerWeek", {"1", "7"}, "Calendar-Day"},
      {"ColsPerDay", {"1", "2", "3", "7"}, "Calendar-Week"},
      {"DaysPerWeek", {"1", "7"}, "Calendar-Week"},
      {"PageLength", {"30", "66", "100"}, "Calendar-Week"},
  };
  const std::string data = "Date:D,Text:A60,Count:S\n1994-01-05,A long entry of several words,3\n"
                           "1994-01-05,Second,-4\n1994-01-10,\"Third\nwith a line feed\",\n";
  for (const Case& c : cases) {
    for (const std::string& value : c.values) {
      SCOPED_TRACE(c.kind + " " + c.field + " " + value);
      kit::SpecTable spec;
      spec.Set("Calendar-Month", "").Set(c.kind, "\xE2\x88\x9A").Set("Field 2", "Count");
      spec.Set("EndDate", "1994-01-10").Set(c.field, value);
      std::string dir = kit::TempDir();
      kit::MakeRun(dir, spec, {data});
      kit::RunResult r = kit::Calendar(dir);
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(kit::ReadFile(dir + "xxxxkve.sc"), "");
      const std::string text = kit::ReadFile(dir + "xxkvent1.sc");
      EXPECT_FALSE(kit::Lines(text).empty());
      EXPECT_EQ(text.substr(text.size() < 2 ? 0 : text.size() - 2), "\r\n");
    }
  }
}

// The frame lines of a page: those that hold a rule character (the title
// and caption hold none).
std::vector<std::string> FrameLines(const std::string& text) {
  std::vector<std::string> frame;
  for (const std::string& line : kit::Lines(text))
    if (line.find_first_of("\xB3\xC4") != std::string::npos) frame.push_back(line);
  return frame;
}

// Pages whose frame lines would pass 255 characters are refused before the
// first page, for every kind, naming the width on standard error; a page
// whose frame fits is made, its title lines (centred over the printed
// width, one blank longer on some widths) cut to 255 at a trailing blank,
// its frame whole, and every entry is in the calendar file or the
// overflow table. Frame lines: the left margin, the centring indent and
// the frame (monthly 258 gives 255, 259 gives 256; weekly with two columns
// a day 256 gives 255, 257 gives 257).
TEST(BadSettings, PagesWiderThanALine) {
  struct Case {
    const char* kind;
    const char* width;
    const char* left;
    const char* right;
    size_t frame;  // width of the frame lines; 0: refused
    int lineChars;  // the refused frame lines' width
  } cases[] = {
      {"Calendar-Month", "256", "0", "0", 254, 0}, {"Calendar-Month", "257", "0", "0", 255, 0},
      {"Calendar-Month", "258", "0", "0", 255, 0}, {"Calendar-Month", "259", "0", "0", 0, 256},
      {"Calendar-Month", "257", "1", "0", 255, 0}, {"Calendar-Month", "258", "1", "0", 0, 256},
      {"Calendar-Month", "261", "0", "3", 255, 0}, {"Calendar-Month", "262", "0", "3", 0, 256},
      {"Calendar-Spec", "256", "0", "0", 254, 0},  {"Calendar-Spec", "258", "0", "0", 255, 0},
      {"Calendar-Spec", "259", "0", "0", 0, 256},  {"Calendar-Day", "255", "0", "0", 255, 0},
      {"Calendar-Day", "256", "0", "0", 0, 256},   {"Calendar-Week", "255", "0", "0", 255, 0},
      {"Calendar-Week", "256", "0", "0", 255, 0},  {"Calendar-Week", "257", "0", "0", 0, 257},
      {"Calendar-Week", "257", "0", "1", 255, 0},  {"Calendar-Week", "256", "1", "0", 0, 256},
  };
  // 120 entries: 70 on 3 January (more than a box holds), 2 a day after.
  std::string data = "Date:D,Text:A20\n";
  std::vector<std::string> entries;
  for (int i = 1; i <= 120; ++i) {
    char text[8], date[16];
    std::snprintf(text, sizeof text, "E%03d", i);
    std::snprintf(date, sizeof date, "1994-01-%02d", i <= 70 ? 3 : 4 + (i - 71) / 2);
    entries.push_back(text);
    data += std::string(date) + "," + text + "\n";
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.width + " margins " + c.left + "/" + c.right);
    kit::SpecTable spec;
    spec.Set("Calendar-Month", "").Set(c.kind, "\xE2\x88\x9A").Set("PageWidth", c.width);
    spec.Set("Margin Left", c.left).Set("Margin Right", c.right);
    std::string dir = kit::TempDir();
    kit::MakeRun(dir, spec, {data});
    const kit::RunResult r = kit::Calendar(dir);
    ASSERT_EQ(r.status, 0);
    const std::string text = kit::ReadFile(dir + "xxkvent1.sc");
    const std::string overflow = kit::DumpTable(dir + "xxovflow");
    if (c.frame == 0) {
      EXPECT_EQ(kit::ReadFile(dir + "xxxxkve.sc"), "201 Range check\r\n");
      EXPECT_EQ(r.err, "kalvento: PageWidth " + std::string(c.width) + " makes frame lines of " +
                           std::to_string(c.lineChars) +
                           " characters; a calendar line holds at most 255\n");
      EXPECT_EQ(text, "");
      EXPECT_EQ(kit::ReadFile(dir + "xxkvent2.sc"), "");
      EXPECT_EQ(overflow, kit::OverflowCsv());
      continue;
    }
    EXPECT_FALSE(kit::Exists(dir + "xxxxkve.sc"));
    EXPECT_EQ(r.err, "");
    size_t longest = 0;
    for (const std::string& line : kit::Lines(text)) longest = std::max(longest, line.size());
    EXPECT_EQ(longest, 255u);
    // The frame is whole: every frame line as wide, each closed by a right
    // edge (a corner, a tee or the outer rule).
    const std::vector<std::string> frame = FrameLines(text);
    ASSERT_FALSE(frame.empty());
    for (const std::string& line : frame) {
      ASSERT_EQ(line.size(), c.frame) << line;
      EXPECT_NE(std::string("\xBF\xB4\xB3\xD9").find(line.back()), std::string::npos) << line;
    }
    EXPECT_NE(overflow, kit::OverflowCsv());
    for (const std::string& e : entries)
      EXPECT_TRUE(text.find(e) != std::string::npos || overflow.find(e) != std::string::npos) << e;
  }
}

}  // namespace
