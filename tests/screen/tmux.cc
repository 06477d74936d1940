/*
 * Runs a program under test in a private tmux server, types keys into its pane and reads back what
 * the pane shows. Start fills the Session with a directory and a socket path, and the later tmux
 * commands reach the server through that socket, so a session must be started before it is queried
 * and is ended by Kill. StartWatched wraps the command in a shell script that records the terminal
 * modes and exit status in files, which WaitForEnd polls for. The waiting functions poll every 50
 * ms and return false on time-out.
 */
#include "tests/screen/tmux.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tests/paradox/kit.h"

namespace tmux {

namespace {

constexpr int KeyPauseMs = 120;

// Runs a shell command line and returns its standard output.
std::string Shell(const std::string& command) {
  // Standard error and the exit status are dropped, so a failed tmux command looks like one that
  // printed nothing.
  std::string out;
  FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// The tmux command line prefix for the session's server.
std::string Tmux(const Session& s) { return "tmux -S " + Quote(s.socket) + " "; }

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A terminal type tmux can offer that ncurses knows.
std::string TermType() {
  bool known = system("infocmp tmux-256color >/dev/null 2>&1") == 0;
  return known ? "tmux-256color" : "screen";
}

}  // namespace

bool Available() { return system("tmux -V >/dev/null 2>&1") == 0; }

// Keeps a directory the caller has already set, as StartWatched does. The pane remains after the
// command exits, so its last screen can still be captured; s.config comes last in the file and so
// overrides the settings before it.
bool Start(Session& s, const std::string& command, int width, int height) {
  if (s.dir.empty()) s.dir = kit::TempDir();
  s.socket = s.dir + "tmux.sock";
  std::string conf = s.dir + "tmux.conf";
  kit::WriteFile(conf, "set -g status off\nset -g remain-on-exit on\n"
                            "set -g default-terminal " + TermType() + "\n"
                            "set -g escape-time 0\n" + s.config);
  // An empty LC_ALL counts as unset, so LANG decides the locale.
  std::string line = "env LANG=C.UTF-8 LC_ALL= " + command;
  std::string cmd = "tmux -u -S " + Quote(s.socket) + " -f " + Quote(conf) +
                    " new-session -d -s kv -x " + std::to_string(width) + " -y " +
                    std::to_string(height) + " " + Quote(line);
  s.started = system((cmd + " >/dev/null 2>&1").c_str()) == 0;
  return s.started;
}

// Takes a fresh directory for each start, so records of an earlier run cannot be mistaken for this
// one's. The script writes "after" last, once "status" is complete, and the final sleep keeps the
// pane alive for queries.
bool StartWatched(Session& s, const std::string& command, int width, int height) {
  s.dir = kit::TempDir();
  // Puts each stty setting on its own line and keeps the six named ones, with a leading "-" when
  // off, joined as one line such as "isig -icanon".
  std::string modes =
      "echo $(stty -a | tr ' ;' '\\n\\n' | grep -xE -- '-?(icanon|echo|isig|icrnl|opost|ixon)' | "
      "tr '\\n' ' ')";
  // The trap lets the shell outlive a Ctrl-C; the command gets the default action.
  std::string script = "trap : INT; " + modes + " >" + Quote(s.dir + "before") + "; " + command +
                       "; echo $? >" + Quote(s.dir + "status") + "; " + modes + " >" +
                       Quote(s.dir + "after") + "; exec sleep 600";
  return Start(s, "sh -c " + Quote(script), width, height);
}

bool WaitForEnd(const Session& s, int timeoutMs) {
  for (int waited = 0; waited <= timeoutMs; waited += 50) {
    // The shell creates the file before it writes the modes, so the test is for content, not
    // existence.
    if (!kit::ReadFile(s.dir + "after").empty()) return true;
    Sleep(50);
  }
  return false;
}

namespace {

// A recorded file of a watched command, without its line end.
std::string Recorded(const Session& s, const std::string& name) {
  std::string text = kit::ReadFile(s.dir + name);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

std::string ExitStatus(const Session& s) { return Recorded(s, "status"); }
std::string ModesBefore(const Session& s) { return Recorded(s, "before"); }
std::string ModesAfter(const Session& s) { return Recorded(s, "after"); }

std::string Capture(const Session& s, bool escapes) {
  // With escapes, -N keeps trailing blanks, which Cells needs to see the colours of blank cells up
  // to the right edge.
  return Shell(Tmux(s) + "capture-pane -p " + (escapes ? "-e -N " : "") + "-t kv");
}

namespace {

// Applies the parameters of one SGR sequence ("ESC [ ... m") to `pen`.
void ApplySgr(const std::string& params, Cell& pen) {
  std::vector<int> p;
  size_t start = 0;
  for (;;) {
    size_t end = params.find(';', start);
    std::string part = params.substr(start, end == std::string::npos ? end : end - start);
    // An empty parameter becomes 0, so a bare "ESC [ m" resets both colours.
    p.push_back(std::atoi(part.c_str()));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Bright colours follow the eight plain ones: 93 gives foreground 93 - 90 + 8 = 11. Codes not
  // listed, such as bold, leave the pen alone.
  for (size_t i = 0; i < p.size(); ++i) {
    int v = p[i];
    if (v == 0) pen.fg = pen.bg = -1;
    else if (v >= 30 && v <= 37) pen.fg = v - 30;
    else if (v >= 90 && v <= 97) pen.fg = v - 90 + 8;
    else if (v == 39) pen.fg = -1;
    else if (v >= 40 && v <= 47) pen.bg = v - 40;
    else if (v >= 100 && v <= 107) pen.bg = v - 100 + 8;
    else if (v == 49) pen.bg = -1;
    else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
      (v == 38 ? pen.fg : pen.bg) = p[i + 2];
      // Skips the 5 and the colour number; otherwise the 0 in "38;5;0" would be taken as a reset.
      i += 2;
    }
  }
}

}  // namespace

std::vector<std::vector<Cell>> Cells(const Session& s) {
  std::string text = Capture(s, true);
  std::vector<std::vector<Cell>> rows(1);
  Cell pen;  // tmux carries the colours on from row to row
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      size_t end = i + 2;  // the final byte of a CSI sequence is 40h..7Eh
      while (end < text.size() && (text[end] < 0x40 || text[end] > 0x7E)) ++end;
      if (end == text.size()) break;
      if (text[end] == 'm') ApplySgr(text.substr(i + 2, end - i - 2), pen);
      i = end + 1;
    } else {
      // The lead byte gives the length of the UTF-8 character, so a multibyte character fills one
      // cell.
      size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      rows.back().push_back(Cell{text.substr(i, len), pen.fg, pen.bg});
      i += len;
    }
  }
  // The line end after the last row has opened an empty one, which would make a 25-row pane count
  // 26.
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

std::string Row(const Session& s, int row) {
  std::string text = Capture(s);
  size_t start = 0;
  for (int r = 1; r < row; ++r) {
    start = text.find('\n', start);
    if (start == std::string::npos) return "";
    ++start;
  }
  // On a last row without a line end the count is huge, and substr cuts it to what is left.
  return text.substr(start, text.find('\n', start) - start);
}

void SendKeys(const Session& s, const std::vector<std::string>& keys) {
  for (const std::string& k : keys) {
    Shell(Tmux(s) + "send-keys -t kv " + Quote(k));
    Sleep(KeyPauseMs);
  }
}

void SendBytes(const Session& s, const std::string& bytes) {
  std::string hex;
  for (unsigned char c : bytes) {
    char buf[4];
    // The unsigned byte keeps E9h as "e9" rather than a sign-extended number; a blank, two digits
    // and the terminator fill buf exactly.
    std::snprintf(buf, sizeof buf, " %02x", c);
    hex += buf;
  }
  Shell(Tmux(s) + "send-keys -t kv -H" + hex);
  Sleep(KeyPauseMs);
}

bool WaitForRow(const Session& s, int row, const std::string& text, int timeoutMs) {
  for (int waited = 0; waited <= timeoutMs; waited += 50) {
    if (Row(s, row).find(text) != std::string::npos) return true;
    Sleep(50);
  }
  return false;
}

bool WaitFor(const Session& s, const std::string& text, int timeoutMs) {
  for (int waited = 0; waited <= timeoutMs; waited += 50) {
    if (Capture(s).find(text) != std::string::npos) return true;
    Sleep(50);
  }
  return false;
}

std::string Query(const Session& s, const std::string& format) {
  std::string out = Shell(Tmux(s) + "display-message -p -t kv " + Quote(format));
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Relies on remain-on-exit, which keeps the dead pane to be asked. After StartWatched the pane
// lives on in its sleep, so WaitForEnd is the one to use there.
bool WaitForExit(const Session& s, int timeoutMs) {
  for (int waited = 0; waited <= timeoutMs; waited += 50) {
    if (Query(s, "#{pane_dead}") == "1") return true;
    Sleep(50);
  }
  return false;
}

void Resize(const Session& s, int width, int height) {
  Shell(Tmux(s) + "resize-window -t kv -x " + std::to_string(width) + " -y " +
        std::to_string(height));
}

// Does nothing for a session that never started or is already killed. The directory stays set, so
// the recorded files can still be looked up.
void Kill(Session& s) {
  if (!s.started) return;
  Shell(Tmux(s) + "kill-server");
  s.started = false;
}

}  // namespace tmux
