// kvtable set: changes fields of one record of a table in place.
//
// Every check is made first on the table itself, which is only read, so a
// refusal leaves it as it was. The change is then made on a copy beside
// it, forced to the disk and renamed over it, so that whatever ends the
// command (a kill, a full disk) the table is the old one or the changed
// one, never a part. A single write of the record's bytes would not be
// that: a record may cross a page of the file, and a write that a fatal
// signal or a crash cuts between pages leaves half of it.
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/target.h"
#include "base/temporaries.h"
#include "tools/cell.h"
#include "tools/codepage.h"
#include "tools/kvtable.h"

namespace kvtable {

using namespace paradox;

namespace {

// One FIELD=VALUE of the command line and the field it names.
struct Change {
  std::string name;   // as given, UTF-8
  std::string value;  // as given, UTF-8; empty for a blank
  FieldHandle field = 0;
  FieldDef def;       // the field's stored name and type
};

// A set command: the record (from 1), the changes and the code page of
// the table's text.
struct Setting {
  int32_t record = 1;
  std::vector<Change> changes;
  int codePage = 437;
};

// Splits the FIELD=VALUE arguments; false with a message for one that is
// not of that form or names a field a second time.
bool ParseChanges(const std::vector<std::string>& args, std::vector<Change>& changes,
                  std::string& error) {
  for (const std::string& a : args) {
    size_t eq = a.find('=');
    if (eq == std::string::npos || eq == 0) {
      error = "'" + a + "' is not FIELD=VALUE";
      return false;
    }
    Change c;
    c.name = a.substr(0, eq);
    c.value = a.substr(eq + 1);
    for (const Change& before : changes) {
      if (strcasecmp(before.name.c_str(), c.name.c_str()) != 0) continue;
      error = "field " + c.name + " is given twice";
      return false;
    }
    changes.push_back(c);
  }
  return true;
}

// Why set does not write a field of type `type`; empty when it does.
std::string Unwritable(const std::string& type) {
  switch (type[0]) {
    case 'M': case 'F': case 'B': case 'O': case 'G':
      return "is a memo or binary field (" + type +
             "), whose value is kept in the .mb file; set does not change it";
    case '+':
      return "is an autoincrement field (+), which the table numbers itself; set does not "
             "change it";
    case '#': case 'Y':
      return "is of type " + type + ", which set does not write (it writes A, D, S, N, $, I, "
             "L, T and @)";
    default:
      return "";
  }
}

// Finds the field of each change in the open table; false with a message
// naming the field that the table lacks or that set does not write: one of
// its `keyFields` leading key fields, whose records are kept in key order
// and indexed by the .px file, is not changed in place either.
bool FindFields(TableHandle table, int keyFields, Setting& s, std::string& error) {
  for (Change& c : s.changes) {
    std::string stored, convertError;
    PXCode rc = PXERR_INVALIDFLDNAME;
    if (codepage::FromUtf8(c.name, stored, convertError, s.codePage))
      rc = PXFldHandle(table, stored, c.field);
    if (!rc) rc = PXFldName(table, c.field, c.def.name);
    if (!rc) rc = PXFldType(table, c.field, c.def.type);
    if (rc == PXERR_INVALIDFLDNAME) {
      error = "has no field " + c.name;
      return false;
    }
    if (rc) {
      error = EngineMessage(rc);
      return false;
    }
    std::string why = c.field <= keyFields
                          ? "is a key field of the keyed table, whose order and index set does "
                            "not keep; set does not change it"
                          : Unwritable(c.def.type);
    if (!why.empty()) {
      error = "field " + codepage::ToUtf8(c.def.name, s.codePage) + " " + why;
      return false;
    }
  }
  return true;
}

// Reads the table's code page, checks that it may be written, finds the
// fields and the record; false with a message.
bool Check(TableHandle table, const Options& options, Setting& s, std::string& error) {
  TableInfo info;
  int32_t count = 0;
  PXCode rc = PXTblInfo(table, info);
  if (!rc) rc = PXTblNRecs(table, count);
  if (rc) {
    error = EngineMessage(rc);
    return false;
  }
  codepage::Source source;
  s.codePage = codepage::ForTable(options.codePageGiven ? options.codePage : 0, info, source);
  if (info.writeProtected) {
    error = "the table is write-protected; set does not change it";
    return false;
  }
  if (!FindFields(table, info.keyFields, s, error)) return false;
  if (s.record > count) {
    error = "has no record " + std::to_string(s.record) + ": it holds " + std::to_string(count) +
            (count == 1 ? " record" : " records");
    return false;
  }
  return true;
}

// Makes record `s.record` the current one and reads it into `rec`.
PXCode GoTo(TableHandle table, const Setting& s, RecordHandle rec) {
  if (PXCode rc = PXRecFirst(table)) return rc;
  for (int32_t i = 1; i < s.record; i++)
    if (PXCode rc = PXRecNext(table)) return rc;
  return PXRecGet(table, rec);
}

// Puts the changes into the record of the open table, and writes it back
// when `write`; false with a message naming the field or the failure.
bool Apply(TableHandle table, const Setting& s, bool write, std::string& error) {
  RecordHandle rec;
  PXCode rc = PXRecBufOpen(table, rec);
  if (!rc) rc = GoTo(table, s, rec);
  for (size_t i = 0; !rc && i < s.changes.size(); i++) {
    const Change& c = s.changes[i];
    rc = c.value.empty() ? cell::Blank(rec, c.field, c.def.type[0])
                         : cell::Put(rec, c.field, c.def, c.value, s.codePage, error);
    if (!error.empty()) {
      error = "field " + codepage::ToUtf8(c.def.name, s.codePage) + ": " + error;
      return false;
    }
  }
  if (!rc && write) rc = PXRecUpdate(table, rec);
  if (rc) error = "record " + std::to_string(s.record) + ": " + EngineMessage(rc);
  return rc == PXSUCCESS;
}

// Copies open file `from` into open file `to`; false on a failure.
bool CopyFile(int from, int to) {
  char buf[65536];
  for (;;) {
    ssize_t n = read(from, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(to, buf + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += w;
    }
  }
}

// Writes the change into the copy `temp` of the table file; false with a
// message. Closing the table writes the copy out.
bool ChangeCopy(const std::string& temp, const Setting& s, std::string& error) {
  TableHandle copy;
  PXCode rc = PXTblOpen(TableName(temp), copy, 0, false);
  if (rc) {
    error = EngineMessage(rc);
    return false;
  }
  bool ok = Apply(copy, s, true, error);
  PXCode closed = PXTblClose(copy);
  if (ok && closed) error = EngineMessage(closed);
  return ok && !closed;
}

// Writes the change into a copy of table file `path`, made by the rule of
// base/target.h: a temporary beside it that the table layer opens by name,
// forced to the disk and renamed over the table, its mode and owner kept;
// false with a message, the table untouched and the copy gone.
bool Replace(const std::string& path, const Setting& s, std::string& error) {
  target::Sink out;
  failure::Status opened = target::Open(path, out, {.port = false, .stop = nullptr, .ext = ".db"});
  if (opened.code != 0) {
    error = opened.message;
    return false;
  }
  int from = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  bool ok = from >= 0 && out.kind == target::Kind::Whole && CopyFile(from, out.file.temp.fd);
  if (!ok) error = std::string("cannot write a copy beside it: ") + std::strerror(errno);
  if (from >= 0) close(from);
  ok = ok && ChangeCopy(out.file.temp.path, s, error);
  if (!ok) {
    target::Abandon(out);
    return false;
  }
  failure::Status done = target::Commit(out);
  if (done.code != 0) error = done.message;
  return done.code == 0;
}

// The file that `dbPath` names: its .db file as the table layer finds it,
// through any symbolic link, so that the rename replaces the file itself.
bool RealTableFile(const std::string& dbPath, std::string& path, std::string& error) {
  std::vector<std::string> files = TableFiles(TableName(dbPath));
  char* real = files.empty() ? nullptr : realpath(files[0].c_str(), nullptr);
  if (!real) {
    error = EngineMessage(PXERR_TABLENOTFOUND);
    return false;
  }
  path = real;
  std::free(real);
  if (access(path.c_str(), W_OK) == 0) return true;
  error = std::string("cannot write: ") + std::strerror(errno);
  return false;
}

// Checks the change on the table, then makes it; false with a message.
// The table is held under the Replace lock from before the check until
// the copy has been renamed over it: no other process has it open in that
// time, so no run goes on with a file renamed away under it, and no other
// set copies the table before this change is in it.
bool CheckAndReplace(const std::string& dbPath, const Options& options, Setting& s,
                     std::string& error) {
  std::string path;
  if (!RealTableFile(dbPath, path, error)) return false;
  TableHandle table;
  Options named = options;
  named.label = Label(dbPath, options);
  if (!OpenTable(path, named, table, TableLock::Replace)) return false;  // reported
  bool ok = Check(table, options, s, error) && Apply(table, s, false, error);
  if (ok) {
    // The terminating signals wait until the copy is renamed or removed.
    sigset_t before = temporaries::Hold();
    ok = Replace(path, s, error);
    temporaries::Release(before);
  }
  PXTblClose(table);
  return ok;
}

}  // namespace

int Set(const std::string& dbPath, const std::vector<std::string>& assignments,
        const Options& options) {
  Setting s;
  std::string error;
  if (dbPath == "-") error = "set changes a table file, not standard input";
  if (error.empty()) ParseChanges(assignments, s.changes, error);
  if (!error.empty()) {
    std::fprintf(stderr, "kvtable: %s\n", error.c_str());
    return 2;
  }
  if (options.record) s.record = options.record;
  if (CheckAndReplace(dbPath, options, s, error)) return 0;
  if (!error.empty()) std::fprintf(stderr, "%s: %s\n", dbPath.c_str(), error.c_str());
  return 1;
}

}  // namespace kvtable
