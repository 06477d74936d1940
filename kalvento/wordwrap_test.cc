/*
 * Feeds entries to WordWrap and compares the box lines, the next line and the overflow records
 * with written-out results. One table-driven test fills a single box per case; the others follow
 * the overflow numbers, a refused value and a line array that is too short. A test that reads
 * records back starts its overflow table first. The caller hands over the text of the entry
 * before, because an entry that finds no room also sends its predecessor to the overflow when that
 * one ended on the last line.
 */
#include "kalvento/wordwrap.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/failure.h"
#include "paradox/px.h"
#include "tests/kit.h"
#include "units/eng_vmt.h"

namespace {

using kit::OverflowRecord;
using kit::Day1;

// One entry handed to WordWrap.
struct Entry {
  std::string text;
  EntryKind kind = EntryKind::Data;
};

// A box of width 10 filled entry by entry, and what it must hold afterwards.
struct WrapCase {
  const char* name;
  std::vector<Entry> entries;
  std::vector<DayRec> expected;        // lines 1..lastLine
  // Can run past lastLine + 1: with blank lines, a, b and c leave it at 7 in a box of 4 lines.
  int16_t nextLine;                    // the line after the last call
  // A line feed that breaks a box line comes back as a blank in the record: "x\ny" is expected as
  // "x y".
  std::vector<std::string> overflow;   // texts of the overflow records, in order
  int16_t startLine = 1;
  // 0 makes a box without lines: the entries go to the overflow and there is no line to carry the
  // marker.
  int16_t lastLine = 4;
  bool blankLine = false;
};

// Ten characters, exactly the box width, so the expected line needs no padding.
const std::string Marker = "*OVERFLOW*";
const DayRec Free{"", LineStatus::Free};
// Has the same empty text as Free; the status alone tells a line given up to the overflow from an
// unused one.
const DayRec Cleared{"", LineStatus::Overflow};
const DayRec MarkerLine{Marker, LineStatus::Overflow};

std::vector<WrapCase> Cases() {
  return {
      {"Short", {{"Short"}}, {{"Short", LineStatus::First}, Free, Free, Free}, 2, {}},
      {"BreakAtBlank", {{"Twelve chars"}}, {{"Twelve", LineStatus::First}, {"  chars", LineStatus::Continued}, Free, Free}, 3, {}},
      {"HardCut", {{"ABCDEFGHIJKLMNOP"}},
       {{"ABCDEFGHIJ", LineStatus::First}, {"  KLMNOP", LineStatus::Continued}, Free, Free}, 3, {}},
      {"LineFeed", {{"AB\nCD"}}, {{"AB", LineStatus::First}, {"  CD", LineStatus::Continued}, Free, Free}, 3, {}},
      {"TwoLineFeeds", {{"AB\n\nCD"}},
       {{"AB", LineStatus::First}, {"   ", LineStatus::Continued}, {"  CD", LineStatus::Continued}, Free}, 4, {}},
      {"LineFeedAfterFullLine", {{"ABCDEFGHIJ\nK"}},
       {{"ABCDEFGHIJ", LineStatus::First}, {"   ", LineStatus::Continued}, {"  K", LineStatus::Continued}, Free}, 4, {}},
      {"LeadingLineFeeds", {{"\n\nAB"}}, {{" ", LineStatus::First}, {"  AB", LineStatus::Continued}, Free, Free}, 3, {}},
      {"BlanksAfterBreakConsumed", {{"ABCDEFGHIJ   KL"}},
       {{"ABCDEFGHIJ", LineStatus::First}, {"  KL", LineStatus::Continued}, Free, Free}, 3, {}},
      {"EmptyTextIgnored", {{""}}, {Free, Free, Free, Free}, 1, {}},
      {"FillsToLastLine", {{"one"}, {"two two two two two"}},
       {{"one", LineStatus::First}, {"two two", LineStatus::First}, {"  two two", LineStatus::Continued}, {"  two", LineStatus::Continued}}, 5, {}},
      {"EntryOnLastLine", {{"x\ny"}, {"later"}}, {Free, Free, Free, MarkerLine}, 5,
       {"x y", "later"}, 4},
      {"EntryDoesNotFit", {{"aaaa bbbb cccc dddd eeee"}}, {Free, Free, Cleared, MarkerLine}, 5,
       {"aaaa bbbb cccc dddd eeee"}, 3},
      {"EndedOnLastLineThenMore", {{"one"}, {"two two two two two"}, {"three"}},
       {{"one", LineStatus::First}, Cleared, Cleared, MarkerLine}, 5, {"two two two two two", "three"}},
      {"BlankLinesSeparatorTakesMarker", {{"a"}, {"b"}, {"c"}},
       {{"a", LineStatus::First}, Free, {"b", LineStatus::First}, MarkerLine}, 7, {"c"}, 1, 4, true},
      {"BlankLinesSecondEndsOnLast", {{"a"}, {"bbbbbbbb cc"}, {"c"}},
       {{"a", LineStatus::First}, Free, Cleared, MarkerLine}, 7, {"bbbbbbbb cc", "c"}, 1, 4, true},
      {"OneLineBox", {{"x"}, {"y"}}, {MarkerLine}, 2, {"x", "y"}, 1, 1},
      {"NoLines", {{"x"}, {"y"}}, {}, 1, {"x", "y"}, 1, 0},
      {"HolidayLongerThanWidth", {{"New Year Holiday Eve", EntryKind::Holiday}},
       {{" New Year ", LineStatus::First}, {" Holiday  ", LineStatus::Continued}, {"   Eve    ", LineStatus::Continued}, Free}, 4, {}},
      {"CutAt255", {{std::string(300, 'z')}}, {Cleared, Cleared, Cleared, MarkerLine}, 5,
       {std::string(255, 'z')}},
      {"LongWordsWithIndentNarrowLines", {{"ABCDEFGHIJ KLMNOPQRST"}},
       {{"ABCDEFGHIJ", LineStatus::First}, {"  KLMNOPQR", LineStatus::Continued}, {"  ST", LineStatus::Continued}, Free}, 4, {}},
  };
}

class WordWrapTest : public kit::RunTest {
 protected:
  // The tests rely on this setup for cells_[1], which is expected to carry Day1 without being set
  // here.
  WordWrapTest() : RunTest({.engine = true, .cell1 = true}) {}
};

TEST_F(WordWrapTest, CasesOfOneBox) {
  for (const WrapCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // A new table per case, since the record numbers are expected to start at 1 again.
    StartOverflow("ov");
    spec_.BlankLine_l = c.blankLine;
    // One element more than the box has lines, because index 0 is unused.
    DayAryPtr lines(c.lastLine + 1);
    int16_t line = c.startLine;
    // Empty for the first entry, then the text of the entry just placed. WordWrap needs it whole,
    // as the box holds it already broken into lines.
    std::string previous;
    for (const Entry& e : c.entries) {
      wordwrap::WordWrap(spec_, Day1, e.kind, 10, c.lastLine, previous, e.text, lines, line, "  ",
                         tables_.Overflow_r);
      previous = e.text;
    }
    for (int i = 1; i <= c.lastLine; ++i) {
      EXPECT_EQ(lines[i].text, c.expected[i - 1].text) << "line " << i;
      EXPECT_EQ(lines[i].status, c.expected[i - 1].status) << "line " << i;
    }
    EXPECT_EQ(line, c.nextLine);
    std::vector<OverflowRecord> got = ReadOverflow();
    // Stops here on a wrong count, so the loop below cannot index past the expected texts.
    ASSERT_EQ(got.size(), c.overflow.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.overflow[i]);
      EXPECT_EQ(got[i].no, static_cast<int16_t>(i + 1));
      EXPECT_TRUE(eng_vmt::DateEqual(got[i].date, Day1));
    }
  }
}

