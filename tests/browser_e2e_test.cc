// The calendar browser of the built program in a real terminal (tmux,
// 80x25 unless said): tables of keys and the screens they must lead to, the
// prompts, the help screen, the message boxes, printing from the browser,
// every way out, larger terminals, resizes and the mouse wheel.
#include <signal.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/kit.h"
#include "tests/screen/tmux.h"

namespace {

using kit::ReadFile;
using kit::WriteFile;

// Line 1 of a calendar with a longest line: character p shows p mod 10.
std::string Ruler(int length) {
  // Counting starts at 1, as the browser's column indicator does, so Ruler(100).substr(80) begins
  // with the character at column 81, a "1", and the last character is a "0".
  std::string s;
  for (int p = 1; p <= length; ++p) s += static_cast<char>('0' + p % 10);
  return s;
}

// A calendar of `lines` lines "L1", "L2" ...; line 1 is a ruler of
// `longest` characters when that is given.
std::string Numbered(int lines, int longest = 0) {
  std::string text;
  for (int n = 1; n <= lines; ++n)
    text += (n == 1 && longest > 0 ? Ruler(longest) : "L" + std::to_string(n)) + "\r\n";
  return text;
}

// Row 25 from "Line # " on, as tmux shows it (trailing blanks dropped).
std::string Shown(const std::string& line, const std::string& column) {
  // The line value is padded to 8 places: "Top" gets 5 blanks, "99001" gets 3. A value longer than
  // 8 characters would make the unsigned subtraction wrap round, so keep it within that.
  return "Line # " + line + std::string(8 - line.size(), ' ') + "Col #  " + column;
}

// A browser ("V") of the built program in a tmux session.
struct BrowserScreen : ::testing::Test {
  // One session at a time: the helpers below work on this one, so a test that starts the program
  // again kills the old session first.
  tmux::Session s;
  // File names are appended without a separator, so the directory name has to end in one.
  std::string dir;

  // A fatal failure here makes GoogleTest skip the test body but still run TearDown, which then
  // gets a session that was never started.
  void SetUp() override {
    if (!tmux::Available()) FAIL() << "tmux is not installed (scripts/deps.sh installs it)";
    dir = kit::TempDir();
  }
  void TearDown() override { tmux::Kill(s); }

  // Shows `calendar` with call type "V" until the frame is on the screen.
  void View(const std::string& calendar, const std::string& monitor = "Color", int width = 80,
            int height = 25) {
    WriteFile(dir + TextFile_a, calendar);
    Start("V", monitor, width, height);
    ASSERT_TRUE(tmux::WaitFor(s, "Kalvento Calendar")) << tmux::Capture(s);
  }
  // Runs the program with call type `call` in a width x height terminal.
  void Start(const std::string& call, const std::string& monitor = "Color", int width = 80,
             int height = 25) {
    // The shell that notes its process id becomes the program.
    std::string cmd = "cd " + tmux::Quote(dir) + " && sh -c 'echo $$ >pid; exec \"$0\" \"$@\"' " +
                      tmux::Quote(kit::KalventoBin()) + " " + call + " " + tmux::Quote(dir) +
                      " " + monitor + " ascii ''";
    ASSERT_TRUE(tmux::StartWatched(s, cmd, width, height));
  }
  // Sends `keys`, then F1 and a key: once the frame is back, every key
  // before them has been handled.
  void Keys(const std::vector<std::string>& keys) {
    tmux::SendKeys(s, keys);
    tmux::SendKeys(s, {"F1"});
    ASSERT_TRUE(tmux::WaitFor(s, "Calendar Browsing Help Screen")) << tmux::Capture(s);
    tmux::SendKeys(s, {"Space"});
    ASSERT_TRUE(tmux::WaitFor(s, "Kalvento Calendar")) << tmux::Capture(s);
  }
  // The key row (row `keysRow`) from "Line # " on.
  std::string Status(int keysRow = 25) {
    std::string row = tmux::Row(s, keysRow);
    size_t at = row.find("Line # ");
    return at == std::string::npos ? row : row.substr(at);
  }
  // The program has ended with `status` and left the terminal as it was.
  void ExpectRestored(const std::string& status) {
    ASSERT_TRUE(tmux::WaitForEnd(s));
    EXPECT_EQ(tmux::ExitStatus(s), status);
    EXPECT_EQ(tmux::ModesAfter(s), tmux::ModesBefore(s));
    EXPECT_EQ(tmux::Query(s, "#{alternate_on}"), "0");
    EXPECT_EQ(tmux::Query(s, "#{cursor_flag}"), "1");
    EXPECT_EQ(tmux::Query(s, "#{mouse_any_flag}"), "0") << "mouse reports left on";
  }
  void SetPort(const std::string& port) {
    kit::MakeTable(dir + Spec_t, kit::SpecTable().Set("Port", port).Csv());
  }
};

// Keys on a calendar and the screen they lead to: the line and column
// indicators and the text of row 2 (its first 80 characters).
struct KeyCase {
  const char* name;
  std::string calendar;
  // Names such as "NPage" (PgDn), "PPage" (PgUp), "C-z" (Ctrl-Z) and "M-z" (Alt-Z) are tmux key
  // names; other words are typed as text.
  std::vector<std::string> keys;
  // The line is "Top", "End" or the number of the line in row 2; the column is that of the
  // leftmost character shown.
  std::string line, column, row2;
};

void RunCases(BrowserScreen& t, const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    t.View(c.calendar);
    t.Keys(c.keys);
    EXPECT_EQ(t.Status(), Shown(c.line, c.column));
    // The expected text may run past the screen edge: ruler.substr(19) has 81 characters, of which
    // 80 fit in the row.
    EXPECT_EQ(tmux::Row(t.s, 2), c.row2.substr(0, 80));
    // TearDown runs once per test, not per case, so the session is ended here before the next View
    // reuses it.
    tmux::Kill(t.s);
  }
}

