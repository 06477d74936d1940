/*
 * Runs a table of values through delivery::Parse and compares the kind and name it returns;
 * nothing is opened, so the paths and queues need not exist.
 */
#include "delivery/delivery.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using delivery::Kind;

TEST(DeliveryParse, PrefixedFormsInAnyCaseAndEverythingElseAPath) {
  struct Case {
    std::string value;
    Kind kind;
    // After a prefix, the rest less its trailing blanks: "ICS:calendar.ics  " loses four
    // characters in front and two behind. A Path keeps the value whole, so " CUPS:x" keeps its
    // leading blank.
    std::string name;
  } cases[] = {
      {"PDF:/tmp/cal.pdf", Kind::Pdf, "/tmp/cal.pdf"},
      {"pdf:cal.pdf", Kind::Pdf, "cal.pdf"},
      {"Pdf:", Kind::Pdf, ""},
      {"CUPS:office", Kind::Cups, "office"},
      {"cUpS:Office", Kind::Cups, "Office"},
      {"CUPS:", Kind::Cups, ""},
      {"CUPS:PDF:x", Kind::Cups, "PDF:x"},
      {"ICS:calendar.ics  ", Kind::Ics, "calendar.ics"},
      {"ics:/tmp/a b.ics", Kind::Ics, "/tmp/a b.ics"},
      {"ICS:", Kind::Ics, ""},
      {"./ICS:x", Kind::Path, "./ICS:x"},
      {"HTML:cal.html  ", Kind::Html, "cal.html"},
      {"html:/tmp/a b.html", Kind::Html, "/tmp/a b.html"},
      {"HTM:x", Kind::Path, "HTM:x"},
      {"./CUPS:x", Kind::Path, "./CUPS:x"},
      {" CUPS:x", Kind::Path, " CUPS:x"},
      {"CUPS", Kind::Path, "CUPS"},
      {"PDF", Kind::Path, "PDF"},
      {"CUP:x", Kind::Path, "CUP:x"},
      {"LPT1:", Kind::Path, "LPT1:"},
      {"", Kind::Path, ""},
  };
  for (const Case& c : cases) {
    delivery::Target t = delivery::Parse(c.value);
    // A mismatch does not stop the loop, so the streamed value tells which row failed.
    EXPECT_EQ(t.kind, c.kind) << c.value;
    EXPECT_EQ(t.name, c.name) << c.value;
  }
}

}  // namespace
