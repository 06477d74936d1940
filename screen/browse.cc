#include "screen/browse.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "screen/fwrite.h"
#include "screen/keyboard.h"
#include "screen/linesearch.h"
#include "screen/terminal.h"
#include "units/pagekit.h"
#include "units/strings.h"

namespace browse {

namespace {

namespace key = keyboard::key;

constexpr uint8_t Blink = 0x80;
constexpr int FirstTextRow = 2;
// The PC screen that the fixed layouts (help, boxes) are drawn for; on a
// larger screen they are centred.
constexpr int PcWidth = 80, PcHeight = 25;
constexpr int BoxInside = 46;  // the message box's inner width
const char* const Title = "Kalvento Calendar";

// The help screen's lines: the row on 80 by 25, two key names and what
// each does.
struct HelpLine {
  int row;
  const char* key1;
  const char* what1;
  const char* key2;
  const char* what2;
};
const HelpLine HelpLines[] = {
    {7, "[Ctrl-P]", "Print.", "[J]", "Jump to a line number."},
    {8, "[Alt-P]", "Print.", "[Alt-F7]", "Print."},
    {9, "[Ctrl-Z]", "Zoom.", "[Alt-Z]", "Zoom next."},
    {10, "[/]", "Zoom.", "[n]", "Zoom next."},
    {11, "[Home]", "Top of calendar.", "[Ctrl-Home]", "First column of row."},
    {13, "[End]", "Bottom of calendar.", "[Ctrl-End]", "Last column of row."},
    {15, "[Left]", "1 character to left.", "[Ctrl-Left]", "40 characters to left."},
    {17, "[Right]", "1 character to right.", "[Ctrl-Right]", "40 characters to right."},
    {19, "[Up]", "Up one row.", "[PgUp]", "Up one page."},
    {21, "[Down]", "Down one row.", "[PgDn]", "Down one page."},
    {22, "[Wheel]", "3 rows up or down.", "[F1]", "This help screen."},
    {23, "[ESC]", "Finish browsing.", "[q], [F2]", "Finish browsing."},
};

// A match of the last search, shown in reverse video until a key moves
// the view: its line (from 0; -1 for none), its first character (from 1)
// and its length.
struct Mark {
  int32_t line = -1;
  int32_t position = 0;
  int32_t length = 0;
};

// The state of one Browser call.
struct View {
  textloc::TextFile* f;
  Attributes at;
  LineIndex index;
  int32_t top = 0;
  int32_t column = 1;
  std::string search;
  Mark mark;
  int marks = 0;  // the marks made, so that a key that makes one keeps it
  int width = PcWidth, height = PcHeight;  // the screen, fitted to the terminal
  bool refit = false;  // the screen took a new size that the text rows lack
};

// The text rows shown: all but the title row and the key row.
int TextRows(const View& v) { return v.height - 2; }
// The column and row offsets that centre an 80 by 25 layout on the screen.
int Dx(const View& v) { return (v.width - PcWidth) / 2; }
int Dy(const View& v) { return (v.height - PcHeight) / 2; }

// Sizes the screen to the terminal; a size new to the view is noted in
// `refit`.
void Fit(View& v) {
  fw::CheckWidthHeight();
  if (v.width == fw::ScreenWidth && v.height == fw::ScreenHeight) return;
  v.width = fw::ScreenWidth;
  v.height = fw::ScreenHeight;
  v.refit = true;
}

// Waits for a key; a resize of the terminal fits the screen and, when its
// size changed, has `draw` show it anew.
template <typename Draw>
void WaitForKey(View& v, Draw draw) {
  for (;;) {
    keyboard::Input in = keyboard::ReadInput();
    if (in.kind == keyboard::Input::Kind::Key) return;
    if (in.kind != keyboard::Input::Kind::Resize) continue;
    Fit(v);
    if (v.refit) draw();
  }
}

// Composes a whole screen before the terminal shows it.
struct Update {
  Update() { fw::BeginUpdate(); }
  ~Update() { fw::EndUpdate(); }
  Update(const Update&) = delete;
  Update& operator=(const Update&) = delete;
};

// Ends the run when the last read or seek on `f` failed (or its opening,
// for `call` Open).
void Check(textloc::TextFile& f, failure::Io call = failure::Io::Read) {
  if (f.IoResult != 0) failure::Fail(failure::IoFailure(f.IoResult, call, "cannot read " + f.Name));
}

// `text` padded or cut to the screen's width.
std::string Row(const View& v, const std::string& text) { return strings::Pad(text, ' ', v.width); }

void Put(const std::string& text, int col, int row, uint8_t at) {
  fw::FastWrite(text, static_cast<uint8_t>(col), static_cast<uint8_t>(row), at);
}

// Attribute `at` in reverse video: foreground and background swapped.
uint8_t Reverse(uint8_t at) { return static_cast<uint8_t>((at & 0x07) << 4 | (at >> 4 & 0x07)); }

// Shows the part of the mark that lies within text row `row`, which shows
// line `line` from character Column on.
void PutMark(const View& v, int32_t line, const std::string& shown, int row) {
  if (line != v.mark.line) return;
  const int32_t from = std::max(v.mark.position, v.column);
  const int32_t to = std::min(v.mark.position + v.mark.length, v.column + v.width);
  if (from >= to || static_cast<size_t>(from - v.column) >= shown.size()) return;
  Put(shown.substr(static_cast<size_t>(from - v.column), static_cast<size_t>(to - from)),
      from - v.column + 1, row, Reverse(v.at.text));
}

std::string LineIndicator(const View& v) {
  if (v.top == 0) return "Top";
  if (v.top >= v.index.lines) return "End";
  return std::to_string(v.top + 1);
}

// The title row and the key row (the last), and the text rows when `text`;
// the title centred, the line and column values right-aligned; the cursor
// ends on row 2.
void DrawFrame(View& v, bool text) {
  Update update;
  const int keys = v.height, w = v.width;
  fw::GotoXY(1, keys);
  Put(Row(v, ""), 1, 1, v.at.title);
  Put(Title, (w - static_cast<int>(strlen(Title))) / 2 + 1, 1, v.at.title);
  Put(Row(v, " Keys: \x18\x19\x1B\x1A  PgUp  PgDn  F1=Help  Esc=Exit  "), 1, keys, v.at.keys);
  Put("Line # ", w - 27, keys, v.at.keys);
  Put(strings::Pad(LineIndicator(v), ' ', 8), w - 20, keys, v.at.values);
  Put("Col # ", w - 12, keys, v.at.keys);
  Put(strings::Pad(std::to_string(v.column), ' ', 5), w - 5, keys, v.at.values);
  if (text) {
    if (v.top < v.index.lines) GoToLine(*v.f, v.index, v.top);
    std::string line;
    for (int r = 0; r < TextRows(v); ++r) {
      std::string shown;
      if (v.top + r < v.index.lines) {
        textloc::ReadLine(*v.f, line);
        Check(*v.f);
        if (static_cast<size_t>(v.column) <= line.size()) shown = line.substr(v.column - 1, w);
      }
      Put(Row(v, shown), 1, FirstTextRow + r, v.at.text);
      PutMark(v, v.top + r, shown, FirstTextRow + r);
    }
  }
  fw::GotoXY(1, FirstTextRow);
}

// `text` in rows of at most `width` characters, broken after the last
// blank that fits, or within a word that no row would hold whole; at most
// `rows` of them.
std::vector<std::string> Wrapped(const std::string& text, size_t width, size_t rows) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size() && out.size() < rows) {
    size_t n = std::min(width, text.size() - at);
    if (at + n < text.size()) {
      size_t blank = text.rfind(' ', at + n);
      size_t next = blank == std::string::npos ? 0 : text.find(' ', blank + 1);
      size_t word = (next == std::string::npos ? text.size() : next) - blank - 1;
      if (blank != std::string::npos && blank > at && word <= width) n = blank - at + 1;
    }
    std::string row = text.substr(at, n);
    out.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
    at += n;
  }
  return out;
}

