// The calendar browser: a text file shown on the PC screen sized to the
// terminal (23 lines by 80 columns on 80 by 25, H - 2 lines by W columns on
// W by H), with scrolling by key and mouse wheel, search (its match
// marked), jump, help and a print key, over a fixed index of line offsets; and the text cursor
// switches.
#pragma once

#include <cstdint>
#include <string>

#include "screen/textloc.h"

namespace browse {

constexpr int IndexSize = 2048;  // entries of the line index (8 KB)

// The eight screen attributes of the browser.
struct Attributes {
  uint8_t text, title, keys, values, prompt, box, alert, input;
};
// The attributes for a monitor type: colour for exactly "Color", else mono.
Attributes AttributesFor(const std::string& monitor);

// The line index of an open text file: entry i is the offset of line
// i * step (lines from 0), with the line count and the longest line.
struct LineIndex {
  int32_t entry[IndexSize] = {};
  uint16_t step = 1;
  uint16_t used = 0;
  int32_t lines = 0;
  uint8_t longest = 0;
};
// Reads `f` (open, at its start) to its end and builds its index; a read
// failure ends the run.
void BuildIndex(textloc::TextFile& f, LineIndex& index);
// Positions `f` so that the next read returns line n (from 0).
// Precondition: n < index.lines.
void GoToLine(textloc::TextFile& f, const LineIndex& index, int32_t n);

// The number (from 0) of the line that starts at byte `offset` of `f`.
// Precondition: `index` is of `f`, which has a line starting there.
int32_t LineAt(textloc::TextFile& f, const LineIndex& index, int64_t offset);

// Where a view of a file stands: the line in the first text row (from 0)
// and the first character shown of each line (from 1).
struct Place {
  int32_t top = 0;
  int32_t column = 1;
};

// Opens `f` (its Name set, not open), shows it, and returns true when the
// user leaves (Esc, F2, q), false when the user asks to print (Ctrl-P,
// Alt-P, Alt-F7). A non-empty `message` is shown first with a tone, waiting
// for a key; on a screen larger than 80 by 25 its box shows `detail` (the
// cause of a failure) on rows of its own, as many as it needs. The view
// starts at `place` (the top when null), which receives where it stood at
// the end. The screen follows the terminal's size throughout. Failures to
// open or read `f` end the run. The caller closes `f`.
bool Browser(textloc::TextFile& f, const std::string& monitor, const std::string& message,
             const std::string& detail = "", Place* place = nullptr);

// Switches the text cursor on (the underline cursor) or off.
void ShowCursor();
void HideCursor();

}  // namespace browse
