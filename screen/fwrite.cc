#include "screen/fwrite.h"

#include <algorithm>

#include "screen/terminal.h"

namespace fw {

namespace {

// The screen of the start: the PC's 80 by 25.
constexpr uint8_t StartWidth = 80, StartHeight = 25;

}  // namespace

// The screen is process-wide, as the terminal it shows on is: one per process.
uint8_t ScreenWidth = StartWidth, ScreenHeight = StartHeight;
WordArray Display;

namespace {

constexpr uint8_t StartAttr = 0x07;
constexpr Cell Blank = ' ';

// The Crt state: window (screen coordinates from 1), attribute, cursor;
// one, as the screen it draws on is one.
struct Crt {
  int x1 = 1, y1 = 1, x2 = StartWidth, y2 = StartHeight;
  uint8_t attr = StartAttr;
  int col = 1, row = 1;  // cursor, screen coordinates
  bool visible = true;
};
Crt C;

// Fills the whole screen at first use, as a blank DOS screen (holds nothing).
struct StartScreen {
  StartScreen() { Reset(); }
};
StartScreen Started;

// Open BeginUpdate calls; nothing is shown while there are any. The
// screen's, so as process-wide as it.
int Held = 0;

// Has the terminal show the cells and the cursor.
void Show() {
  if (Held == 0) terminal::Show(Display, ScreenWidth, ScreenHeight, C.col, C.row, C.visible);
}
// Has the terminal follow a cursor change, if it shows the screen already:
// moving or switching the cursor alone does not take over the terminal.
void ShowCursorState() {
  if (Held == 0)
    terminal::Show(Display, ScreenWidth, ScreenHeight, C.col, C.row, C.visible, false);
}

Cell& At(int col, int row) { return Display[(row - 1) * ScreenWidth + (col - 1)]; }

// Blanks columns x1..x2 of screen row `row` in the current attribute.
void BlankRow(int row, int x1, int x2) {
  for (int x = x1; x <= x2; ++x) At(x, row) = static_cast<Cell>(Blank | (C.attr << 8));
}

// Moves the window's rows up by one and blanks its bottom row.
void ScrollUp() {
  for (int y = C.y1; y < C.y2; ++y)
    for (int x = C.x1; x <= C.x2; ++x) At(x, y) = At(x, y + 1);
  BlankRow(C.y2, C.x1, C.x2);
}

// Cursor to the start of the next window row, scrolling at the bottom.
void NewLine() {
  C.col = C.x1;
  if (C.row < C.y2) ++C.row;
  else ScrollUp();
}

// Writes text at the cursor without showing it yet.
void Put(const std::string& text) {
  for (unsigned char ch : text) {
    At(C.col, C.row) = static_cast<Cell>(ch | (C.attr << 8));
    if (++C.col > C.x2) NewLine();
  }
}

}  // namespace

void FastWrite(const std::string& S, uint8_t co, uint8_t ro, uint8_t at) {
  if (co == 0 || ro == 0) return;
  int cell = (co - 1) + ScreenWidth * (ro - 1);
  for (unsigned char ch : S) {
    if (cell >= ScreenWidth * ScreenHeight) break;
    Display[cell++] = static_cast<Cell>(ch | (at << 8));
  }
  Show();
}

void Window(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > ScreenWidth || y2 > ScreenHeight || x1 > x2 || y1 > y2) return;
  C.x1 = x1;
  C.y1 = y1;
  C.x2 = x2;
  C.y2 = y2;
  C.col = x1;
  C.row = y1;
  ShowCursorState();
}

void TextColor(int c) { C.attr = static_cast<uint8_t>((C.attr & 0x70) | (c & 0x8F)); }

void TextBackground(int c) { C.attr = static_cast<uint8_t>((C.attr & 0x8F) | ((c & 0x07) << 4)); }

uint8_t TextAttr() { return C.attr; }

void SetTextAttr(uint8_t attr) { C.attr = attr; }

void ClrScr() {
  for (int y = C.y1; y <= C.y2; ++y) BlankRow(y, C.x1, C.x2);
  C.col = C.x1;
  C.row = C.y1;
  Show();
}

void ClrEol() {
  BlankRow(C.row, C.col, C.x2);
  Show();
}

void GotoXY(int x, int y) {
  if (x < 1 || y < 1 || x > C.x2 - C.x1 + 1 || y > C.y2 - C.y1 + 1) return;
  C.col = C.x1 + x - 1;
  C.row = C.y1 + y - 1;
  ShowCursorState();
}

int WhereX() { return C.col - C.x1 + 1; }

int WhereY() { return C.row - C.y1 + 1; }

void Write(const std::string& text) {
  Put(text);
  Show();
}

void WriteLn(const std::string& text) {
  Put(text);
  NewLine();
  Show();
}

void SetCursorVisible(bool visible) {
  C.visible = visible;
  ShowCursorState();
}

int CursorCol() { return C.col; }

int CursorRow() { return C.row; }

bool CursorVisible() { return C.visible; }

void Beep() { terminal::Beep(); }

void BeginUpdate() { ++Held; }

void EndUpdate() {
  if (Held > 0 && --Held == 0) Show();
}

void Reset() {
  C = Crt{};
  ScreenWidth = StartWidth;
  ScreenHeight = StartHeight;
  for (Cell& cell : Display) cell = static_cast<Cell>(Blank | (StartAttr << 8));
}

void CheckWidthHeight() {
  int cols = terminal::MinWidth, rows = terminal::MinHeight;
  terminal::Size(cols, rows);
  const int width = std::clamp(cols, terminal::MinWidth, MaxWidth);
  const int height = std::clamp(rows, terminal::MinHeight, MaxHeight);
  if (width == ScreenWidth && height == ScreenHeight) return;
  ScreenWidth = static_cast<uint8_t>(width);
  ScreenHeight = static_cast<uint8_t>(height);
  for (int i = 0; i < width * height; ++i) Display[i] = static_cast<Cell>(Blank | (C.attr << 8));
  C.x1 = C.y1 = 1;
  C.x2 = width;
  C.y2 = height;
  C.col = C.row = 1;
}

}  // namespace fw
