#include "kalvento/spectable.h"

#include <gtest/gtest.h>

#include "kalvento/eng_vmt.h"
#include "kalvento/settings.h"
#include "tests/kit.h"

namespace {

// Reads a specification table made from `spec` in a fresh directory.
class SpecTableTest : public kit::RunTest {
 protected:
  SpecTableTest() : RunTest({.privateDir = true, .engine = true}) {}

  // Reads the table; returns the failure code, or -1 when it was read. A
  // failed read leaves the table open, as the run it ends would; it is
  // closed here, so that the next table made can replace it.
  int Read(const kit::SpecTable& spec) {
    kit::MakeTable(dir_ + "xxxkvent", spec.Csv());
    int code = kit::FailureOf([&] { spectable::ReadSpecTable(kind_, first_, last_); });
    if (code != -1) {
      paradox::PXExit();
      paradox::PXInit();
    }
    return code;
  }

  std::optional<PageKind> kind_;
  DateRec first_, last_;
};

TEST_F(SpecTableTest, FirstCheckedKindWinsAndLaterKindFieldsAreNotRead) {
  const std::string mark = "\xE2\x88\x9A";
  kit::SpecTable spec;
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
    s.Set("Calendar-Month", "x");
    if (!c.field.empty()) s.Set(c.field, mark);
    ASSERT_EQ(Read(s), -1) << eng_vmt::PxErrMsg_a;
    EXPECT_EQ(kind_, c.kind) << c.field;
  }
}

TEST_F(SpecTableTest, FieldsOfOtherKindsPrintersAndDestinationsNeedNotExist) {
  kit::SpecTable spec;
  spec.Set("Printer", "Epson").Omit("Font").Omit("OutputFile").Omit("Port");
  spec.Omit("WeeksPerPage").Omit("ColsPerDay");
  ASSERT_EQ(Read(spec), -1) << eng_vmt::PxErrMsg_a;
  EXPECT_EQ(settings::BoldOn_a, "\x1BG");
  EXPECT_EQ(settings::WeeksPerPage_i, 0);
  EXPECT_EQ(settings::ColsPerDay_i, 0);
}

TEST_F(SpecTableTest, ConditionalFieldsAreReadWhenTheyApply) {
  kit::SpecTable spec;
  spec.Set("Dest", "F").Set("OutputFile", "out.txt").Set("Printer", "HPLaserjet").Set("Font", "Compressed");
  ASSERT_EQ(Read(spec), -1) << eng_vmt::PxErrMsg_a;
  EXPECT_EQ(settings::Address_r.name, "out.txt");
  EXPECT_EQ(settings::ExpandOn_a, "\x1B(s10H");

  kit::SpecTable port;
  port.Set("Dest", "P").Set("Port", "/dev/lp0").Omit("OutputFile");
  ASSERT_EQ(Read(port), -1) << eng_vmt::PxErrMsg_a;
  EXPECT_EQ(settings::Address_r.name, "/dev/lp0");

  kit::SpecTable spec2;
  spec2.Set("Calendar-Month", "").Set("Calendar-Spec", "\xE2\x88\x9A").Set("WeeksPerPage", "3").Omit("ColsPerDay");
  ASSERT_EQ(Read(spec2), -1) << eng_vmt::PxErrMsg_a;
  EXPECT_EQ(settings::WeeksPerPage_i, 3);

  kit::SpecTable missing;
  missing.Set("Dest", "F").Omit("OutputFile");
  EXPECT_EQ(Read(missing), 0);
  EXPECT_EQ(eng_vmt::PxErrMsg_a, "Invalid field name");
}

TEST_F(SpecTableTest, YesAndYAreExact) {
  struct Case {
    std::string field, value;
    bool (*setting)();
    bool expected;
  } cases[] = {
      {"WithMonth", "Y", [] { return settings::WithMonth_l; }, true},
      {"WithMonth", "Yes", [] { return settings::WithMonth_l; }, false},
      {"Msg", "Y", [] { return settings::Display_l; }, true},
      {"Msg", "y", [] { return settings::Display_l; }, false},
      {"BlankLine", "Yes", [] { return settings::BlankLine_l; }, true},
      {"BlankLine", "Y", [] { return settings::BlankLine_l; }, false},
      {"Holidays", "Yes", [] { return settings::Holiday_l; }, true},
      {"Holidays", "yes", [] { return settings::Holiday_l; }, false},
      {"Net", "z", [] { return settings::Net_l; }, true},
      {"Net", "Z", [] { return settings::Net_l; }, false},
      {"Border", "Single", [] { return settings::Border_r == BorderLine::Single; }, true},
      {"Border", "single", [] { return settings::Border_r == BorderLine::Single; }, false},
  };
  for (const auto& c : cases) {
    kit::SpecTable spec;
    spec.Set(c.field, c.value);
    ASSERT_EQ(Read(spec), -1) << eng_vmt::PxErrMsg_a;
    EXPECT_EQ(c.setting(), c.expected) << c.field << "=" << c.value;
  }
}

TEST_F(SpecTableTest, PerTableFieldsComeFromTheirOwnRecords) {
  kit::SpecTable spec;
  spec.Records(3).Set("Indent", "2", 1).Set("Indent", "-4", 2).Set("Indent", "300", 3);
  spec.Set("Field 2", "Hours", 2).Set("LeadChar1", "(", 3).Set("Digits", "7", 3);
  ASSERT_EQ(Read(spec), -1) << eng_vmt::PxErrMsg_a;
  EXPECT_EQ(settings::DataTables_i, 3);
  EXPECT_EQ(settings::Indent_a[1], "  ");
  EXPECT_EQ(settings::Indent_a[2], "");
  EXPECT_EQ(settings::Indent_a[3], std::string(255, ' '));
  EXPECT_EQ(settings::Field2_a[1], "");
  EXPECT_EQ(settings::Field2_a[2], "Hours");
  EXPECT_EQ(settings::FormatData_r[3][1].Lead_a, "(");
  EXPECT_EQ(settings::FormatData_r[3][1].digits_i, 7);
  EXPECT_EQ(settings::FormatData_r[1][1].digits_i, 5);
}

TEST_F(SpecTableTest, RefusesSixRecordsAndEmptyTables) {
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
  EXPECT_EQ(settings::TopMargin, -32768);
  EXPECT_EQ(first_.day, 0);
  EXPECT_EQ(last_.year, 2027);
  EXPECT_EQ(last_.month, 3);
  EXPECT_EQ(last_.day, 31);
}

}  // namespace
