/*
 * Checks how terminal key events become PC key codes, and how the reading calls behave when no
 * terminal is there. Small helpers build the events a terminal could deliver: a key name, an
 * undecoded escape sequence or a character. A table pairs each with its expected code and runs
 * them through MapKey, which needs no terminal. The second test goes through the calls that
 * programs use to read keys.
 */
#include "screen/keyboard.h"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "screen/fwrite.h"

namespace {

using terminal::KeyEvent;
namespace key = keyboard::key;

// The alt flag stands for an ESC prefix; MapKey applies it only when the name itself carries no
// modifier.
KeyEvent Key(const std::string& name, bool alt = false) {
  KeyEvent ev;
  ev.kind = KeyEvent::Kind::Key;
  ev.name = name;
  ev.alt = alt;
  return ev;
}

// The sequence is given without its leading ESC, the form in which MapKey looks it up.
KeyEvent Seq(const std::string& seq) {
  KeyEvent ev;
  ev.kind = KeyEvent::Kind::Sequence;
  ev.name = seq;
  return ev;
}

// Leaves kind at the default of KeyEvent, which has to be Char for MapKey to look at ch.
KeyEvent Char(int ch, bool alt = false) {
  KeyEvent ev;
  ev.ch = ch;
  ev.alt = alt;
  return ev;
}

struct Case {
  KeyEvent ev;
  uint16_t code;
  const char* what;
};

TEST(KeyMap, TerminalKeysToPcCodes) {
  const Case cases[] = {
      {Key("KEY_LEFT"), key::LeftE, "Left, cursor block"},
      {Key("KEY_RIGHT"), key::RightE, "Right"},
      {Key("KEY_UP"), key::UpE, "Up"},
      {Key("KEY_DOWN"), key::DownE, "Down"},
      {Key("KEY_HOME"), key::HomeE, "Home"},
      {Key("KEY_END"), key::EndE, "End"},
      {Key("KEY_PPAGE"), key::PgUpE, "PgUp"},
      {Key("KEY_NPAGE"), key::PgDnE, "PgDn"},
      {Key("kLFT5"), key::CtrlLeftE, "Ctrl-Left"},
      {Key("kRIT5"), key::CtrlRightE, "Ctrl-Right"},
      {Key("kHOM5"), key::CtrlHomeE, "Ctrl-Home"},
      {Key("kEND5"), key::CtrlEndE, "Ctrl-End"},
      {Key("kLFT3"), 0x9B00, "Alt-Left"},
      {Key("KEY_SLEFT"), key::LeftE, "Shift-Left"},
      {Key("KEY_A1"), key::Home, "keypad Home"},
      {Key("KEY_C3"), key::PgDn, "keypad PgDn"},
      {Key("KEY_F(1)"), key::F1, "F1"},
      {Key("KEY_F(2)"), key::F2, "F2"},
      {Key("KEY_F(55)"), key::AltF7, "Alt-F7 as xterm F55"},
      {Key("KEY_F(7)", true), key::AltF7, "Alt-F7 with ESC prefix"},
      {Key("KEY_F(31)"), 0x6400, "Ctrl-F7"},
      {Key("KEY_BACKSPACE"), 0x0E08, "Backspace key"},
      {Key("KEY_ENTER"), 0xE00D, "keypad Enter"},
      {Key("KEY_RESIZE"), 0, "not a key"},
      {Key("kFOO9"), 0, "unknown"},
      {Seq("[1;5D"), key::CtrlLeftE, "Ctrl-Left, undecoded"},
      {Seq("[1;5H"), key::CtrlHomeE, "Ctrl-Home, undecoded"},
      {Seq("[D"), key::LeftE, "Left, undecoded"},
      {Seq("OP"), key::F1, "F1, SS3"},
      {Seq("OM"), 0xE00D, "keypad Enter, SS3"},
      {Seq("[M"), 0, "not keypad Enter"},
      {Seq("[18;3~"), key::AltF7, "Alt-F7, undecoded"},
      {Seq("[1~"), key::HomeE, "Home, console form"},
      {Seq("[99~"), 0, "unknown sequence"},
      {Char(27), key::Esc, "Esc"},
      {Char('\r'), 0x1C0D, "Enter"},
      {Char(0x7F), 0x0E08, "Backspace as DEL"},
      {Char(0x08), 0x0E08, "Backspace as ^H"},
      {Char('\t'), 0x0F09, "Tab"},
      {Char(0x10), key::CtrlP, "Ctrl-P"},
      {Char(0x1A), key::CtrlZ, "Ctrl-Z"},
      {Char(0x1C), 0x2B1C, "Ctrl-\\"},
      {Char(0x01), 0x1E01, "Ctrl-A"},
      {Char('p', true), key::AltP, "Alt-P"},
      {Char('z', true), key::AltZ, "Alt-Z"},
      {Char('Z', true), key::AltZ, "Alt-Shift-Z"},
      {Char('1', true), 0x7800, "Alt-1"},
      {Char('J'), key::JUpper, "J"},
      {Char('j'), key::JLower, "j"},
      {Char(' '), 0x3920, "space"},
      {Char('?'), 0x353F, "question mark"},
      {Char(0x84), 0x0084, "a umlaut, code page 437"},
      {Char(-1), 0, "character without a code page 437 code"},
  };
  // EXPECT lets the loop go on after a mismatch, so one run reports every wrong row by its
  // description.
  for (const Case& c : cases) EXPECT_EQ(keyboard::MapKey(c.ev), c.code) << c.what;
}

// Under the tests there is no terminal: nothing waits, keys read as Esc.
TEST(Keyboard, NoTerminalNeverWaits) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(keyboard::ReadKeyEnh(), key::Esc);
  // The Esc just read was made up by ReadInput and never stored as pending, so no key shows as
  // waiting here.
  EXPECT_FALSE(keyboard::KeyPressedEnh());
  EXPECT_FALSE(keyboard::IsEnhanced());
  // Starts false so that true can only come from ReadLine, which takes the made-up Esc as a
  // cancel.
  bool cancelled = false;
  EXPECT_EQ(keyboard::ReadLine(10, &cancelled), "");
  EXPECT_TRUE(cancelled);
  // The limit covers all four calls together.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

}  // namespace
