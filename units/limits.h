// The fixed limits of a run and the fixed names of its tables and files.
#pragma once

#include <string>

constexpr int MaxTables = 5;        // data tables of a run
constexpr int MaxFields = 3;        // shown fields per data table
constexpr int MaxCells = 56;        // 8 week rows of 7 cells
constexpr int MaxLines = 255;       // lines of a box
constexpr int MaxLineChars = 255;   // characters of a calendar line
constexpr int WeekDayWidth_i = 19;  // day-label column of a weekly page

// Fixed names of tables and files.
inline const std::string Spec_t = "xxxkvent";
inline const std::string Language_t = "language";
inline const std::string Holidays_t = "holidays";
inline const std::string TextFile_a = "xxkvent1.sc";
inline const std::string PrintFile_a = "xxkvent2.sc";
inline const std::string ErrorFile_a = "xxxxkve.sc";
