/*
 * Tests the buffered reader on real files: what it reads is compared with the lines written, and
 * positions from TFilePos are given back to TSeek to see that the same line returns. The fixture
 * opens one file of several buffers for the tests of reading and seeking, which also watch Seeks
 * and BufEnd to tell a move inside the buffer from a system seek. The remaining tests use a
 * TextFile of their own, as they need other contents, or a file that is not open.
 */
#include "screen/textloc.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/screen/kit.h"

namespace {

// A file of numbered lines, long enough to span several buffers.
struct TextLocTest : ::testing::Test {
  std::string path;
  std::vector<std::string> lines;
  textloc::TextFile f;

  void SetUp() override {
    path = kit::TempDir() + "lines.txt";
    std::string content;
    for (int i = 0; i < 10000; ++i) {
      // The 0 to 19 dots vary the line length, so a wrong offset does not land on another line's
      // start by regular spacing. The file comes to 203890 bytes, just over three buffers.
      lines.push_back("line " + std::to_string(i) + std::string(i % 20, '.'));
      content += lines.back() + "\r\n";
    }
    kit::WriteFile(path, content);
    textloc::Open(f, path);
    ASSERT_EQ(f.IoResult, 0);
  }
  void TearDown() override { textloc::Close(f); }

  std::string Next() {
    std::string s;
    textloc::ReadLine(f, s);
    return s;
  }
};

TEST_F(TextLocTest, ReadsAllLinesThenEof) {
  for (const std::string& want : lines) {
    ASSERT_FALSE(textloc::Eof(f));
    EXPECT_EQ(Next(), want);
  }
  EXPECT_TRUE(textloc::Eof(f));
  // Reading at the end gives an empty line and is no error.
  EXPECT_EQ(Next(), "");
  EXPECT_EQ(f.IoResult, 0);
}

TEST_F(TextLocTest, SeekInsideBufferMovesOnlyTheBufferPosition) {
  Next();
  int32_t pos = textloc::TFilePos(f);
  std::string second = Next();
  Next();
  // Everything so far lies in the first buffer, so going back to byte 8, the start of the second
  // line, must leave this count alone.
  long seeks = f.Seeks;
  textloc::TSeek(f, pos);
  EXPECT_EQ(f.Seeks, seeks);
  EXPECT_EQ(textloc::TFilePos(f), pos);
  EXPECT_EQ(Next(), second);
}

TEST_F(TextLocTest, SeekOutsideBufferSeeksOnceAndRefills) {
  std::vector<int32_t> offsets;
  for (size_t i = 0; i < lines.size(); ++i) {
    offsets.push_back(textloc::TFilePos(f));
    Next();
  }
  ASSERT_GT(offsets.back(), textloc::BufSize * 2);
  // The order matters: each line lies outside the buffer that the read before it left, so every
  // step needs a system seek.
  for (size_t i : {size_t{3}, size_t{9999}, size_t{0}, size_t{5000}}) {
    long seeks = f.Seeks;
    textloc::TSeek(f, offsets[i]);
    EXPECT_EQ(f.Seeks, seeks + 1) << i;
    // TSeek only empties the buffer; the next read fills it.
    EXPECT_EQ(f.BufEnd, 0);
    EXPECT_EQ(textloc::TFilePos(f), offsets[i]);
    EXPECT_EQ(Next(), lines[i]);
  }
  EXPECT_EQ(f.IoResult, 0);
}

TEST_F(TextLocTest, FailedSeekOnlySetsIoResult) {
  std::string first = Next();
  int32_t pos = textloc::TFilePos(f);
  // The offset lies before the buffer, so it goes to lseek, which refuses it. TSeek then returns
  // before it touches the buffer or FileOff, and reading goes on at the second line.
  textloc::TSeek(f, -5);
  EXPECT_NE(f.IoResult, 0);
  EXPECT_EQ(textloc::TFilePos(f), pos);
  EXPECT_EQ(Next(), lines[1]);
}

// Only a regular file opens, and nothing waits on a FIFO without a writer.
TEST(TextLoc, OpensOnlyARegularFile) {
  std::string dir = kit::TempDir();
  ASSERT_EQ(mkfifo((dir + "fifo").c_str(), 0644), 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%ssock", dir.c_str());
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  // bind makes the socket's file, which stays after close. Opening it fails with ENXIO, which
  // OpenRegular turns into ESPIPE.
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  close(sock);
  kit::WriteFile(dir + "file", "a\r\n");
  struct Case {
    std::string name;
    int result;
  } cases[] = {{dir + "file", 0}, {dir, EISDIR}, {dir + "fifo", ESPIPE}, {"/dev/null", ESPIPE},
               {dir + "sock", ESPIPE}, {dir + "none", ENOENT}};
  for (const Case& c : cases) {
    // A new TextFile for each case, as Open does not clear the IoResult of an earlier failure.
    textloc::TextFile f;
    textloc::Open(f, c.name);
    EXPECT_EQ(f.IoResult, c.result) << c.name;
    EXPECT_EQ(f.Fd >= 0, c.result == 0) << c.name;
    if (f.Fd >= 0) textloc::Close(f);
  }
}

TEST(TextLoc, NotOpenForInputGives104) {
  textloc::TextFile f;
  std::string s;
  textloc::ReadLine(f, s);
  EXPECT_EQ(f.IoResult, textloc::NotOpenForInput);
  // Reset by hand, or the 104 from the call before would hide a call that sets nothing.
  f.IoResult = 0;
  textloc::TSeek(f, 0);
  EXPECT_EQ(f.IoResult, textloc::NotOpenForInput);
  f.IoResult = 0;
  textloc::TFilePos(f);
  EXPECT_EQ(f.IoResult, textloc::NotOpenForInput);
  textloc::Open(f, "/nonexistent/dir/file");
  EXPECT_NE(f.IoResult, 0);
  // A file that is not open counts as ended, so a loop on Eof stops.
  EXPECT_TRUE(textloc::Eof(f));
}

TEST(TextLoc, LineEndsAndLongLines) {
  std::string path = kit::TempDir() + "t.txt";
  // With 255 characters the CR is the 256th byte, which ReadLine keeps just long enough to drop
  // it. The b and c halves show where the longer line is cut.
  std::string l255(255, 'a'), l300 = std::string(255, 'b') + std::string(45, 'c');
  kit::WriteFile(path, "lf\ncrlf\r\n\r\n" + l255 + "\r\n" + l300 + "\r\n" +
                                std::string(254, 'd') + "\r\nlast");
  textloc::TextFile f;
  textloc::Open(f, path);
  std::vector<std::string> got;
  // The last Eof empties the buffer, so the return to 0 below takes a system seek although the
  // file fits in one buffer.
  while (!textloc::Eof(f)) {
    std::string s;
    textloc::ReadLine(f, s);
    got.push_back(s);
  }
  std::vector<std::string> want = {"lf", "crlf", "", l255, std::string(255, 'b'),
                                   std::string(254, 'd'), "last"};
  EXPECT_EQ(got, want);
  // Skipping gives the lengths that reading gives.
  textloc::TSeek(f, 0);
  std::vector<size_t> skipped, read;
  while (!textloc::Eof(f)) skipped.push_back(static_cast<size_t>(textloc::SkipLine(f)));
  for (const std::string& s : want) read.push_back(s.size());
  EXPECT_EQ(skipped, read);
  textloc::Close(f);
}

// A CR as the last byte of a buffer, its LF the first of the next.
TEST(TextLoc, SkipLineWithCrAtBufferEnd) {
  std::string path = kit::TempDir() + "t.txt";
  // The first line takes 65533 bytes, so b, c and the CR fill the buffer and the LF opens the
  // next. SkipLine then finds no bytes before the LF and must remember the CR: 3 - 1 = 2.
  kit::WriteFile(path, std::string(textloc::BufSize - 5, 'a') + "\r\nbc\r\nd");
  textloc::TextFile f;
  textloc::Open(f, path);
  EXPECT_EQ(textloc::SkipLine(f), 255);
  EXPECT_EQ(textloc::SkipLine(f), 2);
  EXPECT_EQ(textloc::SkipLine(f), 1);
  EXPECT_TRUE(textloc::Eof(f));
  textloc::Close(f);
}

}  // namespace
