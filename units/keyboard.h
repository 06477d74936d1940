// PC key codes from terminal input: scan code in the high byte, character
// code in the low byte; keys of the cursor block carry E0h as character code
// (Left 4BE0h), numeric-pad and function keys 00h (F1 3B00h). Without a
// terminal no key ever waits: ReadKeyEnh answers Esc (011Bh) at once.
#pragma once

#include <cstdint>
#include <string>

#include "units/terminal.h"

namespace keyboard {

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
// (as does the lack of a terminal).
std::string ReadLine(int maxLen, bool* cancelled = nullptr);

}  // namespace keyboard