TEST_F(BrowserScreen, FrameAndFirstScreen) {
  View(Numbered(30));
  EXPECT_EQ(tmux::Row(s, 1), std::string(31, ' ') + "Kalvento Calendar");
  EXPECT_EQ(tmux::Row(s, 25), " Keys: \u2191\u2193\u2190\u2192  PgUp  PgDn  F1=Help  Esc=Exit" +
                                  std::string(10, ' ') + Shown("Top", "1"));
  // Rows 2 to 24 hold 23 calendar lines, the page size behind the numbers in the scrolling cases.
  for (int r = 2; r <= 24; ++r) EXPECT_EQ(tmux::Row(s, r), "L" + std::to_string(r - 1));
  EXPECT_EQ(tmux::Query(s, "#{cursor_x},#{cursor_y},#{cursor_flag}"), "0,1,1");
}

TEST_F(BrowserScreen, ScrollingKeys) {
  std::string ruler = Ruler(100);
  // A page is 23 lines. On 100 lines PgDn goes from 1 to 24 to 47 and PgUp back to 24; on 30 lines
  // it stops at 8, where L8 to L30 fill the screen. Sideways, two Ctrl-Right go from 1 to 41 to
  // 81, a third would give 121 but stops at the longest line's 100, and Ctrl-Left returns to 60.
  // Ctrl-End goes to the longest length less 80, but not below 1.
  RunCases(*this, {
      {"empty file", "", {}, "Top", "1", ""},
      {"Down on an empty file", "", {"Down"}, "Top", "1", ""},
      {"Down past the end", Numbered(3), {"Down", "Down", "Down", "Down"}, "End", "1", ""},
      {"Down and Up", Numbered(30), {"Down", "Down", "Up"}, "2", "1", "L2"},
      {"Up at the top", Numbered(30), {"Up"}, "Top", "1", "L1"},
      {"PgDn on 30 lines", Numbered(30), {"NPage"}, "8", "1", "L8"},
      {"PgDn again does nothing", Numbered(30), {"NPage", "NPage"}, "8", "1", "L8"},
      {"PgUp", Numbered(100), {"NPage", "NPage", "PPage"}, "24", "1", "L24"},
      {"PgUp not above the top", Numbered(30), {"Down", "PPage"}, "Top", "1", "L1"},
      {"End on 10 lines", Numbered(10), {"End"}, "2", "1", "L2"},
      {"End on 30 lines", Numbered(30), {"End"}, "8", "1", "L8"},
      {"End on an empty file", "", {"End"}, "End", "1", ""},
      {"Home", Numbered(30), {"End", "Home"}, "Top", "1", "L1"},
      {"Ctrl-End, longest 100", Numbered(5, 100), {"C-End"}, "Top", "20", ruler.substr(19)},
      {"Ctrl-End, longest 80", Numbered(5, 80), {"C-End"}, "Top", "1", Ruler(80)},
      {"Ctrl-Right 40 columns", Numbered(5, 100), {"C-Right", "C-Right"}, "Top", "81",
       ruler.substr(80)},
      {"Ctrl-Right up to the longest", Numbered(5, 100), {"C-Right", "C-Right", "C-Right"}, "Top",
       "100", "0"},
      {"Ctrl-Left 40 columns", Numbered(5, 100), {"C-Right", "C-Right", "C-Right", "C-Left"},
       "Top", "60", ruler.substr(59)},
      {"Ctrl-Left not below 1", Numbered(5, 100), {"C-Right", "Right", "C-Left", "C-Left"}, "Top",
       "1", ruler},
      {"Right and Left", Numbered(5, 100), {"Right", "Right", "Left"}, "Top", "2", ruler.substr(1)},
      {"Right not past the longest", Numbered(3), {"Right", "Right", "Right"}, "Top", "2", "1"},
      {"Ctrl-Home", Numbered(5, 100), {"C-Right", "C-Home"}, "Top", "1", ruler},
  });
}