// Numbers keep counting over boxes; each record carries its own box's date.
TEST_F(WordWrapTest, OverflowNumbersRunAcrossBoxes) {
  StartOverflow("ov");
  cells_[9].Date = DateRec{2, 14, 1994};
  for (int16_t cell : {1, 9}) {
    // Two usable lines. "first entry here" takes both, as "first" and "entry here"; "second" then
    // finds no room and pushes it out, and "third" follows. That makes three records per box.
    DayAryPtr lines(3);
    int16_t line = 1;
    std::string previous;
    for (const char* text : {"first entry here", "second", "third"}) {
      wordwrap::WordWrap(spec_, cells_[cell].Date, EntryKind::Data, 10, 2, previous, text, lines,
                         line, "", tables_.Overflow_r);
      previous = text;
    }
  }
  std::vector<OverflowRecord> got = ReadOverflow();
  ASSERT_EQ(got.size(), 6u);
  const char* texts[] = {"first entry here", "second", "third"};
  // Records 0 to 2 come from cell 1 and 3 to 5 from cell 9, with the same three texts in each
  // half.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(got[i].no, i + 1);
    EXPECT_EQ(got[i].text, texts[i % 3]);
    EXPECT_TRUE(eng_vmt::DateEqual(got[i].date, i < 3 ? Day1 : DateRec{2, 14, 1994}));
  }
  EXPECT_EQ(tables_.Overflow_r.number, 6);
}

