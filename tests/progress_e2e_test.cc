// The built program in a real terminal: the progress screen of a calendar
// run, the terminal after a normal and a failed run, and runs with a small
// terminal, without a terminal or without the progress screen.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/kit.h"
#include "tests/screen/tmux.h"

namespace {

using kit::ReadFile;

// Terminal colour numbers of the PC colours the progress screen uses.
constexpr int Black = 0, Blue = 4, Cyan = 6, LightGrey = 7, Yellow = 11;

const std::string Range = "January 1, 1994 to March 31, 1994";
const std::string LastDate = "March 31, 1994";  // the last day box of the run

// A run directory for a monthly calendar of January to March 1994 with a
// few entries; "Msg" set to `msg`.
std::string MakeCalendarRun(const std::string& msg) {
  std::string dir = kit::TempDir();
  kit::SpecTable table;
  table.Set("Msg", msg).Set("EndDate", "1994-03-31");
  kit::MakeRun(dir, table,
                    {"Date:D,Text:A20\n1994-01-05,Meeting\n1994-02-14,Dinner\n1994-03-31,Close\n"});
  return dir;
}

// The calendar text file and print file a run left in `dir`.
std::pair<std::string, std::string> CalendarFiles(const std::string& dir) {
  return {ReadFile(dir + "xxkvent1.sc"), ReadFile(dir + "xxkvent2.sc")};
}


// The calendar files of the run without the progress screen, made once.
const std::pair<std::string, std::string>& Reference() {
  static const auto files = [] {
    std::string dir = MakeCalendarRun("");
    kit::RunResult r = kit::Calendar(dir);
    EXPECT_EQ(r.status, 0) << r.err;
    return CalendarFiles(dir);
  }();
  return files;
}

// Column (from 1) of the first character of `text` centred in `width`
// columns that start at column `left`.
int Centred(int left, int width, const std::string& text) {
  return left + (width - static_cast<int>(text.size())) / 2;
}

// A text expected at a screen position.
struct TextAt {
  int col, row;
  std::string text;
};
// Colours expected at a screen cell; fg -2 when the foreground does not
// matter. (Row 25 is never looked at: ending curses blanks the row where it
// leaves the cursor.)
struct ColourAt {
  int col, row, bg, fg;
};

// A watched tmux session running the built program.
struct ProgressE2E : ::testing::Test {
  tmux::Session s;

  void SetUp() override {
    if (!tmux::Available()) FAIL() << "tmux is not installed (scripts/deps.sh installs it)";
  }
  void TearDown() override { tmux::Kill(s); }

  // Runs "kalvento C" on `dir` in a fresh width x height pane and waits for
  // its end. With `keepScreen` the terminal has no alternate screen, so what
  // the program drew last stays in the pane; `before` runs first.
  void RunInPane(const std::string& dir, const std::string& monitor, bool keepScreen,
                 int width = 80, int height = 25, const std::string& before = "") {
    tmux::Kill(s);
    s = tmux::Session{};
    if (keepScreen) s.config = "set -g alternate-screen off\n";
    std::string command = before + tmux::Quote(kit::KalventoBin()) + " C " +
                          tmux::Quote(dir) + " " + tmux::Quote(monitor) + " ascii 4";
    ASSERT_TRUE(tmux::StartWatched(s, command, width, height));
    ASSERT_TRUE(tmux::WaitForEnd(s)) << tmux::Capture(s);
  }

  // The program ended with status 0 and left the terminal modes as they
  // were, the cursor shown and the alternate screen off.
  void ExpectRestored() {
    EXPECT_EQ(tmux::ExitStatus(s), "0");
    EXPECT_NE(tmux::ModesBefore(s).find("icanon"), std::string::npos) << tmux::ModesBefore(s);
    EXPECT_EQ(tmux::ModesAfter(s), tmux::ModesBefore(s));
    EXPECT_EQ(tmux::Query(s, "#{alternate_on}"), "0");
    EXPECT_EQ(tmux::Query(s, "#{cursor_flag}"), "1");
  }

