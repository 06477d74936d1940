// The console of the process: one line to the controlling terminal, else
// to standard error, for the reports that must stay readable after the
// full screen is gone; and text shown as the PC console shows it.
#pragma once

#include <string>
#include <string_view>

namespace console {

// Writes `text` (UTF-8) and a line end to /dev/tty, else to standard error.
void WriteLine(std::string_view text);
// Writes code-page-437 text `text` to /dev/tty, else to standard output,
// as the PC console shows it: CR LF and LF end a line, every other byte
// (control codes and printer control strings included) is its glyph in
// UTF-8, so that nothing in the text acts on the terminal. 0, or the errno
// of a failed write, with what was written to in `where` ("the terminal",
// "standard output").
int ShowText(std::string_view text, std::string& where);

}  // namespace console
