// kvtable make: a table from a CSV file. The table is built under a
// temporary directory beside the target (in the scratch directory for a
// device or FIFO) and written to the target by the rule of base/target.h
// only when every row was accepted, so a refused file leaves no table
// behind; a signal that ends the command removes the directory.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "base/target.h"
#include "base/temporaries.h"
#include "tools/cell.h"
#include "tools/codepage.h"
#include "tools/csv.h"
#include "tools/kvtable.h"

namespace kvtable {

using namespace paradox;

namespace {

constexpr size_t MaxFieldName = 25;

// A refusal of the input: what and where.
struct InputError {
  std::string message;
  csv::Pos at;
};

// A field type that make writes: "A1".."A255", "D", "S", "N", "$", "I",
// "L", "T", "@" or "+".
bool ValidType(const std::string& t) {
  if (t.size() == 1 && std::string("DSN$ILT@+").find(t[0]) != std::string::npos) return true;
  if (t.size() < 2 || t.size() > 4 || t[0] != 'A' || t[1] == '0') return false;
  for (size_t i = 1; i < t.size(); i++)
    if (t[i] < '0' || t[i] > '9') return false;
  return std::stoi(t.substr(1)) <= 255;
}

// The separator other than a comma that a one-field header row seems to
// use, described for a message; empty when there is none.
std::string OtherSeparator(const csv::Row& row) {
  if (row.cells.size() != 1) return "";
  static const struct { char c; const char* name; } seps[] = {
      {';', "';'"}, {'\t', "a tab"}, {'|', "'|'"}};
  for (auto& s : seps)
    if (row.cells[0].text.find(s.c) != std::string::npos) return s.name;
  return "";
}

// Reads the header row "Name:Type,..." into field definitions; names are
// converted to code page `codePage`.
bool ParseHeader(const csv::Row& row, int codePage, std::vector<FieldDef>& defs, InputError& err) {
  std::string sep = OtherSeparator(row);
  if (!sep.empty()) {
    err = {"the header is not comma-separated NAME:TYPE fields: it seems to separate them "
           "with " + sep + "; kvtable reads only commas",
           row.cells[0].at};
    return false;
  }
  for (const csv::Cell& cell : row.cells) {
    err.at = cell.at;
    size_t colon = cell.text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
      err.message = "header field '" + cell.text + "' is not NAME:TYPE";
      return false;
    }
    FieldDef def;
    def.type = cell.text.substr(colon + 1);
    if (!ValidType(def.type)) {
      err.message = "unknown field type '" + def.type +
                    "' (make writes A1..A255, D, S, N, $, I, L, T, @, +)";
      return false;
    }
    if (!codepage::FromUtf8(cell.text.substr(0, colon), def.name, err.message, codePage))
      return false;
    if (def.name.size() > MaxFieldName) {
      err.message = "field name longer than 25 characters";
      return false;
    }
    for (const FieldDef& d : defs) {
      if (def.type == "+" && d.type == "+") {
        err.message = "a table has one autoincrement (+) field at most";
        return false;
      }
      if (strcasecmp(d.name.c_str(), def.name.c_str()) != 0) continue;
      err.message = "field name '" + cell.text.substr(0, colon) + "' given twice";
      return false;
    }
    defs.push_back(def);
  }
  return true;
}

// Puts one cell's text into field `f` of the buffer, text in code page
// `codePage`. Input errors set `err.message`; engine failures are returned.
PXCode PutCell(RecordHandle rec, FieldHandle f, const FieldDef& def, const csv::Cell& cell,
               int codePage, InputError& err) {
  err.at = cell.at;
  return cell::Put(rec, f, def, cell.text, codePage, err.message);
}

// Numbers a blank autoincrement cell on from `counter`, the largest value
// so far (as Paradox numbers a record added without one), and keeps the
// counter at the largest value written.
PXCode Number(RecordHandle rec, FieldHandle f, const csv::Cell& cell, int32_t& counter,
              InputError& err) {
  int32_t v = 0;
  if (PXCode rc = PXGetLong(rec, f, v)) return rc;
  if (v == INT32_MIN) {
    if (counter == INT32_MAX) {
      err = {"no autoincrement value is left after 2147483647", cell.at};
      return PXSUCCESS;
    }
    v = counter + 1;
    if (PXCode rc = PXPutLong(rec, f, v)) return rc;
  }
  counter = std::max(counter, v);
  return PXSUCCESS;
}

// Reads the data rows into the open table; `counter` ends at the largest
// autoincrement value written (0 for none).
PXCode AddRows(csv::Reader& r, TableHandle t, const std::vector<FieldDef>& defs, int codePage,
               int32_t& counter, InputError& err) {
  RecordHandle rec;
  if (PXCode rc = PXRecBufOpen(t, rec)) return rc;
  csv::Row row;
  while (csv::NextRow(r, row, err.message, err.at)) {
    if (row.cells.size() != defs.size()) {
      err.at = row.cells.size() > defs.size() ? row.cells[defs.size()].at : row.end;
      err.message = "row has " + std::to_string(row.cells.size()) + " fields, the header " +
                    std::to_string(defs.size());
      return PXSUCCESS;
    }
    if (PXCode rc = PXRecBufEmpty(rec)) return rc;
    for (size_t i = 0; i < defs.size(); i++) {
      FieldHandle f = FieldHandle(i + 1);
      PXCode rc = PutCell(rec, f, defs[i], row.cells[i], codePage, err);
      if (!rc && err.message.empty() && defs[i].type == "+")
        rc = Number(rec, f, row.cells[i], counter, err);
      if (rc || !err.message.empty()) return rc;
    }
    if (PXCode rc = PXRecAppend(t, rec)) return rc;
  }
  return PXSUCCESS;
}

// Builds the table `name` from the rows after the header.
PXCode Build(const std::string& name, csv::Reader& r, const std::vector<FieldDef>& defs,
             int codePage, InputError& err) {
  if (PXCode rc = PXTblCreate(name, defs, codePage)) return rc;
  TableHandle t;
  if (PXCode rc = PXTblOpen(name, t, 0, false)) return rc;
  int32_t counter = 0;
  PXCode rc = AddRows(r, t, defs, codePage, counter, err);
  if (!rc && err.message.empty()) rc = PXTblSetAutoInc(t, counter);
  PXCode closed = PXTblClose(t);
  return rc ? rc : closed;
}

// Reads all of file `path`, or of standard input for "-".
bool ReadWhole(const std::string& path, std::string& text) {
  if (path == "-") {
    std::stringstream ss;
    ss << std::cin.rdbuf();
    text = ss.str();
    return !std::cin.bad();
  }
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::stringstream ss;
  ss << f.rdbuf();
  text = ss.str();
  return !f.bad();
}

// The directory part of a path, with its slash; empty for none.
std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Takes the Replace lock of the table that --force replaces, so that no
// process has it open when the new one is renamed over it; false with a
// message when another has it open or it may not be written.
bool LockTarget(const std::string& dbPath, const Options& options, FileLock& held) {
  PXCode rc = PXFileLock(dbPath, options.wait, held);
  if (rc == PXSUCCESS) return true;
  if (rc == PXERR_INSUFRIGHTS)
    std::fprintf(stderr, "%s: cannot write: %s\n", dbPath.c_str(), std::strerror(errno));
  else if (rc == PXERR_TABLELOCKED)
    std::fprintf(stderr, "%s: %s\n", dbPath.c_str(), InUse(TableLock::Replace).c_str());
  else
    ReportEngine(dbPath, rc);
  return false;
}

// Copies the file `path` to the open output `out`; 0 or the errno of the
// failed read or write.
int CopyTo(const std::string& path, target::Sink& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return errno != 0 ? errno : EIO;
  std::string buf(1 << 16, '\0');
  while (in) {
    in.read(buf.data(), std::streamsize(buf.size()));
    if (in.bad()) return EIO;
    if (int err = target::Write(out, std::string_view(buf.data(), size_t(in.gcount())))) return err;
  }
  return 0;
}

}  // namespace