// The double-line box with `message`, where rows 15 to 18 from column 15
// hold it on 80 by 25 and centred alike on a larger screen, where it also
// shows `detail` on rows of its own: the box widened for it as far as the
// screen allows, and a longer detail wrapped onto as many rows as it needs
// (the box moved up for them, up to the screen's height); "Press any key"
// when `wait`, else a blinking "...".
void DrawBox(const View& v, std::string message, std::string detail, bool wait) {
  const uint8_t at = wait ? v.at.alert : v.at.box;
  if (v.width == PcWidth && v.height == PcHeight) detail.clear();
  const int inside = std::clamp(static_cast<int>(detail.size()), BoxInside, v.width - 4);
  // The rows of the box: its two edges, the message, the key prompt and the detail.
  const std::vector<std::string> details =
      Wrapped(detail, static_cast<size_t>(inside), static_cast<size_t>(std::max(1, v.height - 4)));
  message = message.substr(0, BoxInside);
  const int sides = 2 + static_cast<int>(details.size());
  const int left = std::max(1, 15 + Dx(v) - (inside - BoxInside) / 2);
  const int top = std::max(1, std::min(15 + Dy(v), v.height - sides - 1));
  const int centre = left + 2 + inside / 2 - 1;  // column 39 on 80 by 25
  using namespace pagekit;
  Update update;
  Put(" " + RuleLine(DoubleDownRight, DoubleHorizontal, inside, 1, ' ', DoubleDownLeft) + " ", left,
      top, at);
  for (int r = 1; r <= sides; ++r)
    Put(" " + RuleLine(DoubleVertical, ' ', inside, 1, ' ', DoubleVertical) + " ", left, top + r, at);
  Put(" " + RuleLine(DoubleUpRight, DoubleHorizontal, inside, 1, ' ', DoubleUpLeft) + " ", left,
      top + sides + 1, at);
  const int h = static_cast<int>(message.size()) / 2;
  Put(message, centre - h, top + 1, at);
  for (size_t i = 0; i < details.size(); ++i) {
    const std::string& d = details[i];
    // A single row is centred; the rows of a wrapped detail start together.
    const int width = details.size() == 1 ? static_cast<int>(d.size()) : inside;
    Put(d, left + 2 + (inside - width) / 2, top + 2 + static_cast<int>(i), at);
  }
  if (wait) Put("Press any key", centre - 6, top + sides, at);
  else Put("...", centre + 1 + h, top + 1, static_cast<uint8_t>(at | Blink));
}

