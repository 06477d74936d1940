#include "kalvento/writer.h"

#include "base/failure.h"
#include "kalvento/runstate.h"
#include "kalvento/settings.h"
#include "units/format.h"
#include "units/outfile.h"

namespace writer {

namespace {

// `count` blanks; none when count <= 0.
std::string Blanks(int count) { return std::string(count > 0 ? count : 0, ' '); }

// True when the expanded title came out letter-spaced: the character after
// its first non-blank is a blank (or there is none).
bool LooksSpaced(const std::string& expanded) {
  size_t i = 0;
  while (i + 1 < expanded.size() && expanded[i] == ' ') ++i;
  return i + 1 >= expanded.size() || expanded[i + 1] == ' ';
}

// One centred line of the title block in its two forms.
struct Centred {
  std::string plain, print;
  std::string expanded;  // the expanded text; empty when the title does not fit
};

// One centred title line: plain over `printChars` after the margin; print in
// expanded bold over TitleChars_i from the printer's left margin when the
// title fits, else in normal bold like the plain line.
Centred Centre(const std::string& margin, const std::string& text, bool fits, bool spaced,
               int printChars) {
  using namespace settings;
  std::string plain = format::AlignString(format::Align::Center, text, printChars, "", spaced);
  if (!fits) return {margin + plain, margin + BoldOn_a + plain + BoldOff_a, ""};
  std::string expanded = format::AlignString(format::Align::Center, text, TitleChars_i, "", spaced);
  return {margin + plain,
          Blanks(LeftMargin) + ExpandOn_a + BoldOn_a + expanded + BoldOff_a + ExpandOff_a,
          expanded};
}

// Refuses (201) a plain line that the cut at MaxLineChars would rob of
// more than blanks; `what` names the line for the message.
void RequireUncut(const std::string& plain, const char* what) {
  if (plain.find_first_not_of(' ', MaxLineChars) == std::string::npos) return;
  failure::Fail({failure::RangeCheck, std::string("the ") + what + " line would be cut at " +
                                          std::to_string(MaxLineChars) + " characters"});
}

// The title and caption lines of a page's title block.
struct Block {
  Centred title, period;
};

Block TitleBlock(const std::string& margin, const std::string& caption, const geometry::Page& page) {
  using namespace settings;
  bool fits = static_cast<int>(Title_a.size()) <= TitleChars_i;
  Centred title = Centre(margin, Title_a, fits, true, page.printChars);
  bool spaced = fits && LooksSpaced(title.expanded);
  Centred period = Centre(margin, caption, fits, spaced, page.printChars);
  return {std::move(title), std::move(period)};
}

}  // namespace

void WriteOutput(const std::string& plain, const std::string& print, bool endLine) {
  using namespace settings;
  // The print form is never cut: a cut line would lose the printer string
  // that ends its bold or expanded print.
  const std::string_view p = format::First255(plain), q = print;
  outfile::Write(runstate::Calendar_f, p, endLine);
  outfile::Write(runstate::CalendarP_f, q, endLine);
  if (!outfile::IsOpen(runstate::Calendar2_f)) return;  // none, or a PDF or CUPS queue made at the end
  if (Dest_r == Destination::Port) outfile::Write(runstate::Calendar2_f, q, endLine);
  else if (Dest_r == Destination::File) outfile::Write(runstate::Calendar2_f, p, endLine);
}

void WriteBlankLines(int count, const geometry::Page& page) {
  std::string blank = Blanks(settings::LeftMargin + page.printChars);
  for (int i = 0; i < count; ++i) WriteOutput(blank, "", true);
}

void CheckTitles(const std::string& margin, const std::string& caption,
                 const geometry::Page& page) {
  const Block block = TitleBlock(margin, caption, page);
  RequireUncut(block.title.plain, "title");
  RequireUncut(block.period.plain, "caption");
}

void WriteTitles(const std::string& margin, const std::string& caption, int16_t extra,
                 const geometry::Page& page) {
  const auto [title, period] = TitleBlock(margin, caption, page);
  // Both lines are checked before the page's first line is written.
  RequireUncut(title.plain, "title");
  RequireUncut(period.plain, "caption");
  WriteBlankLines(page.topMargin, page);
  WriteOutput(title.plain, title.print, true);
  WriteBlankLines(1, page);
  WriteOutput(period.plain, period.print, true);
  WriteBlankLines(extra, page);
}

}  // namespace writer
