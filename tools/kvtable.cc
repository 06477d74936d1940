// The command line of kvtable: argument handling and usage.
#include "tools/kvtable.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/version.h"


namespace kvtable {

namespace {

const char Usage[] =
    "Usage: kvtable make [--force] [--codepage N] TABLE.db FILE.csv\n"
    "       kvtable make [--force] [--codepage N] -o TABLE.db FILE.csv\n"
    "                                      make a Paradox table from CSV (- for stdin)\n"
    "       kvtable dump [-o FILE] TABLE.db  write a Paradox table as CSV\n"
    "       kvtable info [-o FILE] TABLE.db  show a table's version, code page,\n"
    "                                      records, sort order and fields\n"
    "       kvtable --help | --version\n"
    "A TABLE.db of - is read from standard input (dump, info; no .mb file then).\n"
    "\n"
    "  -o FILE       write to FILE instead of standard output (- for stdout);\n"
    "                for make, the table to write\n"
    "  --force       let make replace an existing table\n"
    "  --codepage N  code page of the new table's text (default 437)\n"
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
    "  Fn formatted memo, Bn binary, On OLE, Gn graphic (hexadecimal, in full)\n"
    "  (n of M, F, B, O, G: the bytes of the value kept in the table itself)\n"
    "An empty cell is a blank field. Numbers are written in the shortest form\n"
    "that reads back as the same value. CSV text is UTF-8; a table's text is in\n"
    "the code page its header names (437 when it names none).\n"
    "A calendar day box shows only A, S, N and $ fields; info marks the others.\n";

bool EndsWithDb(const std::string& s) {
  return s.size() > 3 && strcasecmp(s.c_str() + s.size() - 3, ".db") == 0;
}

// Parses the options among `args` into `options` and leaves the other
// arguments in `operands`; false with a message for a bad option.
bool ParseArgs(const std::vector<std::string>& args, Options& options,
               std::vector<std::string>& operands, std::string& error) {
  for (size_t i = 0; i < args.size(); i++) {
    const std::string& a = args[i];
    bool last = i + 1 == args.size();
    if (a == "--force") {
      options.force = true;
    } else if (a == "-o" || a == "--codepage") {
      if (last) {
        error = "option " + a + " needs a value";
        return false;
      }
      const std::string& v = args[++i];
      if (a == "-o") {
        options.output = v;
        continue;
      }
      size_t end = 0;
      try {
        options.codePage = std::stoi(v, &end);
      } catch (...) {
        end = 0;
      }
      if (end != v.size() || options.codePage < 1 || options.codePage > 65535) {
        error = "--codepage needs a code page number, not '" + v + "'";
        return false;
      }
    } else if (a.size() > 1 && a[0] == '-') {
      error = "unknown option " + a;
      return false;
    } else {
      operands.push_back(a);
    }
  }
  return true;
}

}  // namespace

std::string TableName(const std::string& dbPath) {
  return EndsWithDb(dbPath) ? dbPath.substr(0, dbPath.size() - 3) : dbPath;
}

std::string TablePath(const std::string& arg) { return EndsWithDb(arg) ? arg : arg + ".db"; }

std::string EngineMessage(paradox::PXCode code) {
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

bool OpenTable(const std::string& dbPath, const std::string& label, paradox::TableHandle& table) {
  paradox::PXCode rc = paradox::PXTblOpen(TableName(dbPath), table, 0, false);
  if (rc) ReportEngine(label, rc);
  return rc == paradox::PXSUCCESS;
}

namespace {

// Runs `command` (dump or info) on the table that standard input holds,
// copied to a temporary directory first; the copy is removed afterwards.
int OnStdinTable(int (*command)(const std::string&, const Options&), Options options) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/kvtable-XXXXXX";
  if (!mkdtemp(dir.data())) {
    std::fprintf(stderr, "kvtable: cannot create a temporary directory: %s\n", std::strerror(errno));
    return 1;
  }
  std::string path = dir + "/stdin.db";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  char buf[65536];
  size_t n;
  bool ok = f != nullptr;
  while (ok && (n = std::fread(buf, 1, sizeof buf, stdin)) > 0) ok = std::fwrite(buf, 1, n, f) == n;
  ok = ok && !std::ferror(stdin);
  if (f && std::fclose(f) != 0) ok = false;
  int status = 1;
  options.label = "<stdin>";
  if (ok)
    status = command(path, options);
  else
    std::fprintf(stderr, "kvtable: cannot copy standard input: %s\n", std::strerror(errno));
  std::remove(path.c_str());
  rmdir(dir.c_str());
  return status;
}

}  // namespace

int Main(int argc, char** argv) {
  std::string cmd = argc > 1 ? argv[1] : "";
  if (argc == 2 && (cmd == "--help" || cmd == "-h")) {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (argc == 2 && cmd == "--version") {
    std::printf("kvtable (kalvento) %s\n", KALVENTO_VERSION);
    return 0;
  }
  Options options;
  std::vector<std::string> operands;
  std::string error;
  if (argc > 1 && !ParseArgs(std::vector<std::string>(argv + 2, argv + argc), options, operands,
                             error)) {
    std::fprintf(stderr, "kvtable: %s\n", error.c_str());
    std::fputs(Usage, stderr);
    return 2;
  }
  paradox::PXInit();
  int status = 2;
  bool toFile = options.output != "-";
  if (cmd == "make" && operands.size() == 2 && !toFile)
    status = Make(operands[0], operands[1], options);
  else if (cmd == "make" && operands.size() == 1 && toFile)
    status = Make(options.output, operands[0], options);
  else if ((cmd == "dump" || cmd == "info") && operands.size() == 1 && operands[0] == "-")
    status = OnStdinTable(cmd == "dump" ? Dump : Info, options);
  else if (cmd == "dump" && operands.size() == 1)
    status = Dump(operands[0], options);
  else if (cmd == "info" && operands.size() == 1)
    status = Info(operands[0], options);
  else
    std::fputs(Usage, stderr);
  paradox::PXExit();
  return status;
}

}  // namespace kvtable
