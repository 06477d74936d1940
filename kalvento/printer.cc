/*
 * Looks up the control strings for bold and wide print by printer name and font, and turns decimal
 * backslash escapes into bytes.
 */
#include "kalvento/printer.h"

#include <cctype>

#include "units/format.h"

namespace printer {

namespace {
const std::string Esc = "\x1B";
}

// Names match exactly, case included; any other name leaves `spec` untouched.
void SelectPrinter(RunSpec& spec, const std::string& printerName,
                   const std::function<std::string()>& readFont) {
  if (printerName == "HPLaserjet") {
    spec.BoldOn_a = Esc + "(s3B";
    spec.BoldOff_a = Esc + "(s0B";
    spec.WeekBold_a = spec.BoldOn_a;
    if (readFont() == "Compressed") {
      spec.ExpandOn_a = Esc + "(s10H";
      spec.ExpandOff_a = Esc + "(s16.66H";
      spec.WeekBold_a.clear();
    }
  } else if (printerName == "Epson") {
    spec.BoldOn_a = Esc + "G";
    spec.BoldOff_a = Esc + "H";
    spec.ExpandOn_a = Esc + "W1";
    spec.ExpandOff_a = Esc + "W0";
  }
}

std::string SetupString(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i++];
    if (c != '\\') {
      out += c;
      continue;
    }
    int value = 0, consumed = 0;
    bool kept = false;
    while (consumed < 3 && i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      int digit = text[i++] - '0';
      ++consumed;
      // A leading zero adds nothing but uses up one of the three digits: \0271 gives byte 27, then
      // a plain 1.
      if (digit == 0 && !kept) continue;  // leading zeros
      kept = true;
      value = value * 10 + digit;
    }
    // \999 gives 999 % 256 = 231; \000 gives no byte, while \256 gives a zero byte.
    if (kept) out += static_cast<char>(value % 256);
  }
  return format::Cut255(out);
}

}  // namespace printer
