// CSV reading and quoting.
#include "tools/csv.h"

namespace csv {

namespace {

// Moves past one byte, keeping line and column up to date.
void Advance(Reader& r) {
  unsigned char c = r.text[r.pos++];
  if (c == '\n') {
    r.at.line++;
    r.at.column = 1;
  } else if ((c & 0xC0) != 0x80) {  // not a UTF-8 continuation byte
    r.at.column++;
  }
}

bool AtEnd(const Reader& r) { return r.pos >= r.text.size(); }

// At a row end: LF, or CR followed by LF.
bool AtRowEnd(const Reader& r) {
  if (AtEnd(r)) return true;
  if (r.text[r.pos] == '\n') return true;
  return r.text[r.pos] == '\r' && r.pos + 1 < r.text.size() && r.text[r.pos + 1] == '\n';
}

// Reads a quoted field after its opening quote.
bool ReadQuoted(Reader& r, std::string& out, std::string& error, Pos& errorAt) {
  for (;;) {
    if (AtEnd(r)) {
      error = "unterminated quoted field";
      errorAt = r.at;
      return false;
    }
    char c = r.text[r.pos];
    Advance(r);
    if (c != '"') {
      out += c;
      continue;
    }
    if (!AtEnd(r) && r.text[r.pos] == '"') {
      out += '"';
      Advance(r);
      continue;
    }
    if (AtRowEnd(r) || r.text[r.pos] == ',') return true;
    error = "unexpected character after closing quote";
    errorAt = r.at;
    return false;
  }
}

// Reads one field, quoted or not, up to the comma or row end after it.
bool ReadCell(Reader& r, Cell& cell, std::string& error, Pos& errorAt) {
  cell.at = r.at;
  if (!AtEnd(r) && r.text[r.pos] == '"') {
    Advance(r);
    return ReadQuoted(r, cell.text, error, errorAt);
  }
  while (!AtRowEnd(r) && r.text[r.pos] != ',') {
    if (r.text[r.pos] == '"') {
      error = "quote inside an unquoted field";
      errorAt = r.at;
      return false;
    }
    cell.text += r.text[r.pos];
    Advance(r);
  }
  return true;
}

}  // namespace

Reader Open(std::string text) {
  Reader r;
  r.text = std::move(text);
  if (r.text.compare(0, 3, "\xEF\xBB\xBF") == 0) r.pos = 3;
  return r;
}

bool NextRow(Reader& r, Row& row, std::string& error, Pos& errorAt) {
  error.clear();
  row.cells.clear();
  if (AtEnd(r)) return false;
  for (;;) {
    Cell cell;
    if (!ReadCell(r, cell, error, errorAt)) return false;
    row.cells.push_back(std::move(cell));
    if (AtRowEnd(r)) break;
    Advance(r);  // the comma
  }
  row.end = r.at;
  if (!AtEnd(r) && r.text[r.pos] == '\r') Advance(r);
  if (!AtEnd(r)) Advance(r);  // the line feed
  return true;
}

std::string Quote(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace csv
