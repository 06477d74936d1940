// The reference of the tables explains every field of the example
// specification table.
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

}  // namespace