  // Row `row` (from 1) of the pane.
  std::string Row(int row) { return tmux::Row(s, row); }
};

TEST_F(ProgressE2E, ColourAndMonochromeLayouts) {
  struct Case {
    std::string monitor;
    std::vector<TextAt> texts;
    std::vector<ColourAt> colours;
  };
  const int rangeCol = Centred(5, 70, Range), dateCol = Centred(15, 49, LastDate);
  const std::vector<TextAt> monoTexts = {{32, 9, "K a l v e n t o"},
                                         {31, 11, "CREATING CALENDAR"},
                                         {34, 14, "Date Range:"},
                                         {34, 17, "Processing:"},
                                         {rangeCol, 15, Range},
                                         {dateCol, 18, LastDate}};
  const std::vector<ColourAt> monoColours = {
      {1, 1, Black, -2},      {80, 24, Black, -2},     {3, 6, LightGrey, -2},
      {4, 15, LightGrey, -2}, {5, 7, Black, -2},       {32, 9, Black, LightGrey},
      {14, 18, Black, -2},    {15, 18, LightGrey, -2}, {dateCol, 18, LightGrey, Black},
      {65, 18, LightGrey, -2}, {66, 18, Black, -2}};
  const Case cases[] = {
      {"Color",
       {{32, 7, "K A L V E N T O"},
        {21, 9, "G e n e r a t i n g   C a l e n d a r"},
        {34, 13, "Date Range:"},
        {34, 17, "Processing:"},
        {rangeCol, 15, Range},
        {dateCol, 18, LastDate}},
       {{1, 1, Blue, -2},
        {80, 24, Blue, -2},
        {2, 8, Blue, -2},
        {3, 6, Cyan, -2},
        {77, 10, Cyan, -2},
        {32, 7, Cyan, Yellow},
        {3, 11, Black, -2},
        {4, 15, Black, -2},
        {5, 12, Cyan, -2},
        {34, 13, Cyan, Black},
        {rangeCol, 15, Cyan, Blue},
        {dateCol, 18, Cyan, Blue},
        {78, 15, Blue, -2}}},
      {"Mono", monoTexts, monoColours},
      {"color", monoTexts, monoColours},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.monitor);
    std::string dir = MakeCalendarRun("Y");
    RunInPane(dir, c.monitor, true);
    ExpectRestored();
    for (const TextAt& t : c.texts) {
      EXPECT_EQ(Row(t.row).find(t.text), static_cast<size_t>(t.col - 1))
          << "row " << t.row << ": " << t.text << "\n" << tmux::Capture(s);
    }
    auto cells = tmux::Cells(s);
    ASSERT_EQ(cells.size(), 25u) << tmux::Capture(s, true);
    for (const ColourAt& a : c.colours) {
      ASSERT_EQ(cells[a.row - 1].size(), 80u) << "row " << a.row;
      const tmux::Cell& cell = cells[a.row - 1][a.col - 1];
      EXPECT_EQ(cell.bg, a.bg) << "background at column " << a.col << ", row " << a.row;
      if (a.fg != -2) {
        EXPECT_EQ(cell.fg, a.fg) << "colour at column " << a.col << ", row " << a.row;
      }
    }
    EXPECT_FALSE(kit::Exists(dir + "xxxxkve.sc")) << ReadFile(dir + "xxxxkve.sc");
    EXPECT_EQ(CalendarFiles(dir), Reference());
  }
}

// After a normal end and after a failure that comes once the screen is
// drawn (the overflow table is missing), with and without an alternate
// screen: the screen was drawn, and the terminal is back as it was, the
// failure's cause below what the screen left.
TEST_F(ProgressE2E, TerminalRestoredAfterNormalEndAndFailure) {
  for (bool failing : {false, true}) {
    for (bool keepScreen : {true, false}) {
      SCOPED_TRACE(std::string(failing ? "failing" : "normal") +
                   (keepScreen ? ", no alternate screen" : ", alternate screen"));
      std::string dir = MakeCalendarRun("Y");
      if (failing) std::remove((dir + "xxovflow.db").c_str());
      RunInPane(dir, "Color", keepScreen);
      ExpectRestored();
      // Kept, the last screen shows the progress screen (moved up by the
      // rows of the cause); else the shell's.
      std::string screen = tmux::Capture(s);
      if (!failing) {
        EXPECT_EQ(Row(7).find("K A L V E N T O") != std::string::npos, keepScreen);
      }
      EXPECT_EQ(screen.find("K A L V E N T O") != std::string::npos, keepScreen) << screen;
      EXPECT_EQ(screen.find("kalvento: table ") != std::string::npos, failing) << screen;
      EXPECT_EQ(ReadFile(dir + "xxxxkve.sc"), failing ? "Table was not found\r\n" : "");
    }
  }
}

TEST_F(ProgressE2E, WithoutMsgYNothingIsDrawn) {
  for (std::string msg : {"N", "y", ""}) {
    SCOPED_TRACE("Msg " + msg);
    std::string dir = MakeCalendarRun(msg);
    RunInPane(dir, "Color", true, 80, 25, "echo KVMARK; ");
    ExpectRestored();
    std::string screen = tmux::Capture(s);
    EXPECT_EQ(screen.find_first_not_of(" \n", 7), std::string::npos) << screen;
    EXPECT_EQ(Row(1), "KVMARK");
    // A terminal backend that ran would leave the cursor on the last row.
    EXPECT_EQ(tmux::Query(s, "#{cursor_x},#{cursor_y}"), "0,1");
    EXPECT_EQ(CalendarFiles(dir), Reference());
  }
}

TEST_F(ProgressE2E, SmallTerminalShowsTheNoticeAndTheRunCompletes) {
  const std::string notice = "Kalvento needs a terminal of at least 80 columns by 25 rows";
  for (auto [width, height] : {std::pair{60, 20}, std::pair{80, 24}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    std::string dir = MakeCalendarRun("Y");
    RunInPane(dir, "Color", true, width, height);
    ExpectRestored();
    std::string expected(static_cast<size_t>(height / 2), '\n');
    expected += std::string(static_cast<size_t>((width - notice.size()) / 2), ' ') + notice;
    std::string screen = tmux::Capture(s);
    EXPECT_EQ(screen.substr(0, screen.find_last_not_of('\n') + 1), expected) << screen;
    EXPECT_FALSE(kit::Exists(dir + "xxxxkve.sc"));
    EXPECT_EQ(CalendarFiles(dir), Reference());
  }
}

// Without a terminal the progress screen draws nothing and waits for
// nothing; the calendar is the same as without the screen.
TEST(ProgressNoTerminal, RunFinishesWithCompleteCalendar) {
  for (std::string monitor : {"Color", "Mono"}) {
    std::string dir = MakeCalendarRun("Y");
    kit::RunResult r = kit::Calendar(dir, "4", monitor);
    EXPECT_EQ(r.status, 0) << monitor << r.err;
    EXPECT_EQ(r.out + r.err, "") << monitor;
    EXPECT_FALSE(kit::Exists(dir + "xxxxkve.sc")) << ReadFile(dir + "xxxxkve.sc");
    EXPECT_FALSE(Reference().first.empty());
    EXPECT_EQ(CalendarFiles(dir), Reference()) << monitor;
  }
}

}  // namespace
