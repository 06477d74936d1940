// SQL forms of names, types and values. The types are sqlite3's: each
// maps to the affinity that keeps the value as dump writes it (dates,
// times and timestamps stay ISO text, BCD decimal text with every digit).
// sqlite3's shell drops a carriage return before a line end, and a quoted
// name has no escapes: a name holding one cannot get through, so it is
// renamed, as are names sqlite refuses or takes as another's.
#include "tools/sql.h"

#include <strings.h>

#include "tools/codepage.h"
#include "tools/values.h"

namespace sql {

namespace {

const char CrLfReason[] = "it holds a carriage return before a line feed";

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

// True when `text` holds a carriage return before a line feed.
bool HasCrLf(const std::string& text) { return text.find("\r\n") != std::string::npos; }

// `text` without the carriage returns that come before a line feed, a
// run of them included: the shell drops only one of a run.
std::string WithoutCrLf(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    size_t next = text.find_first_not_of('\r', i);
    if (text[i] != '\r' || next == std::string::npos || text[next] != '\n') out += text[i];
  }
  return out;
}

// `name` as sqlite compares names: ASCII letters in lower case.
std::string Folded(const std::string& name) {
  std::string out = name;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

// Adds `reason` to the reasons in `name`.
void AddReason(Name& name, const std::string& reason) {
  name.reason += (name.reason.empty() ? "" : "; ") + reason;
}

}  // namespace

Name TableName(const std::string& fileName, int codePage) {
  Name n{fileName, ""};
  if (!codepage::IsUtf8(n.name)) {
    n.name = codepage::ToUtf8(n.name, codePage);
    AddReason(n, "it is not UTF-8; read in code page " + codepage::Name(codePage));
  }
  if (HasCrLf(n.name)) {
    n.name = WithoutCrLf(n.name);
    AddReason(n, CrLfReason);
  }
  if (strncasecmp(n.name.c_str(), "sqlite_", 7) == 0) {
    n.name = "_" + n.name;
    AddReason(n, "sqlite reserves names that start with sqlite_");
  }
  return n;
}

std::vector<Name> ColumnNames(const std::vector<std::string>& names) {
  std::vector<std::string> renames(names.size());
  std::vector<bool> renamed(names.size());
  for (size_t i = 0; i < names.size(); i++) {
    renamed[i] = HasCrLf(names[i]);
    renames[i] = WithoutCrLf(names[i]);
  }
  std::vector<bool> crLf = renamed;
  values::MakeUnique(renames, renamed, Folded);
  std::vector<Name> out(names.size());
  for (size_t i = 0; i < names.size(); i++) {
    out[i].name = renames[i];
    if (crLf[i])
      out[i].reason = CrLfReason;
    else if (renamed[i])
      out[i].reason = "sqlite takes it as the same as another field's name";
  }
  return out;
}

std::string Shown(const std::string& text) {
  static const char digits[] = "0123456789ABCDEF";
  bool utf8 = codepage::IsUtf8(text);
  std::string out = "\"";
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\\' || c == '"')
      out += std::string{'\\', ch};
    else if (c == '\r' || c == '\n' || c == '\t')
      out += std::string{'\\', c == '\r' ? 'r' : c == '\n' ? 'n' : 't'};
    else if (c < 0x20 || c == 0x7F || (c >= 0x80 && !utf8))
      out += std::string{'\\', 'x', digits[c >> 4], digits[c & 15]};
    else
      out += ch;
  }
  return out + "\"";
}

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
    // A DECIMAL column's NUMERIC affinity would turn the digits into a
    // double, keeping about 15 of them.
    case '#': return "TEXT";
    case 'M': return "TEXT";
    default: return "BLOB";
  }
}

std::string ColumnNote(const std::string& type) {
  if (type[0] == '#') return "DECIMAL(32," + type.substr(1) + ") as text: every digit kept";
  return "";
}

std::string Literal(const fieldvalue::Value& value, char type) {
  switch (value.kind) {
    case fieldvalue::Kind::Blank: return "NULL";
    case fieldvalue::Kind::Number:
      return type == '#' ? Quoted(value.text, '\'') : Number(value.text);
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
