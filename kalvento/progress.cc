#include "kalvento/progress.h"

#include "kalvento/dates.h"
#include "screen/browse.h"
#include "screen/fwrite.h"
#include "units/format.h"

namespace progress {

namespace {

constexpr int Black = 0, Blue = 1, Cyan = 3, LightGrey = 7, Yellow = 14;
constexpr int PanelWidth = 70;  // width of every centred panel text
constexpr int DateWidth = 49;   // width of the centred processing date

// `text` centred in the panel width, letter-spaced when asked.
std::string Centred(const std::string& text, bool spaced) {
  return format::AlignString(format::Align::Center, text, PanelWidth, "", spaced);
}

// Writes one centred text into the one-row window on `row` of the panel.
void PanelLine(int row, const std::string& text) {
  fw::Window(5, row, 75, row);
  fw::Write(Centred(text, false));
}

// Clears a window in background `bg`.
void Panel(int bg, int x1, int y1, int x2, int y2) {
  fw::TextBackground(bg);
  fw::Window(x1, y1, x2, y2);
  fw::ClrScr();
}

// The colour layout: blue screen, cyan title panel, cyan date panel with a
// black border. Returns the date colour.
int ColourLayout(const std::string& range) {
  Panel(Blue, 1, 1, 80, 25);
  Panel(Cyan, 3, 6, 77, 10);
  fw::TextColor(Yellow);
  fw::Window(5, 7, 75, 9);
  fw::WriteLn(Centred("KALVENTO", true));
  fw::WriteLn();
  fw::Write(Centred("Generating Calendar", true));
  Panel(Black, 3, 11, 77, 20);
  Panel(Cyan, 5, 12, 75, 19);
  fw::TextColor(Black);
  PanelLine(13, "Date Range:");
  PanelLine(17, "Processing:");
  fw::TextColor(Blue);
  PanelLine(15, range);
  return Blue;
}

// The monochrome layout: a light grey frame around a black panel, the
// processing line as a light bar. Returns the date colour.
int MonoLayout(const std::string& range) {
  Panel(Black, 1, 1, 80, 25);
  fw::TextColor(Black);
  Panel(LightGrey, 3, 6, 77, 20);
  Panel(Black, 5, 7, 75, 19);
  fw::TextColor(LightGrey);
  fw::Window(5, 9, 75, 11);
  fw::WriteLn(Centred("Kalvento", true));
  fw::WriteLn();
  fw::Write(Centred("CREATING CALENDAR", false));
  PanelLine(14, "Date Range:");
  PanelLine(17, "Processing:");
  PanelLine(15, range);
  fw::TextBackground(LightGrey);
  return Black;
}

}  // namespace

void StatusDisplay(const RunSpec& spec, DateRec first, DateRec last) {
  std::string range = dates::RangeStr(spec, first, last);
  int dateColour = spec.command.Monitor_a == "Color" ? ColourLayout(range) : MonoLayout(range);
  fw::TextColor(dateColour);
  browse::HideCursor();
}

void DisplayDate(const RunSpec& spec, DateRec date) {
  fw::Window(15, 18, 65, 18);
  fw::GotoXY(1, 1);
  fw::ClrEol();
  fw::Write(format::AlignString(format::Align::Center, dates::DateStr(spec, "Full", date),
                                DateWidth, "", false));
}

}  // namespace progress