// The message box (DrawBox); waits for a key when `wait`, drawing the
// screen and the box anew when the terminal's size changes meanwhile.
void MessageBox(View& v, const std::string& message, const std::string& detail, bool wait) {
  if (!wait) return DrawBox(v, message, detail, false);
  {
    Update update;
    DrawBox(v, message, detail, true);
    HideCursor();
  }
  WaitForKey(v, [&] {
    Update update;
    DrawFrame(v, true);
    DrawBox(v, message, detail, true);
  });
  ShowCursor();
}

// The help screen: the title row, and the help text centred as an 80 by 25
// screen's would be.
void DrawHelp(const View& v) {
  Update update;
  HideCursor();
  fw::SetTextAttr(v.at.text);
  fw::ClrScr();
  Put(Row(v, "Kalvento"), 1, 1, v.at.title);
  Put("Calendar Browsing Help Screen", 25 + Dx(v), 4 + Dy(v), v.at.text);
  for (const HelpLine& h : HelpLines) {
    // Key names at characters 1 and 36, their descriptions at 11 and 50.
    std::string text = strings::Pad(h.key1, ' ', 10) + strings::Pad(h.what1, ' ', 25) +
                       strings::Pad(h.key2, ' ', 14) + h.what2;
    Put(text, 5 + Dx(v), h.row + Dy(v), v.at.text);
  }
}

void HelpScreen(View& v) {
  DrawHelp(v);
  WaitForKey(v, [&] { DrawHelp(v); });
  ShowCursor();
}

// Shows `prompt` on row 1 and reads a line after it; false when the
// reading was cancelled. A resize meanwhile draws the screen at its new
// size with the prompt and the text typed so far, and the reading goes on.
bool Prompt(View& v, const std::string& prompt, std::string& entry) {
  const int col = static_cast<int>(prompt.size()) + 1;
  auto show = [&] {
    Put(Row(v, prompt), 1, 1, v.at.prompt);
    fw::GotoXY(col, 1);
    return v.width - col;
  };
  {
    Update update;
    show();
  }
  fw::SetTextAttr(v.at.input);
  bool cancelled = false;
  entry = keyboard::ReadLine(v.width - col, &cancelled, [&] {
    Fit(v);
    if (v.refit) DrawFrame(v, true);
    return show();
  });
  fw::SetTextAttr(v.at.text);
  fw::GotoXY(1, v.height);
  return !cancelled;
}

