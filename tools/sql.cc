// SQL forms of names, types and values. The types are sqlite3's: each
// maps to the affinity that keeps the value as dump writes it (dates,
// times and timestamps stay ISO text).
#include "tools/sql.h"

#include "tools/values.h"

namespace sql {

namespace {

// `text` between `quote` characters, each one inside doubled.
std::string Quoted(const std::string& text, char quote) {
  std::string out(1, quote);
  for (char c : text) {
    if (c == quote) out += quote;
    out += c;
  }
  return out + quote;
}

// A number literal; sqlite3 reads 9e999 as infinity and has no NaN.
std::string Number(const std::string& text) {
  if (text == "inf") return "9e999";
  if (text == "-inf") return "-9e999";
  if (text == "nan" || text == "-nan") return "NULL";
  return text;
}

}  // namespace

std::string Identifier(const std::string& name) { return Quoted(name, '"'); }

std::string ColumnType(const std::string& type) {
  switch (type[0]) {
    case 'A': return "VARCHAR(" + type.substr(1) + ")";
    case 'D': return "DATE";
    case 'S': return "SMALLINT";
    case 'I': case '+': return "INTEGER";
    case 'N': case '$': return "REAL";
    case 'L': return "BOOLEAN";
    case 'T': return "TIME";
    case '@': return "TIMESTAMP";
    case '#': return "DECIMAL(32," + type.substr(1) + ")";
    case 'M': return "TEXT";
    default: return "BLOB";
  }
}

std::string Literal(const fieldvalue::Value& value) {
  switch (value.kind) {
    case fieldvalue::Kind::Blank: return "NULL";
    case fieldvalue::Kind::Number: return Number(value.text);
    case fieldvalue::Kind::Text:
      // sqlite3's shell ends the statement at a zero character and drops a
      // carriage return before a line end: such text goes as its bytes.
      if (value.text.find_first_of(std::string("\0\r", 2)) != std::string::npos)
        return "CAST(X'" + values::Hex(value.text) + "' AS TEXT)";
      return Quoted(value.text, '\'');
    case fieldvalue::Kind::Bytes: return "X'" + values::Hex(value.text) + "'";
  }
  return "NULL";
}

}  // namespace sql