TEST_F(BrowserScreen, JumpKeys) {
  // The number typed counts lines from 0, so 10 puts L11 on top. A number past the end stops at
  // the last full page: 100 - 22 = 78. Several cases press End first, so that a jump to the top
  // can be told from no move at all: an empty entry or -5 goes to the top, while "abc" and Esc
  // stay at 78.
  RunCases(*this, {
      {"0", Numbered(100), {"End", "J", "0", "Enter"}, "Top", "1", "L1"},
      {"empty entry", Numbered(100), {"End", "j", "Enter"}, "Top", "1", "L1"},
      {"10 is the line the indicator calls 11", Numbered(100), {"J", "10", "Enter"}, "11", "1",
       "L11"},
      {"beyond the end", Numbered(100), {"J", "500", "Enter"}, "78", "1", "L78"},
      {"beyond the end of 10 lines", Numbered(10), {"End", "J", "50", "Enter"}, "Top", "1", "L1"},
      {"blanks and further words", Numbered(100), {"J", "  12 and on", "Enter"}, "13", "1", "L13"},
      {"negative", Numbered(100), {"End", "J", "-5", "Enter"}, "Top", "1", "L1"},
      {"not a number", Numbered(100), {"End", "J", "abc", "Enter"}, "78", "1", "L78"},
      {"Esc cancels", Numbered(100), {"End", "J", "5", "Escape"}, "78", "1", "L78"},
  });
}

// Lines 5 and 20 hold "apple", 10 "NEEDLE", 15 a match at character 100,
// 16 one at 81, 25 an upper-case A with umlaut (code 8Eh).
std::string SearchCalendar() {
  std::string text;
  for (int n = 1; n <= 50; ++n) {
    // The default text contains none of the words searched for, so matches come only from the
    // special lines below.
    std::string line = "line " + std::to_string(n);
    if (n == 5) line = "An apple a day";
    if (n == 10) line = "NEEDLE in upper case";
    // 99 dashes put the "z" at character 100, and 80 dashes in the next line put the "o" at 81,
    // the first one off an 80-column screen.
    if (n == 15) line = std::string(99, '-') + "zebra";
    if (n == 16) line = std::string(80, '-') + "okapi";
    if (n == 20) line = "apple again";
    // The file holds the letter as one byte of the PC character set, while the test types and
    // reads it as Unicode, so keys and screen both need converting.
    if (n == 25) line = "\x8E umlaut";
    text += line + "\r\n";
  }
  return text;
}

TEST_F(BrowserScreen, SearchKeys) {
  std::string cal = SearchCalendar();
  RunCases(*this, {
      {"lower case finds upper", cal, {"C-z", "needle", "Enter"}, "10", "1", "NEEDLE in upper case"},
      {"upper case finds lower", cal, {"C-z", "APPLE", "Enter"}, "5", "1", "An apple a day"},
      {"from the top line itself", cal, {"C-z", "apple", "Enter", "C-z", "apple", "Enter"}, "5",
       "1", "An apple a day"},
      {"match at 100 moves the column", cal, {"C-z", "zebra", "Enter"}, "15", "100", "zebra"},
      {"match at 81 keeps column 1", cal, {"C-z", "okapi", "Enter"}, "16", "1",
       std::string(80, '-')},
      {"Alt-Z the next one", cal, {"C-z", "apple", "Enter", "M-z"}, "20", "1", "apple again"},
      {"Alt-Z without a further one", cal, {"C-z", "apple", "Enter", "M-z", "M-z", "Space"}, "20",
       "1", "apple again"},
      {"Alt-Z after a failed search", cal,
       {"End", "C-z", "apple", "Enter", "Space", "Home", "M-z"}, "5", "1", "An apple a day"},
      {"Alt-Z with no search text", cal, {"M-z", "Space"}, "Top", "1", "line 1"},
      {"letters above 127 match exactly", cal, {"C-z", "\u00e4", "Enter", "Space"}, "Top", "1",
       "line 1"},
      {"the same letter above 127", cal, {"C-z", "\u00c4", "Enter"}, "25", "1", "\u00c4 umlaut"},
      {"empty entry", cal, {"End", "C-z", "Enter"}, "28", "1", "line 28"},
      {"Esc cancels", cal, {"C-z", "apple", "Escape"}, "Top", "1", "line 1"},
  });
}

