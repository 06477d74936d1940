// Reading CSV text one row at a time: fields separated by commas, rows by
// LF or CRLF; quoted fields may hold commas, doubled quotes and line ends.
#pragma once

#include <string>
#include <vector>

namespace csv {

// A position in the text: line and column from 1 (columns count characters).
struct Pos {
  int line = 1;
  int column = 1;
};

// One field of a row and where it starts.
struct Cell {
  std::string text;
  Pos at;
};

// One row, with the position just after its last field.
struct Row {
  std::vector<Cell> cells;
  Pos end;
};

// The text being read and the position reached. A leading UTF-8 byte
// order mark is skipped.
struct Reader {
  std::string text;
  size_t pos = 0;
  Pos at;
};

// Starts reading `text`.
Reader Open(std::string text);
// Reads the next row; false at the end of the text or on an error, which
// sets `error` (empty at the end) and `errorAt`.
bool NextRow(Reader& r, Row& row, std::string& error, Pos& errorAt);
// `text` as one CSV field, quoted when it holds a comma, quote, CR or LF.
std::string Quote(const std::string& text);

}  // namespace csv
