// The command line of kvtable: argument handling and usage.
#include "tools/kvtable.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/target.h"
#include "base/temporaries.h"
#include "tools/codepage.h"
#include "tools/version.h"

namespace kvtable {

namespace {

// The commands, a line or two each: the short usage.
const char Commands[] =
    "Usage: kvtable make [--force [--wait]] [--codepage N] TABLE.db FILE.csv\n"
    "       kvtable make [--force [--wait]] [--codepage N] -o TABLE.db FILE.csv\n"
    "                                      make a Paradox table from CSV (- for stdin)\n"
    "       kvtable dump [-o FILE] [--codepage N] [--header=typed|names|none] TABLE.db\n"
    "                                      write a Paradox table as CSV\n"
    "       kvtable dump --sql [-o FILE] [--codepage N] TABLE.db\n"
    "                                      write it as SQL statements for sqlite3\n"
    "       kvtable dump --json [-o FILE] [--codepage N] TABLE.db\n"
    "                                      write it as one JSON object a record\n"
    "       kvtable set [--record N] [--wait] [--codepage N] TABLE.db FIELD=VALUE...\n"
    "                                      change fields of one record in place\n"
    "       kvtable info [-o FILE] [--codepage N] TABLE.db...\n"
    "                                      show a table's version, code page,\n"
    "                                      records, sort order and fields; one\n"
    "                                      line a table for several\n"
    "       kvtable --help | --version\n";

// What the commands take, after the commands: the whole usage.
const char Details[] =
    "A TABLE.db of - is read from standard input (dump, info; no .mb file then).\n"
    "\n"
    "  -o FILE         write to FILE instead of standard output (- for stdout);\n"
    "                  for make, the table to write\n"
    "  --force         let make replace an existing table\n"
    "  --codepage N    make: code page of the new table's text (default 437);\n"
    "                  dump, info: read the table's text in code page N\n"
    "                  (1051: HP Roman-8)\n"
    "  --header=FORM   dump's first line: typed (NAME:TYPE, which make reads;\n"
    "                  the default), names (plain names) or none\n"
    "  --sql           dump as CREATE TABLE and INSERT statements:\n"
    "                  kvtable dump --sql t.db | sqlite3 t.sqlite\n"
    "  --json          dump one JSON object a line, keys the field names\n"
    "  --record N      set: change record N (from 1, as dump lists them;\n"
    "                  default 1)\n"
    "  --wait          set, make --force: wait until no other process has the\n"
    "                  table open (a calendar run, another set) instead of\n"
    "                  refusing it at once\n"
    "\n"
    "The CSV header names each field with its type, e.g.\n"
    "  Date:D,Text:A40,Count:S,Amount:$,Value:N\n"
    "Types make writes and dump reads:\n"
    "  A1..A255 text           D date (YYYY-MM-DD)      S short integer\n"
    "  I long integer          + autoincrement          N number\n"
    "  $ currency              L logical (true, false)  T time (HH:MM:SS[.mmm])\n"
    "  @ timestamp (YYYY-MM-DD HH:MM:SS[.mmm])\n"
    "Types dump reads only:\n"
    "  #n BCD with n decimals (decimal text)     Yn bytes (hexadecimal)\n"
    "  Mn memo (text in full, from the .mb file beside the table)\n"
    "  Fn formatted memo, Bn binary, On OLE, Gn graphic (hexadecimal, in full;\n"
    "  a graphic as its image file, without the 8 bytes stored before it)\n"
    "  (n of M, F, B, O, G: the bytes of the value kept in the table itself)\n"
    "An empty cell is a blank field; a record whose only field is blank is\n"
    "written \"\". make numbers blank + cells on from the largest value before\n"
    "them. Numbers are written in the shortest form that reads back as the\n"
    "same value. CSV text is UTF-8; a table's text is in the code page its\n"
    "header names, else the one its sort order implies, else 437.\n"
    "set reads each VALUE as make reads a CSV cell of the field's type (empty:\n"
    "blank); it changes A, D, S, N, $, I, L, T and @ fields, but not the key\n"
    "fields of a keyed table.\n"
    "Encrypted (password-protected) tables are refused.\n"
    "A calendar day box shows only A, S, N and $ fields; info marks the others.\n";

// Writes the whole usage to `out`.
void PrintUsage(FILE* out) {
  std::fputs(Commands, out);
  std::fputs(Details, out);
}

// True when `cmd` names one of the commands.
bool IsCommand(const std::string& cmd) {
  return cmd == "make" || cmd == "dump" || cmd == "set" || cmd == "info";
}

// Ends a command that only writes to standard output: 0, or 1 with a
// message when the text could not be written.
int Flushed() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "kvtable: cannot write to standard output: %s\n",
               failure::Reason(errno, failure::Io::Write).c_str());
  return 1;
}