// Looks for the search text from line Top on; on a find Top (and, when
// the place is off to the side, Column) move to it.
bool Search(View& v) {
  if (!v.search.empty()) {
    Put(Row(v, "Searching"), 1, 1, v.at.prompt);
    Put("...", 10, 1, static_cast<uint8_t>(v.at.prompt | Blink));
    linesearch::Match m;
    bool found = false;
    if (v.top < v.index.lines) {
      GoToLine(*v.f, v.index, v.top);
      found = linesearch::Find(*v.f, textloc::TFilePos(*v.f), v.search, m);
      Check(*v.f);
    }
    if (found) {
      v.top = LineAt(*v.f, v.index, m.lineStart);
      if (m.position < v.column || m.position > v.column + v.width) v.column = m.position;
      v.mark = {v.top, m.position, static_cast<int32_t>(v.search.size())};
      ++v.marks;
      return true;
    }
  }
  auto notFound = [&] { Put(Row(v, "*** Not Found ***"), 1, 1, v.at.prompt); };
  notFound();
  WaitForKey(v, [&] {
    Update update;
    DrawFrame(v, true);
    notFound();
  });
  return false;
}

// The whole number at the start of `entry` (leading blanks skipped, the
// rest after the first word ignored; empty is 0); false when it is none.
bool ParseNumber(const std::string& entry, int32_t& n) {
  size_t b = entry.find_first_not_of(' ');
  if (b == std::string::npos) {
    n = 0;
    return true;
  }
  std::string word = entry.substr(b, entry.find(' ', b) - b);
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(word.c_str(), &end, 10);
  bool digits = word.find_first_of("0123456789") != std::string::npos;
  if (!digits || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX) return false;
  n = static_cast<int32_t>(value);
  return true;
}

void Jump(View& v) {
  std::string entry;
  int32_t n = 0;
  if (!Prompt(v, "Line #: ", entry) || !ParseNumber(entry, n)) return;
  v.top = std::max(0, std::min(n, v.index.lines - TextRows(v)));
}

// Acts on one key; `redraw` is set when the text rows must be drawn anew.
enum class Outcome { Stay, Print, Leave };
Outcome OnKey(View& v, uint16_t code, bool& redraw) {
  const int32_t lines = v.index.lines, longest = v.index.longest;
  const int32_t top = v.top, column = v.column, rows = TextRows(v);
  const int marks = v.marks;
  switch (code) {
    case key::F1: HelpScreen(v); redraw = true; return Outcome::Stay;
    case key::Left: case key::LeftE: if (column > 1) v.column = column - 1; break;
    case key::CtrlLeft: case key::CtrlLeftE:
      if (column > 1) v.column = std::max(1, column - 40);
      break;
    case key::Right: case key::RightE: if (column < longest) v.column = column + 1; break;
    case key::CtrlRight: case key::CtrlRightE:
      if (column < longest) v.column = std::min(longest, column + 40);
      break;
    case key::CtrlHome: case key::CtrlHomeE: v.column = 1; break;
    case key::CtrlEnd: case key::CtrlEndE:
      v.column = longest > v.width ? longest - v.width : 1;
      break;
    case key::Up: case key::UpE: if (top >= 1) v.top = top - 1; break;
    case key::Down: case key::DownE: if (top < lines) v.top = top + 1; break;
    case key::PgUp: case key::PgUpE: if (top > 0) v.top = std::max(0, top - rows); break;
    case key::PgDn: case key::PgDnE:
      if (top < lines - rows) v.top = std::min(top + rows, lines - rows);
      break;
    case key::Home: case key::HomeE: v.top = 0; break;
    case key::End: case key::EndE: v.top = std::max(1, lines - rows); break;
    case key::CtrlZ: case key::Slash: {
      std::string entry;
      if (!Prompt(v, "Search String: ", entry)) break;
      v.search = entry;
      if (!v.search.empty()) Search(v);
      else redraw = true;
      break;
    }
    case key::AltZ: case key::NLower:
      v.top = top + 1;
      if (!Search(v)) v.top = top;
      break;
    case key::JUpper: case key::JLower: Jump(v); break;
    case key::CtrlP: case key::AltP: case key::AltF7:
      MessageBox(v, "Printing", "", false);
      return Outcome::Print;
    case key::Esc: case key::F2: case key::QLower: case key::QUpper:
      MessageBox(v, "Returning", "", false);
      return Outcome::Leave;
    default: break;
  }
  // Keys that change nothing leave the text rows as they are; a key that
  // moves the view ends the mark of a match, unless it found a new one.
  const bool moved = v.top != top || v.column != column;
  if (moved && v.marks == marks) v.mark = {};
  redraw = redraw || moved;
  return Outcome::Stay;
}

