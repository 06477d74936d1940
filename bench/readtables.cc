// Reads every record of the given tables once, front to back, through the
// table layer, and every field of each record by its type: what reading
// the data costs a calendar run, without laying anything out.
// Usage: readtables TABLE... (names without .db)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "paradox/px.h"

namespace {

using namespace paradox;

// Ends the process with the table layer's message when `rc` is a failure.
void Check(PXCode rc, const char* what) {
  if (rc == PXSUCCESS) return;
  std::fprintf(stderr, "readtables: %s: %s\n", what, PXErrMsg(rc).c_str());
  std::exit(1);
}

// Reads every field of the record in `record`, texts into `text` (one
// buffer for every record, as a calendar run reads them); returns a sum so
// the reads cannot be left out.
long ReadFields(RecordHandle record, const std::vector<char>& types, std::string& text) {
  long sum = 0;
  for (size_t i = 0; i < types.size(); ++i) {
    const FieldHandle f = static_cast<FieldHandle>(i + 1);
    int16_t s = 0;
    double d = 0;
    TDate date = 0;
    switch (types[i]) {
      case 'A': Check(PXGetAlpha(record, f, text), "field"); sum += long(text.size()); break;
      case 'S': Check(PXGetShort(record, f, s), "field"); sum += s; break;
      case 'N':
      case '$': Check(PXGetDoub(record, f, d), "field"); sum += d > 0; break;
      case 'D': Check(PXGetDate(record, f, date), "field"); sum += date; break;
      default: break;
    }
  }
  return sum;
}

// Reads table `name` front to back; returns its record count.
long ReadTable(const std::string& name, long& sum) {
  TableHandle table = 0;
  RecordHandle record = 0;
  const char* const what = name.c_str();
  Check(PXTblOpen(name, table, 0, false), what);
  Check(PXRecBufOpen(table, record), what);
  int fields = 0;
  Check(PXRecNFlds(table, fields), what);
  std::vector<char> types;
  for (int f = 1; f <= fields; ++f) {
    std::string type;
    Check(PXFldType(table, static_cast<FieldHandle>(f), type), what);
    types.push_back(type.empty() ? '?' : type[0]);
  }
  int32_t count = 0;
  Check(PXTblNRecs(table, count), what);
  std::string text;
  for (int32_t r = 0; r < count; ++r) {
    Check(r == 0 ? PXRecFirst(table) : PXRecNext(table), what);
    Check(PXRecGet(table, record), what);
    sum += ReadFields(record, types, text);
  }
  Check(PXTblClose(table), what);
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  Check(PXInit(), "init");
  long records = 0, sum = 0;
  for (int i = 1; i < argc; ++i) records += ReadTable(argv[i], sum);
  Check(PXExit(), "exit");
  std::printf("%ld records (%ld)\n", records, sum);
  return 0;
}