// The suffix matches in any letter case, so T.DB counts. A bare ".db" does not, as the size must
// exceed 3; TableName therefore never cuts a name down to nothing.
bool EndsWithDb(const std::string& s) {
  return s.size() > 3 && strcasecmp(s.c_str() + s.size() - 3, ".db") == 0;
}

// Parses all of `v` as a whole number from `least` to `most` into `n`.
bool WholeNumber(const std::string& v, long least, long most, long& n) {
  size_t end = 0;
  try {
    n = std::stol(v, &end);
  } catch (...) {
    end = 0;
  }
  return !v.empty() && end == v.size() && n >= least && n <= most;
}

// Parses the code page number `v` into `options`; false with a message.
bool ParseCodePage(const std::string& v, Options& options, std::string& error) {
  long n = 0;
  if (WholeNumber(v, 1, 65535, n)) {
    options.codePage = int(n);
    options.codePageGiven = true;
    return true;
  }
  error = "--codepage needs a code page number, not '" + v + "'";
  return false;
}

// Parses the record number of --record into `options`; false with a message.
bool ParseRecord(const std::string& v, Options& options, std::string& error) {
  long n = 0;
  if (WholeNumber(v, 1, INT32_MAX, n)) {
    options.record = int32_t(n);
    return true;
  }
  error = "--record needs a record number from 1, not '" + v + "'";
  return false;
}

// Parses the form of --header=FORM; false with a message.
bool ParseHeader(const std::string& form, Options& options, std::string& error) {
  static const struct { const char* name; HeaderForm form; } forms[] = {
      {"typed", HeaderForm::Typed}, {"names", HeaderForm::Names}, {"none", HeaderForm::None}};
  // The match is exact, so "Typed" and the empty form of a bare "--header=" both fall through to
  // the error.
  for (const auto& f : forms) {
    if (form != f.name) continue;
    options.header = f.form;
    options.headerGiven = true;
    return true;
  }
  error = "--header takes typed, names or none, not '" + form + "'";
  return false;
}

// Parses the options among `args` into `options` and leaves the other
// arguments in `operands`; false with a message for a bad option.
bool ParseArgs(const std::vector<std::string>& args, Options& options,
               std::vector<std::string>& operands, std::string& error) {
  const std::string headerOption = "--header=";
  for (size_t i = 0; i < args.size(); i++) {
    const std::string& a = args[i];
    bool last = i + 1 == args.size();
    if (a == "--force") {
      options.force = true;
    } else if (a == "--wait") {
      options.wait = true;
    } else if (a == "--sql") {
      options.sql = true;
    } else if (a == "--json") {
      options.json = true;
    } else if (a.compare(0, headerOption.size(), headerOption) == 0) {
      if (!ParseHeader(a.substr(headerOption.size()), options, error)) return false;
    } else if (a == "-o" || a == "--codepage" || a == "--record") {
      if (last) {
        error = "option " + a + " needs a value";
        return false;
      }
      const std::string& v = args[++i];
      if (a == "-o")
        options.output = v;
      else if (a == "--record" ? !ParseRecord(v, options, error)
                               : !ParseCodePage(v, options, error))
        return false;
    } else if (a.size() > 1 && a[0] == '-') {
      error = "unknown option " + a;
      return false;
    } else {
      operands.push_back(a);
    }
  }
  if ((options.sql || options.json) && options.headerGiven) {
    error = std::string(options.sql ? "--sql" : "--json") +
            " writes no CSV header: --header does not go with it";
    return false;
  }
  if (options.sql && options.json) {
    error = "--sql and --json are two forms of dump: give one";
    return false;
  }
  return true;
}

// Runs `command` on table argument `arg`: standard input for "-".
int OnTable(int (*command)(const std::string&, const Options&), const std::string& arg,
            const Options& options) {
  return arg == "-" ? OnStdinTable(command, options) : command(arg, options);
}

}  // namespace

// Cuts exactly three characters, whatever their case: "dir/T.DB" gives "dir/T", while "dir/t"
// comes back unchanged.
std::string TableName(const std::string& dbPath) {
  return EndsWithDb(dbPath) ? dbPath.substr(0, dbPath.size() - 3) : dbPath;
}

std::string TablePath(const std::string& arg) { return EndsWithDb(arg) ? arg : arg + ".db"; }

std::string EngineMessage(paradox::PXCode code) {
  // This code gets its own wording in place of the engine's text. Other codes use the engine's
  // text, or the bare number when that text is empty, so a message is never blank.
  if (code == paradox::PXERR_INSUFRIGHTS)
    return "table is encrypted (password-protected); kvtable cannot read it";
  std::string msg = paradox::PXErrMsg(code);
  return msg.empty() ? "engine error " + std::to_string(code) : msg;
}

