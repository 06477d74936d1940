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
#include <functional>
#include <string>

#include "screen/terminal.h"

namespace keyboard {

// The PC key codes the programs compare keys with: keys of the numeric pad
// (00h, or Num Lock's character) and, with an E suffix, of the cursor block
// (E0h).
namespace key {
enum : uint16_t {
  F1 = 0x3B00, F2 = 0x3C00, Esc = 0x011B,
  Left = 0x4B00, LeftE = 0x4BE0, CtrlLeft = 0x7300, CtrlLeftE = 0x73E0,
  Right = 0x4D00, RightE = 0x4DE0, CtrlRight = 0x7400, CtrlRightE = 0x74E0,
  CtrlHome = 0x7700, CtrlHomeE = 0x77E0, CtrlEnd = 0x7500, CtrlEndE = 0x75E0,
  Up = 0x4800, UpE = 0x48E0, Down = 0x5000, DownE = 0x50E0,
  PgUp = 0x4900, PgUpE = 0x49E0, PgDn = 0x5100, PgDnE = 0x51E0,
  Home = 0x4700, HomeE = 0x47E0, End = 0x4F00, EndE = 0x4FE0,
  CtrlZ = 0x2C1A, AltZ = 0x2C00, JUpper = 0x244A, JLower = 0x246A,
  CtrlP = 0x1910, AltP = 0x1900, AltF7 = 0x6E00,
  QLower = 0x1071, QUpper = 0x1051, Slash = 0x352F, NLower = 0x316E,
};
}  // namespace key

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
// Draws the screen anew after a change of the terminal's size, with the
// cursor where the typed line starts, and gives the characters the line may
// show there now.
using Redraw = std::function<int()>;
// Reads a line typed at the cursor, echoed into the cells in the current
// attribute, at most maxLen characters. Enter ends it; Backspace removes the
// last character; Esc cancels it and gives the empty text with *cancelled set
// (as does the lack of a terminal). A change of the terminal's size has
// `redraw` (when given) show the screen anew and the text typed so far after
// it; a text longer than the new room is kept whole, its start shown, and
// takes no more characters until Backspace makes room. Precondition: maxLen
// characters fit in the window row left of its right edge.
std::string ReadLine(int maxLen, bool* cancelled = nullptr, const Redraw& redraw = {});

}  // namespace keyboard
