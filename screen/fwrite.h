// The PC text screen: an array of cells, 80 by 25 unless sized to the
// terminal, that is the one truth of what the screen shows, direct cell
// writes, and Crt-style windows, colours, cursor and text output on top of it. Every drawing call updates the cells
// and then has the terminal backend show them (when there is a terminal);
// calls that only move or switch the cursor do not start the backend.
#pragma once

#include <cstdint>
#include <string>

namespace fw {

// The screen's columns and rows: 80 by 25 from the start, the terminal's
// size after CheckWidthHeight.
extern uint8_t ScreenWidth, ScreenHeight;
// The largest screen, as far as 8-bit columns and rows reach.
constexpr int MaxWidth = 255;
constexpr int MaxHeight = 255;

// One screen cell: character code in the low byte, attribute in the high
// byte (low 4 bits foreground, next 3 background, top bit blink).
using Cell = uint16_t;
// The cells of the screen, row by row (ScreenWidth cells each), from 0.
using WordArray = Cell[MaxWidth * MaxHeight];
extern WordArray Display;

// Sizes the screen to the terminal: its columns and rows, at least 80 by 25
// and at most 255 by 255; 80 by 25 without a terminal. A new size blanks
// the cells in the current attribute, makes the window the whole screen and
// puts the cursor at its top-left corner.
void CheckWidthHeight();

// Writes the characters of S with attribute `at` into consecutive cells from
// column co of row ro (both from 1); a long text runs on into the next row,
// nothing is written past the last cell. Does not move the cursor.
// Precondition: co >= 1 and ro >= 1 (0 writes nothing).
void FastWrite(const std::string& S, uint8_t co, uint8_t ro, uint8_t at);

// Sets the current window (screen columns x1..x2, rows y1..y2, from 1) and
// puts the cursor at its top-left corner; invalid coordinates are ignored.
void Window(int x1, int y1, int x2, int y2);
// Foreground colour 0..15; adding 128 makes it blink.
void TextColor(int c);
// Background colour 0..7.
void TextBackground(int c);
// The current text attribute, and setting it directly.
uint8_t TextAttr();
void SetTextAttr(uint8_t attr);
// Blanks the window in the current attribute; cursor to its top-left.
void ClrScr();
// Blanks from the cursor to the right edge of the window.
void ClrEol();
// Moves the cursor to column x, row y of the window; ignored outside it.
void GotoXY(int x, int y);
// Cursor column and row, relative to the window.
int WhereX();
int WhereY();
// Writes text at the cursor in the current attribute, every byte a glyph;
// wraps at the window's right edge and scrolls the window up at its bottom.
void Write(const std::string& text);
// Write, then moves the cursor to the start of the next window row.
void WriteLn(const std::string& text = "");
// Switches the text cursor on (the underline cursor) or off.
void SetCursorVisible(bool visible);
// Cursor state: screen column and row (from 1) and whether it is shown.
int CursorCol();
int CursorRow();
bool CursorVisible();
// The warning tone.
void Beep();
// Holds the terminal back while a whole screen is composed: drawing calls
// only change the cells until the matching EndUpdate, which shows them in
// one go. Pairs nest.
void BeginUpdate();
void EndUpdate();
// Back to the start state: an 80 by 25 screen of blank light-grey-on-black
// cells, full window,
// attribute 07h, cursor visible at 1,1. Draws nothing (the next call does).
void Reset();

}  // namespace fw
