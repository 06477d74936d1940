// The reference of the tables explains every field of the example
// specification table.
#include <regex>
#include <sstream>
#include <string>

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
