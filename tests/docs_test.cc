// The reference of the tables explains every field of the example
// specification table.
#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/kit.h"

namespace {

TEST(Docs, TablesReferenceExplainsEveryExampleSpecificationField) {
  const std::string doc = kit::ReadFile(kit::SourceDir() + "/docs/tables.md");
  const std::string csv = kit::ReadFile(kit::SourceDir() + "/examples/xxxkvent.csv");
  std::istringstream header(csv.substr(0, csv.find('\n')));
  std::string cell;
  int fields = 0;
  while (std::getline(header, cell, ',')) {
    const std::string name = cell.substr(0, cell.find(':'));
    ++fields;
    // A field is explained by a table row that starts with its name.
    EXPECT_NE(doc.find("\n| " + name + " |"), std::string::npos) << name;
  }
  EXPECT_EQ(fields, 50);
}

// The cells of a CSV line or of a documented list ("1, 7"), split at `sep`.
std::vector<std::string> Split(const std::string& line, const std::string& sep) {
  std::vector<std::string> cells;
  for (size_t start = 0;;) {
    size_t end = line.find(sep, start);
    cells.push_back(line.substr(start, end - start));
    if (end == std::string::npos) return cells;
    start = end + sep.size();
  }
}

// `s` without the blanks around it.
std::string Trim(const std::string& s) {
  size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? "" : s.substr(first, s.find_last_not_of(' ') + 1 - first);
}

// The worked example of docs/tables.md shows the example's run settings
// (examples/xxxkvent.csv) as they are: every value of both records, field
// by field.
TEST(Docs, TablesWorkedExampleShowsEveryExampleValue) {
  const std::string doc = kit::ReadFile(kit::SourceDir() + "/docs/tables.md");
  std::istringstream csv(kit::ReadFile(kit::SourceDir() + "/examples/xxxkvent.csv"));
  std::string header, first, second;
  std::getline(csv, header);
  std::getline(csv, first);
  std::getline(csv, second);
  std::vector<std::string> names = Split(header, ","), records[2] = {Split(first, ","), Split(second, ",")};
  for (std::string& n : names) n = n.substr(0, n.find(':'));
  size_t at = doc.find("### A worked example");
  ASSERT_NE(at, std::string::npos);
  std::istringstream rows(doc.substr(doc.find("|---|", at)));
  std::string row;
  std::getline(rows, row);
  int checked = 0;
  while (std::getline(rows, row) && row.rfind("| ", 0) == 0) {
    std::vector<std::string> cells = Split(row.substr(1, row.size() - 2), "|");
    for (std::string& c : cells) c = Trim(c);
    ASSERT_EQ(cells.size(), 3u) << row;
    std::vector<std::string> fields = Split(cells[0], ", ");
    for (int r = 0; r < 2; ++r) {
      std::vector<std::string> values = Split(cells[r + 1], ", ");
      if (cells[r + 1].empty()) values.assign(fields.size(), "");
      ASSERT_EQ(values.size(), fields.size()) << row;
      for (size_t i = 0; i < fields.size(); ++i) {
        // A field in a list may be named without the words of the first
        // ("Margin Top, Bottom").
        auto named = [&](const std::string& n) { return n == fields[i] || n.ends_with(" " + fields[i]); };
        auto it = std::find_if(names.begin(), names.end(), named);
        ASSERT_NE(it, names.end()) << fields[i];
        std::string want = records[r][size_t(it - names.begin())];
        std::string shown = values[i] == "(blank)" ? "" : values[i];
        if (shown.size() >= 2 && shown.front() == '`' && shown.back() == '`') shown = shown.substr(1, shown.size() - 2);
        EXPECT_EQ(shown, want) << fields[i] << " of record " << r + 1;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 40);
}

// The manual pages read from the source tree as they stand: a full date
// and no placeholder left for the build to fill in.
TEST(Docs, ManualPagesOfTheSourceTreeRender) {
  for (const char* page : {"kalvento.1", "kvtable.1"}) {
    const std::string path = kit::SourceDir() + "/docs/" + page;
    const std::string text = kit::ReadFile(path);
    EXPECT_TRUE(std::regex_search(text, std::regex("^\\.TH [A-Z]+ 1 [0-9]{4}-[0-9]{2}-[0-9]{2} ")))
        << page;
    kit::RunResult man = kit::Run({"/usr/bin/env", "MANWIDTH=80", "MANPAGER=cat", "LC_ALL=C.UTF-8",
                                   "man", "--warnings", "-l", path});
    EXPECT_EQ(man.status, 0) << man.err;
    EXPECT_EQ(man.err, "") << page;
    EXPECT_FALSE(std::regex_search(man.out, std::regex("@[A-Za-z_]+@"))) << man.out;
  }
}

}  // namespace
