#include "screen/keyboard.h"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "screen/fwrite.h"

namespace {

using terminal::KeyEvent;

KeyEvent Key(const std::string& name, bool alt = false) {
  KeyEvent ev;
  ev.kind = KeyEvent::Kind::Key;
  ev.name = name;
  ev.alt = alt;
  return ev;
}

KeyEvent Seq(const std::string& seq) {
  KeyEvent ev;
  ev.kind = KeyEvent::Kind::Sequence;
  ev.name = seq;
  return ev;
}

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
      {Key("KEY_LEFT"), 0x4BE0, "Left, cursor block"},
      {Key("KEY_RIGHT"), 0x4DE0, "Right"},
      {Key("KEY_UP"), 0x48E0, "Up"},
      {Key("KEY_DOWN"), 0x50E0, "Down"},
      {Key("KEY_HOME"), 0x47E0, "Home"},
      {Key("KEY_END"), 0x4FE0, "End"},
      {Key("KEY_PPAGE"), 0x49E0, "PgUp"},
      {Key("KEY_NPAGE"), 0x51E0, "PgDn"},
      {Key("kLFT5"), 0x73E0, "Ctrl-Left"},
      {Key("kRIT5"), 0x74E0, "Ctrl-Right"},
      {Key("kHOM5"), 0x77E0, "Ctrl-Home"},
      {Key("kEND5"), 0x75E0, "Ctrl-End"},
      {Key("kLFT3"), 0x9B00, "Alt-Left"},
      {Key("KEY_SLEFT"), 0x4BE0, "Shift-Left"},
      {Key("KEY_A1"), 0x4700, "keypad Home"},
      {Key("KEY_C3"), 0x5100, "keypad PgDn"},
      {Key("KEY_F(1)"), 0x3B00, "F1"},
      {Key("KEY_F(2)"), 0x3C00, "F2"},
      {Key("KEY_F(55)"), 0x6E00, "Alt-F7 as xterm F55"},
      {Key("KEY_F(7)", true), 0x6E00, "Alt-F7 with ESC prefix"},
      {Key("KEY_F(31)"), 0x6400, "Ctrl-F7"},
      {Key("KEY_BACKSPACE"), 0x0E08, "Backspace key"},
      {Key("KEY_ENTER"), 0xE00D, "keypad Enter"},
      {Key("KEY_RESIZE"), 0, "not a key"},
      {Key("kFOO9"), 0, "unknown"},
      {Seq("[1;5D"), 0x73E0, "Ctrl-Left, undecoded"},
      {Seq("[1;5H"), 0x77E0, "Ctrl-Home, undecoded"},
      {Seq("[D"), 0x4BE0, "Left, undecoded"},
      {Seq("OP"), 0x3B00, "F1, SS3"},
      {Seq("OM"), 0xE00D, "keypad Enter, SS3"},
      {Seq("[M"), 0, "not keypad Enter"},
      {Seq("[18;3~"), 0x6E00, "Alt-F7, undecoded"},
      {Seq("[1~"), 0x47E0, "Home, console form"},
      {Seq("[99~"), 0, "unknown sequence"},
      {Char(27), 0x011B, "Esc"},
      {Char('\r'), 0x1C0D, "Enter"},
      {Char(0x7F), 0x0E08, "Backspace as DEL"},
      {Char(0x08), 0x0E08, "Backspace as ^H"},
      {Char('\t'), 0x0F09, "Tab"},
      {Char(0x10), 0x1910, "Ctrl-P"},
      {Char(0x1A), 0x2C1A, "Ctrl-Z"},
      {Char(0x1C), 0x2B1C, "Ctrl-\\"},
      {Char(0x01), 0x1E01, "Ctrl-A"},
      {Char('p', true), 0x1900, "Alt-P"},
      {Char('z', true), 0x2C00, "Alt-Z"},
      {Char('Z', true), 0x2C00, "Alt-Shift-Z"},
      {Char('1', true), 0x7800, "Alt-1"},
      {Char('J'), 0x244A, "J"},
      {Char('j'), 0x246A, "j"},
      {Char(' '), 0x3920, "space"},
      {Char('?'), 0x353F, "question mark"},
      {Char(0x84), 0x0084, "a umlaut, code page 437"},
      {Char(-1), 0, "character without a code page 437 code"},
  };
  for (const Case& c : cases) EXPECT_EQ(keyboard::MapKey(c.ev), c.code) << c.what;
}

// Under the tests there is no terminal: nothing waits, keys read as Esc.
TEST(Keyboard, NoTerminalNeverWaits) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(keyboard::ReadKeyEnh(), 0x011B);
  EXPECT_FALSE(keyboard::KeyPressedEnh());
  EXPECT_FALSE(keyboard::IsEnhanced());
  bool cancelled = false;
  EXPECT_EQ(keyboard::ReadLine(10, &cancelled), "");
  EXPECT_TRUE(cancelled);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

}  // namespace