// Acts on one input: a key, a wheel notch as three Up or Down keys; a
// resize only wakes the loop, which fits the screen.
Outcome OnInput(View& v, const keyboard::Input& in, bool& redraw) {
  using Kind = keyboard::Input::Kind;
  if (in.kind == Kind::Key) return OnKey(v, in.key, redraw);
  if (in.kind == Kind::Resize) return Outcome::Stay;
  for (int i = 0; i < 3; ++i) OnKey(v, in.kind == Kind::WheelUp ? key::Up : key::Down, redraw);
  return Outcome::Stay;
}

}  // namespace

Attributes AttributesFor(const std::string& monitor) {
  if (monitor == "Color") return {0x1E, 0x30, 0x3F, 0x3E, 0x3F, 0x2F, 0x4F, 0x30};
  return {0x0F, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70};
}

void BuildIndex(textloc::TextFile& f, LineIndex& index) {
  index = LineIndex{};
  while (!textloc::Eof(f)) {
    index.entry[index.used] = textloc::TFilePos(f);
    for (int i = 0; i < index.step && !textloc::Eof(f); ++i) {
      int len = textloc::SkipLine(f);
      ++index.lines;
      if (len > index.longest) index.longest = static_cast<uint8_t>(len);
    }
    Check(f);
    if (++index.used < IndexSize) continue;
    // A step beyond 16 bits (over 67 million lines) is out of range.
    failure::Require(index.step <= UINT16_MAX / 2);
    for (int k = 0; k < IndexSize / 2; ++k) index.entry[k] = index.entry[2 * k];
    index.step = static_cast<uint16_t>(index.step * 2);
    index.used = IndexSize / 2;
  }
  Check(f);
}

void GoToLine(textloc::TextFile& f, const LineIndex& index, int32_t n) {
  textloc::TSeek(f, index.entry[n / index.step]);
  Check(f);
  for (int32_t i = n % index.step; i > 0; --i) textloc::SkipLine(f);
  Check(f);
}

int32_t LineAt(textloc::TextFile& f, const LineIndex& index, int64_t offset) {
  const int32_t* e = std::upper_bound(index.entry, index.entry + index.used, offset) - 1;
  int32_t n = static_cast<int32_t>(e - index.entry) * index.step;
  textloc::TSeek(f, *e);
  Check(f);
  for (; textloc::TFilePos(f) < offset && !textloc::Eof(f); ++n) textloc::SkipLine(f);
  Check(f);
  return n;
}

bool Browser(textloc::TextFile& f, const std::string& monitor, const std::string& message,
             const std::string& detail, Place* place) {
  View v;
  v.f = &f;
  v.at = AttributesFor(monitor);
  fw::SetTextAttr(v.at.text);
  textloc::Open(f, f.Name);
  Check(f, failure::Io::Open);
  BuildIndex(f, v.index);
  if (place) {
    v.top = std::clamp(place->top, 0, v.index.lines);
    v.column = std::clamp(place->column, 1, std::max<int32_t>(1, v.index.longest));
  }
  ShowCursor();
  Fit(v);  // the terminal backend runs from here on, when there is a terminal
  terminal::SetWheel(true);
  std::string pending = message;
  bool redraw = true;
  for (;;) {
    Fit(v);
    redraw = std::exchange(v.refit, false) || redraw;
    DrawFrame(v, redraw);
    if (!pending.empty()) {
      fw::Beep();
      MessageBox(v, pending, detail, true);
      pending.clear();
      redraw = true;
      continue;
    }
    redraw = false;
    Outcome o = OnInput(v, keyboard::ReadInput(), redraw);
    if (o == Outcome::Stay) continue;
    terminal::SetWheel(false);
    HideCursor();
    if (place) *place = {v.top, v.column};
    return o == Outcome::Leave;
  }
}

void ShowCursor() { fw::SetCursorVisible(true); }

void HideCursor() { fw::SetCursorVisible(false); }

}  // namespace browse
