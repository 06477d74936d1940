// Wrapping entries into the lines of a day box and moving what does not fit
// to the overflow table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kalvento/dates.h"
#include "kalvento/records.h"
#include "kalvento/runspec.h"
#include "units/limits.h"
constexpr char LineFeed_a = '\n';

// Status of a box line: free, the first line of an entry, a continuation
// line, or given up to the overflow (cleared or the marker).
enum class LineStatus { Free, First, Continued, Overflow };

// What an entry is: a data entry, or a holiday's name (centred, not
// indented).
enum class EntryKind { Data, Holiday };

// One text line of a box.
struct DayRec {
  std::string text;
  LineStatus status = LineStatus::Free;
};

// The lines of one box, used from index 1 ([0] unused).
using DayAryPtr = std::vector<DayRec>;
// Plain line arrays of a renderer, used from index 1.
using TextAryPtr = std::vector<std::string>;

namespace wordwrap {

// Places one entry of the day `date` in `lines` from `line` on, in boxes
// of `width` characters and `lastLine` lines, and advances `line` (past a
// blank line when the BlankLine_l of `spec`); what does not fit goes to
// `overflow`.
void WordWrap(const RunSpec& spec, const DateRec& date, EntryKind kind, int16_t width,
              int16_t lastLine, std::string_view previous, const std::string& text,
              DayAryPtr& lines, int16_t& line, const std::string& indent, OverflowSink& overflow);
// Stores one piece of an entry at `line` and advances it.
void WordWrapLine(int16_t firstLine, EntryKind kind, const std::string& indent,
                  std::string_view piece, int16_t& line, int16_t& width,
                  DayAryPtr& lines);
// Removes the last entry from the box and sets the overflow marker.
void WrapOverflow(int16_t width, int16_t lastLine, DayAryPtr& lines);
// Appends one record (date, running number, text) to the overflow table
// and counts it.
void WriteOverFlow(OverflowSink& overflow, const DateRec& date, std::string_view text);

}  // namespace wordwrap
