/*
 * Builds table names by plain concatenation, so the directory prefixes must bring their own
 * separator. The net flag moves the language and holiday tables from the shared directory to the
 * private input tables.
 */
#include "kalvento/runtables.h"

#include "paradox/px.h"
#include "units/limits.h"

namespace runtables {

namespace {

// The private directory and the base name of the input tables.
std::string InputPrefix(const Names& n) { return n.privDir + n.input; }

}  // namespace

Names FromSpec(const RunSpec& spec) {
  // Filled by position, so the order must follow the members of Names.
  return {spec.command.PrivDir_a, spec.Input_a,     spec.Overflow_a, spec.SDir_a, spec.Net_l,
          spec.Holiday_l,         spec.DataTables_i};
}

std::string LanguageTable(const Names& n) {
  return n.net ? InputPrefix(n) + "1" : n.sdir + Language_t;
}

// Numbers 1 and 2 belong to the language and holiday tables, so with input "in" data table 1 is
// "in3", net flag or not.
std::string DataTable(const Names& n, int t) { return InputPrefix(n) + std::to_string(t + 2); }

std::string HolidayTable(const Names& n) {
  return n.net ? InputPrefix(n) + "2" : n.sdir + Holidays_t;
}

std::string OverflowTable(const Names& n) { return n.privDir + n.overflow; }

std::vector<std::string> RunFiles(const Names& n) {
  const std::string& dir = n.privDir;
  std::vector<std::string> files = {dir + TextFile_a, dir + PrintFile_a, dir + ErrorFile_a};
  std::vector<std::string> tables = {dir + Spec_t, LanguageTable(n), OverflowTable(n)};
  for (int t = 1; t <= n.dataTables; ++t) tables.push_back(DataTable(n, t));
  if (n.holidays) tables.push_back(HolidayTable(n));
  // A blank "Overflow" names the private directory alone: no table file.
  for (const std::string& table : tables)
    for (const std::string& f : paradox::TableFiles(table)) files.push_back(f);
  return files;
}

}  // namespace runtables
