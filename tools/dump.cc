// kvtable dump: a table as CSV with a typed header, blanks as empty cells.
#include <cstdio>
#include <vector>

#include "tools/codepage.h"
#include "tools/csv.h"
#include "tools/kvtable.h"
#include "tools/output.h"
#include "tools/values.h"

namespace kvtable {

using namespace paradox;

namespace {

// A field being dumped: its name, type letter and the table's code page.
struct Column {
  std::string name;
  char type = 0;
  int codePage = 437;
};

// The CSV text of a value of a memo or binary field.
PXCode BlobText(RecordHandle rec, FieldHandle f, const Column& c, std::string& text) {
  std::string v;
  PXCode rc = PXGetBlob(rec, f, v);
  text = c.type == 'M' ? codepage::ToUtf8(v, c.codePage) : values::Hex(v);
  return rc;
}

// The CSV text of field `f` of the buffer, and the engine result.
PXCode CellText(RecordHandle rec, FieldHandle f, const Column& c, std::string& text) {
  text.clear();
  PXCode rc = PXSUCCESS;
  switch (c.type) {
    case 'A': {
      std::string v;
      rc = PXGetAlphaRaw(rec, f, v);
      text = codepage::ToUtf8(v, c.codePage);
      break;
    }
    case 'D': {
      TDate v;
      rc = PXGetDate(rec, f, v);
      if (!rc && !IsBlankDate(v)) text = values::FormatDate(v);
      break;
    }
    case 'S': {
      int16_t v;
      rc = PXGetShort(rec, f, v);
      if (!rc && !IsBlankShort(v)) text = values::FormatShort(v);
      break;
    }
    case 'N': case '$': {
      double v;
      rc = PXGetDoub(rec, f, v);
      if (!rc && !IsBlankDouble(v)) text = values::FormatNumber(v);
      break;
    }
    case 'I': case '+': {
      int32_t v;
      rc = PXGetLong(rec, f, v);
      if (!rc && v != INT32_MIN) text = std::to_string(v);
      break;
    }
    case 'L': {
      int16_t v;
      rc = PXGetLogical(rec, f, v);
      if (!rc && !IsBlankShort(v)) text = values::FormatLogical(v);
      break;
    }
    case 'T': {
      int32_t v;
      rc = PXGetTime(rec, f, v);
      if (!rc && v != INT32_MIN)
        text = v >= 0 && v < 86400000 ? values::FormatTime(v) : std::to_string(v);
      break;
    }
    case '@': {
      double v;
      rc = PXGetTimestamp(rec, f, v);
      if (!rc && !IsBlankDouble(v)) text = values::FormatTimestamp(v);
      break;
    }
    case '#': rc = PXGetBCD(rec, f, text); break;
    case 'Y': {
      std::string v;
      rc = PXGetBytes(rec, f, v);
      text = values::Hex(v);
      break;
    }
    default: rc = BlobText(rec, f, c, text); break;
  }
  text = csv::Quote(text);
  return rc;
}

// Reads the fields and writes the header line to `out`.
PXCode Header(TableHandle t, std::vector<Column>& columns, std::string& out) {
  int n = 0;
  if (PXCode rc = PXRecNFlds(t, n)) return rc;
  TableInfo info;
  if (PXCode rc = PXTblInfo(t, info)) return rc;
  for (FieldHandle f = 1; f <= n; f++) {
    std::string name, type;
    if (PXCode rc = PXFldName(t, f, name)) return rc;
    if (PXCode rc = PXFldType(t, f, type)) return rc;
    Column c{codepage::ToUtf8(name, info.codePage), type[0], info.codePage};
    out += (f > 1 ? "," : "") + csv::Quote(c.name + ":" + type);
    columns.push_back(c);
  }
  out += '\n';
  return PXSUCCESS;
}

// Writes every record of the table, flushing the text as it grows. A
// failure names the record and field in `where`.
PXCode Records(TableHandle t, const std::vector<Column>& columns, std::string& out,
               output::Output& dest, std::string& where) {
  int32_t count = 0;
  if (PXCode rc = PXTblNRecs(t, count)) return rc;
  if (count == 0) return PXSUCCESS;
  RecordHandle rec;
  if (PXCode rc = PXRecBufOpen(t, rec)) return rc;
  if (PXCode rc = PXRecFirst(t)) return rc;
  std::string cell;
  for (int32_t i = 0; i < count; i++) {
    if (i > 0)
      if (PXCode rc = PXRecNext(t)) return rc;
    if (PXCode rc = PXRecGet(t, rec)) return rc;
    for (size_t f = 0; f < columns.size(); f++) {
      if (PXCode rc = CellText(rec, FieldHandle(f + 1), columns[f], cell)) {
        where = "record " + std::to_string(i + 1) + ", field " + columns[f].name + ": ";
        return rc;
      }
      out += (f > 0 ? "," : "") + cell;
    }
    out += '\n';
    if (out.size() > 65536) {
      output::Write(dest, out);
      out.clear();
    }
  }
  return PXSUCCESS;
}

}  // namespace

int Dump(const std::string& dbPath, const Options& options) {
  std::string label = Label(dbPath, options);
  TableHandle t;
  if (!OpenTable(dbPath, label, t)) return 1;
  output::Output dest;
  std::string error;
  if (!output::Open(options.output, dest, error)) {
    PXTblClose(t);
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::vector<Column> columns;
  std::string out, where;
  PXCode rc = Header(t, columns, out);
  if (!rc) rc = Records(t, columns, out, dest, where);
  PXTblClose(t);
  if (!rc) output::Write(dest, out);
  if (!output::Close(dest, rc == PXSUCCESS, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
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
