#include "screen/keyboard.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "screen/fwrite.h"
#include "units/interrupt.h"

namespace keyboard {

namespace {

// One key of the terminal and its PC codes, plain and with Shift, Ctrl, Alt
// (0: no such key). Lists are blank-separated alternatives.
struct KeyRow {
  const char* names;    // ncurses key names, or "^X" for a control character
  const char* shifted;  // ncurses names of the shifted key
  const char* ext;      // terminfo extended name stem; a modifier digit follows
  const char* seq;      // xterm sequences after ESC (modifier-free CSI form;
                        // the SS3 form where it differs)
  uint16_t plain, shift, ctrl, alt;
};

// The one table from terminal keys to PC key codes. ncurses' cursor keys are
// the cursor block (E0h); its keypad keys (KEY_A1 ...) the numeric pad (00h).
const KeyRow Keys[] = {
    {"KEY_UP", "KEY_SR", "kUP", "[A", 0x48E0, 0x48E0, 0x8DE0, 0x9800},
    {"KEY_DOWN", "KEY_SF", "kDN", "[B", 0x50E0, 0x50E0, 0x91E0, 0xA000},
    {"KEY_RIGHT", "KEY_SRIGHT", "kRIT", "[C", 0x4DE0, 0x4DE0, 0x74E0, 0x9D00},
    {"KEY_LEFT", "KEY_SLEFT", "kLFT", "[D", 0x4BE0, 0x4BE0, 0x73E0, 0x9B00},
    {"KEY_HOME", "KEY_SHOME", "kHOM", "[H [1~ [7~", 0x47E0, 0x47E0, 0x77E0, 0x9700},
    {"KEY_END", "KEY_SEND", "kEND", "[F [4~ [8~", 0x4FE0, 0x4FE0, 0x75E0, 0x9F00},
    {"KEY_PPAGE", "KEY_SPREVIOUS", "kPRV", "[5~", 0x49E0, 0x49E0, 0x84E0, 0x9900},
    {"KEY_NPAGE", "KEY_SNEXT", "kNXT", "[6~", 0x51E0, 0x51E0, 0x76E0, 0xA100},
    {"KEY_IC", "KEY_SIC", "kIC", "[2~", 0x52E0, 0x52E0, 0x92E0, 0xA200},
    {"KEY_DC", "KEY_SDC", "kDC", "[3~", 0x53E0, 0x53E0, 0x93E0, 0xA300},
    {"KEY_A1", "", "", "", 0x4700, 0x4700, 0x7700, 0x9700},
    {"KEY_A3", "", "", "", 0x4900, 0x4900, 0x8400, 0x9900},
    {"KEY_B2", "", "", "[E", 0x4C00, 0x4C00, 0x8F00, 0},
    {"KEY_C1", "", "", "", 0x4F00, 0x4F00, 0x7500, 0x9F00},
    {"KEY_C3", "", "", "", 0x5100, 0x5100, 0x7600, 0xA100},
    {"KEY_F(1)", "", "", "[P [11~", 0x3B00, 0x5400, 0x5E00, 0x6800},
    {"KEY_F(2)", "", "", "[Q [12~", 0x3C00, 0x5500, 0x5F00, 0x6900},
    {"KEY_F(3)", "", "", "[R [13~", 0x3D00, 0x5600, 0x6000, 0x6A00},
    {"KEY_F(4)", "", "", "[S [14~", 0x3E00, 0x5700, 0x6100, 0x6B00},
    {"KEY_F(5)", "", "", "[15~", 0x3F00, 0x5800, 0x6200, 0x6C00},
    {"KEY_F(6)", "", "", "[17~", 0x4000, 0x5900, 0x6300, 0x6D00},
    {"KEY_F(7)", "", "", "[18~", 0x4100, 0x5A00, 0x6400, 0x6E00},
    {"KEY_F(8)", "", "", "[19~", 0x4200, 0x5B00, 0x6500, 0x6F00},
    {"KEY_F(9)", "", "", "[20~", 0x4300, 0x5C00, 0x6600, 0x7000},
    {"KEY_F(10)", "", "", "[21~", 0x4400, 0x5D00, 0x6700, 0x7100},
    {"KEY_F(11)", "", "", "[23~", 0x8500, 0x8700, 0x8900, 0x8B00},
    {"KEY_F(12)", "", "", "[24~", 0x8600, 0x8800, 0x8A00, 0x8C00},
    {"^[", "", "", "", 0x011B, 0x011B, 0x011B, 0x0100},
    {"^M", "", "", "", 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {"^J", "", "", "", 0x1C0A, 0x1C0A, 0x1C0A, 0x1C00},
    {"KEY_ENTER", "", "", "OM", 0xE00D, 0xE00D, 0xE00A, 0xA600},
    {"^I", "", "", "", 0x0F09, 0x0F00, 0x9400, 0xA500},
    {"KEY_BTAB", "", "", "[Z", 0x0F00, 0x0F00, 0x9400, 0xA500},
    {"KEY_BACKSPACE ^? ^H", "", "", "", 0x0E08, 0x0E08, 0x0E7F, 0x0E00},
};

// Scan codes of the printable keys of a US keyboard: each row of keys from
// its first scan code, unshifted and shifted.
struct ScanRow {
  uint8_t first;
  const char* plain;
  const char* shifted;
};
const ScanRow ScanRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"}, {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"}, {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x39, " ", " "}};

enum class Mod { None, Shift, Ctrl, Alt };

// True when `word` is one of the blank-separated words of `list`.
bool InList(std::string_view list, std::string_view word) {
  while (!list.empty()) {
    size_t end = list.find(' ');
    if (list.substr(0, end) == word) return true;
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return false;
}

// The scan code of a printable ASCII character; 0 when there is none.
uint8_t ScanCode(char c) {
  for (const ScanRow& r : ScanRows) {
    if (const char* p = strchr(r.plain, c); p && c) return static_cast<uint8_t>(r.first + (p - r.plain));
    if (const char* p = strchr(r.shifted, c); p && c) return static_cast<uint8_t>(r.first + (p - r.shifted));
  }
  return 0;
}

// The code of a row with a modifier.
uint16_t Code(const KeyRow& row, Mod mod) {
  switch (mod) {
    case Mod::Shift: return row.shift;
    case Mod::Ctrl: return row.ctrl;
    case Mod::Alt: return row.alt;
    default: return row.plain;
  }
}

// The modifier of an xterm modifier parameter (1 + Shift 1, Alt 2, Ctrl 4).
Mod XtermMod(int m) {
  int bits = m - 1;
  if (bits & 4) return Mod::Ctrl;
  if (bits & 2) return Mod::Alt;
  if (bits & 1) return Mod::Shift;
  return Mod::None;
}

// A row and modifier for an ncurses key name; false when unknown.
bool FromName(const std::string& name, const KeyRow*& row, Mod& mod) {
  int f = 0;
  if (sscanf(name.c_str(), "KEY_F(%d)", &f) == 1 && f > 12 && f <= 60) {
    static const Mod Groups[] = {Mod::None, Mod::Shift, Mod::Ctrl, Mod::Ctrl, Mod::Alt};
    mod = Groups[(f - 1) / 12];
    return FromName("KEY_F(" + std::to_string((f - 1) % 12 + 1) + ")", row, mod);
  }
  for (const KeyRow& r : Keys) {
    row = &r;
    if (InList(r.names, name)) return true;
    if (InList(r.shifted, name)) {
      mod = Mod::Shift;
      return true;
    }
    size_t stem = strlen(r.ext);
    if (stem == 0 || name.compare(0, stem, r.ext) != 0) continue;
    std::string digit = name.substr(stem);
    if (digit.empty()) mod = Mod::Shift;
    else if (digit.size() == 1 && digit[0] >= '2' && digit[0] <= '8') mod = XtermMod(digit[0] - '0');
    else continue;
    return true;
  }
  row = nullptr;
  return false;
}

// A row and modifier for an xterm escape sequence (after ESC): "[1;5D",
// "[3;2~", "OP"; false when unknown.
bool FromSequence(const std::string& seq, const KeyRow*& row, Mod& mod) {
  if (seq.size() < 2) return false;
  char final = seq.back();
  int p1 = 1, p2 = 1;
  if (seq[0] == '[') sscanf(seq.c_str() + 1, "%d;%d", &p1, &p2);
  mod = XtermMod(p2);
  std::string key = final == '~' ? "[" + std::to_string(p1) + "~" : std::string("[") + final;
  const std::string ss3 = seq[0] == 'O' ? std::string("O") + final : "";
  for (const KeyRow& r : Keys) {
    if (InList(r.seq, key) || (!ss3.empty() && InList(r.seq, ss3))) {
      row = &r;
      return true;
    }
  }
  return false;
}

// The code of a typed character (code-page-437), with or without Alt.
uint16_t CharCode(int ch, bool alt) {
  if (ch < 0) return 0;
  if (ch < 0x20 || ch == 0x7F) {
    std::string name = {'^', static_cast<char>(ch ^ 0x40)};
    for (const KeyRow& r : Keys)
      if (InList(r.names, name)) return alt ? r.alt : r.plain;
    return static_cast<uint16_t>(ScanCode(static_cast<char>(ch ^ 0x40)) << 8 | ch);
  }
  if (ch >= 0x80) return static_cast<uint16_t>(ch);
  uint8_t scan = ScanCode(static_cast<char>(ch));
  if (!alt) return static_cast<uint16_t>(scan << 8 | ch);
  if (ch == ' ') return 0x3920;
  if (scan >= 0x02 && scan <= 0x0D) return static_cast<uint16_t>((scan + 0x76) << 8);
  return static_cast<uint16_t>(scan << 8);
}

// A key read ahead by KeyPressedEnh; the terminal's input is one per
// process, and so is what was read ahead of it.
uint16_t Pending = 0;

// The input of one terminal event; false for a key without a PC code.
bool ToInput(const terminal::KeyEvent& ev, Input& in) {
  using Kind = terminal::KeyEvent::Kind;
  in = Input{};
  switch (ev.kind) {
    case Kind::Resize: in.kind = Input::Kind::Resize; return true;
    case Kind::WheelUp: in.kind = Input::Kind::WheelUp; return true;
    case Kind::WheelDown: in.kind = Input::Kind::WheelDown; return true;
    default: in.key = MapKey(ev); return in.key != 0;
  }
}

// The next input; false when none comes (or, not waiting, none is there).
// A signal that ended the wait ends the run.
bool NextInput(bool wait, Input& in) {
  terminal::KeyEvent ev;
  while (terminal::ReadEvent(ev, wait)) {
    if (ToInput(ev, in)) return true;
  }
  interrupt::FailOnSignal();
  return false;
}

// Typed characters that a line takes: not control codes, not cursor-block keys.
bool IsTyped(uint16_t key) {
  uint8_t ch = static_cast<uint8_t>(key & 0xFF);
  return ch >= 0x20 && ch != 0x7F && !(ch == 0xE0 && (key >> 8) != 0);
}

}  // namespace

uint16_t MapKey(const terminal::KeyEvent& ev) {
  using Kind = terminal::KeyEvent::Kind;
  if (ev.kind == Kind::Char) return CharCode(ev.ch, ev.alt);
  const KeyRow* row = nullptr;
  Mod mod = Mod::None;
  bool known = ev.kind == Kind::Key ? FromName(ev.name, row, mod) : FromSequence(ev.name, row, mod);
  if (!known || row == nullptr) return 0;
  if (ev.alt && mod == Mod::None) mod = Mod::Alt;
  return Code(*row, mod);
}

Input ReadInput() {
  Input in;
  if (Pending != 0) {
    in.key = Pending;
    Pending = 0;
    return in;
  }
  if (terminal::Available() && NextInput(true, in)) return in;
  in = Input{};
  in.key = key::Esc;
  return in;
}

uint16_t ReadKeyEnh() {
  for (;;) {
    Input in = ReadInput();
    if (in.kind == Input::Kind::Key) return in.key;
  }
}

bool KeyPressedEnh() {
  Input in;
  while (Pending == 0 && NextInput(false, in))
    if (in.kind == Input::Kind::Key) Pending = in.key;
  return Pending != 0;
}

bool IsEnhanced() { return terminal::Available(); }

std::string ReadLine(int maxLen, bool* cancelled, const Redraw& redraw) {
  std::string text;
  if (cancelled) *cancelled = false;
  for (;;) {
    Input in = ReadInput();
    if (in.kind == Input::Kind::Resize && redraw) {
      fw::BeginUpdate();
      maxLen = std::max(0, redraw());
      fw::Write(text.substr(0, static_cast<size_t>(maxLen)));
      fw::EndUpdate();
    }
    if (in.kind != Input::Kind::Key) continue;
    uint16_t code = in.key;
    uint8_t ch = static_cast<uint8_t>(code & 0xFF);
    if (code == key::Esc) {
      if (cancelled) *cancelled = true;
      return "";
    }
    if (ch == 0x0D || ch == 0x0A) return text;
    const int typed = static_cast<int>(text.size());
    if (ch == 0x08 && typed > maxLen) {
      text.pop_back();  // a character beyond the room shown
    } else if (ch == 0x08 && typed > 0 && fw::WhereX() > 1) {
      text.pop_back();
      fw::GotoXY(fw::WhereX() - 1, fw::WhereY());
      fw::Write(" ");
      fw::GotoXY(fw::WhereX() - 1, fw::WhereY());
    } else if (IsTyped(code) && typed < maxLen) {
      text += static_cast<char>(ch);
      fw::Write(std::string(1, static_cast<char>(ch)));
    }
  }
}

}  // namespace keyboard