TEST_F(BrowserScreen, PromptsAndNotFound) {
  View(SearchCalendar());
  tmux::SendKeys(s, {"C-z"});
  ASSERT_TRUE(tmux::WaitFor(s, "Search String:"));
  // The cursor stands one blank after the prompt: "Search String:" has 14 characters, so it is at
  // 15 counted from 0; "Line #:" has 7, so 8.
  EXPECT_EQ(tmux::Query(s, "#{cursor_x},#{cursor_y}"), "15,0");
  tmux::SendKeys(s, {"zzz", "Enter"});
  ASSERT_TRUE(tmux::WaitFor(s, "*** Not Found ***")) << tmux::Capture(s);
  EXPECT_EQ(tmux::Row(s, 1), "*** Not Found ***");
  tmux::SendKeys(s, {"Space", "J"});
  ASSERT_TRUE(tmux::WaitFor(s, "Line #:"));
  EXPECT_EQ(tmux::Row(s, 1), "Line #:");
  EXPECT_EQ(tmux::Query(s, "#{cursor_x},#{cursor_y}"), "8,0");
  std::vector<std::vector<tmux::Cell>> cells = tmux::Cells(s);
  EXPECT_EQ(cells[0][0].bg, 6) << "prompt: bright white on cyan";
  EXPECT_EQ(cells[0][0].fg, 15);
  // The first Escape cancels the line prompt, the second leaves the browser.
  tmux::SendKeys(s, {"Escape", "Escape"});
  ExpectRestored("0");
}

TEST_F(BrowserScreen, HelpScreen) {
  View(Numbered(30));
  tmux::SendKeys(s, {"Down", "F1"});
  ASSERT_TRUE(tmux::WaitFor(s, "Calendar Browsing Help Screen"));
  EXPECT_EQ(tmux::Row(s, 1), "Kalvento");
  EXPECT_EQ(tmux::Row(s, 4), std::string(24, ' ') + "Calendar Browsing Help Screen");
  EXPECT_EQ(tmux::Row(s, 7),
            "    [Ctrl-P]  Print.                   [J]           Jump to a line number.");
  EXPECT_EQ(tmux::Row(s, 17),
            "    [Right]   1 character to right.    [Ctrl-Right]  40 characters to right.");
  EXPECT_EQ(tmux::Row(s, 23), "    [ESC]     Finish browsing.");
  EXPECT_EQ(tmux::Row(s, 24), "");
  EXPECT_EQ(tmux::Query(s, "#{cursor_flag}"), "0");
  tmux::SendKeys(s, {"x"});
  ASSERT_TRUE(tmux::WaitFor(s, "Kalvento Calendar"));
  EXPECT_EQ(Status(), Shown("2", "1"));
  EXPECT_EQ(tmux::Query(s, "#{cursor_flag}"), "1");
}

// Colours of the frame and of the alert box, by monitor type. A print to
// /dev/full shows its message; a key opens the browser again at the top.
TEST_F(BrowserScreen, AttributesAndThePrinterMessage) {
  struct Case {
    const char* monitor;
    // Colours are palette numbers, as in 4 for blue, 6 for cyan and 15 for bright white. The
    // second case shows that the monitor name is case-sensitive: "color" gets black, white and
    // grey.
    int textFg, textBg, titleFg, titleBg, keysFg, keysBg, valuesFg, alertFg, alertBg;
  } cases[] = {{"Color", 11, 4, 0, 6, 15, 6, 11, 15, 1}, {"color", 15, 0, 0, 7, 0, 7, 0, 0, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.monitor);
    // On Linux, writes to /dev/full fail as if the disk were full, which brings up the printer
    // message without a printer.
    SetPort("/dev/full");
    WriteFile(dir + PrintFile_a, "line\r\n");
    View(Numbered(30), c.monitor);
    auto cells = tmux::Cells(s);
    EXPECT_EQ(cells[1][0].fg, c.textFg);
    EXPECT_EQ(cells[1][0].bg, c.textBg);
    EXPECT_EQ(cells[0][0].fg, c.titleFg);
    EXPECT_EQ(cells[0][0].bg, c.titleBg);
    EXPECT_EQ(cells[24][0].fg, c.keysFg);
    EXPECT_EQ(cells[24][0].bg, c.keysBg);
    // Index 59 is the first character of the line value: the key list takes 42 columns, then come
    // 10 blanks and the 7 of "Line # ".
    EXPECT_EQ(cells[24][59].fg, c.valuesFg);
    // End leaves the top first; otherwise "Top" would already be there and the wait after the
    // message would prove nothing.
    tmux::SendKeys(s, {"End", "C-p"});
    ASSERT_TRUE(tmux::WaitFor(s, "Press any key")) << tmux::Capture(s);
    EXPECT_EQ(tmux::Row(s, 15).substr(14), " \u2554" + [] {
      std::string l;
      for (int i = 0; i < 46; ++i) l += "\u2550";
      return l;
    }() + "\u2557");
    // Columns 31 and 33; the frame character before them takes 3 bytes.
    EXPECT_EQ(tmux::Row(s, 16).find("Printer not ready"), 30u + 2);
    EXPECT_EQ(tmux::Row(s, 17).find("Press any key"), 32u + 2);
    // The cells are a snapshot, so they are read again now that the box is on the screen.
    cells = tmux::Cells(s);
    EXPECT_EQ(cells[15][20].fg, c.alertFg);
    EXPECT_EQ(cells[15][20].bg, c.alertBg);
    tmux::SendKeys(s, {"Space"});
    ASSERT_TRUE(tmux::WaitFor(s, Shown("Top", "1"))) << tmux::Capture(s);
    // Row 16 was covered by the box; L15 there shows that the calendar was drawn over it.
    EXPECT_EQ(tmux::Row(s, 16), "L15");
    tmux::SendKeys(s, {"Escape"});
    ExpectRestored("0");
    tmux::Kill(s);
  }
}