void ReportEngine(const std::string& file, paradox::PXCode code) {
  std::fprintf(stderr, "%s: %s\n", file.c_str(), EngineMessage(code).c_str());
}

std::string Label(const std::string& dbPath, const Options& options) {
  return options.label.empty() ? dbPath : options.label;
}

bool OpenTable(const std::string& dbPath, const Options& options, paradox::TableHandle& table) {
  return OpenTable(dbPath, options, table, paradox::TableLock::Read);
}

bool OpenTable(const std::string& dbPath, const Options& options, paradox::TableHandle& table,
               paradox::TableLock lock) {
  paradox::PXCode rc = paradox::PXTblOpenLocked(TableName(dbPath), table, lock, options.wait);
  if (options.stdinCopy) RemoveStdinCopy(*options.stdinCopy);
  if (rc == paradox::PXERR_TABLELOCKED)
    std::fprintf(stderr, "%s: %s\n", Label(dbPath, options).c_str(), InUse(lock).c_str());
  else if (rc)
    ReportEngine(Label(dbPath, options), rc);
  return rc == paradox::PXSUCCESS;
}

std::string InUse(paradox::TableLock lock) {
  if (lock != paradox::TableLock::Replace)
    return "in use: another process is replacing the table (kvtable set or make --force); "
           "try again when it is done";
  return "in use: another process has the table open (a calendar run, or kvtable); give "
         "--wait to wait until it is closed";
}

bool OpenOutput(const std::string& path, target::Sink& out) {
  if (path == "-") {
    target::OnDescriptor(STDOUT_FILENO, "standard output", out);
    return true;
  }
  failure::Status opened = target::Open(path, out);
  if (opened.code == 0) return true;
  std::fprintf(stderr, "kvtable: %s\n", opened.message.c_str());
  return false;
}

bool EndOutput(target::Sink& out, int err, bool keep) {
  if (!keep || err != 0) {
    std::string why = target::WriteFailure(out, err).message;
    target::Abandon(out);
    if (keep) std::fprintf(stderr, "kvtable: %s\n", why.c_str());
    return !keep;
  }
  failure::Status done = target::Commit(out);
  if (done.code == 0) return true;
  std::fprintf(stderr, "kvtable: %s\n", done.message.c_str());
  return false;
}

int Main(int argc, char** argv) {
  std::string cmd = argc > 1 ? argv[1] : "";
  if (argc == 2 && (cmd == "--help" || cmd == "-h")) {
    PrintUsage(stdout);
    return Flushed();
  }
  if (argc == 2 && cmd == "--version") {
    std::printf("kvtable (kalvento) %s\n", KALVENTO_VERSION);
    return Flushed();
  }
  if (argc > 1 && !IsCommand(cmd)) {
    std::fprintf(stderr, "kvtable: unknown command %s\n", cmd.c_str());
    std::fputs(Commands, stderr);
    std::fputs("kvtable --help tells more.\n", stderr);
    return 2;
  }
  Options options;
  std::vector<std::string> operands;
  std::string error;
  if (argc > 1 && !ParseArgs(std::vector<std::string>(argv + 2, argv + argc), options, operands,
                             error)) {
    std::fprintf(stderr, "kvtable: %s\n", error.c_str());
    PrintUsage(stderr);
    return 2;
  }
  if (!codepage::Known(options.codePage)) {
    std::fprintf(stderr, "kvtable: iconv does not know code page %d\n", options.codePage);
    return 1;
  }
  // Which options each command takes.
  bool toFile = options.output != "-";
  bool dumpForm = options.sql || options.json || options.headerGiven;
  bool forMake = !dumpForm && !options.record;
  bool forDump = !options.force && !options.record && !options.wait;
  bool forInfo = forMake && forDump;
  bool forSet = !dumpForm && !options.force && !toFile;
  size_t n = operands.size();
  temporaries::EndOnSignals();
  temporaries::SetWriteSignals(temporaries::BrokenPipe::EndsProcess);
  paradox::PXInit();
  int status = 2;
  if (cmd == "make" && forMake && n == 2 && !toFile)
    status = Make(operands[0], operands[1], options);
  else if (cmd == "make" && forMake && n == 1 && toFile)
    status = Make(options.output, operands[0], options);
  else if (cmd == "dump" && forDump && n == 1)
    status = OnTable(Dump, operands[0], options);
  else if (cmd == "set" && forSet && n >= 2)
    status = Set(operands[0], std::vector<std::string>(operands.begin() + 1, operands.end()),
                 options);
  else if (cmd == "info" && forInfo && n == 1)
    status = OnTable(Info, operands[0], options);
  else if (cmd == "info" && forInfo && n > 1)
    status = InfoLines(operands, options);
  else
    PrintUsage(stderr);
  paradox::PXExit();
  return status;
}

}  // namespace kvtable
