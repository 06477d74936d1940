// Printer control strings and the printer set-up text.
#pragma once

#include <functional>
#include <string>

#include "kalvento/runspec.h"

namespace printer {

// Sets the BoldOn_a, BoldOff_a, WeekBold_a, ExpandOn_a and ExpandOff_a of
// `spec` for `printerName`; `readFont` reads the "Font" field, called only
// for "HPLaserjet".
void SelectPrinter(RunSpec& spec, const std::string& printerName,
                   const std::function<std::string()>& readFont);
// Converts a set-up text with backslash escapes (\27, \027 ...) to bytes.
std::string SetupString(const std::string& text);

}  // namespace printer