// After a print the browser opens again as large as the window; the box of
// the failed print is centred in it, the print's cause on a row of its own.
TEST_F(BrowserScreen, OpensAgainAfterAPrintAtTheWindowSize) {
  SetPort("/dev/full");
  WriteFile(dir + PrintFile_a, "line\r\n");
  View(Numbered(100), "Color", 120, 40);
  tmux::SendKeys(s, {"End", "C-p"});
  ASSERT_TRUE(tmux::WaitFor(s, "Press any key")) << tmux::Capture(s);
  auto cells = tmux::Cells(s);
  std::string message;
  for (int x = 50; x < 67; ++x) message += cells[22][x].ch;
  EXPECT_EQ(message, "Printer not ready");
  EXPECT_NE(tmux::Row(s, 24).find("/dev/full"), std::string::npos) << tmux::Capture(s);
  EXPECT_NE(tmux::Row(s, 25).find("Press any key"), std::string::npos) << tmux::Capture(s);
  EXPECT_EQ(cells[25][36].ch, "\u2550") << "the bottom of the box";
  tmux::SendKeys(s, {"Space"});
  ASSERT_TRUE(tmux::WaitForRow(s, 40, Shown("Top", "1"))) << tmux::Capture(s);
  EXPECT_EQ(tmux::Row(s, 39), "L38");
  EXPECT_EQ(tmux::Row(s, 1), std::string(51, ' ') + "Kalvento Calendar");
  tmux::SendKeys(s, {"Escape"});
  ExpectRestored("0");
  // Once the browser is gone, the cause stays on the normal screen.
  EXPECT_NE(tmux::Capture(s).find("kalvento: cannot write to /dev/full: no space left on device"),
            std::string::npos)
      << tmux::Capture(s);
}

// "V" printing twice: each print copies the whole print file, and the
// engine is started once (a second start would fail the run).
TEST_F(BrowserScreen, PrintingTwiceFromTheBrowser) {
  std::string port = dir + "port.prn";
  SetPort(port);
  // The literal is split because E is a hexadecimal digit and would otherwise be read as part of
  // the \x1B escape.
  WriteFile(dir + PrintFile_a, "\x1B" "Eone\r\ntwo\r\n");
  View(Numbered(30));
  Keys({"End", "C-p"});
  EXPECT_EQ(Status(), Shown("Top", "1"));
  EXPECT_EQ(ReadFile(port), "\x1B" "Eone\r\ntwo\r\n");
  // Emptied so that the text read below must come from a later print and not from the Ctrl-P one.
  WriteFile(port, "");
  Keys({"M-p"});
  Keys({"M-F7"});
  EXPECT_EQ(ReadFile(port), "\x1B" "Eone\r\ntwo\r\n");
  tmux::SendKeys(s, {"Escape"});
  ExpectRestored("0");
  EXPECT_FALSE(kit::Exists(dir + ErrorFile_a)) << ReadFile(dir + ErrorFile_a);
}

TEST_F(BrowserScreen, EveryWayOutRestoresTheTerminal) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::string status, errorFile;
  } cases[] = {
      {"Esc", {"Escape"}, "0", ""},
      {"F2", {"F2"}, "0", ""},
      {"print with no specification table", {"C-p"}, "0", "Table was not found\r\n"},
  };
  // The cases share one directory, so the one that leaves an error file stands last; an earlier
  // place would upset the checks that no such file exists.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View(Numbered(30));
    tmux::SendKeys(s, c.keys);
    ExpectRestored(c.status);
    if (c.errorFile.empty()) EXPECT_FALSE(kit::Exists(dir + ErrorFile_a));
    else EXPECT_EQ(ReadFile(dir + ErrorFile_a), c.errorFile);
    tmux::Kill(s);
  }
  View(Numbered(30));
  tmux::SendKeys(s, {"C-c"});
  // 130 is 128 + 2, the usual shell status for an end by SIGINT.
  ExpectRestored("130");
}

