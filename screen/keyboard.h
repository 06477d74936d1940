// PC key codes from terminal input: scan code in the high byte, character
// code in the low byte; keys of the cursor block carry E0h as character code
// (Left 4BE0h), numeric-pad and function keys 00h (F1 3B00h). Without a
// terminal no key ever waits: ReadKeyEnh answers Esc (011Bh) at once.
//
// Terminal keys: ncurses' cursor keys count as the cursor block (E0h), its
// keypad keys KEY_A1, KEY_A3, KEY_B2, KEY_C1, KEY_C3 as the numeric pad with
// Num Lock off (00h); a terminal that sends the same for both gives E0h.
// Alt is an ESC prefix (Alt-P 1900h) or an xterm modifier (Alt-F7 6E00h).
// Enter is 1C0Dh, LF 1C0Ah; DEL and ^H are both Backspace (0E08h).
// Typed characters above 7Fh arrive as their code-page-437 code with scan
// code 0; characters without one are dropped.
#pragma once

#include <cstdint>
#include <string>

#include "screen/terminal.h"

namespace keyboard {

// One input of a reader that follows the window: a key, a change of the
// terminal's size (the cells are shown anew already), or a notch of the
// mouse wheel (reported once terminal::SetWheel has switched it on).
struct Input {
  enum class Kind { Key, Resize, WheelUp, WheelDown };
  Kind kind = Kind::Key;
  uint16_t key = 0;  // Key: its PC key code
};
// Waits for the next input; the key Esc at once without a terminal.
Input ReadInput();
// Waits for a key and returns its PC key code; Esc at once without a terminal.
uint16_t ReadKeyEnh();
// True when a key is waiting; does not consume it.
bool KeyPressedEnh();
// True when keys come from a terminal that tells the enhanced keys apart.
bool IsEnhanced();
// The PC key code of one terminal key event; 0 when it has none.
uint16_t MapKey(const terminal::KeyEvent& ev);
// Reads a line typed at the cursor, echoed into the cells in the current
// attribute, at most maxLen characters. Enter ends it; Backspace removes the
// last character; Esc cancels it and gives the empty text with *cancelled set
// (as does the lack of a terminal). Precondition: maxLen characters fit in
// the window row left of its right edge.
std::string ReadLine(int maxLen, bool* cancelled = nullptr);

}  // namespace keyboard
