#include "kalvento/writer.h"

#include "base/failure.h"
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
Centred Centre(const RunSpec& spec, const std::string& margin, const std::string& text, bool fits,
               bool spaced, int printChars) {
  std::string plain = format::AlignString(format::Align::Center, text, printChars, "", spaced);
  if (!fits) return {margin + plain, margin + spec.BoldOn_a + plain + spec.BoldOff_a, ""};
  std::string expanded =
      format::AlignString(format::Align::Center, text, spec.TitleChars_i, "", spaced);
  return {margin + plain,
          Blanks(spec.LeftMargin) + spec.ExpandOn_a + spec.BoldOn_a + expanded + spec.BoldOff_a +
              spec.ExpandOff_a,
          expanded};
}

// Refuses (201) a plain line that the cut at MaxLineChars would rob of
// more than blanks; `what` names the line for the message.
void RequireUncut(const std::string& plain, const char* what) {
  if (plain.find_first_not_of(' ', MaxLineChars) == std::string::npos) return;
  failure::Fail({failure::RangeCheck, std::string("the ") + what + " line would be cut at " +
                                          std::to_string(MaxLineChars) + " characters"});
}

}  // namespace

void WriteOutput(const RunSpec& spec, CalendarFiles& files, const std::string& plain,
                 const std::string& print, bool endLine) {
  // The print form is never cut: a cut line would lose the printer string
  // that ends its bold or expanded print.
  const std::string_view p = format::First255(plain), q = print;
  outfile::Write(files.Calendar_f, p, endLine);
  outfile::Write(files.CalendarP_f, q, endLine);
  if (!outfile::IsOpen(files.Calendar2_f)) return;  // none, or a PDF or CUPS queue made at the end
  if (spec.Dest_r == Destination::Port)
    outfile::Write(files.Calendar2_f, q, endLine);
  else if (spec.Dest_r == Destination::File)
    outfile::Write(files.Calendar2_f, p, endLine);
}

void WriteBlankLines(const RunSpec& spec, CalendarFiles& files, int count,
                     const geometry::Page& page) {
  std::string blank = Blanks(spec.LeftMargin + page.printChars);
  for (int i = 0; i < count; ++i) WriteOutput(spec, files, blank, "", true);
}

void WriteTitles(const RunSpec& spec, CalendarFiles& files, const std::string& margin,
                 const std::string& caption, int16_t extra, const geometry::Page& page) {
  bool fits = static_cast<int>(spec.Title_a.size()) <= spec.TitleChars_i;
  const Centred title = Centre(spec, margin, spec.Title_a, fits, true, page.printChars);
  bool spaced = fits && LooksSpaced(title.expanded);
  const Centred period = Centre(spec, margin, caption, fits, spaced, page.printChars);
  // Both lines are checked before the page's first line is written.
  RequireUncut(title.plain, "title");
  RequireUncut(period.plain, "caption");
  WriteBlankLines(spec, files, page.topMargin, page);
  WriteOutput(spec, files, title.plain, title.print, true);
  WriteBlankLines(spec, files, 1, page);
  WriteOutput(spec, files, period.plain, period.print, true);
  WriteBlankLines(spec, files, extra, page);
}

}  // namespace writer
