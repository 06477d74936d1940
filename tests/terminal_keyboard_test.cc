// The screen and keyboard in a real terminal: the tests run kvtmuxchild in
// tmux (KV_TMUX_CHILD names what the child does) and look at the
// terminal's screen, cursor and modes from outside.
#include <signal.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen/terminal.h"
#include "tests/kit.h"
#include "tests/screen/tmux.h"
#include "units/limits.h"

namespace {

// A watched tmux session running the terminal tests' child.
struct TmuxTest : ::testing::Test {
  tmux::Session s;
  std::string dir, out;

  // FAIL() leaves SetUp at once and the test body is then skipped, yet TearDown still runs;
  // tmux::Kill does nothing there because s.started is still false.
  void SetUp() override {
    if (!tmux::Available()) FAIL() << "tmux is not installed (scripts/deps.sh installs it)";
    dir = kit::TempDir();
    out = dir + "keys";
  }
  void TearDown() override { tmux::Kill(s); }

  // Runs the child `mode` with extra environment `env` in a width x height pane.
  void Launch(const std::string& mode, const std::string& env = "", int width = 80,
              int height = 25, const std::string& redirect = "") {
    // The watching shell parses this line, so `env` and `redirect` go in unquoted: they may hold
    // several assignments or a redirection. The paths and the binary are quoted to stay single
    // words.
    std::string child = "env KV_TMUX_CHILD=" + mode + " KV_TMUX_OUT=" + tmux::Quote(out) +
                        " KV_TMUX_DIR=" + tmux::Quote(dir) + " " + env + " " +
                        tmux::Quote(TMUX_CHILD_BIN) + " " + redirect;
    ASSERT_TRUE(tmux::StartWatched(s, child, width, height));
  }

  // The child has ended with `status` and the terminal is as it was before.
  void ExpectRestored(const std::string& status) {
    // The status and modes may only be read once the command has ended, so a timeout stops the
    // checks here.
    ASSERT_TRUE(tmux::WaitForEnd(s));
    EXPECT_EQ(tmux::ExitStatus(s), status);
    // Two empty snapshots would compare equal on the next line; this makes sure that stty reported
    // something.
    EXPECT_NE(tmux::ModesBefore(s).find("icanon"), std::string::npos) << tmux::ModesBefore(s);
    EXPECT_EQ(tmux::ModesAfter(s), tmux::ModesBefore(s));
    // The watching shell is still alive in the pane, so these describe the terminal as the child
    // left it: the main screen back and the cursor visible.
    EXPECT_EQ(tmux::Query(s, "#{alternate_on}"), "0");
    EXPECT_EQ(tmux::Query(s, "#{cursor_flag}"), "1");
  }

