#include "screen/terminal.h"

#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <cwchar>

#include <curses.h>
#include <term.h>

#include "units/console.h"
#include "units/glyphs.h"
#include "units/interrupt.h"

namespace terminal {

namespace {

// The most cells shown: the screen's 8-bit columns and rows.
constexpr int MaxCells = 255 * 255;
// How long the byte after an ESC may take to count as part of the same key.
constexpr int AltDelayMs = 30;

const char* const TooSmall = "Kalvento needs a terminal of at least 80 columns by 25 rows";

enum class State { NotTried, Running, Unavailable };

// Everything the backend holds while it runs; one, as the ncurses screen
// is process-wide: one terminal per process.
struct Backend {
  State state = State::NotTried;
  bool suppressed = false;
  SCREEN* screen = nullptr;
  int colourMode = 0;  // 0 none, 8 colours + bold, 16 colours
  const uint16_t* cells = nullptr;
  int width = 0, height = 0;  // of the cells
  int cursorCol = 1, cursorRow = 1;
  bool cursorVisible = true;
  uint16_t shown[MaxCells] = {};
  bool shownValid = false;
};
Backend B;

// Set by the SIGWINCH handler: the terminal's size changed.
volatile sig_atomic_t Resized = 0;

// What RestoreOnSignal needs, prepared while starting; global, as a
// signal handler restores the terminal with it.
struct termios SavedTios;
bool HaveTios = false;
char RestoreSeq[256];
size_t RestoreLen = 0;

// PC colour number (0..7) to curses colour.
const short CursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                               COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Wide characters as UTF-8 through iconv; those it cannot convert become '?'.
std::string Utf8(const std::wstring& wide) {
  std::string out;
  iconv_t cd = iconv_open("UTF-8", "WCHAR_T");
  for (wchar_t c : wide) {
    char buf[8];
    char* in = reinterpret_cast<char*>(&c);
    char* o = buf;
    size_t inLeft = sizeof c, outLeft = sizeof buf;
    if (cd == reinterpret_cast<iconv_t>(-1) || iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1))
      out += c < 0x80 ? static_cast<char>(c) : '?';
    else
      out.append(buf, static_cast<size_t>(o - buf));
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return out;
}

// Appends a terminfo string capability to the restore sequence.
void AddRestore(const char* cap) {
  char* s = tigetstr(const_cast<char*>(cap));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return;
  size_t n = strlen(s);
  if (RestoreLen + n > sizeof RestoreSeq) return;
  memcpy(RestoreSeq + RestoreLen, s, n);
  RestoreLen += n;
}

// Appends the switching off of mouse reports to the restore sequence, for
// a terminal that has them: its own XM string, else xterm's modes.
void AddMouseRestore() {
  char* kmous = tigetstr(const_cast<char*>("kmous"));
  if (kmous == nullptr || kmous == reinterpret_cast<char*>(-1)) return;
  char* xm = tigetstr(const_cast<char*>("XM"));
  const char* off = "\033[?1006;1000l";
  if (xm != nullptr && xm != reinterpret_cast<char*>(-1)) off = tiparm(xm, 0);
  size_t n = off ? strlen(off) : 0;
  if (RestoreLen + n > sizeof RestoreSeq) return;
  memcpy(RestoreSeq + RestoreLen, off, n);
  RestoreLen += n;
}

// Wide characters need a character set: an unconfigured (ASCII) locale is
// taken as a UTF-8 terminal.
void ChooseLocale() {
  setlocale(LC_CTYPE, "");
  if (strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0) setlocale(LC_CTYPE, "C.UTF-8");
}

// Key input as PC programs expect it: every key reaches the program (no
// flow control, Ctrl-Z and Ctrl-\ are keys, not suspend and quit); only
// Ctrl-C still interrupts.
void SetInputMode() {
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(AltDelayMs);
  struct termios t;
  if (tcgetattr(STDIN_FILENO, &t) == 0) {
    t.c_lflag |= ISIG;
    t.c_cc[VSUSP] = _POSIX_VDISABLE;
    t.c_cc[VQUIT] = _POSIX_VDISABLE;
    tcsetattr(STDIN_FILENO, TCSANOW, &t);
  }
  def_prog_mode();
}

// Colour pairs for every PC foreground/background combination the terminal
// can show: 16 foregrounds when it has 16 colours, else 8 plus bold.
void SetColours() {
  if (!has_colors() || start_color() == ERR) return;
  if (COLORS >= 16 && COLOR_PAIRS > 16 * 8) B.colourMode = 16;
  else if (COLORS >= 8 && COLOR_PAIRS > 8 * 8) B.colourMode = 8;
  else return;
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < B.colourMode; ++fg)
      init_pair(static_cast<short>(1 + bg * B.colourMode + fg),
                static_cast<short>(CursesColour[fg & 7] + (fg & 8)), CursesColour[bg]);
}

// Starts the backend once; false when there is no terminal for it.
bool Start() {
  if (B.state != State::NotTried) return B.state == State::Running;
  B.state = State::Unavailable;
  if (B.suppressed || !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
  ChooseLocale();
  HaveTios = tcgetattr(STDIN_FILENO, &SavedTios) == 0;
  fflush(stdout);
  B.screen = newterm(nullptr, stdout, stdin);
  if (B.screen == nullptr) return false;
  set_term(B.screen);
  SetInputMode();
  SetColours();
  AddRestore("rmcup");
  AddRestore("cnorm");
  AddRestore("sgr0");
  AddRestore("rmkx");
  AddMouseRestore();
  mouseinterval(0);  // wheel notches at once, no waiting for clicks
  atexit(Stop);
  interrupt::AtRestore(RestoreOnSignal, Stop, NoteResize);
  B.state = State::Running;
  return true;
}

// Curses attribute and colour pair of a PC attribute byte.
void CellStyle(uint8_t at, attr_t& attr, short& pair) {
  int fg = at & 0x0F, bg = (at >> 4) & 0x07;
  attr = (at & 0x80) ? A_BLINK : A_NORMAL;
  pair = 0;
  if (B.colourMode == 16) {
    pair = static_cast<short>(1 + bg * 16 + fg);
  } else if (B.colourMode == 8) {
    pair = static_cast<short>(1 + bg * 8 + (fg & 7));
    if (fg & 8) attr |= A_BOLD;
  } else {
    if (bg != 0) attr |= A_REVERSE;
    if (fg & 8) attr |= A_BOLD;
  }
}

// Puts one cell on the curses screen at row y, column x (from 0).
void PutCell(int y, int x, uint16_t cell) {
  attr_t attr;
  short pair;
  CellStyle(static_cast<uint8_t>(cell >> 8), attr, pair);
  wchar_t wc[2] = {static_cast<wchar_t>(glyphs::Unicode(static_cast<uint8_t>(cell & 0xFF))), 0};
  cchar_t cc;
  setcchar(&cc, wc, attr, pair, nullptr);
  mvadd_wch(y, x, &cc);
}

// Follows a change of the terminal size that curses has not seen yet.
void FollowSize() {
  struct winsize ws;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return;
  if (ws.ws_row != LINES || ws.ws_col != COLS) {
    resizeterm(ws.ws_row, ws.ws_col);
    B.shownValid = false;
  }
}

// A terminal below 80x25: only the one-line notice, centred.
void DrawTooSmall() {
  erase();
  int len = static_cast<int>(strlen(TooSmall));
  int col = COLS > len ? (COLS - len) / 2 : 0;
  mvaddnstr(LINES / 2, col, TooSmall, COLS);
  curs_set(0);
  refresh();
  B.shownValid = false;
}

// Brings the terminal up to date with the cells that fit on it, changed
// cells only.
void Draw() {
  if (B.cells == nullptr) return;
  if (LINES < MinHeight || COLS < MinWidth) return DrawTooSmall();
  if (!B.shownValid) erase();
  const int rows = std::min(B.height, LINES), cols = std::min(B.width, COLS);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < cols; ++x) {
      const int i = y * B.width + x;
      if (B.shownValid && B.shown[i] == B.cells[i]) continue;
      PutCell(y, x, B.cells[i]);
      B.shown[i] = B.cells[i];
    }
  }
  B.shownValid = true;
  curs_set(B.cursorVisible ? 1 : 0);
  move(B.cursorRow - 1, B.cursorCol - 1);
  refresh();
}

