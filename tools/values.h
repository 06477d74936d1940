// Field values as CSV text: parsing a cell for a field type and printing
// a value so that parsing the printed text gives it back.
#pragma once

#include <string>
#include <vector>

#include "paradox/px.h"

namespace values {

// Parses "YYYY-MM-DD" into a Paradox day number; false if it is no date.
bool ParseDate(const std::string& text, paradox::TDate& date);
// A short from -32767 to 32767 (-32768 is the blank marker).
bool ParseShort(const std::string& text, int16_t& value, std::string& error);
// A long from -2147483647 to 2147483647 (the least value is the blank marker).
bool ParseLong(const std::string& text, int32_t& value, std::string& error);
// A finite number in C syntax.
bool ParseNumber(const std::string& text, double& value);
// "true" or "false" in any case, as 1 or 0.
bool ParseLogical(const std::string& text, int16_t& value);
// "HH:MM:SS" or "HH:MM:SS.mmm" as milliseconds since midnight.
bool ParseTime(const std::string& text, int32_t& ms);
// "YYYY-MM-DD HH:MM:SS[.mmm]" as milliseconds since the start of day 0.
bool ParseTimestamp(const std::string& text, double& ms);

// "YYYY-MM-DD"; the day number itself when it does not decode.
std::string FormatDate(paradox::TDate date);
std::string FormatShort(int16_t value);
// The shortest text that reads back as the same double.
std::string FormatNumber(double value);
std::string FormatLogical(int16_t value);
// "HH:MM:SS", with ".mmm" when the milliseconds are not 0; precondition:
// 0 <= ms < 86400000.
std::string FormatTime(int32_t ms);
// "YYYY-MM-DD HH:MM:SS[.mmm]"; the number itself when its day does not decode.
std::string FormatTimestamp(double ms);
// Bytes as lowercase hexadecimal digits, two per byte.
std::string Hex(const std::string& bytes);

// Makes field names unique under `key` (the form in which a reader
// compares them): in order, a name is kept unless `renamed` marks it or an
// earlier kept name has its key; then each other one gets _N (N its field
// number, from 1) added until its key is free. Marks in `renamed` each name
// it changed for a clash.
void MakeUnique(std::vector<std::string>& names, std::vector<bool>& renamed,
                std::string (*key)(const std::string&));

}  // namespace values
