// The child of the terminal tests: draws into the screen cells and reads
// keys in a real terminal, as KV_TMUX_CHILD says, logging what it read to
// the file KV_TMUX_OUT (its process id to KV_TMUX_OUT.pid).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/failure.h"
#include "kalvento/progress.h"
#include "screen/browse.h"
#include "screen/fwrite.h"
#include "screen/keyboard.h"
#include "screen/terminal.h"
#include "screen/textloc.h"
#include "tests/kit.h"
#include "units/eng_vmt.h"
#include "units/interrupt.h"

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string Hex(uint16_t code) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", code);
  return buf;
}

// Child: a test pattern of glyphs, colours and the cursor.
void DrawCells() {
  fw::TextBackground(1);
  fw::TextColor(14);
  fw::ClrScr();
  fw::FastWrite("KVCELLS", 1, 1, 0x1E);
  fw::FastWrite("\xC9\xCD\xBB\xB1\xFB\x01\x18\x19\x1A\x1B\x7F", 1, 2, 0x4F);
  fw::FastWrite("END", 78, 25, 0x70);
  fw::GotoXY(5, 10);
}

// Child: the progress screen of a 1994 run.
void DrawProgress() {
  RunSpec spec;
  kit::SetEnglishNames(spec);
  spec.command.Monitor_a = Env("KV_MONITOR");
  progress::StatusDisplay(spec, DateRec{1, 1, 1994}, DateRec{12, 31, 1994});
  progress::DisplayDate(spec, DateRec{3, 15, 1994});
}

// Child: logs every key code until q; x ends through the failure path.
void KeyLoop() {
  std::string out = Env("KV_TMUX_OUT");
  for (;;) {
    uint16_t key = keyboard::ReadKeyEnh();
    if (FILE* f = std::fopen(out.c_str(), "a")) {
      std::fprintf(f, "%s ", Hex(key).c_str());
      std::fclose(f);
    }
    if ((key & 0xFF) == 'q') return;
    if ((key & 0xFF) == 'x') {
      eng_vmt::SetErrorDir(Env("KV_TMUX_DIR"));
      eng_vmt::ExitRoutine({failure::RangeCheck, ""});
    }
  }
}

// Child: one prompt line at column 16 of row 1, logged as LINE=...;
void ReadOneLine() {
  fw::GotoXY(16, 1);
  fw::SetTextAttr(0x30);
  bool cancelled = true;
  std::string line = keyboard::ReadLine(20, &cancelled);
  if (FILE* f = std::fopen(Env("KV_TMUX_OUT").c_str(), "a")) {
    std::fprintf(f, "LINE=%s;%d ", line.c_str(), cancelled);
    std::fclose(f);
  }
}

// Child: the browser on a calendar of 100 lines "L1" ..., opened with the
// message "Printer not ready" and the cause KV_DETAIL, logging how it was
// left (LEAVE=1 for Esc).
void Browse() {
  std::string text;
  for (int n = 1; n <= 100; ++n) text += "L" + std::to_string(n) + "\r\n";
  textloc::TextFile f;
  f.Name = Env("KV_TMUX_DIR") + "calendar.sc";
  kit::WriteFile(f.Name, text);
  bool leave = browse::Browser(f, "Color", "Printer not ready", Env("KV_DETAIL"));
  textloc::Close(f);
  if (FILE* out = std::fopen(Env("KV_TMUX_OUT").c_str(), "a")) {
    std::fprintf(out, "LEAVE=%d ", leave);
    std::fclose(out);
  }
}

// What the child does in `mode`.
int Run(const std::string& mode) {
  if (mode == "nokey") {
    uint16_t key = keyboard::ReadKeyEnh();
    std::printf("KEY=%s PRESSED=%d ENHANCED=%d\n", Hex(key).c_str(), keyboard::KeyPressedEnh(),
                keyboard::IsEnhanced());
    terminal::WriteConsoleLine("Kalvento runs from within Paradox");
    return 0;
  }
  if (mode == "console") {
    terminal::WriteConsoleLine("Kalvento runs from within Paradox");
    return 0;
  }
  if (mode == "glyphs") {
    terminal::WriteConsoleLine("\xC9\xCD\xBB \xFB \x01\x7F \x82t\xE9");
    return 0;
  }
  if (mode == "browser") {
    Browse();
    return 0;
  }
  if (mode == "progress") DrawProgress();
  else DrawCells();
  if (mode == "line") ReadOneLine();
  KeyLoop();
  return 0;
}

}  // namespace

// What the child does, by KV_TMUX_CHILD; it ends as the program does, a
// failure or a signal through the end-of-run handler.
int main() {
  std::string mode = Env("KV_TMUX_CHILD");
  if (mode.empty()) {
    std::fputs("kvtmuxchild runs only as a child of the terminal tests\n", stderr);
    return 2;
  }
  if (FILE* f = std::fopen((Env("KV_TMUX_OUT") + ".pid").c_str(), "w")) {
    std::fprintf(f, "%d", static_cast<int>(getpid()));
    std::fclose(f);
  }
  interrupt::Install();
  failure::Status end;
  try {
    return Run(mode);
  } catch (const failure::Failure& f) {
    end = {f.code, f.message};
  }
  eng_vmt::ExitRoutine(end);
}

