// kvtable dump: a table as CSV with a typed header, blanks as empty cells.
#include <cstdio>
#include <vector>

#include "tools/cp437.h"
#include "tools/csv.h"
#include "tools/kvtable.h"
#include "tools/values.h"

namespace kvtable {

using namespace paradox;

namespace {

// The CSV text of field `f` of the buffer, and the engine result.
PXCode CellText(RecordHandle rec, FieldHandle f, char type, std::string& text) {
  text.clear();
  PXCode rc = PXSUCCESS;
  if (type == 'A') {
    std::string v;
    rc = PXGetAlpha(rec, f, v);
    text = cp437::ToUtf8(v);
  } else if (type == 'D') {
    TDate v;
    rc = PXGetDate(rec, f, v);
    if (!rc && !IsBlankDate(v)) text = values::FormatDate(v);
  } else if (type == 'S') {
    int16_t v;
    rc = PXGetShort(rec, f, v);
    if (!rc && !IsBlankShort(v)) text = values::FormatShort(v);
  } else {
    double v;
    rc = PXGetDoub(rec, f, v);
    if (!rc && !IsBlankDouble(v)) text = values::FormatNumber(v);
  }
  text = csv::Quote(text);
  return rc;
}

// Reads the field names and types and writes the header line to `out`.
PXCode Header(TableHandle t, std::vector<char>& types, std::string& out, std::string& error) {
  int n = 0;
  if (PXCode rc = PXRecNFlds(t, n)) return rc;
  for (FieldHandle f = 1; f <= n; f++) {
    std::string name, type;
    if (PXCode rc = PXFldName(t, f, name)) return rc;
    if (PXCode rc = PXFldType(t, f, type)) return rc;
    if (std::string("ADSN$").find(type[0]) == std::string::npos) {
      error = "field " + cp437::ToUtf8(name) + " has type " + type + ", which kvtable does not handle";
      return PXSUCCESS;
    }
    types.push_back(type[0]);
    out += (f > 1 ? "," : "") + csv::Quote(cp437::ToUtf8(name) + ":" + type);
  }
  out += '\n';
  return PXSUCCESS;
}

// Writes every record of the table to `out`, flushing it as it grows.
PXCode Records(TableHandle t, const std::vector<char>& types, std::string& out) {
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
    for (size_t f = 0; f < types.size(); f++) {
      if (PXCode rc = CellText(rec, FieldHandle(f + 1), types[f], cell)) return rc;
      out += (f > 0 ? "," : "") + cell;
    }
    out += '\n';
    if (out.size() > 65536) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  return PXSUCCESS;
}

}  // namespace

int Dump(const std::string& dbPath) {
  TableHandle t;
  if (PXCode rc = PXTblOpen(TableName(dbPath), t, 0, false)) {
    ReportEngine(dbPath, rc);
    return 1;
  }
  std::vector<char> types;
  std::string out, error;
  PXCode rc = Header(t, types, out, error);
  if (!rc && error.empty()) rc = Records(t, types, out);
  PXTblClose(t);
  if (!error.empty()) {
    std::fprintf(stderr, "%s: %s\n", dbPath.c_str(), error.c_str());
    return 1;
  }
  if (rc) {
    ReportEngine(dbPath, rc);
    return 1;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace kvtable