  // The child writes this file before it draws, so it can be read once the child's text is on the
  // screen.
  std::string Pid() { return kit::ReadFile(out + ".pid"); }
};

TEST_F(TmuxTest, GlyphsCursorAndKeysThenNormalEnd) {
  Launch("cells");
  ASSERT_TRUE(tmux::WaitFor(s, "KVCELLS")) << tmux::Capture(s);
  // One glyph for each byte of the child's second FastWrite, control codes included: 01h is the
  // face and 7Fh the house.
  EXPECT_EQ(tmux::Row(s, 2), "\u2554\u2550\u2557\u2592\u221A\u263A\u2191\u2193\u2192\u2190\u2302");
  std::string last = tmux::Row(s, 25);
  // The 77 blanks before END are kept, so the text fills columns 78 to 80.
  EXPECT_EQ(last.size(), 80u);
  EXPECT_EQ(last.substr(77), "END");
  // tmux counts from 0, so the child's GotoXY(5, 10) reads as 4,9.
  EXPECT_EQ(tmux::Query(s, "#{cursor_x},#{cursor_y},#{cursor_flag}"), "4,9,1");
  std::string colours = tmux::Capture(s, true);
  // PC and terminal colours number blue and red the other way round: background 1 gives SGR 44,
  // and attribute 4Fh, background 4, gives SGR 41.
  EXPECT_NE(colours.find("44m"), std::string::npos) << "blue background";
  EXPECT_NE(colours.find("41m"), std::string::npos) << "red background";
  tmux::SendKeys(s, {"Left", "C-Left", "Right", "C-Right", "Home", "C-Home", "End", "C-End",
                     "Up", "Down", "PPage", "NPage", "F1", "F2", "Escape", "Enter", "BSpace",
                     "J", "j", "C-z", "C-\\", "KPEnter", "M-z", "C-p", "M-p", "M-F7", "\u00e4",
                     "q"});
  ExpectRestored("0");
  EXPECT_EQ(kit::ReadFile(out),
            "4BE0 73E0 4DE0 74E0 47E0 77E0 4FE0 75E0 48E0 50E0 49E0 51E0 3B00 3C00 011B 1C0D "
            "0E08 244A 246A 2C1A 2B1C E00D 2C00 1910 1900 6E00 0084 1071 ");
}

TEST_F(TmuxTest, ProgressScreenColourLayout) {
  Launch("progress", "KV_MONITOR=Color");
  // The child draws this date last, so the rest of the screen is there once it shows.
  ASSERT_TRUE(tmux::WaitFor(s, "March 15, 1994")) << tmux::Capture(s);
  // find counts from 0, so the title starts at column 32.
  EXPECT_EQ(tmux::Row(s, 7).find("K A L V E N T O"), 31u);
  EXPECT_EQ(tmux::Row(s, 13).find("Date Range:"), 33u);
  EXPECT_NE(tmux::Row(s, 15).find("January 1, 1994 to December 31, 1994"), std::string::npos);
  EXPECT_NE(tmux::Row(s, 18).find("March 15, 1994"), std::string::npos);
  // The cursor is hidden here, so the visible cursor that ExpectRestored asks for must come from
  // the restoring.
  EXPECT_EQ(tmux::Query(s, "#{cursor_flag}"), "0");
  tmux::SendKeys(s, {"q"});
  ExpectRestored("0");
}

TEST_F(TmuxTest, RestoredAfterTheFailurePath) {
  Launch("cells");
  ASSERT_TRUE(tmux::WaitFor(s, "KVCELLS")) << tmux::Capture(s);
  tmux::SendKeys(s, {"x"});
  // The exit status is 0 even on this path; the failure shows only in the error file, which the
  // child puts in `dir` through KV_TMUX_DIR.
  ExpectRestored("0");
  EXPECT_EQ(kit::ReadFile(dir + ErrorFile_a), "201 Range check\r\n");
}

TEST_F(TmuxTest, RestoredAfterSigterm) {
  Launch("cells");
  ASSERT_TRUE(tmux::WaitFor(s, "KVCELLS")) << tmux::Capture(s);
  ASSERT_EQ(kill(std::stoi(Pid()), SIGTERM), 0);
  // 128 + 15, the number of SIGTERM.
  ExpectRestored("143");
}

TEST_F(TmuxTest, RestoredAfterAFatalSignal) {
  Launch("cells");
  ASSERT_TRUE(tmux::WaitFor(s, "KVCELLS")) << tmux::Capture(s);
  ASSERT_EQ(kill(std::stoi(Pid()), SIGSEGV), 0);
  ExpectRestored(std::to_string(128 + SIGSEGV));
}

TEST_F(TmuxTest, PromptLineEchoesAndEdits) {
  Launch("line");
  ASSERT_TRUE(tmux::WaitFor(s, "KVCELLS")) << tmux::Capture(s);
  tmux::SendKeys(s, {"a", "b", "c", "BSpace", "\u00e4", "Left", "d"});
  EXPECT_EQ(tmux::Row(s, 1), "KVCELLS        ab\u00e4d");
  EXPECT_EQ(tmux::Query(s, "#{cursor_x},#{cursor_y}"), "19,0");
  tmux::SendKeys(s, {"Enter", "q"});
  ExpectRestored("0");
  // The literal is split because \x84d would be read as one longer hex escape. The 0 means not
  // cancelled; ReadLine consumes the Enter, so only q is logged as a key code.
  EXPECT_EQ(kit::ReadFile(out), "LINE=ab\x84" "d;0 1071 ");
}

TEST_F(TmuxTest, RestoredAfterCtrlC) {
  Launch("cells");
  ASSERT_TRUE(tmux::WaitFor(s, "KVCELLS")) << tmux::Capture(s);
  tmux::SendKeys(s, {"C-c"});
  // 128 + 2, the number of SIGINT.
  ExpectRestored("130");
}

TEST_F(TmuxTest, SmallTerminalGetsANoticeUntilResized) {
  Launch("cells", "", 60, 20);
  ASSERT_TRUE(tmux::WaitFor(s, "Kalvento needs a terminal of at least 80 columns by 25 rows"))
      << tmux::Capture(s);
  EXPECT_EQ(tmux::Capture(s).find("KVCELLS"), std::string::npos);
  // The same child keeps running: the resize alone must replace the notice with the cells drawn
  // earlier.
  tmux::Resize(s, 80, 25);
  ASSERT_TRUE(tmux::WaitFor(s, "KVCELLS")) << tmux::Capture(s);
  EXPECT_EQ(tmux::Capture(s).find("Kalvento needs"), std::string::npos);
  tmux::SendKeys(s, {"q"});
  ExpectRestored("0");
}

// The text of `n` cells of row `row` from column `col` (both from 1).
std::string CellText(const std::vector<std::vector<tmux::Cell>>& cells, int row, int col, int n) {
  std::string text;
  for (int x = col; x < col + n; ++x) text += cells.at(row - 1).at(x - 1).ch;
  return text;
}

// A row of the message box: a blank, `edge`, `inside` times `run`, `edge2`, a blank.
std::string BoxRow(const char* edge, const char* run, int inside, const char* edge2) {
  std::string row = std::string(" ") + edge;
  for (int i = 0; i < inside; ++i) row += run;
  return row + edge2 + " ";
}

// The browser's box of a failed print: on a screen larger than 80 by 25 the
// cause stands on a row of its own, centred, the box widened for a long one
// as far as the screen allows; on 80 by 25 the box is the PC's, without it.
TEST_F(TmuxTest, BrowserBoxShowsTheCause) {
  const std::string cause = "Permission denied: /dev/usb/lp0";
  std::string longCause, tooLong;
  for (int i = 0; i < 9; ++i) longCause += "cause " + std::to_string(i) + "...";
  for (int i = 0; i < 200; ++i) tooLong += static_cast<char>('a' + i % 26);
  struct Case {
    const char* name;
    int width, height;
    std::string detail;
    int left, top, inside, messageCol, causeCol, pressCol;
    int rows = 1;  // of the cause
  } cases[] = {
      {"120 x 40", 120, 40, cause, 35, 22, 46, 51, 44, 53},
      {"a long cause widens the box", 120, 40, longCause, 13, 22, 90, 51, 15, 53},
      {"a cause wider than the screen wraps", 120, 40, tooLong, 1, 22, 116, 52, 3, 54, 2},
      {"80 x 25 shows no cause", 80, 25, cause, 15, 15, 46, 31, 0, 33},
  };
  ASSERT_EQ(longCause.size(), 90u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::WriteFile(out, "");
    Launch("browser", "KV_DETAIL=" + tmux::Quote(c.detail), c.width, c.height);
    ASSERT_TRUE(tmux::WaitFor(s, "Press any key")) << tmux::Capture(s);
    auto cells = tmux::Cells(s);
    const int sides = c.causeCol ? 2 + c.rows : 2, boxWidth = c.inside + 4;
    EXPECT_EQ(CellText(cells, c.top, c.left, boxWidth),
              BoxRow("\u2554", "\u2550", c.inside, "\u2557"));
    EXPECT_EQ(CellText(cells, c.top + 1, c.left, 2), " \u2551");
    EXPECT_EQ(CellText(cells, c.top + 1, c.messageCol, 17), "Printer not ready");
    if (c.causeCol) {
      // Row by row, the whole cause.
      for (int r = 0; r < c.rows; ++r) {
        const std::string shown =
            c.detail.substr(static_cast<size_t>(r * c.inside), static_cast<size_t>(c.inside));
        EXPECT_EQ(CellText(cells, c.top + 2 + r, c.causeCol, static_cast<int>(shown.size())), shown);
      }
      EXPECT_EQ(cells[c.top + 1][c.causeCol - 1].fg, 15) << "bright white on red";
      EXPECT_EQ(cells[c.top + 1][c.causeCol - 1].bg, 1);
    } else {
      EXPECT_EQ(tmux::Capture(s).find("Permission"), std::string::npos) << tmux::Capture(s);
    }
    EXPECT_EQ(CellText(cells, c.top + sides, c.pressCol, 13), "Press any key");
    EXPECT_EQ(CellText(cells, c.top + sides + 1, c.left, boxWidth),
              BoxRow("\u255A", "\u2550", c.inside, "\u255D"));
    tmux::SendKeys(s, {"Space", "Escape"});
    ExpectRestored("0");
    EXPECT_EQ(kit::ReadFile(out), "LEAVE=1 ");
    tmux::Kill(s);
  }
}

TEST_F(TmuxTest, ConsoleLineGoesToTheTerminal) {
  // Not via standard output or error: they go to a file, which stays empty.
  std::string streams = dir + "streams";
  Launch("console", "", 80, 25, ">" + tmux::Quote(streams) + " 2>&1");
  ExpectRestored("0");
  EXPECT_NE(tmux::Capture(s).find("Kalvento runs from within Paradox"), std::string::npos);
  EXPECT_EQ(kit::ReadFile(streams), "");
}

// Without a terminal nothing waits for a key and the console line goes to
// standard error.
TEST(NoTerminal, KeysReturnAtOnce) {
  std::string out = kit::TempDir() + "keys";
  // The child inherits these variables from the test process; they are unset after the run so that
  // later tests do not see them.
  setenv("KV_TMUX_CHILD", "nokey", 1);
  setenv("KV_TMUX_OUT", out.c_str(), 1);
  kit::RunResult r = kit::Run({TMUX_CHILD_BIN}, "", 20);
  unsetenv("KV_TMUX_CHILD");
  unsetenv("KV_TMUX_OUT");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // 011B is the code that Escape gives in a real terminal, so a caller without one sees an Escape.
  EXPECT_NE(r.out.find("KEY=011B PRESSED=0 ENHANCED=0"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("Kalvento runs from within Paradox"), std::string::npos) << r.err;
}

// The console line shows the PC glyphs of its bytes, control codes included.
TEST(NoTerminal, ConsoleLineShowsPcGlyphs) {
  setenv("KV_TMUX_CHILD", "glyphs", 1);
  setenv("KV_TMUX_OUT", (kit::TempDir() + "out").c_str(), 1);
  kit::RunResult r = kit::Run({TMUX_CHILD_BIN}, "", 20);
  unsetenv("KV_TMUX_CHILD");
  unsetenv("KV_TMUX_OUT");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "\u2554\u2550\u2557 \u221A \u263A\u2302 \u00E9t\u0398\n");
}

}  // namespace
