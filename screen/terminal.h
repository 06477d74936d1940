// The terminal backend of the PC screen and keyboard: draws the 80 by 25
// cells with ncursesw (code-page-437 glyphs, PC colours, cursor) and reads
// terminal key events. It starts on the first draw or key read, only when
// standard input and output are terminals, and restores the terminal when the
// process exits or a signal ends it (it registers RestoreOnSignal and Stop
// with the signal module, units/interrupt.h).
// Without a terminal nothing is drawn and no key waits.
#pragma once

#include <cstdint>
#include <string>

namespace terminal {

// One key as the terminal delivered it, before it becomes a PC key code.
struct KeyEvent {
  enum class Kind { Char, Key, Sequence };
  Kind kind = Kind::Char;
  int ch = -1;       // Char: code-page-437 code 0..255; -1 when it has none
  std::string name;  // Key: ncurses key name ("KEY_LEFT", "kLFT5", "KEY_F(7)");
                     // Sequence: an escape sequence ncurses did not know, after ESC
  bool alt = false;  // came with an ESC prefix (the Alt key of most terminals)
};

// Shows the 80x25 `cells` and the cursor (screen column/row from 1); starts
// the backend on first use unless `start` is false (a cursor change alone).
// Does nothing without a terminal.
void Show(const uint16_t* cells, int cursorCol, int cursorRow, bool cursorVisible,
          bool start = true);
// True when the backend runs (starting it if it has not been tried yet).
bool Available();
// The next key event; waits for one when `wait`. False when there is no
// terminal, when not waiting and no key is there, or when a signal ended
// the wait.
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

}  // namespace terminal
