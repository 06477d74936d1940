#include "kalvento/wordwrap.h"

#include <algorithm>

#include "base/failure.h"
#include "units/eng_vmt.h"
#include "units/format.h"

namespace wordwrap {

namespace {

using eng_vmt::PX;

const std::string Marker_a = "*OVERFLOW*";

// `text` centred in `width` with blanks, into `out`.
void Centred(std::string& out, std::string_view text, int width) {
  out.clear();
  format::AppendAligned(out, format::Align::Center, text, width, "", false);
}

// Puts the marker on the last line of the box.
void SetMarker(int16_t width, int16_t lastLine, DayAryPtr& lines) {
  Centred(lines[lastLine].text, Marker_a, width);
  lines[lastLine].status = LineStatus::Overflow;
}

// The next piece of `rest` for a line of `w` characters, and whether it is
// a line-feed break.
std::string_view NextPiece(std::string_view rest, int w, bool& lineFeedBreak) {
  const size_t lf = rest.find(LineFeed_a);
  lineFeedBreak = lf != std::string::npos && static_cast<int>(lf) < w;
  if (lineFeedBreak) return lf == 0 ? " " : rest.substr(0, lf);
  const size_t cut = static_cast<size_t>(std::max(w, 0));
  std::string_view piece = rest.substr(0, cut);
  if (rest.size() <= cut || rest[cut] == ' ' || rest[cut] == LineFeed_a) return piece;
  const size_t blank = piece.rfind(' ');
  if (blank != std::string::npos) piece = piece.substr(0, blank);
  return piece;
}

// How many characters of `rest` a stored piece of `length` characters uses
// up: the piece, on a line-feed break a directly following line feed, then
// every following blank.
size_t Consumed(std::string_view rest, size_t length, bool lineFeedBreak) {
  size_t c = length;
  if (lineFeedBreak && c < rest.size() && rest[c] == LineFeed_a) c++;
  while (c < rest.size() && rest[c] == ' ') c++;
  return c;
}

}  // namespace

void WordWrap(const RunSpec& spec, const DateRec& date, EntryKind kind, int16_t width,
              int16_t lastLine, std::string_view previous, const std::string& text,
              DayAryPtr& lines, int16_t& line, const std::string& indent, OverflowSink& overflow) {
  if (text.empty()) return;
  failure::Require(line >= 1 && static_cast<int>(lines.size()) > std::max<int>(lastLine, 0));
  const std::string_view entry = format::First255(text);
  // Once the marker is set, and in a box without text lines, every entry
  // goes straight to the overflow table.
  if (lastLine < 1 || lines[lastLine].status == LineStatus::Overflow) {
    WriteOverFlow(overflow, date, entry);
    return;
  }
  int16_t l = line;
  int16_t w = width;
  if (l == lastLine || (spec.BlankLine_l && l == lastLine + 1)) {
    SetMarker(width, lastLine, lines);
    WriteOverFlow(overflow, date, entry);
    l++;
  } else if (l > lastLine) {
    // The entry that ended on the last line leaves the box with this one;
    // a holiday without a name keeps its record too.
    WrapOverflow(width, lastLine, lines);
    WriteOverFlow(overflow, date, previous);
    WriteOverFlow(overflow, date, entry);
  } else {
    const int16_t first = l;
    std::string_view rest = entry;
    while ((static_cast<int>(rest.size()) > w || rest.find(LineFeed_a) != std::string::npos) &&
           l <= lastLine) {
      bool lineFeedBreak = false;
      const std::string_view piece = NextPiece(rest, w, lineFeedBreak);
      WordWrapLine(first, kind, indent, piece, l, w, lines);
      rest.remove_prefix(Consumed(rest, piece.size(), lineFeedBreak));
    }
    if (!rest.empty() && static_cast<int>(rest.size()) <= w && l <= lastLine) {
      WordWrapLine(first, kind, indent, rest, l, w, lines);
      rest = {};
    }
    if (!rest.empty()) {
      WrapOverflow(width, lastLine, lines);
      WriteOverFlow(overflow, date, entry);
    }
  }
  line = spec.BlankLine_l ? l + 1 : l;
}

void WordWrapLine(int16_t firstLine, EntryKind kind, const std::string& indent,
                  std::string_view piece, int16_t& line, int16_t& width,
                  DayAryPtr& lines) {
  DayRec& rec = lines[line];
  const bool holiday = kind == EntryKind::Holiday;
  if (holiday) {
    Centred(rec.text, piece, width);
  } else if (line == firstLine) {
    rec.text.assign(piece);
  } else {
    rec.text.assign(indent);
    rec.text.append(piece);
    if (rec.text.size() > MaxLineChars) rec.text.resize(MaxLineChars);
  }
  if (line == firstLine && !holiday) width = static_cast<int16_t>(width - indent.size());
  rec.status = line == firstLine ? LineStatus::First : LineStatus::Continued;
  line++;
}

void WrapOverflow(int16_t width, int16_t lastLine, DayAryPtr& lines) {
  if (lastLine < 1) return;
  int16_t start = lastLine;
  while (start > 1 && lines[start].status != LineStatus::First) start--;
  for (int16_t i = start; i <= lastLine; ++i) lines[i] = DayRec{"", LineStatus::Overflow};
  SetMarker(width, lastLine, lines);
}

void WriteOverFlow(OverflowSink& overflow, const DateRec& date, std::string_view text) {
  // One buffer for every record; line feeds become blanks.
  static std::string value;
  value.assign(format::First255(text));
  for (size_t p = value.find(LineFeed_a); p != std::string::npos; p = value.find(LineFeed_a, p + 1))
    value[p] = ' ';
  // The running number is a short field: records past 32767 keep their
  // text and their place in the table, with the number left blank.
  int16_t number = INT16_MIN;
  if (overflow.number < INT16_MAX) number = ++overflow.number;
  paradox::TDate encoded = 0;
  PX(paradox::PXRecBufEmpty(overflow.record));
  PX(paradox::PXDateEncode(date.month, date.day, date.year, encoded));
  PX(paradox::PXPutDate(overflow.record, 1, encoded));
  PX(paradox::PXPutShort(overflow.record, 2, number));
  PX(paradox::PXPutAlpha(overflow.record, 3, value));
  PX(paradox::PXRecAppend(overflow.table, overflow.record));
}

}  // namespace wordwrap
