// Running a program in a real terminal for tests: a detached tmux session
// of a given size on a private server, its screen captured as text, keys
// sent by tmux name, waiting for text with a timeout. It stands apart from
// the kit: it drives an outside program, and only the tests that need a
// real terminal (the terminal and keyboard, the browser, the progress
// screen, the end of a run) use it.
#pragma once

#include <string>
#include <vector>

#include "tests/paradox/kit.h"

namespace tmux {

// True when the tmux program can be run.
bool Available();

// One session on its own tmux server.
struct Session {
  std::string dir;     // private directory of the server (socket, config)
  std::string socket;  // server socket path
  std::string config;  // extra lines for the server's configuration
  bool started = false;
};

// Quotes `s` for the shell (the kit's quoting).
using kit::Quote;
// Starts `command` (a shell command line) in a detached width x height
// session with TERM tmux-256color (screen when that is missing) and a UTF-8
// locale; the pane stays after the command ends.
bool Start(Session& s, const std::string& command, int width = 80, int height = 25);
// Starts `command` watched: between two snapshots of the terminal modes
// (stty flags icanon, echo, isig, icrnl, opost, ixon), its exit status
// recorded; the pane then stays alive so that its last screen and cursor can
// still be read (when a pane's command ends, tmux's notice can scroll it).
// A Ctrl-C ends the command, not the watching shell.
bool StartWatched(Session& s, const std::string& command, int width = 80, int height = 25);
// Waits until a watched command has ended; false after timeoutMs.
bool WaitForEnd(const Session& s, int timeoutMs = 10000);
// Exit status of a watched command (128 + signal when a signal ended it).
std::string ExitStatus(const Session& s);
// Terminal modes before and after a watched command, as stty names them.
std::string ModesBefore(const Session& s);
std::string ModesAfter(const Session& s);
// The pane's text, one line per row (trailing blanks dropped by tmux);
// with `escapes` including the colour escape sequences, and the trailing
// blanks kept so that their colours show.
std::string Capture(const Session& s, bool escapes = false);

// One cell of the pane: its character (UTF-8) and colours as terminal colour
// numbers (0..15, bright ones from 8; -1 the terminal's default).
struct Cell {
  std::string ch;
  int fg = -1, bg = -1;
};
// The pane's cells, row by row, from the colour capture.
std::vector<std::vector<Cell>> Cells(const Session& s);
// Row `row` (from 1) of the pane's text.
std::string Row(const Session& s, int row);
// Sends each key (tmux key names: "Left", "C-Left", "M-p", "F1", "Escape",
// or plain text) in its own burst, pausing between them so that an Escape
// does not merge with the next key.
void SendKeys(const Session& s, const std::vector<std::string>& keys);
// Sends `bytes` to the program as they are, as a terminal would send them
// (a mouse report, say), in one burst.
void SendBytes(const Session& s, const std::string& bytes);
// Waits until the pane shows `text`; false after timeoutMs.
bool WaitFor(const Session& s, const std::string& text, int timeoutMs = 10000);
// Waits until row `row` (from 1) of the pane holds `text`; false after
// timeoutMs.
bool WaitForRow(const Session& s, int row, const std::string& text, int timeoutMs = 10000);
// A tmux format of the pane ("#{pane_dead}", "#{cursor_flag}", ...).
std::string Query(const Session& s, const std::string& format);
// Waits until the pane's command has ended; false after timeoutMs.
bool WaitForExit(const Session& s, int timeoutMs = 10000);
// Resizes the session's window.
void Resize(const Session& s, int width, int height);
// Ends the server and everything running in it.
void Kill(Session& s);

}  // namespace tmux
