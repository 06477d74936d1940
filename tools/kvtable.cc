// The command line of kvtable: argument handling and usage.
#include "tools/kvtable.h"

#include <strings.h>

#include <cstdio>
#include <string>

namespace kvtable {

namespace {

const char Usage[] =
    "Usage: kvtable make TABLE.db FILE.csv   make a Paradox table from CSV\n"
    "       kvtable dump TABLE.db            write a Paradox table as CSV\n"
    "       kvtable --help                   show this text\n"
    "\n"
    "The CSV header names each field with its type, e.g.\n"
    "  Date:D,Text:A40,Count:S,Amount:$,Value:N\n"
    "Types: A1..A255 text, D date (YYYY-MM-DD), S short, N number, $ currency.\n"
    "An empty cell is a blank field. CSV text is UTF-8; tables hold code page 437.\n";

bool EndsWithDb(const std::string& s) {
  return s.size() > 3 && strcasecmp(s.c_str() + s.size() - 3, ".db") == 0;
}

}  // namespace

std::string TableName(const std::string& dbPath) {
  return EndsWithDb(dbPath) ? dbPath.substr(0, dbPath.size() - 3) : dbPath;
}

std::string TablePath(const std::string& arg) { return EndsWithDb(arg) ? arg : arg + ".db"; }

void ReportEngine(const std::string& file, paradox::PXCode code) {
  std::string msg = paradox::PXErrMsg(code);
  if (msg.empty()) msg = "engine error " + std::to_string(code);
  std::fprintf(stderr, "%s: %s\n", file.c_str(), msg.c_str());
}

int Main(int argc, char** argv) {
  std::string cmd = argc > 1 ? argv[1] : "";
  if (argc == 2 && (cmd == "--help" || cmd == "-h")) {
    std::fputs(Usage, stdout);
    return 0;
  }
  paradox::PXInit();
  int status = 2;
  if (cmd == "make" && argc == 4)
    status = Make(argv[2], argv[3]);
  else if (cmd == "dump" && argc == 3)
    status = Dump(argv[2]);
  else
    std::fputs(Usage, stderr);
  paradox::PXExit();
  return status;
}

}  // namespace kvtable