// Draws everything again (after a resize).
void Redraw() {
  B.shownValid = false;
  Draw();
}

// Takes a resize the SIGWINCH handler noted: curses follows the new size
// and the cells are drawn anew. False when there was none.
bool TakeResize() {
  if (Resized == 0) return false;
  Resized = 0;
  FollowSize();
  Redraw();
  return true;
}

// Waits until the terminal has input or a signal ends the wait; true for
// input (not a hang-up). The wait is ours, not curses': a signal that ended
// a curses read would leave an error in its queue of keys for the next read.
// The signals that end it (a resize, one that asks the run to end) are held
// back from the last look at what they note until the wait has begun, so
// that one that comes in between ends the wait instead of waiting for the
// next key.
bool WaitForInput() {
  sigset_t wake, old;
  sigemptyset(&wake);
  for (int sig : {SIGWINCH, SIGINT, SIGTERM, SIGHUP}) sigaddset(&wake, sig);
  sigprocmask(SIG_BLOCK, &wake, &old);
  struct pollfd p = {STDIN_FILENO, POLLIN, 0};
  bool noted = Resized != 0 || interrupt::Pending() != 0;
  int n = noted ? 0 : ppoll(&p, 1, nullptr, &old);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return n > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

// Makes a resize event; true, for the reader to return.
bool ResizeEvent(KeyEvent& ev) {
  ev = KeyEvent{};
  ev.kind = KeyEvent::Kind::Resize;
  return true;
}

// Makes a wheel event of a mouse report; false for any other mouse event.
bool WheelEvent(KeyEvent& ev) {
  MEVENT me;
  if (getmouse(&me) != OK) return false;
  ev = KeyEvent{};
  if (me.bstate & BUTTON4_PRESSED) ev.kind = KeyEvent::Kind::WheelUp;
  else if (me.bstate & BUTTON5_PRESSED) ev.kind = KeyEvent::Kind::WheelDown;
  else return false;
  return true;
}

// One wide character or key code, waiting at most `ms` (-1: for ever).
int Get(wint_t& wc, int ms) {
  timeout(ms);
  return get_wch(&wc);
}

// The rest of a CSI ("[") or SS3 ("O") sequence after ESC: parameter bytes
// up to the final byte. False when it stops short (then it was Alt-[ / Alt-O).
bool ReadSequence(wint_t intro, std::string& seq) {
  seq = std::string(1, static_cast<char>(intro));
  wint_t wc;
  while (Get(wc, AltDelayMs) == OK) {
    if (wc > 0x7E || wc < 0x20) return false;
    seq += static_cast<char>(wc);
    bool parameter = intro == '[' && wc >= 0x20 && wc <= 0x3F;
    if (!parameter) return true;
  }
  return seq.size() > 1;
}

// Makes a character event from a typed wide character.
void CharEvent(KeyEvent& ev, wint_t wc, bool alt) {
  ev = KeyEvent{};
  ev.kind = KeyEvent::Kind::Char;
  ev.ch = glyphs::ToCP437(static_cast<char32_t>(wc));
  ev.alt = alt;
}

// Makes a key event from a curses key code.
void KeyCodeEvent(KeyEvent& ev, wint_t code, bool alt) {
  ev = KeyEvent{};
  ev.kind = KeyEvent::Kind::Key;
  const char* name = keyname(static_cast<int>(code));
  ev.name = name ? name : "";
  ev.alt = alt;
}

// What followed an ESC: Alt with a key, an escape sequence, or Esc alone.
void AfterEscape(KeyEvent& ev) {
  wint_t wc;
  int r = Get(wc, AltDelayMs);
  if (r == ERR) return CharEvent(ev, 27, false);
  if (r == KEY_CODE_YES && wc == KEY_RESIZE) {
    Redraw();
    return CharEvent(ev, 27, false);
  }
  if (r == KEY_CODE_YES) return KeyCodeEvent(ev, wc, true);
  if (wc == 27) {
    unget_wch(27);
    return CharEvent(ev, 27, false);
  }
  std::string seq;
  if ((wc == '[' || wc == 'O') && ReadSequence(wc, seq)) {
    ev = KeyEvent{};
    ev.kind = KeyEvent::Kind::Sequence;
    ev.name = seq;
    return;
  }
  CharEvent(ev, wc, true);
}

}  // namespace

