// The terminal backend of the PC screen and keyboard: draws the cells with
// ncursesw (code-page-437 glyphs, PC colours, cursor) and reads terminal key
// events, changes of the terminal's size and the mouse wheel. It starts on
// the first draw or key read, only when standard input and output are
// terminals, and restores the terminal when the process exits or a signal
// ends it (it registers RestoreOnSignal, Stop and NoteResize with the
// signal module, units/interrupt.h). A terminal
// below 80 by 25 shows a one-line notice instead of the cells; one smaller
// than the cells shows their top-left part, a larger one the cells at its
// top left. Without a terminal nothing is drawn and no key waits.
#pragma once

#include <cstdint>
#include <string>

namespace terminal {

// The least terminal the cells are shown on.
constexpr int MinWidth = 80;
constexpr int MinHeight = 25;

// One key as the terminal delivered it, before it becomes a PC key code; or
// a change of the terminal's size, or a notch of the mouse wheel.
struct KeyEvent {
  enum class Kind { Char, Key, Sequence, Resize, WheelUp, WheelDown };
  Kind kind = Kind::Char;
  int ch = -1;       // Char: code-page-437 code 0..255; -1 when it has none
  std::string name;  // Key: ncurses key name ("KEY_LEFT", "kLFT5", "KEY_F(7)");
                     // Sequence: an escape sequence ncurses did not know, after ESC
  bool alt = false;  // came with an ESC prefix (the Alt key of most terminals)
};

// Shows `cells` (`width` x `height`, row by row) and the cursor (screen
// column/row from 1); starts the backend on first use unless `start` is
// false (a cursor change alone). Does nothing without a terminal.
void Show(const uint16_t* cells, int width, int height, int cursorCol, int cursorRow,
          bool cursorVisible, bool start = true);
// True when the backend runs (starting it if it has not been tried yet).
bool Available();
// The terminal's columns and rows as they are now (starting the backend);
// false without a terminal.
bool Size(int& cols, int& rows);
// Has the wheel of the mouse reported (ncurses mouse events of the wheel
// buttons only, so that the terminal keeps its own selection with Shift),
// or not.
void SetWheel(bool on);
// The next event; waits for one when `wait`. A change of the terminal's size
// has the cells drawn anew before it is reported. False when there is no
// terminal, when not waiting and nothing is there, or when a signal other
// than a resize ended the wait.
bool ReadEvent(KeyEvent& ev, bool wait);
// Sounds the terminal bell (when the backend runs).
void Beep();
// Writes one line to the controlling terminal, else to standard error,
// without starting the backend (a running one is stopped first, so that
// the line stays visible on the normal screen).
void WriteConsoleLine(const std::string& text);
// Keeps the backend from ever starting (tests that draw into cells only).
void Suppress();
// Ends the backend and restores the terminal; harmless when not running.
void Stop();
// Puts the terminal back as it was with async-signal-safe calls only, for
// a signal handler that ends the process next.
void RestoreOnSignal();
// Notes that the terminal's size changed (async-signal-safe, for the
// handler of SIGWINCH); the next event read follows the new size.
void NoteResize();

}  // namespace terminal
