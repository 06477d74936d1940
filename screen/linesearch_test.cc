/*
 * Checks linesearch::Find in two ways: against results worked out by hand, and against a slow
 * search that takes one line at a time from textloc::ReadLine. Both fixture helpers write the
 * content to the same path, open it afresh and give line start and position as one string, so one
 * comparison covers the whole outcome. The table of edge cases runs through both helpers, which
 * ties the slow search to the hand-made results; the block and random tests then use it as their
 * measure.
 */
#include "screen/linesearch.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/screen/kit.h"

namespace {

struct LineSearchTest : ::testing::Test {
  std::string path = kit::TempDir() + "cal.sc";

  // The search of `text` in `content` from byte `from`: "start:position"
  // of the line found, or "none".
  std::string Find(const std::string& content, const std::string& text, int64_t from = 0) {
    kit::WriteFile(path, content);
    textloc::TextFile f;
    textloc::Open(f, path);
    linesearch::Match m;
    bool found = linesearch::Find(f, from, text, m);
    // Find also gives false on a read failure, which would otherwise pass here as "none".
    EXPECT_EQ(f.IoResult, 0);
    textloc::Close(f);
    return found ? std::to_string(m.lineStart) + ":" + std::to_string(m.position) : "none";
  }

  // The same search line by line through ReadLine, letters a to z upper-cased.
  std::string LineByLine(const std::string& content, const std::string& text, int64_t from = 0) {
    // Only a to z change, whatever the locale; bytes from 80h up stay as they are.
    auto up = [](std::string s) {
      for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      return s;
    };
    kit::WriteFile(path, content);
    textloc::TextFile f;
    textloc::Open(f, path);
    textloc::TSeek(f, static_cast<int32_t>(from));
    std::string line, result = "none";
    while (!textloc::Eof(f)) {
      // Taken before ReadLine, which moves the position on to the next line.
      int32_t start = textloc::TFilePos(f);
      textloc::ReadLine(f, line);
      // The line is already cut to 255 characters, so a text that runs past the cut is not found.
      size_t p = up(line).find(up(text));
      if (p == std::string::npos) continue;
      result = std::to_string(start) + ":" + std::to_string(p + 1);
      // Leaves the loop rather than the function, so that the file is still closed.
      break;
    }
    textloc::Close(f);
    return result;
  }
};

TEST_F(LineSearchTest, RulesAtTheirEdges) {
  // Puts "abc" at 253 to 255, the last place that counts, and the d of "abcd" at 256. That line
  // takes 256 + 2 bytes, so the next starts at 258.
  const std::string x252(252, 'x');
  // "needle" stands at 250 to 255; one more dash in front pushes its last letter to 256.
  const std::string long400 = std::string(249, '-') + "needle" + std::string(145, '-');
  struct Case {
    const char* what;
    std::string content, text;
    int64_t from;
    std::string want;
  } cases[] = {
      {"ends at character 255", x252 + "abcd\r\n", "abc", 0, "0:253"},
      {"straddles character 255", x252 + "abcd\r\n", "abcd", 0, "none"},
      {"straddling, then the next line", x252 + "abcd\r\nabcd\r\n", "ABCD", 0, "258:1"},
      {"in a longer line, by 255", long400 + "\r\n", "needle", 0, "0:250"},
      {"in a longer line, past 255", "-" + long400 + "\r\n", "needle", 0, "none"},
      {"lower finds upper", "A MEETING with Bob\r\n", "meeting", 0, "0:3"},
      {"upper finds lower", "a meeting\r\n", "MEETING", 0, "0:3"},
      {"mixed case", "a MeEtInG\r\n", "mEeTiNg", 0, "0:3"},
      {"not a with umlaut for A with umlaut", "\x8E umlaut\r\n", "\x84", 0, "none"},
      {"A with umlaut itself", "x\x8E umlaut\r\n", "\x8E", 0, "0:2"},
      {"bytes 80h apart", "\xE1\r\n", "\xC1", 0, "none"},
      {"bracket is no brace", "{}\r\n", "[", 0, "none"},
      {"at and grave", "@\r\n", "`", 0, "none"},
      {"before the CR", "abc\r\n", "c", 0, "0:3"},
      {"the CR that ends a line", "abc\r\n", "c\r", 0, "none"},
      {"a CR before that one", "abc\r\r\n", "c\r", 0, "0:3"},
      {"a CR inside a line", "a\rb\r\n", "A\rB", 0, "0:1"},
      {"a CR that ends the file", "abc\r", "c\r", 0, "none"},
      {"a last line without its end", "one\r\nabc", "bc", 0, "5:2"},
      {"lines ended by LF alone", "one\ntwo\n", "two", 0, "4:1"},
      {"from a later line", "apple\r\npie apple\r\n", "apple", 7, "7:5"},
      {"nothing before the start", "apple\r\npie\r\n", "apple", 7, "none"},
      {"a line feed in the text", "a\nb\n", "a\nb", 0, "none"},
      {"longer than a line can be", std::string(300, 'y') + "\r\n", std::string(256, 'y'), 0,
       "none"},
      {"an empty file", "", "a", 0, "none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Find(c.content, c.text, c.from), c.want) << c.what;
    EXPECT_EQ(LineByLine(c.content, c.text, c.from), c.want) << c.what;
  }
}

// Matches near the ends of the blocks the search reads, and in lines far
// longer than a block.
TEST_F(LineSearchTest, AcrossReadBlocks) {
  std::string lines;
  // Each line takes 133 bytes, so 133 * 3000 is the start of a line, as Find requires, and "zebra"
  // after all 6000 starts at 798000.
  for (int i = 0; i < 6000; ++i) lines += std::string(131, '.') + "\r\n";
  const std::string huge(600000, '-');
  struct Case {
    std::string content;
    int64_t from;
  } cases[] = {
      {huge + "\r\nzebra\r\n", 0},
      {"zebra" + huge + "\r\n", 0},
      {huge.substr(0, 270000) + "zebra" + huge + "\r\nzebra\r\n", 0},
      {lines + "zebra", 133 * 3000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Find(c.content, "ZEBRA", c.from), LineByLine(c.content, "ZEBRA", c.from));
  // The text at every offset around the first block's end.
  for (size_t at = 262144 - 300; at < 262144 + 10; at += 3) {
    std::string content = lines;
    // The five bytes may overwrite a CR LF and join two lines: at 262006 the line from 261877 runs
    // on and holds the text at position 130.
    content.replace(at, 5, "zebra");
    EXPECT_EQ(Find(content, "ZEBRA"), LineByLine(content, "ZEBRA")) << at;
  }
}

// Small random files of few different bytes, long lines and CRs among
// them, searched both ways.
TEST_F(LineSearchTest, AgreesWithLineByLine) {
  // '{' and '[' differ by 32 just as 'a' and 'A' do, so a case rule that reaches beyond the
  // letters shows up.
  const std::string bytes = "aAbB\r\n\x84\x8E{[";
  std::mt19937 rng(20);
  // Gives 0 to n - 1; n must not be 0, which is why the loop over k below is skipped for empty
  // content.
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  for (int round = 0; round < 300; ++round) {
    std::string content;
    for (size_t lines = 1 + pick(8); lines > 0; --lines) {
      // Either 0 to 19 characters or 240 to 269, on both sides of the cut at 255.
      content += std::string(pick(2) ? pick(20) : 240 + pick(30), 'b');
      for (size_t k = content.empty() ? 0 : pick(6); k > 0; --k)
        content[pick(content.size())] = bytes[pick(bytes.size())];
      content += pick(4) ? "\r\n" : "\n";
    }
    std::string text;
    for (size_t k = 1 + pick(3); k > 0; --k) text += bytes[pick(bytes.size())];
    // No line holds a line feed; the table above has a case for that.
    if (text.find('\n') != std::string::npos) continue;
    ASSERT_EQ(Find(content, text), LineByLine(content, text)) << round;
  }
}

}  // namespace
