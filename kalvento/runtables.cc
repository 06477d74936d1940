#include "kalvento/runtables.h"

#include "paradox/px.h"
#include "units/limits.h"

namespace runtables {

namespace {

// The private directory and the base name of the input tables.
std::string InputPrefix(const Names& n) { return n.privDir + n.input; }

// `"Field" is "value"`.
std::string Setting(const char* field, const std::string& value) {
  return std::string("\"") + field + "\" is \"" + value + "\"";
}

// The settings that name a shared table: "SDir", or "Net" and "Input".
std::string SharedSettings(const Names& n) {
  return n.net ? Setting("Net", "z") + ", " + Setting("Input", n.input) : Setting("SDir", n.sdir);
}

}  // namespace

Names FromSpec(const RunSpec& spec) {
  return {spec.command.PrivDir_a, spec.Input_a,     spec.Overflow_a, spec.SDir_a, spec.Net_l,
          spec.Holiday_l,         spec.DataTables_i};
}

std::string LanguageTable(const Names& n) {
  return n.net ? InputPrefix(n) + "1" : n.sdir + Language_t;
}

std::string DataTable(const Names& n, int t) { return InputPrefix(n) + std::to_string(t + 2); }

std::string HolidayTable(const Names& n) {
  return n.net ? InputPrefix(n) + "2" : n.sdir + Holidays_t;
}

std::string OverflowTable(const Names& n) { return n.privDir + n.overflow; }

std::string DataPlace(const Names& n, int t) {
  return "table " + DataTable(n, t) + " (data table " + std::to_string(t) + "; " +
         Setting("Input", n.input) + ")";
}

std::string LanguagePlace(const Names& n) {
  return "table " + LanguageTable(n) + " (the language table; " + SharedSettings(n) + ")";
}

std::string HolidayPlace(const Names& n) {
  return "table " + HolidayTable(n) + " (the holiday table, as " + Setting("Holidays", "Yes") +
         "; " + SharedSettings(n) + ")";
}

std::string OverflowPlace(const Names& n) {
  return "table " + OverflowTable(n) + " (the overflow table; " + Setting("Overflow", n.overflow) + ")";
}

std::string SpecPlace(const std::string& privDir) {
  return "table " + privDir + Spec_t + " (the specification table)";
}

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
