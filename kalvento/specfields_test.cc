/*
 * Checks how fields of the specification table are turned into typed values, and what happens when
 * one is missing or of another type. ParseDest is tested on plain text; the other tests write a
 * table into a private directory and read it back. The parameterized cases send a table down one
 * of two roads: the whole run set-up, through spectable::ReadSpecTable, or the smaller reading for
 * a print. The same defect can end the run and yet read as blank for a print. The last test checks
 * the values that a print takes from its table.
 */
#include "kalvento/specfields.h"

#include <gtest/gtest.h>

#include "kalvento/spectable.h"
#include "tests/kit.h"
#include "units/eng_vmt.h"

namespace {

// The destination letter: exact for the destination, by its first letter
// for the address field that is read.
TEST(ParseDest, ExactLetterAndFirstLetter) {
  using D = Destination;
  // "Fx" has no exact destination, since that needs a text of one letter, but its first letter
  // still selects the file address. "SS" selects nothing, because the screen has no address field,
  // and "p" shows that case matters.
  struct Case {
    std::string text;
    std::optional<D> exact, address;
  } cases[] = {
      {"S", D::Screen, std::nullopt}, {"P", D::Port, D::Port},
      {"F", D::File, D::File},        {"Fx", std::nullopt, D::File},
      {"PF", std::nullopt, D::Port},  {"SS", std::nullopt, std::nullopt},
      {"p", std::nullopt, std::nullopt}, {"", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    specfields::Dest d = specfields::ParseDest(c.text);
    EXPECT_EQ(d.exact, c.exact) << '"' << c.text << '"';
    EXPECT_EQ(d.address, c.address) << '"' << c.text << '"';
  }
}

// Which road reads the table.
enum class Road { Run, Print };

// A field that is missing or of another type: what each road makes of it.
struct FieldCase {
  const char* what;
  Road road;
  kit::SpecTable spec;
  // Engine failures come out as 0 in these cases, so only the message tells a missing field from a
  // mistyped one.
  int code;  // the failure code, -1 when the fields are read
  std::string message;  // the engine's message of a failure
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FieldCase; without it a failing case would be printed as raw bytes.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.what; }

// `spec` with field `name` of type `type` and value `value`.
kit::SpecTable Retyped(kit::SpecTable spec, const std::string& name, const std::string& type,
                       const std::string& value) {
  // The type is changed on this function's own copy, so the caller's table can be used again. A
  // name that matches no field changes no type.
  for (auto& f : spec.fields)
    if (f.name == name) f.type = type;
  return spec.Set(name, value);
}

class SpecFieldsTest : public kit::RunTest, public testing::WithParamInterface<FieldCase> {
 protected:
  SpecFieldsTest() : RunTest({.privateDir = true, .engine = true}) {}
};

TEST_P(SpecFieldsTest, MissingOrMistypedFieldKeepsTheRuleOfItsRoad) {
  const FieldCase& c = GetParam();
  kit::MakeTable(dir_ + Spec_t, c.spec.Csv());
  std::optional<PageKind> kind;
  DateRec first, last;
  int code = kit::FailureOf([&] {
    if (c.road == Road::Run)
      spectable::ReadSpecTable(spec_.command, kind, first, last);
    else
      specfields::ReadPrint(dir_);
  });
  EXPECT_EQ(code, c.code);
  // The message is compared only after a failure; the cases that are read leave theirs empty.
  if (code != -1) {
    EXPECT_EQ(eng_vmt::PxErrMsg_a, c.message);
  }
}

// Reads tables made in a fresh private directory.
class SpecFieldsRead : public kit::RunTest {
 protected:
  SpecFieldsRead() : RunTest({.privateDir = true, .engine = true}) {}
};

// Omitting "Input" fails at the field lookup on the run's road, while a print gets blank from
// AlphaOrBlank. A short "Input" passes the lookup and fails at the alpha read, hence "Data type
// mismatch" for the run and again blank for a print. Page size is needed only by paged ports, so
// the table's own port passes without it and "PDF:x.pdf" does not. Each name must be unique and
// made of letters, digits or underscores, as it becomes part of the test's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpecFieldsTest,
    testing::Values(
        FieldCase{"RunScreenReadsNoAddress", Road::Run,
                  kit::SpecTable().Omit("OutputFile").Omit("Port"), -1, ""},
        FieldCase{"RunUnknownLetterReadsNoAddress", Road::Run,
                  kit::SpecTable().Set("Dest", "X").Omit("OutputFile").Omit("Port"), -1, ""},
        FieldCase{"RunFileByFirstLetterNeedsOutputFile", Road::Run,
                  kit::SpecTable().Set("Dest", "Fx").Omit("OutputFile"), 0,
                  "Invalid field name"},
        FieldCase{"RunPortByFirstLetterNeedsPort", Road::Run,
                  kit::SpecTable().Set("Dest", "PF").Omit("Port"), 0, "Invalid field name"},
        FieldCase{"RunNeedsHolidays", Road::Run, kit::SpecTable().Omit("Holidays"), 0,
                  "Invalid field name"},
        FieldCase{"RunNeedsInput", Road::Run, kit::SpecTable().Omit("Input"), 0,
                  "Invalid field name"},
        FieldCase{"RunNeedsPageLength", Road::Run, kit::SpecTable().Omit("PageLength"), 0,
                  "Invalid field name"},
        FieldCase{"RunShortInputFails", Road::Run, Retyped(kit::SpecTable(), "Input", "S", "1"), 0,
                  "Data type mismatch"},
        FieldCase{"PrintNeedsPort", Road::Print, kit::SpecTable().Omit("Port"), 0,
                  "Invalid field name"},
        FieldCase{"PrintPathPortReadsNoPageSize", Road::Print,
                  kit::SpecTable().Omit("PageLength").Omit("PageWidth"), -1, ""},
        FieldCase{"PrintPdfNeedsPageLength", Road::Print,
                  kit::SpecTable().Set("Port", "PDF:x.pdf").Omit("PageLength"), 0,
                  "Invalid field name"},
        FieldCase{"PrintCupsNeedsPageWidth", Road::Print,
                  kit::SpecTable().Set("Port", "cups:q").Omit("PageWidth"), 0,
                  "Invalid field name"},
        FieldCase{"PrintTableNamesMayBeMissing", Road::Print,
                  kit::SpecTable().Omit("Input").Omit("Overflow").Omit("SDir").Omit("Net")
                      .Omit("Holidays"),
                  -1, ""},
        FieldCase{"PrintShortTableNamesReadBlank", Road::Print,
                  Retyped(Retyped(kit::SpecTable(), "Input", "S", "1"), "Holidays", "S", "2"), -1, ""}),
    [](const auto& test) { return std::string(test.param.what); });

// A print's table names: the values where the fields hold them, blank
// where they are of another type.
TEST_F(SpecFieldsRead, PrintReadsTheTableNames) {
  kit::SpecTable spec;
  spec.Records(2).Set("Holidays", "Yes").Set("Net", "z").Set("SDir", "sys/");
  kit::MakeTable(dir_ + Spec_t, spec.Csv());
  specfields::Print print = specfields::ReadPrint(dir_);
  // "in" and "xxovflow" are not set above; they are what kit::SpecTable holds by default.
  EXPECT_EQ(print.tables.input, "in");
  EXPECT_EQ(print.tables.overflow, "xxovflow");
  EXPECT_EQ(print.tables.sdir, "sys/");
  EXPECT_TRUE(print.tables.net);
  EXPECT_TRUE(print.tables.holidays);
  EXPECT_EQ(print.tables.dataTables, 2);

  // With "Net" a short, the alpha read fails and gives blank, which is not "z", so the flag is off
  // instead of the print failing.
  kit::MakeTable(dir_ + Spec_t, Retyped(spec, "Net", "S", "3").Csv());
  EXPECT_FALSE(specfields::ReadPrint(dir_).tables.net);
}

}  // namespace
