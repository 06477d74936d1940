// kvtable dump: a table as CSV (with a typed header, plain names or none;
// blanks as empty cells), as SQL statements for sqlite3 or as one JSON
// object a line.
#include <cstdio>
#include <vector>

#include "tools/codepage.h"
#include "tools/csv.h"
#include "tools/fieldvalue.h"
#include "tools/json.h"
#include "base/target.h"
#include "tools/kvtable.h"
#include "tools/sql.h"
#include "tools/values.h"

namespace kvtable {

using namespace paradox;

namespace {

// A field being dumped: its name (UTF-8) and type text.
struct Column {
  std::string name;
  std::string type;
};

// What is being dumped and how.
struct Dumping {
  TableHandle table = 0;
  std::vector<Column> columns;
  int codePage = 437;
  const Options* options = nullptr;
  std::string fileName;  // the table's file name without directory and ".db"
  sql::Name sqlName;     // the table's name in SQL statements
  std::vector<std::string> jsonKeys;  // the fields' keys in JSON objects
};

// The CSV text of a value.
std::string CsvText(const fieldvalue::Value& v) {
  if (v.kind == fieldvalue::Kind::Bytes) return values::Hex(v.text);
  return csv::Quote(v.text);
}

// Reads the fields and the code page of the table.
PXCode ReadColumns(Dumping& d) {
  int n = 0;
  if (PXCode rc = PXRecNFlds(d.table, n)) return rc;
  TableInfo info;
  if (PXCode rc = PXTblInfo(d.table, info)) return rc;
  codepage::Source source;
  d.codePage = codepage::ForTable(d.options->codePageGiven ? d.options->codePage : 0, info, source);
  for (FieldHandle f = 1; f <= n; f++) {
    std::string name, type;
    if (PXCode rc = PXFldName(d.table, f, name)) return rc;
    if (PXCode rc = PXFldType(d.table, f, type)) return rc;
    d.columns.push_back({codepage::ToUtf8(name, d.codePage), type});
  }
  std::vector<std::string> names;
  for (const Column& c : d.columns) names.push_back(c.name);
  d.jsonKeys = json::Keys(names);
  return PXSUCCESS;
}

// The SQL table, a column a line, made anew: a table of that name from an
// earlier load is dropped first, in the same transaction, so that loading
// the dump again leaves the table as one load does. A comment says what a
// name or a type leaves unsaid: the original of a renamed name, the type a
// text keeps.
std::string SqlHead(const Dumping& d) {
  std::vector<std::string> names;
  for (const Column& c : d.columns) names.push_back(c.name);
  std::vector<sql::Name> columns = sql::ColumnNames(names);
  std::string table = sql::Identifier(d.sqlName.name);
  std::string out = "BEGIN TRANSACTION;\nDROP TABLE IF EXISTS " + table + ";\nCREATE TABLE " +
                    table + " (";
  if (!d.sqlName.reason.empty())
    out += " -- table " + sql::Shown(d.fileName) + " renamed: " + d.sqlName.reason;
  for (size_t i = 0; i < d.columns.size(); i++) {
    const std::string& type = d.columns[i].type;
    out += "\n  " + sql::Identifier(columns[i].name) + " " + sql::ColumnType(type) +
           (i + 1 < d.columns.size() ? "," : "");
    std::string note = sql::ColumnNote(type);
    if (!columns[i].reason.empty())
      note += (note.empty() ? "" : "; ") + ("field " + std::to_string(i + 1) + " " +
                                            sql::Shown(d.columns[i].name) + " renamed: " +
                                            columns[i].reason);
    if (!note.empty()) out += " -- " + note;
  }
  return out + "\n);\n";
}

// The first lines: the CSV header in its form, or the SQL table.
std::string Head(const Dumping& d) {
  std::string out;
  if (d.options->sql) return SqlHead(d);
  if (d.options->json || d.options->header == HeaderForm::None) return "";
  for (size_t i = 0; i < d.columns.size(); i++) {
    const Column& c = d.columns[i];
    bool typed = d.options->header == HeaderForm::Typed;
    out += (i ? "," : "") + csv::Quote(typed ? c.name + ":" + c.type : c.name);
  }
  return out + "\n";
}

// The line of the record in buffer `rec`, or the field whose value could
// not be read, in `where`.
PXCode Line(const Dumping& d, RecordHandle rec, std::string& out, std::string& where) {
  fieldvalue::Value v;
  bool sqlForm = d.options->sql, jsonForm = d.options->json;
  if (sqlForm) out += "INSERT INTO " + sql::Identifier(d.sqlName.name) + " VALUES(";
  if (jsonForm) out += "{";
  for (size_t f = 0; f < d.columns.size(); f++) {
    if (PXCode rc = fieldvalue::Read(rec, FieldHandle(f + 1), d.columns[f].type[0], d.codePage, v)) {
      where = "field " + d.columns[f].name + ": ";
      return rc;
    }
    if (f > 0) out += ",";
    if (jsonForm)
      out += json::String(d.jsonKeys[f]) + ":" + json::Value(d.columns[f].type[0], v);
    else
      out += sqlForm ? sql::Literal(v, d.columns[f].type[0]) : CsvText(v);
  }
  // A lone blank field would make an empty line, which CSV readers skip.
  bool csvForm = !sqlForm && !jsonForm;
  if (csvForm && d.columns.size() == 1 && v.kind == fieldvalue::Kind::Blank) out += "\"\"";
  out += sqlForm ? ");\n" : jsonForm ? "}\n" : "\n";
  return PXSUCCESS;
}

// Writes every record of the table, flushing the text as it grows. A
// failure names the record and field in `where`.
PXCode Records(const Dumping& d, std::string& out, target::Sink& dest, int& err, std::string& where) {
  int32_t count = 0;
  if (PXCode rc = PXTblNRecs(d.table, count)) return rc;
  if (count == 0) return PXSUCCESS;
  RecordHandle rec;
  if (PXCode rc = PXRecBufOpen(d.table, rec)) return rc;
  if (PXCode rc = PXRecFirst(d.table)) return rc;
  for (int32_t i = 0; i < count; i++) {
    if (i > 0)
      if (PXCode rc = PXRecNext(d.table)) return rc;
    if (PXCode rc = PXRecGet(d.table, rec)) return rc;
    if (PXCode rc = Line(d, rec, out, where)) {
      where = "record " + std::to_string(i + 1) + ", " + where;
      return rc;
    }
    if (out.size() > 65536) {
      if (err == 0) err = target::Write(dest, out);
      out.clear();
    }
  }
  return PXSUCCESS;
}

// The table's file name without directory and ".db"; "stdin" for
// standard input.
std::string FileName(const std::string& dbPath, const Options& options) {
  if (options.stdinCopy) return "stdin";
  std::string name = TableName(dbPath);
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

int Dump(const std::string& dbPath, const Options& options) {
  std::string label = Label(dbPath, options);
  Dumping d;
  d.options = &options;
  d.fileName = FileName(dbPath, options);
  if (!OpenTable(dbPath, options, d.table)) return 1;
  target::Sink dest;
  if (!OpenOutput(options.output, dest)) {
    PXTblClose(d.table);
    return 1;
  }
  std::string out, where;
  int err = 0;
  PXCode rc = ReadColumns(d);
  d.sqlName = sql::TableName(d.fileName, d.codePage);
  if (!rc) out = Head(d);
  if (!rc) rc = Records(d, out, dest, err, where);
  PXTblClose(d.table);
  if (!rc && options.sql) out += "COMMIT;\n";
  if (!rc && err == 0) err = target::Write(dest, out);
  if (!EndOutput(dest, err, rc == PXSUCCESS)) return 1;
  if (rc == PXERR_FILENOTFOUND) {
    std::fprintf(stderr, "%s: %sits blob file (.mb) is missing\n", label.c_str(), where.c_str());
    return 1;
  }
  if (rc) {
    std::fprintf(stderr, "%s: %s%s\n", label.c_str(), where.c_str(), EngineMessage(rc).c_str());
    return 1;
  }
  return 0;
}

}  // namespace kvtable
