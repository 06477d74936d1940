// Field values as CSV text: parsing a cell for a field type and printing
// a value so that parsing the printed text gives it back.
#pragma once

#include <string>

#include "paradox/px.h"

namespace values {

// Parses "YYYY-MM-DD" into a Paradox day number; false if it is no date.
bool ParseDate(const std::string& text, paradox::TDate& date);
// A short from -32767 to 32767 (-32768 is the blank marker).
bool ParseShort(const std::string& text, int16_t& value, std::string& error);
// A finite number in C syntax.
bool ParseNumber(const std::string& text, double& value);

// "YYYY-MM-DD"; precondition: a day number that decodes.
std::string FormatDate(paradox::TDate date);
std::string FormatShort(int16_t value);
// The shortest text that reads back as the same double.
std::string FormatNumber(double value);

}  // namespace values