// A larger terminal is filled: H - 2 text rows of W characters, the title
// centred, the key row's values right-aligned; PgUp and PgDn move by the
// rows shown, End and Ctrl-End by the screen's height and width; the help
// is centred; mouse reports are on while the browser runs.
TEST_F(BrowserScreen, FillsALargeTerminal) {
  const std::string ruler = Ruler(250);
  View(Numbered(300, 250), "Color", 200, 60);
  EXPECT_EQ(tmux::Row(s, 1), std::string(91, ' ') + "Kalvento Calendar");
  EXPECT_EQ(tmux::Row(s, 2), ruler.substr(0, 200));
  for (int r = 3; r <= 59; ++r) EXPECT_EQ(tmux::Row(s, r), "L" + std::to_string(r - 1));
  EXPECT_EQ(tmux::Row(s, 60), " Keys: \u2191\u2193\u2190\u2192  PgUp  PgDn  F1=Help  Esc=Exit" +
                                  std::string(130, ' ') + Shown("Top", "1"));
  auto cells = tmux::Cells(s);
  EXPECT_EQ(cells[0][199].bg, 6) << "title row";
  EXPECT_EQ(cells[58][199].bg, 4) << "text row";
  EXPECT_EQ(cells[59][199].bg, 6) << "key row";
  EXPECT_EQ(cells[59][172].fg, 15) << "Line # label";
  EXPECT_EQ(cells[59][179].fg, 11) << "line value";
  EXPECT_EQ(tmux::Query(s, "#{cursor_x},#{cursor_y},#{cursor_flag}"), "0,1,1");
  EXPECT_EQ(tmux::Query(s, "#{mouse_standard_flag}"), "1");
  struct Step {
    std::vector<std::string> keys;
    std::string line, column, row2, row59;
  } steps[] = {
      {{"NPage"}, "59", "1", "L59", "L116"},
      {{"NPage", "PPage"}, "59", "1", "L59", "L116"},
      {{"End"}, "243", "1", "L243", "L300"},
      {{"PPage"}, "185", "1", "L185", "L242"},
      {{"J", "1000", "Enter"}, "243", "1", "L243", "L300"},
      {{"Home", "C-End"}, "Top", "50", ruler.substr(49, 200), ""},
      {{"C-Home", "C-z", "L200", "Enter"}, "200", "1", "L200", "L257"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.keys[0] + " to line " + step.line);
    Keys(step.keys);
    EXPECT_EQ(Status(60), Shown(step.line, step.column));
    EXPECT_EQ(tmux::Row(s, 2), step.row2);
    EXPECT_EQ(tmux::Row(s, 59), step.row59);
  }
  tmux::SendKeys(s, {"F1"});
  ASSERT_TRUE(tmux::WaitFor(s, "Calendar Browsing Help Screen")) << tmux::Capture(s);
  EXPECT_EQ(tmux::Row(s, 1), "Kalvento");
  EXPECT_EQ(tmux::Row(s, 21), std::string(84, ' ') + "Calendar Browsing Help Screen");
  EXPECT_EQ(tmux::Row(s, 24), std::string(64, ' ') +
                                  "[Ctrl-P]  Print.                   [J]           Jump to a line number.");
  EXPECT_EQ(tmux::Row(s, 40), std::string(64, ' ') + "[ESC]     Finish browsing.");
  EXPECT_EQ(tmux::Cells(s)[0][199].bg, 6);
  tmux::SendKeys(s, {"Space", "Escape"});
  ExpectRestored("0");
}

// A resize redraws at once at the new size, keeping the top line and the
// column; back at 80 by 25 the screen is, character for character and
// colour for colour, that of a browser started there.
TEST_F(BrowserScreen, FollowsResizesKeepingTheTopLine) {
  const std::vector<std::string> keys = {"Down", "Down", "Down", "Down", "Down", "Right"};
  View(Numbered(300, 250), "Color", 200, 60);
  Keys(keys);
  EXPECT_EQ(Status(60), Shown("6", "2"));
  tmux::Resize(s, 120, 40);
  ASSERT_TRUE(tmux::WaitForRow(s, 40, Shown("6", "2"))) << tmux::Capture(s);
  EXPECT_EQ(tmux::Row(s, 1), std::string(51, ' ') + "Kalvento Calendar");
  EXPECT_EQ(tmux::Row(s, 2), "6");
  EXPECT_EQ(tmux::Row(s, 39), "43");
  Keys({"NPage"});
  EXPECT_EQ(Status(40), Shown("44", "2"));
  Keys({"PPage"});
  tmux::Resize(s, 80, 25);
  ASSERT_TRUE(tmux::WaitForRow(s, 25, Shown("6", "2"))) << tmux::Capture(s);
  const std::string resized = tmux::Capture(s, true);
  EXPECT_EQ(tmux::Row(s, 24), "28");
  tmux::SendKeys(s, {"Escape"});
  ExpectRestored("0");
  tmux::Kill(s);
  View(Numbered(300, 250));
  Keys(keys);
  EXPECT_EQ(tmux::Capture(s, true), resized);
}