int Make(const std::string& dbArg, const std::string& csvPath, const Options& options) {
  std::string dbPath = TablePath(dbArg);
  struct stat st;
  if (!options.force && lstat(dbPath.c_str(), &st) == 0) {
    std::fprintf(stderr, "%s: exists; give --force to replace it\n", dbPath.c_str());
    return 1;
  }
  std::string text;
  if (!ReadWhole(csvPath, text)) {
    std::fprintf(stderr, "%s: cannot read: %s\n", csvPath.c_str(), std::strerror(errno));
    return 1;
  }
  csv::Reader r = csv::Open(std::move(text));
  csv::Row header;
  InputError err;
  std::vector<FieldDef> defs;
  if (!csv::NextRow(r, header, err.message, err.at)) {
    if (err.message.empty()) err = {"no header row", r.at};
  } else {
    ParseHeader(header, options.codePage, defs, err);
  }
  PXCode rc = PXSUCCESS;
  if (err.message.empty()) {
    // The target is refused, if at all, before the table is built.
    target::Sink out;
    if (!OpenOutput(dbPath, out)) return 1;
    bool beside = out.kind == target::Kind::Whole;
    std::string tmpDir = (beside ? DirOf(out.path) : temporaries::Dir()) + ".kvtable-XXXXXX";
    int dirSlot = -1;
    if (!temporaries::MakeDir(tmpDir, dirSlot)) {
      std::fprintf(stderr, "%s: cannot create a temporary directory: %s\n", dbPath.c_str(),
                   std::strerror(errno));
      target::Abandon(out);
      return 1;
    }
    std::string tmpName = tmpDir + "/" + TableName(dbPath.substr(DirOf(dbPath).size()));
    int fileSlot = temporaries::Record(tmpName + ".db", false);
    rc = Build(tmpName, r, defs, options.codePage, err);
    bool built = !rc && err.message.empty();
    // The table that --force replaces is locked from before the copy until
    // it is in place, so that no process has it open when it is replaced.
    FileLock held;
    bool locked = built && LockTarget(dbPath, options, held);
    if (built && !locked) rc = -1;
    if (!EndOutput(out, locked ? CopyTo(tmpName + ".db", out) : 0, locked)) rc = -1;
    PXFileUnlock(held);
    temporaries::Remove(fileSlot);
    temporaries::Remove(dirSlot);
  }
  if (!err.message.empty()) {
    std::fprintf(stderr, "%s:%d:%d: %s\n", csvPath == "-" ? "<stdin>" : csvPath.c_str(),
                 err.at.line, err.at.column,
                 err.message.c_str());
    return 1;
  }
  if (rc > 0) ReportEngine(dbPath, rc);
  return rc ? 1 : 0;
}

}  // namespace kvtable
