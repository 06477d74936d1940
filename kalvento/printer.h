// Printer control strings and the printer set-up text.
#pragma once

#include <functional>
#include <string>

namespace printer {

// Sets BoldOn_a, BoldOff_a, WeekBold_a, ExpandOn_a and ExpandOff_a for
// `printerName`; `readFont` reads the "Font" field, called only for
// "HPLaserjet".
void SelectPrinter(const std::string& printerName,
                   const std::function<std::string()>& readFont);
// Converts a set-up text with backslash escapes (\27, \027 ...) to bytes.
std::string SetupString(const std::string& text);

}  // namespace printer
