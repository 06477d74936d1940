/*
 * Writes title blocks and single lines through the writer and compares the files byte for byte.
 * The fixture opens three outputs in a directory of its own: "plain" and "print" receive the two
 * forms of a line, and "dest" receives the one that Dest_r selects. Tests set up spec_, write,
 * then call Read, which closes the outputs; after that the other files can be read directly, and
 * further writing needs Restart.
 */
#include "kalvento/writer.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "kalvento/specfields.h"
#include "tests/kit.h"

namespace {

using kit::Lines;

// Calendar files in a fresh directory, with recognisable printer codes.
class WriterTest : public kit::RunTest {
 protected:
  WriterTest() : RunTest({.outputs = true}) {}
  // The base class goes first, so that the codes are set on the spec it has prepared.
  void SetUp() override {
    RunTest::SetUp();
    spec_.BoldOn_a = "<B>";
    spec_.BoldOff_a = "</B>";
    spec_.ExpandOn_a = "<E>";
    spec_.ExpandOff_a = "</E>";
  }
  // Closes the outputs before reading, so that the file is complete. Use it for the first file a
  // test looks at.
  std::string Read(const char* name) {
    kit::CloseOutputs(tables_.files);
    return kit::ReadFile(dir_ + name);
  }
};

TEST_F(WriterTest, TitleBlockOfTheWorkedExample) {
  spec_.LeftMargin = 2;
  spec_.Title_a = "Plan";
  spec_.TitleChars_i = 10;
  writer::WriteTitles(spec_, tables_.files, "   ", "May 1994", 0,
                      {.printChars = 20, .topMargin = 1});
  // LeftMargin 2 plus 20 printed characters; title lines use the margin string instead and are 23
  // wide.
  std::string blank(22, ' ');
  EXPECT_EQ(Read("plain"), blank + "\r\n" + "         P l a n       \r\n" + blank + "\r\n" +
                               "     M a y   1 9 9 4   \r\n");
  EXPECT_EQ(kit::ReadFile(dir_ + "print"),
            "\r\n  <E><B> P l a n  </B></E>\r\n\r\n  <E><B> May 1994 </B></E>\r\n");
}

// Title block variants: printed width 12, LeftMargin 1, margin of 2 blanks,
// TopMargin 0, no extra lines, caption "May".
struct TitleCase {
  const char* name;
  const char* title;
  // The title is measured unspaced against this to choose between expanded and normal print, and
  // the caption follows that choice.
  int16_t titleChars;
  const char* titlePrint;
  const char* captionPlain;
  const char* captionPrint;
};

// Shows a case by its name in the test listing.
void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

// "A Year" would need 11 characters spaced and stays as it is in 10, but the blank after its "A"
// makes it count as spaced, so the caption is spaced. "Planner" fits in 8 unspaced and has no
// blank after its first letter, so "May" stays closed up. "Long title" exceeds 5, so both lines
// are centred over the 12 printed characters in normal bold.
const TitleCase kTitles[] = {
    {"FitsAndSpaced", "Plan", 10, " <E><B> P l a n  </B></E>", "     M a y    ",
     " <E><B>  M a y   </B></E>"},
    {"OneLetterFirstWordCountsAsSpaced", "A Year", 10, " <E><B>  A Year  </B></E>",
     "     M a y    ", " <E><B>  M a y   </B></E>"},
    {"FitsButNotSpaced", "Planner", 8, " <E><B>Planner </B></E>", "      May     ",
     " <E><B>  May   </B></E>"},
    {"EmptyTitleCountsAsSpaced", "", 10, " <E><B>          </B></E>", "     M a y    ",
     " <E><B>  M a y   </B></E>"},
    {"TooLongIsBoldInNormalWidth", "Long title", 5, "  <B> Long title </B>", "      May     ",
     "  <B>    May     </B>"},
};

class TitleTest : public WriterTest, public testing::WithParamInterface<TitleCase> {};

TEST_P(TitleTest, ExpandsWhenTheTitleFitsAndSpacesTheCaptionLikeTheTitle) {
  const TitleCase& c = GetParam();
  spec_.LeftMargin = 1;
  spec_.Title_a = c.title;
  spec_.TitleChars_i = c.titleChars;
  writer::WriteTitles(spec_, tables_.files, "  ", "May", 0, {.printChars = 12});
  std::vector<std::string> plain = Lines(Read("plain"));
  std::vector<std::string> print = Lines(kit::ReadFile(dir_ + "print"));
  // Title, blank line and caption; without a top margin the title comes first.
  ASSERT_EQ(plain.size(), 3u);
  ASSERT_EQ(print.size(), 3u);
  // LeftMargin 1 plus 12, one less than the title lines with their margin of 2.
  EXPECT_EQ(plain[1], std::string(13, ' '));
  EXPECT_EQ(print[1], "");
  EXPECT_EQ(print[0], c.titlePrint);
  EXPECT_EQ(plain[2], c.captionPlain);
  EXPECT_EQ(print[2], c.captionPrint);
}

// The case names become part of the test names, so they must be unique and hold letters, digits or
// underscores alone.
INSTANTIATE_TEST_SUITE_P(Cases, TitleTest, testing::ValuesIn(kTitles),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(WriterTest, ExtraLinesFollowTheCaption) {
  // Room for one character: "X" just fits, and the title, empty here, prints as a single blank.
  spec_.TitleChars_i = 1;
  writer::WriteTitles(spec_, tables_.files, "", "X", 3, {.printChars = 4, .topMargin = 2});
  std::string plain = Read("plain");
  // Two lines of top margin, title, blank, caption and three extra lines.
  EXPECT_EQ(Lines(plain).size(), 8u);
  // 18 characters are three lines of 4 blanks with CR LF.
  EXPECT_EQ(plain.substr(plain.size() - 18), "    \r\n    \r\n    \r\n");
  EXPECT_EQ(kit::ReadFile(dir_ + "print"), 
            "\r\n\r\n<E><B> </B></E>\r\n\r\n<E><B>X</B></E>\r\n\r\n\r\n\r\n");
}

// Routing by destination: what the direct destination receives.
struct RouteCase {
  const char* dest;
  const char* wanted;
};

void PrintTo(const RouteCase& c, std::ostream* os) { *os << '"' << c.dest << '"'; }

class RouteTest : public WriterTest, public testing::WithParamInterface<RouteCase> {};

TEST_P(RouteTest, SendsTheFormOfTheDestination) {
  // The outputs are already open here, so an empty "dest" comes from the destination and not from
  // a closed file. "p" and "PF" must therefore parse to neither Port nor File.
  spec_.Dest_r = specfields::ParseDest(GetParam().dest).exact;
  writer::WriteOutput(spec_, tables_.files, "one", "<B>one", true);
  // An empty print form still ends its line: a port gets a bare CR LF where a file gets "two".
  writer::WriteOutput(spec_, tables_.files, "two", "", true);
  EXPECT_EQ(Read("plain"), "one\r\ntwo\r\n");
  EXPECT_EQ(kit::ReadFile(dir_ + "print"), "<B>one\r\n\r\n");
  EXPECT_EQ(kit::ReadFile(dir_ + "dest"), GetParam().wanted);
}

INSTANTIATE_TEST_SUITE_P(Cases, RouteTest,
                         testing::Values(RouteCase{"S", ""}, RouteCase{"F", "one\r\ntwo\r\n"},
                                         RouteCase{"P", "<B>one\r\n\r\n"}, RouteCase{"p", ""},
                                         RouteCase{"PF", ""}),
                         [](const auto& test) {
                           // The index keeps names apart by more than letter case: P_2 and p_3.
                           return std::string(test.param.dest) + "_" +
                                  std::to_string(test.index);
                         });

// Print lines stay whole: their printer strings come on top of up to 255 characters of text.
TEST_F(WriterTest, PlainLinesAreCutAt255CharactersPrintLinesNot) {
  // 262 characters with the codes; a cut at 255 would drop the closing code and leave bold on.
  const std::string print = "<B>" + std::string(255, 'b') + "</B>";
  for (const char* dest : {"F", "P"}) {
    SCOPED_TRACE(dest);
    // Read closed the outputs in the round before, and the comparisons expect files without
    // earlier lines.
    Restart();
    spec_.Dest_r = specfields::ParseDest(dest).exact;
    writer::WriteOutput(spec_, tables_.files, std::string(300, 'a'), print, true);
    EXPECT_EQ(Read("plain"), std::string(255, 'a') + "\r\n");
    EXPECT_EQ(kit::ReadFile(dir_ + "print"), print + "\r\n");
    EXPECT_EQ(kit::ReadFile(dir_ + "dest"), *dest == 'F' ? std::string(255, 'a') + "\r\n" : print + "\r\n");
  }
}

// Title lines one character wider than a calendar line (margin 2, printed
// width 254): a trailing blank is cut and the block is written; a title or
// caption that fills the printed width would lose text and is refused
// before any line of the page.
TEST_F(WriterTest, TitleLinesLoseOnlyTrailingBlanksAtTheCut) {
  struct Case {
    const char* what;
    // Centred over 254, a text of 253 gets its one spare blank at the end. Behind the margin of 2
    // its last letter is at index 254, the last one kept; a text of 254 would reach index 255.
    std::string title, caption;
    int code;  // -1: written
  } cases[] = {
      {"title one shorter than the width", std::string(253, 'T'), "May", -1},
      {"caption one shorter than the width", "", std::string(253, 'C'), -1},
      {"title as wide as the width", std::string(254, 'T'), "May", failure::RangeCheck},
      {"caption as wide as the width", "Plan", std::string(254, 'C'), failure::RangeCheck},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    spec_.Title_a = c.title;
    spec_.TitleChars_i = 10;
    int code = kit::FailureOf([&] {
      writer::WriteTitles(spec_, tables_.files, "  ", c.caption, 0,
                          {.printChars = 254, .topMargin = 1});
    });
    EXPECT_EQ(code, c.code);
    std::vector<std::string> plain = Lines(Read("plain"));
    if (c.code != -1) {
      // Holds for the caption case too, where the title "Plan" alone would pass: both lines are
      // checked before the top margin is written.
      EXPECT_TRUE(plain.empty());
      continue;
    }
    ASSERT_EQ(plain.size(), 4u);
    for (const std::string& line : plain) EXPECT_LE(line.size(), 255u);
    EXPECT_EQ(plain[1].find_last_not_of(' '), c.title.empty() ? std::string::npos : 254u);
    // "May" is not spaced, as the title of 253 does not fit in 10. It gets 125 blanks before it
    // and, behind the margin of 2, ends at index 129.
    EXPECT_EQ(plain[3].find_last_not_of(' '), c.caption.size() == 253 ? 254u : 129u);
  }
}

}  // namespace
