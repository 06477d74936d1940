// kvtable info: what a table's header says and its fields; one line a
// table for several.
#include <cstdio>
#include <string>

#include "tools/codepage.h"
#include "base/target.h"
#include "tools/kvtable.h"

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

// The header facts of an open table.
struct Facts {
  TableInfo info;
  int32_t records = 0;
  int fields = 0;
  int codePage = 437;
  codepage::Source source = codepage::Source::Default;
};

// Reads the facts of open table `t`, its code page chosen by `options`.
PXCode ReadFacts(TableHandle t, const Options& options, Facts& facts) {
  if (PXCode rc = PXTblInfo(t, facts.info)) return rc;
  if (PXCode rc = PXTblNRecs(t, facts.records)) return rc;
  if (PXCode rc = PXRecNFlds(t, facts.fields)) return rc;
  facts.codePage = codepage::ForTable(options.codePageGiven ? options.codePage : 0, facts.info,
                                      facts.source);
  return PXSUCCESS;
}

// The code page of the text and where it comes from; `brief` for one line.
std::string CodePageText(const Facts& f, bool brief) {
  std::string page = codepage::Name(f.codePage);
  std::string named = f.info.codePage ? "the header names " + std::to_string(f.info.codePage)
                                      : "the header names none";
  switch (f.source) {
    case codepage::Source::Header: return page;
    case codepage::Source::Given: return page + (brief ? " (given)" : " (given; " + named + ")");
    case codepage::Source::SortOrder:
      return page + (brief ? " (sort order)" : " (from the sort order; " + named + ")");
    case codepage::Source::Default: return page + (brief ? " (none named)" : " (" + named + ")");
  }
  return page;
}

// The lines of the fields of open table `t`, and the note on the marked ones.
PXCode FieldLines(TableHandle t, const Facts& facts, std::string& out, bool& autoInc) {
  bool marked = false;
  char line[512];
  for (FieldHandle f = 1; f <= facts.fields; f++) {
    std::string name, type;
    int width = 0;
    if (PXCode rc = PXFldName(t, f, name)) return rc;
    if (PXCode rc = PXFldType(t, f, type)) return rc;
    if (PXCode rc = PXFldWidth(t, f, width)) return rc;
    bool mark = f >= 2 && f <= 4 && !DayBoxShows(type);
    marked |= mark;
    autoInc |= type == "+";
    std::snprintf(line, sizeof line, "  %3d  %-25s %-5s %4d%s\n", int(f),
                  codepage::ToUtf8(name, facts.codePage).c_str(), type.c_str(), width,
                  mark ? "  *" : "");
    out += line;
  }
  if (marked)
    out += "* As a data table this field stays blank in a calendar day box, which\n"
           "  shows only alpha (A), short (S), number (N) and currency ($) fields.\n";
  return PXSUCCESS;
}

// The description text of open table `t`.
PXCode Describe(TableHandle t, const std::string& label, const Options& options,
                std::string& out) {
  Facts facts;
  if (PXCode rc = ReadFacts(t, options, facts)) return rc;
  const TableInfo& info = facts.info;
  std::string sortName = info.sortOrderName.empty() ? "" : " (" + info.sortOrderName + ")";
  char line[1024];
  std::snprintf(line, sizeof line,
                "Table:         %s\nFile version:  %d (%s)\nCode page:     %s\n"
                "Records:       %d\nSort order:    0x%02X%s\nBlock size:    %d bytes\n"
                "Write-protected: %s\n",
                label.c_str(), info.fileVersion, VersionName(info.fileVersion).c_str(),
                CodePageText(facts, false).c_str(), int(facts.records), unsigned(info.sortOrder),
                sortName.c_str(), info.blockSize, info.writeProtected ? "yes" : "no");
  out = line;
  std::string fields;
  bool autoInc = false;
  if (PXCode rc = FieldLines(t, facts, fields, autoInc)) return rc;
  if (autoInc)
    out += "Autoincrement: " + std::to_string(info.autoIncrement) + " (the last value given)\n";
  out += "Fields:\n" + fields;
  return PXSUCCESS;
}

// The one line of open table `t`.
PXCode Summary(TableHandle t, const std::string& label, const Options& options,
               std::string& out) {
  Facts facts;
  if (PXCode rc = ReadFacts(t, options, facts)) return rc;
  out = label + ": " + VersionName(facts.info.fileVersion) + ", " +
        std::to_string(facts.records) + " records, " + std::to_string(facts.fields) +
        " fields, code page " + CodePageText(facts, true) + "\n";
  return PXSUCCESS;
}

// Writes `text` to the output of `options`; false with a message.
bool WriteOut(const std::string& text, const Options& options) {
  target::Sink dest;
  return OpenOutput(options.output, dest) && EndOutput(dest, target::Write(dest, text), true);
}

}  // namespace

int Info(const std::string& dbPath, const Options& options) {
  std::string label = Label(dbPath, options);
  TableHandle t;
  if (!OpenTable(dbPath, options, t)) return 1;
  std::string text;
  PXCode rc = Describe(t, label, options, text);
  PXTblClose(t);
  if (rc) {
    ReportEngine(label, rc);
    return 1;
  }
  return WriteOut(text, options) ? 0 : 1;
}

int InfoLines(const std::vector<std::string>& dbPaths, const Options& options) {
  std::string text;
  int status = 0;
  for (const std::string& dbPath : dbPaths) {
    if (dbPath == "-") {
      std::fprintf(stderr, "-: standard input is read only as the one table of info\n");
      status = 1;
      continue;
    }
    TableHandle t;
    if (!OpenTable(dbPath, options, t)) {
      status = 1;
      continue;
    }
    std::string line;
    PXCode rc = Summary(t, dbPath, options, line);
    PXTblClose(t);
    if (rc) ReportEngine(dbPath, rc);
    status = rc ? 1 : status;
    text += line;
  }
  return WriteOut(text, options) ? status : 1;
}

}  // namespace kvtable
