// kvtable info: what a table's header says and its fields.
#include <cstdio>
#include <string>

#include "tools/codepage.h"
#include "tools/kvtable.h"
#include "tools/output.h"

namespace kvtable {

using namespace paradox;

namespace {

// The Paradox version that writes file version byte `v`.
std::string VersionName(int v) {
  if (v == 3) return "Paradox 3.0";
  if (v == 4) return "Paradox 3.5";
  if (v >= 5 && v <= 9) return "Paradox 4.x";
  if (v == 10 || v == 11) return "Paradox 5.x";
  if (v == 12) return "Paradox 7";
  return "later than Paradox 7";
}

// True for a type whose value a calendar day box shows.
bool DayBoxShows(const std::string& type) {
  return type[0] == 'A' || type == "S" || type == "N" || type == "$";
}

// The description text of open table `t`.
PXCode Describe(TableHandle t, const std::string& dbPath, std::string& out) {
  TableInfo info;
  int32_t records = 0;
  int n = 0;
  if (PXCode rc = PXTblInfo(t, info)) return rc;
  if (PXCode rc = PXTblNRecs(t, records)) return rc;
  if (PXCode rc = PXRecNFlds(t, n)) return rc;
  char line[512];
  std::snprintf(line, sizeof line,
                "Table:         %s\nFile version:  %d (%s)\nCode page:     %s\n"
                "Records:       %d\nSort order:    0x%02X\nBlock size:    %d bytes\n"
                "Write-protected: %s\nFields:\n",
                dbPath.c_str(), info.fileVersion, VersionName(info.fileVersion).c_str(),
                info.codePage ? std::to_string(info.codePage).c_str() : "none given (437)",
                int(records), unsigned(info.sortOrder), info.blockSize,
                info.writeProtected ? "yes" : "no");
  out = line;
  bool marked = false;
  for (FieldHandle f = 1; f <= n; f++) {
    std::string name, type;
    int width = 0;
    if (PXCode rc = PXFldName(t, f, name)) return rc;
    if (PXCode rc = PXFldType(t, f, type)) return rc;
    if (PXCode rc = PXFldWidth(t, f, width)) return rc;
    bool mark = f >= 2 && f <= 4 && !DayBoxShows(type);
    marked |= mark;
    std::snprintf(line, sizeof line, "  %3d  %-25s %-5s %4d%s\n", int(f),
                  codepage::ToUtf8(name, info.codePage).c_str(), type.c_str(), width,
                  mark ? "  *" : "");
    out += line;
  }
  if (marked)
    out += "* As a data table this field stays blank in a calendar day box, which\n"
           "  shows only alpha (A), short (S), number (N) and currency ($) fields.\n";
  return PXSUCCESS;
}

}  // namespace

int Info(const std::string& dbPath, const Options& options) {
  std::string label = Label(dbPath, options);
  TableHandle t;
  if (!OpenTable(dbPath, label, t)) return 1;
  std::string text, error;
  PXCode rc = Describe(t, label, text);
  PXTblClose(t);
  if (rc) {
    ReportEngine(label, rc);
    return 1;
  }
  output::Output dest;
  if (!output::Open(options.output, dest, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  output::Write(dest, text);
  if (!output::Close(dest, true, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace kvtable