// A window smaller than 80 by 25 shows the notice of a small terminal until
// it is large enough again; keys still act meanwhile, and the browser goes on
// where it was.
TEST_F(BrowserScreen, TooSmallWindowShowsTheNoticeUntilLargeEnough) {
  const std::string notice = "Kalvento needs a terminal of at least 80 columns by 25 rows";
  View(Numbered(300));
  Keys({"Down", "Down", "Down"});
  int top = 4;
  for (auto [width, height] : {std::pair{60, 20}, std::pair{80, 24}, std::pair{79, 30}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    tmux::Resize(s, width, height);
    ASSERT_TRUE(tmux::WaitFor(s, notice)) << tmux::Capture(s);
    EXPECT_EQ(tmux::Capture(s).find("Kalvento Calendar"), std::string::npos);
    tmux::SendKeys(s, {"Down"});
    ++top;
    tmux::Resize(s, 100, 30);
    ASSERT_TRUE(tmux::WaitForRow(s, 30, Shown(std::to_string(top), "1"))) << tmux::Capture(s);
    EXPECT_EQ(tmux::Row(s, 2), "L" + std::to_string(top));
    EXPECT_EQ(tmux::Row(s, 29), "L" + std::to_string(top + 27));
    EXPECT_EQ(tmux::Capture(s).find(notice), std::string::npos);
  }
  tmux::SendKeys(s, {"Escape"});
  ExpectRestored("0");
}

// A resize while a prompt reads its line draws the screen at once at the
// new size with the prompt and the text typed so far, the cursor after it;
// a window too small shows the notice meanwhile; the reading goes on, and
// the rest typed after it completes the entry.
TEST_F(BrowserScreen, PromptsFollowResizesKeepingTheTypedText) {
  const std::string notice = "Kalvento needs a terminal of at least 80 columns by 25 rows";
  struct Case {
    const char* name;
    std::string calendar;
    std::vector<std::string> typed;          // the prompt key and text before the resizes
    std::vector<std::pair<int, int>> sizes;  // the window after each resize
    std::string row1;                        // row 1 at the last size
    std::vector<std::string> rest;           // keys after the resizes, then Enter
    std::string line, row2;
  } cases[] = {
      {"search, larger", SearchCalendar(), {"C-z", "nee"}, {{200, 60}}, "Search String: nee",
       {"dle"}, "10", "NEEDLE in upper case"},
      {"jump, larger", Numbered(300), {"J", "1"}, {{200, 60}}, "Line #: 1", {"5"}, "16", "L16"},
      {"search, too small and back", SearchCalendar(), {"C-z", "app"}, {{70, 20}, {120, 40}},
       "Search String: app", {"le"}, "5", "An apple a day"},
      {"jump, too small and back", Numbered(300), {"J", "2"}, {{70, 20}, {120, 40}},
       "Line #: 2", {"0"}, "21", "L21"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View(c.calendar, "Color", 120, 40);
    tmux::SendKeys(s, c.typed);
    ASSERT_TRUE(tmux::WaitForRow(s, 1, c.typed.back())) << tmux::Capture(s);
    for (auto [width, height] : c.sizes) {
      tmux::Resize(s, width, height);
      if (width < 80 || height < 25) {
        ASSERT_TRUE(tmux::WaitFor(s, notice)) << tmux::Capture(s);
        continue;
      }
      ASSERT_TRUE(tmux::WaitForRow(s, height, Shown("Top", "1"))) << tmux::Capture(s);
      ASSERT_EQ(tmux::Row(s, 1), c.row1);
    }
    const int width = c.sizes.back().first, height = c.sizes.back().second;
    EXPECT_EQ(tmux::Row(s, 2), c.calendar.substr(0, c.calendar.find('\r')));
    EXPECT_EQ(tmux::Query(s, "#{cursor_x},#{cursor_y}"), std::to_string(c.row1.size()) + ",0");
    auto cells = tmux::Cells(s);
    EXPECT_EQ(cells[0][static_cast<size_t>(width - 1)].bg, 6) << "prompt row to the right edge";
    EXPECT_EQ(cells[0][c.row1.size() - 1].fg, 0) << "typed text: black on cyan";
    EXPECT_EQ(cells[static_cast<size_t>(height - 2)][0].bg, 4) << "the last text row";
    std::vector<std::string> rest = c.rest;
    rest.push_back("Enter");
    Keys(rest);
    EXPECT_EQ(Status(height), Shown(c.line, "1"));
    EXPECT_EQ(tmux::Row(s, 2), c.row2);
    tmux::Kill(s);
  }
}

// A text typed at 200 columns beyond the room of an 80-column prompt row is
// kept whole: the row shows its start; Backspace first takes the characters
// not shown, and no more are taken until there is room; at 200 columns again
// the whole text shows, and the search takes all of it.
TEST_F(BrowserScreen, PromptKeepsATextBeyondANarrowerRow) {
  const std::string typed = std::string(70, '-') + "zeb";
  View(SearchCalendar(), "Color", 200, 60);
  tmux::SendKeys(s, {"C-z"});
  tmux::SendBytes(s, typed);  // tmux would take a leading dash for an option
  ASSERT_TRUE(tmux::WaitForRow(s, 1, typed)) << tmux::Capture(s);
  tmux::Resize(s, 80, 25);
  ASSERT_TRUE(tmux::WaitForRow(s, 25, Shown("Top", "1"))) << tmux::Capture(s);
  EXPECT_EQ(tmux::Row(s, 1), "Search String: " + typed.substr(0, 64));
  EXPECT_EQ(tmux::Query(s, "#{cursor_x},#{cursor_y}"), "79,0");
  // "x" finds no room; nine Backspaces take what is not shown, the tenth a
  // shown dash, and "#" takes its place.
  tmux::SendKeys(s, {"x"});
  for (int i = 0; i < 10; ++i) tmux::SendKeys(s, {"BSpace"});
  tmux::SendKeys(s, {"#"});
  const std::string kept = std::string(63, '-') + "#";
  ASSERT_TRUE(tmux::WaitForRow(s, 1, kept)) << tmux::Capture(s);
  EXPECT_EQ(tmux::Row(s, 1), "Search String: " + kept);
  tmux::Resize(s, 200, 60);
  ASSERT_TRUE(tmux::WaitForRow(s, 60, Shown("Top", "1"))) << tmux::Capture(s);
  EXPECT_EQ(tmux::Row(s, 1), "Search String: " + kept);
  tmux::SendKeys(s, {"BSpace"});
  tmux::SendBytes(s, "-------zebra");
  Keys({"Enter"});
  EXPECT_EQ(Status(60), Shown("15", "1"));
  EXPECT_EQ(tmux::Row(s, 2), std::string(99, '-') + "zebra");
  tmux::SendKeys(s, {"Escape"});
  ExpectRestored("0");
}

// The mouse wheel scrolls three lines a notch, as the Up and Down keys do
// (X10 mouse reports, as the terminal sends them); a click is not taken.
TEST_F(BrowserScreen, WheelScrollsThreeLinesANotch) {
  const std::string down = "\x1B[Ma!!", up = "\x1B[M`!!", click = "\x1B[M !!\x1B[M#!!";
  struct Step {
    const char* name;
    std::vector<std::string> reports;
    std::string line;
  } steps[] = {
      {"a notch down", {down}, "4"},
      {"two more", {down, down}, "10"},
      {"a notch up", {up}, "7"},
      {"a click", {click}, "7"},
      {"up past the top", {up, up, up}, "Top"},
      {"down to the end", {down, down, down, down}, "End"},
  };
  View(Numbered(10));
  EXPECT_EQ(tmux::Query(s, "#{mouse_standard_flag}"), "1");
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    for (const std::string& r : step.reports) tmux::SendBytes(s, r);
    Keys({});
    EXPECT_EQ(Status(), Shown(step.line, "1"));
  }
  tmux::SendKeys(s, {"Escape"});
  ExpectRestored("0");
}

TEST_F(BrowserScreen, JumpsInALongCalendar) {
  View(Numbered(100000));
  Keys({"J", "99000", "Enter"});
  EXPECT_EQ(Status(), Shown("99001", "1"));
  EXPECT_EQ(tmux::Row(s, 2), "L99001");
  // Row 24 is 22 lines below row 2: 99001 + 22 = 99023. End gives 100000 - 22 = 99978 in the same
  // way.
  EXPECT_EQ(tmux::Row(s, 24), "L99023");
  Keys({"End"});
  EXPECT_EQ(tmux::Row(s, 2), "L99978");
  Keys({"J", "4097", "Enter", "Up"});
  EXPECT_EQ(tmux::Row(s, 2), "L4097");
}

// A screen run without "4" shows its calendar in the browser.
TEST_F(BrowserScreen, ScreenRunShowsTheCalendar) {
  kit::MakeRun(dir, kit::SpecTable(), {"Date:D,Text:A20\n1994-01-05,Meeting\n"});
  // Start and not View, because here the run makes the calendar itself and the test must not write
  // one.
  Start("C");
  ASSERT_TRUE(tmux::WaitFor(s, "Kalvento Calendar")) << tmux::Capture(s);
  Keys({"C-z", "meeting", "Enter"});
  EXPECT_NE(tmux::Capture(s).find("Meeting"), std::string::npos) << tmux::Capture(s);
  // The line depends on the page layout, so the test asks only that the search moved away from the
  // top.
  EXPECT_NE(Status(), Shown("Top", "1"));
  tmux::SendKeys(s, {"Escape"});
  ExpectRestored("0");
  EXPECT_FALSE(kit::Exists(dir + ErrorFile_a));
}

TEST_F(BrowserScreen, SignalRestoresTheTerminal) {
  View(Numbered(30));
  // The pid file was written before the program started, so it is there once View has seen the
  // frame; stoi stops at the line end that echo adds.
  ASSERT_EQ(kill(std::stoi(ReadFile(dir + "pid")), SIGTERM), 0);
  // 143 is 128 + 15, the number of SIGTERM.
  ExpectRestored("143");
}

}  // namespace
