// Helpers shared by the tests: temporary directories, files, tables made
// from CSV text by the table tool's own code, and running the built binaries.
#pragma once

#include <string>
#include <vector>

namespace testutil {

// A fresh empty directory; the path ends with '/'.
std::string TempDir();
void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);

// Outcome of a child process.
struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out, err;
};
// Runs argv[0] with standard input from /dev/null, in `cwd` when given,
// killing it after `timeoutSec` seconds.
RunResult Run(const std::vector<std::string>& argv, const std::string& cwd = "",
              int timeoutSec = 60);

std::string KalventoBin();
std::string KvtableBin();
std::string SourceDir();

// Makes table `path`.db from CSV text as "kvtable make --force" does, in
// this process; fails the test when kvtable refuses it.
void MakeTable(const std::string& path, const std::string& csv);
// The CSV of "kvtable dump path.db", made in this process.
std::string DumpTable(const std::string& path);

}  // namespace testutil