// The short number field ends at 32767; later records keep their text and
// their place, with the number blank.
TEST_F(WordWrapTest, RecordsPastTheLastNumberKeepTheirText) {
  StartOverflow("many");
  // The number is raised before it is stored, so "a" gets 32767 and "b" is the first record past
  // the range.
  tables_.Overflow_r.number = 32766;
  for (const char* text : {"a", "b", "c"}) wordwrap::WriteOverFlow(tables_.Overflow_r, Day1, text);
  std::vector<OverflowRecord> got = ReadOverflow();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].no, 32767);
  // -32768 is the blank marker of a short field, not a number that wrapped around.
  EXPECT_EQ(got[1].no, -32768);
  EXPECT_EQ(got[2].no, -32768);
  EXPECT_EQ(got[2].text, "c");
}

// A text field narrower than the entry: the table refuses the value and the
// run ends with the engine's message rather than keep a cut entry.
TEST_F(WordWrapTest, NarrowOverflowFieldEndsTheRun) {
  // Text holds 5 characters: "fits" goes in, while "too long" with its 8 is refused.
  StartOverflow("narrow", "Date:D,No:S,Text:A5");
  DayAryPtr lines(2);
  int16_t line = 1;
  wordwrap::WordWrap(spec_, Day1, EntryKind::Data, 10, 1, "", "fits", lines, line, "",
                     tables_.Overflow_r);
  // 0 is the code of a run that ended with a failure; FailureOf gives -1 when nothing fails. The
  // second entry finds the single line taken, so "fits" is recorded first and the failure comes at
  // "too long".
  EXPECT_EQ(kit::FailureOf([&] {
              wordwrap::WordWrap(spec_, Day1, EntryKind::Data, 10, 1, "fits", "too long", lines,
                                 line, "", tables_.Overflow_r);
            }),
            0);
  EXPECT_EQ(eng_vmt::PxErrMsg_a, "Argument is out of range");
  // The record appended before the failure must still be there, and nothing of the refused one.
  std::vector<OverflowRecord> got = ReadOverflow();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, "fits");
}

// A line array shorter than the box is a caller's fault: a range check, not
// a write outside the array.
TEST_F(WordWrapTest, ArrayShorterThanBoxIsRangeCheck) {
  DayAryPtr lines(3);
  int16_t line = 1;
  EXPECT_EQ(kit::FailureOf([&] {
              wordwrap::WordWrap(spec_, Day1, EntryKind::Data, 10, 4, "", "x", lines, line, "",
                                 tables_.Overflow_r);
            }),
            failure::RangeCheck);
}

}  // namespace
