/*
 * Tests the reading of a whole specification table into RunSpec, from a table written to a fresh
 * private directory. The fixture's Read makes the table, runs the reader and keeps the results in
 * members, which the tests then inspect. The cases cover which fields are read under which
 * settings, exact matching of flag texts, one record per data table, and the limits on record
 * count and weekday numbers.
 */
#include "kalvento/spectable.h"

#include <gtest/gtest.h>

#include "tests/kit.h"
#include "units/eng_vmt.h"

namespace {

// Reads a specification table made from `spec` in a fresh directory.
class SpecTableTest : public kit::RunTest {
 protected:
  SpecTableTest() : RunTest({.privateDir = true, .engine = true}) {}

  // Reads the table; returns the failure code, or -1 when it was read.
  int Read(const kit::SpecTable& spec) {
    kit::MakeTable(dir_ + "xxxkvent", spec.Csv());
    // The returned set-up carries the command it was given, so a test can call Read repeatedly and
    // still reach the same directory. On a failure nothing is assigned, and spec_ keeps its
    // earlier value.
    return kit::FailureOf(
        [&] { spec_ = spectable::ReadSpecTable(spec_.command, kind_, first_, last_); });
  }

  std::optional<PageKind> kind_;
  DateRec first_, last_;
};

TEST_F(SpecTableTest, FirstCheckedKindWinsAndLaterKindFieldsAreNotRead) {
  // These bytes differ from the single byte "\xFB" that ReadKind compares with, so the test also
  // relies on the mark being translated between the CSV text and the record.
  const std::string mark = "\xE2\x88\x9A";
  kit::SpecTable spec;
  // "Calendar-Month" is marked by default and is tried first, so the search stops there: the mark
  // in "Calendar-Week" has no effect and the two omitted fields are not missed.
  spec.Set("Calendar-Week", mark).Omit("Calendar-Spec").Omit("Calendar-Day");
  ASSERT_EQ(Read(spec), -1) << eng_vmt::PxErrMsg_a;
  EXPECT_EQ(kind_, PageKind::Monthly);

  struct Case {
    std::string field;
    std::optional<PageKind> kind;
  } cases[] = {{"Calendar-Spec", PageKind::Specified},
               {"Calendar-Week", PageKind::Weekly},
               {"Calendar-Day", PageKind::Day},
               {"", std::nullopt}};
  for (const auto& c : cases) {
    kit::SpecTable s;
    // Any text but the mark leaves a kind unchosen, so the search goes on to the later fields; the
    // last case marks none.
    s.Set("Calendar-Month", "x");
    if (!c.field.empty()) s.Set(c.field, mark);
    ASSERT_EQ(Read(s), -1) << eng_vmt::PxErrMsg_a;
    EXPECT_EQ(kind_, c.kind) << c.field;
  }
}

TEST_F(SpecTableTest, FieldsOfOtherKindsPrintersAndDestinationsNeedNotExist) {
  kit::SpecTable spec;
  // "Font" is fetched through a callback that this printer does not need, and the two layout
  // fields belong to the specified and weekly kinds, so their settings stay 0.
  spec.Set("Printer", "Epson").Omit("Font").Omit("OutputFile").Omit("Port");
  spec.Omit("WeeksPerPage").Omit("ColsPerDay");
  ASSERT_EQ(Read(spec), -1) << eng_vmt::PxErrMsg_a;
  EXPECT_EQ(spec_.BoldOn_a, "\x1BG");
  EXPECT_EQ(spec_.WeeksPerPage_i, 0);
  EXPECT_EQ(spec_.ColsPerDay_i, 0);
}

TEST_F(SpecTableTest, ConditionalFieldsAreReadWhenTheyApply) {
  kit::SpecTable spec;
  spec.Set("Dest", "F").Set("OutputFile", "out.txt").Set("Printer", "HPLaserjet").Set("Font", "Compressed");
  ASSERT_EQ(Read(spec), -1) << eng_vmt::PxErrMsg_a;
  EXPECT_EQ(spec_.Address_a, "out.txt");
  EXPECT_EQ(spec_.ExpandOn_a, "\x1B(s10H");

  kit::SpecTable port;
  port.Set("Dest", "P").Set("Port", "/dev/lp0").Omit("OutputFile");
  ASSERT_EQ(Read(port), -1) << eng_vmt::PxErrMsg_a;
  EXPECT_EQ(spec_.Address_a, "/dev/lp0");

  kit::SpecTable spec2;
  // The month mark has to be cleared, or it would win and "WeeksPerPage" would not be read.
  spec2.Set("Calendar-Month", "").Set("Calendar-Spec", "\xE2\x88\x9A").Set("WeeksPerPage", "3").Omit("ColsPerDay");
  ASSERT_EQ(Read(spec2), -1) << eng_vmt::PxErrMsg_a;
  EXPECT_EQ(spec_.WeeksPerPage_i, 3);

  kit::SpecTable missing;
  missing.Set("Dest", "F").Omit("OutputFile");
  EXPECT_EQ(Read(missing), 0);
  EXPECT_EQ(eng_vmt::PxErrMsg_a, "Invalid field name");
}

TEST_F(SpecTableTest, YesAndYAreExact) {
  struct Case {
    std::string field, value;
    // A lambda without captures converts to this plain function pointer, letting each row pick its
    // own setting.
    bool (*setting)(const RunSpec&);
    bool expected;
  } cases[] = {
      {"WithMonth", "Y", [](const RunSpec& s) { return s.WithMonth_l; }, true},
      {"WithMonth", "Yes", [](const RunSpec& s) { return s.WithMonth_l; }, false},
      {"Msg", "Y", [](const RunSpec& s) { return s.Display_l; }, true},
      {"Msg", "y", [](const RunSpec& s) { return s.Display_l; }, false},
      {"BlankLine", "Yes", [](const RunSpec& s) { return s.BlankLine_l; }, true},
      {"BlankLine", "Y", [](const RunSpec& s) { return s.BlankLine_l; }, false},
      {"Holidays", "Yes", [](const RunSpec& s) { return s.Holiday_l; }, true},
      {"Holidays", "yes", [](const RunSpec& s) { return s.Holiday_l; }, false},
      {"Net", "z", [](const RunSpec& s) { return s.Net_l; }, true},
      {"Net", "Z", [](const RunSpec& s) { return s.Net_l; }, false},
      {"Border", "Single", [](const RunSpec& s) { return s.Border_r == BorderLine::Single; }, true},
      {"Border", "single", [](const RunSpec& s) { return s.Border_r == BorderLine::Single; },
       false},
  };
  for (const auto& c : cases) {
    kit::SpecTable spec;
    spec.Set(c.field, c.value);
    ASSERT_EQ(Read(spec), -1) << eng_vmt::PxErrMsg_a;
    EXPECT_EQ(c.setting(spec_), c.expected) << c.field << "=" << c.value;
  }
}

TEST_F(SpecTableTest, PerTableFieldsComeFromTheirOwnRecords) {
  kit::SpecTable spec;
  // The last argument is the record, counted from 1. Indent 2 gives two spaces, -4 gives none, and
  // 300 is cut to the longest line, 255.
  spec.Records(3).Set("Indent", "2", 1).Set("Indent", "-4", 2).Set("Indent", "300", 3);
  spec.Set("Field 2", "Hours", 2).Set("LeadChar1", "(", 3).Set("Digits", "7", 3);
  ASSERT_EQ(Read(spec), -1) << eng_vmt::PxErrMsg_a;
  EXPECT_EQ(spec_.DataTables_i, 3);
  EXPECT_EQ(spec_.Indent_a[1], "  ");
  EXPECT_EQ(spec_.Indent_a[2], "");
  EXPECT_EQ(spec_.Indent_a[3], std::string(255, ' '));
  EXPECT_EQ(spec_.Field2_a[1], "");
  EXPECT_EQ(spec_.Field2_a[2], "Hours");
  EXPECT_EQ(spec_.FormatData_r[3][1].Lead_a, "(");
  EXPECT_EQ(spec_.FormatData_r[3][1].digits_i, 7);
  EXPECT_EQ(spec_.FormatData_r[1][1].digits_i, 5);
}

TEST_F(SpecTableTest, RefusesSixRecordsAndEmptyTables) {
  // Six records are refused by the count check. An empty table passes that check and fails later,
  // on moving to the first record, hence the other message.
  kit::SpecTable six;
  six.Records(6);
  EXPECT_EQ(Read(six), 0);
  EXPECT_EQ(eng_vmt::PxErrMsg_a, "Argument is out of range");

  kit::SpecTable none;
  none.Records(0);
  EXPECT_EQ(Read(none), 0);
  EXPECT_EQ(eng_vmt::PxErrMsg_a, "Operation on empty table");
}

TEST_F(SpecTableTest, WeekSettingsOutsideOneToSevenAreARangeCheck) {
  // Code 201 is the range check, distinct from the 0 of an engine failure. An empty "DaysPerWeek"
  // is refused too, because a blank short reads as -32768, outside 1 to 7.
  struct Case {
    std::string field, value;
    int code;
  } cases[] = {{"FirstDOW", "0", 201}, {"FirstDOW", "8", 201}, {"DaysPerWeek", "0", 201},
               {"DaysPerWeek", "", 201}, {"DaysPerWeek", "7", -1}, {"FirstDOW", "7", -1}};
  for (const auto& c : cases) {
    kit::SpecTable spec;
    spec.Set(c.field, c.value);
    EXPECT_EQ(Read(spec), c.code) << c.field << "=" << c.value;
  }
}

TEST_F(SpecTableTest, BlankShortsAndDatesReadAsBlankMarkers) {
  kit::SpecTable spec;
  spec.Set("Margin Top", "").Set("BeginDate", "").Set("EndDate", "2027-03-31");
  ASSERT_EQ(Read(spec), -1) << eng_vmt::PxErrMsg_a;
  // Margins have no range check, so the blank marker reaches the set-up unchanged; a blank date is
  // known by day 0.
  EXPECT_EQ(spec_.TopMargin, -32768);
  EXPECT_EQ(first_.day, 0);
  EXPECT_EQ(last_.year, 2027);
  EXPECT_EQ(last_.month, 3);
  EXPECT_EQ(last_.day, 31);
}

}  // namespace