void Show(const uint16_t* cells, int width, int height, int cursorCol, int cursorRow,
          bool cursorVisible, bool start) {
  if (width != B.width || height != B.height) B.shownValid = false;
  B.cells = cells;
  B.width = std::min(width, 255);
  B.height = std::min(height, 255);
  B.cursorCol = cursorCol;
  B.cursorRow = cursorRow;
  B.cursorVisible = cursorVisible;
  if (!start && B.state != State::Running) return;
  if (!Start()) return;
  FollowSize();
  Draw();
}

bool Available() { return Start(); }

bool Size(int& cols, int& rows) {
  if (!Start()) return false;
  FollowSize();
  cols = COLS;
  rows = LINES;
  return true;
}

void SetWheel(bool on) {
  if (B.state != State::Running) return;
  mousemask(on ? BUTTON4_PRESSED | BUTTON5_PRESSED : 0, nullptr);
}

bool ReadEvent(KeyEvent& ev, bool wait) {
  if (!Start()) return false;
  for (;;) {
    if (TakeResize()) return ResizeEvent(ev);
    wint_t wc;
    int r = Get(wc, 0);
    if (r == ERR && wait) {
      bool input = WaitForInput();
      if (TakeResize()) return ResizeEvent(ev);
      r = Get(wc, 0);  // the input, or the resize of curses' own handler
      if (r == ERR && input) continue;  // bytes that make no key yet
    }
    if (r == ERR) return false;
    if (r == KEY_CODE_YES && wc == KEY_RESIZE) {
      Redraw();
      return ResizeEvent(ev);
    }
    if (r == KEY_CODE_YES && wc == KEY_MOUSE) {
      if (WheelEvent(ev)) return true;
      continue;
    }
    if (r == KEY_CODE_YES) KeyCodeEvent(ev, wc, false);
    else if (wc == 27) AfterEscape(ev);
    else CharEvent(ev, wc, false);
    return true;
  }
}

void RestoreOnSignal() {
  if (B.state != State::Running) return;
  if (RestoreLen > 0) (void)!write(STDOUT_FILENO, RestoreSeq, RestoreLen);
  if (HaveTios) tcsetattr(STDIN_FILENO, TCSANOW, &SavedTios);
}

void NoteResize() { Resized = 1; }

void Beep() {
  if (B.state == State::Running) beep();
}

void WriteConsoleLine(const std::string& text) {
  Stop();  // a line written under the full screen would be lost with it
  std::wstring wide;
  for (unsigned char c : text) wide += static_cast<wchar_t>(glyphs::Unicode(c));
  console::WriteLine(Utf8(wide));
}

void Suppress() { B.suppressed = true; }

void Stop() {
  if (B.state != State::Running) return;
  endwin();
  B.state = State::Unavailable;
}

}  // namespace terminal
