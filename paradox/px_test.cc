// The table layer against real tables made with kvtable.
#include "paradox/px.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "paradox/px_internal.h"
#include "paradox/pxlib.h"
#include "tests/paradox/kit.h"

using namespace paradox;

namespace {

const char* const AllTypes =
    "Date:D,Text:A10,Count:S,Amount:$,Value:N\n"
    "2024-02-29,Hello,12,1.5,-3.25\n"
    ",,,,\n"
    "0100-01-01,\xE2\x88\x9A\xE2\x94\x80,-32767,0,1e300\n";

// A fresh engine and a temporary directory for each test.
class PxTest : public testing::Test {
 protected:
  void SetUp() override {
    PXExit();
    ASSERT_EQ(PXInit(), PXSUCCESS);
    dir = kit::TempDir();
  }
  void TearDown() override { PXExit(); }

  // Opens table `name` of the test directory, failing the test otherwise.
  TableHandle Open(const std::string& name) {
    TableHandle t = 0;
    EXPECT_EQ(PXTblOpen(dir + name, t, 0, false), PXSUCCESS);
    return t;
  }

  std::string dir;
};

// Patches `bytes` into file `path` at `offset`.
void Patch(const std::string& path, long offset, const std::string& bytes) {
  std::string data = kit::ReadFile(path);
  ASSERT_LE(offset + bytes.size(), data.size());
  data.replace(offset, bytes.size(), bytes);
  kit::WriteFile(path, data);
}

// A CSV with `n` one-text-field records "r0", "r1", ...
std::string Numbered(int n) {
  std::string csv = "Text:A40\n";
  for (int i = 0; i < n; i++) csv += "r" + std::to_string(i) + "\n";
  return csv;
}

TEST_F(PxTest, ReadsEveryTypeAndBlanks) {
  kit::MakeTable(dir + "data", AllTypes);
  TableHandle t = Open("data");
  int32_t n = 0;
  ASSERT_EQ(PXTblNRecs(t, n), PXSUCCESS);
  EXPECT_EQ(n, 3);
  int nf = 0;
  ASSERT_EQ(PXRecNFlds(t, nf), PXSUCCESS);
  EXPECT_EQ(nf, 5);
  FieldHandle text, count;
  EXPECT_EQ(PXFldHandle(t, "TEXT", text), PXSUCCESS);
  EXPECT_EQ(text, 2);
  EXPECT_EQ(PXFldHandle(t, "count", count), PXSUCCESS);
  std::string s;
  EXPECT_EQ(PXFldType(t, 2, s), PXSUCCESS);
  EXPECT_EQ(s, "A10");
  EXPECT_EQ(PXFldType(t, 4, s), PXSUCCESS);
  EXPECT_EQ(s, "$");
  EXPECT_EQ(PXFldName(t, 5, s), PXSUCCESS);
  EXPECT_EQ(s, "Value");

  RecordHandle r;
  ASSERT_EQ(PXRecBufOpen(t, r), PXSUCCESS);
  ASSERT_EQ(PXRecFirst(t), PXSUCCESS);
  ASSERT_EQ(PXRecGet(t, r), PXSUCCESS);
  TDate d;
  int16_t m, day, y, sh;
  double v;
  EXPECT_EQ(PXGetDate(r, 1, d), PXSUCCESS);
  EXPECT_EQ(PXDateDecode(d, m, day, y), PXSUCCESS);
  EXPECT_EQ(std::vector<int>({m, day, y}), std::vector<int>({2, 29, 2024}));
  EXPECT_EQ(PXGetAlpha(r, 2, s), PXSUCCESS);
  EXPECT_EQ(s, "Hello");
  EXPECT_EQ(PXGetShort(r, 3, sh), PXSUCCESS);
  EXPECT_EQ(sh, 12);
  EXPECT_EQ(PXGetDoub(r, 4, v), PXSUCCESS);
  EXPECT_EQ(v, 1.5);
  EXPECT_EQ(PXGetDoub(r, 5, v), PXSUCCESS);
  EXPECT_EQ(v, -3.25);

  ASSERT_EQ(PXRecNext(t), PXSUCCESS);
  ASSERT_EQ(PXRecGet(t, r), PXSUCCESS);
  EXPECT_EQ(PXGetDate(r, 1, d), PXSUCCESS);
  EXPECT_TRUE(IsBlankDate(d));
  EXPECT_EQ(PXGetAlpha(r, 2, s), PXSUCCESS);
  EXPECT_EQ(s, "");
  EXPECT_EQ(PXGetShort(r, 3, sh), PXSUCCESS);
  EXPECT_TRUE(IsBlankShort(sh));
  EXPECT_EQ(PXGetDoub(r, 4, v), PXSUCCESS);
  EXPECT_TRUE(IsBlankDouble(v));

  ASSERT_EQ(PXRecNext(t), PXSUCCESS);
  ASSERT_EQ(PXRecGet(t, r), PXSUCCESS);
  EXPECT_EQ(PXGetAlpha(r, 2, s), PXSUCCESS);
  EXPECT_EQ(s, "\xFB\xC4");  // raw code page 437
  EXPECT_EQ(PXGetShort(r, 3, sh), PXSUCCESS);
  EXPECT_EQ(sh, -32767);
  EXPECT_EQ(PXGetDoub(r, 4, v), PXSUCCESS);
  EXPECT_EQ(v, 0.0);
  EXPECT_FALSE(IsBlankDouble(v));
  EXPECT_EQ(PXGetDate(r, 1, d), PXSUCCESS);
  EXPECT_EQ(PXDateDecode(d, m, day, y), PXSUCCESS);
  EXPECT_EQ(std::vector<int>({m, day, y}), std::vector<int>({1, 1, 100}));
  EXPECT_EQ(PXRecNext(t), PXERR_ENDOFTABLE);
  ASSERT_EQ(PXRecLast(t), PXSUCCESS);
  ASSERT_EQ(PXRecGet(t, r), PXSUCCESS);
  EXPECT_EQ(PXGetShort(r, 3, sh), PXSUCCESS);
  EXPECT_EQ(sh, -32767);
}

TEST_F(PxTest, FindsTableFileInAnyCase) {
  kit::MakeTable(dir + "upper", "Name:A5\nx\n");
  ASSERT_EQ(rename((dir + "upper.db").c_str(), (dir + "LANGUAGE.DB").c_str()), 0);
  TableHandle t;
  EXPECT_EQ(PXTblOpen(dir + "language", t, 0, false), PXSUCCESS);
  EXPECT_EQ(PXTblOpen(dir + "Language", t, 0, false), PXSUCCESS);
  EXPECT_EQ(PXTblOpen(dir + "languag", t, 0, false), PXERR_TABLENOTFOUND);
  EXPECT_EQ(PXTblOpen(dir + "nodir/language", t, 0, false), PXERR_TABLENOTFOUND);
}

TEST_F(PxTest, ResultCodes) {
  kit::MakeTable(dir + "data", AllTypes);
  kit::MakeTable(dir + "empty", "Text:A5\n");
  TableHandle t = Open("data"), e = Open("empty");
  FieldHandle f;
  EXPECT_EQ(PXFldHandle(t, "Nope", f), PXERR_INVALIDFLDNAME);
  std::string s;
  EXPECT_EQ(PXFldType(t, 0, s), PXERR_INVALIDFLDHANDLE);
  EXPECT_EQ(PXFldType(t, 6, s), PXERR_INVALIDFLDHANDLE);
  EXPECT_EQ(PXRecFirst(e), PXERR_TABLEEMPTY);
  EXPECT_EQ(PXRecLast(e), PXERR_TABLEEMPTY);
  EXPECT_EQ(PXRecNext(e), PXERR_ENDOFTABLE);
  EXPECT_EQ(PXRecFirst(99), PXERR_INVALIDTBLHANDLE);
  EXPECT_EQ(PXInit(), PXERR_ALREADYINIT);

  RecordHandle r, re;
  ASSERT_EQ(PXRecBufOpen(t, r), PXSUCCESS);
  ASSERT_EQ(PXRecBufOpen(e, re), PXSUCCESS);
  EXPECT_EQ(PXRecGet(e, re), PXERR_TABLEEMPTY);
  EXPECT_EQ(PXRecGet(t, re), PXERR_INVALIDRECHANDLE);
  ASSERT_EQ(PXRecGet(t, r), PXSUCCESS);
  int16_t sh;
  double v;
  TDate d;
  // Field 1 D, 2 A10, 3 S, 4 $, 5 N.
  EXPECT_EQ(PXGetShort(r, 2, sh), PXERR_TYPEMISMATCH);
  EXPECT_EQ(PXGetShort(r, 5, sh), PXERR_TYPEMISMATCH);
  EXPECT_EQ(PXGetDoub(r, 3, v), PXERR_TYPEMISMATCH);
  EXPECT_EQ(PXGetDoub(r, 1, v), PXERR_TYPEMISMATCH);
  EXPECT_EQ(PXGetDoub(r, 4, v), PXSUCCESS);
  EXPECT_EQ(PXGetDate(r, 5, d), PXERR_TYPEMISMATCH);
  EXPECT_EQ(PXGetAlpha(r, 1, s), PXERR_TYPEMISMATCH);
  EXPECT_EQ(PXPutAlpha(r, 3, "x"), PXERR_TYPEMISMATCH);
  EXPECT_EQ(PXPutDate(r, 2, 1), PXERR_TYPEMISMATCH);
  EXPECT_EQ(PXGetAlpha(r, 0, s), PXERR_INVALIDFLDHANDLE);
  EXPECT_EQ(PXGetShort(r, 6, sh), PXERR_INVALIDFLDHANDLE);
  EXPECT_EQ(PXPutAlpha(r, 2, "12345678901"), PXERR_OUTOFRANGE);
  EXPECT_EQ(PXPutAlpha(r, 2, "1234567890"), PXSUCCESS);
  EXPECT_EQ(PXGetShort(77, 3, sh), PXERR_INVALIDRECHANDLE);
  EXPECT_EQ(PXTblOpen(dir + "missing", t, 0, false), PXERR_TABLENOTFOUND);
}

TEST_F(PxTest, HandleLimitsAndRelease) {
  kit::MakeTable(dir + "data", "Text:A5\nx\n");
  std::vector<TableHandle> tables;
  for (int i = 0; i < 16; i++) tables.push_back(Open("data"));
  TableHandle t;
  EXPECT_EQ(PXTblOpen(dir + "data", t, 0, false), PXERR_NOMORETBLS);
  std::vector<RecordHandle> bufs(64);
  for (auto& b : bufs) ASSERT_EQ(PXRecBufOpen(tables[0], b), PXSUCCESS);
  RecordHandle r;
  EXPECT_EQ(PXRecBufOpen(tables[1], r), PXERR_NOMORERECHDLS);
  ASSERT_EQ(PXTblClose(tables[0]), PXSUCCESS);
  EXPECT_EQ(PXRecBufEmpty(bufs[0]), PXERR_INVALIDRECHANDLE);
  EXPECT_EQ(PXTblClose(tables[0]), PXERR_INVALIDTBLHANDLE);
  EXPECT_EQ(PXRecBufOpen(tables[1], r), PXSUCCESS);
  EXPECT_EQ(PXTblOpen(dir + "data", t, 0, false), PXSUCCESS);
  EXPECT_EQ(PXExit(), PXSUCCESS);
  int32_t n;
  EXPECT_EQ(PXTblNRecs(t, n), PXERR_INVALIDTBLHANDLE);
}

TEST(PxDate, RoundTripsEveryDayAndAgreesWithPxlib) {
  TDate first, last;
  ASSERT_EQ(PXDateEncode(1, 1, 1, first), PXSUCCESS);
  EXPECT_EQ(first, 1);
  ASSERT_EQ(PXDateEncode(1, 1, 2000, first), PXSUCCESS);
  EXPECT_EQ(first, 730120);  // the proleptic Gregorian ordinal
  ASSERT_EQ(PXDateEncode(1, 1, 100, first), PXSUCCESS);
  ASSERT_EQ(PXDateEncode(12, 31, 9999, last), PXSUCCESS);
  TDate expect = first;
  for (int y = 100; y <= 9999; y++) {
    for (int m = 1; m <= 12; m++) {
      for (int d = 1; d <= 31; d++) {
        TDate date;
        if (PXDateEncode(m, d, y, date) != PXSUCCESS) continue;
        ASSERT_EQ(date, expect) << y << "-" << m << "-" << d;
        ASSERT_EQ(date, PX_GregorianToSdn(y, m, d) - 1721425) << y << "-" << m << "-" << d;
        int16_t mm, dd, yy;
        ASSERT_EQ(PXDateDecode(date, mm, dd, yy), PXSUCCESS);
        ASSERT_TRUE(mm == m && dd == d && yy == y) << date;
        expect++;
      }
    }
  }
  EXPECT_EQ(expect, last + 1);
}

TEST(PxDate, InvalidDates) {
  TDate d;
  struct { int m, d, y; } bad[] = {{2, 29, 1900}, {2, 30, 2000}, {13, 1, 2000}, {0, 1, 2000},
                                   {4, 31, 2000}, {1, 0, 2000}, {1, 1, 0}, {1, 1, 10000}};
  for (auto& b : bad) EXPECT_EQ(PXDateEncode(b.m, b.d, b.y, d), PXERR_INVALIDDATE) << b.y;
  EXPECT_EQ(PXDateEncode(2, 29, 2000, d), PXSUCCESS);
  int16_t m, day, y;
  EXPECT_EQ(PXDateDecode(0, m, day, y), PXERR_INVALIDDATE);
  EXPECT_EQ(PXDateDecode(INT32_MIN, m, day, y), PXERR_INVALIDDATE);
  EXPECT_EQ(PXDateDecode(3652060, m, day, y), PXERR_INVALIDDATE);
}

TEST(PxBlank, Markers) {
  EXPECT_TRUE(IsBlankShort(-32768));
  EXPECT_FALSE(IsBlankShort(0));
  EXPECT_TRUE(IsBlankDate(INT32_MIN));
  EXPECT_FALSE(IsBlankDate(0));
  EXPECT_TRUE(IsBlankDouble(BlankDouble()));
  EXPECT_FALSE(IsBlankDouble(0.0));
  EXPECT_FALSE(IsBlankDouble(std::nan("")));
  EXPECT_EQ(PXErrMsg(120), "Table was not found");
}

// The layer's number codecs give pxlib's bytes and values: every short and
// logical, and longs and doubles of edge and random bit patterns.
TEST(PxCodec, AgreesWithPxlib) {
  using namespace detail;
  pxdoc_t* doc = PX_new();
  unsigned char mine[8], theirs[8];
  for (unsigned i = 0; i < 65536; i++) {
    unsigned char b[2] = {static_cast<unsigned char>(i >> 8), static_cast<unsigned char>(i)};
    int16_t v = 0;
    short pv = 0;
    const bool filled = DecodeShort(b, v);
    ASSERT_EQ(filled, PX_get_data_short(doc, reinterpret_cast<char*>(b), 2, &pv) == 1) << i;
    if (filled) {
      ASSERT_EQ(v, pv) << i;
    }
    const auto value = static_cast<int16_t>(i);
    EncodeShort(mine, value, false);
    PX_put_data_short(doc, reinterpret_cast<char*>(theirs), 2, value);
    ASSERT_EQ(std::memcmp(mine, theirs, 2), 0) << value;
  }
  for (unsigned i = 0; i < 256; i++) {
    char b = static_cast<char>(i), pv = 0;
    int16_t v = 0;
    const bool filled = DecodeLogical(static_cast<unsigned char>(b), v);
    ASSERT_EQ(filled, PX_get_data_byte(doc, &b, 1, &pv) == 1) << i;
    if (filled) {
      ASSERT_EQ(v, pv != 0) << i;
    }
  }
  for (bool value : {false, true}) {
    char pb = 0;
    PX_put_data_byte(doc, &pb, 1, char(value));
    EXPECT_EQ(EncodeLogical(value, false), static_cast<unsigned char>(pb));
  }
  // Patterns: every byte 0x00, 0x01, 0x7F, 0x80 or 0xFF in the first two
  // and last places, then random ones.
  std::vector<uint64_t> patterns;
  const uint64_t edge[] = {0x00, 0x01, 0x7F, 0x80, 0xFF};
  for (uint64_t a : edge)
    for (uint64_t b : edge)
      for (uint64_t c : edge) patterns.push_back(a << 56 | b << 48 | c);
  uint64_t x = 88172645463325252u;
  for (int i = 0; i < 200000; i++) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    patterns.push_back(x);
  }
  for (uint64_t bits : patterns) {
    unsigned char b[8];
    PutBE(b, bits);
    long pl = 0;
    double d = 0, pd = 0;
    ASSERT_EQ(PX_get_data_long(doc, reinterpret_cast<char*>(b), 4, &pl), 1);
    ASSERT_EQ(DecodeLong(b), int32_t(pl)) << bits;
    const bool filled = DecodeDouble(b, d);
    ASSERT_EQ(filled, PX_get_data_double(doc, reinterpret_cast<char*>(b), 8, &pd) == 1) << bits;
    if (filled) {
      ASSERT_EQ(std::memcmp(&d, &pd, 8), 0) << bits;
    }
    const auto l = static_cast<int32_t>(bits >> 32);
    EncodeLong(mine, l, false);
    PX_put_data_long(doc, reinterpret_cast<char*>(theirs), 4, l);
    ASSERT_EQ(std::memcmp(mine, theirs, 4), 0) << l;
    std::memcpy(&d, &bits, 8);
    EncodeDouble(mine, d, false);
    PX_put_data_double(doc, reinterpret_cast<char*>(theirs), 8, d);
    ASSERT_EQ(std::memcmp(mine, theirs, 8), 0) << bits;
  }
  for (double d : {0.0, -0.0, 1.0, -1.0, std::nan(""), -std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    EncodeDouble(mine, d, false);
    PX_put_data_double(doc, reinterpret_cast<char*>(theirs), 8, d);
    EXPECT_EQ(std::memcmp(mine, theirs, 8), 0) << d;
  }
  PX_delete(doc);
}

// Appends `n` records "a<i>" with a count and date (blank every third).
void AppendRecords(TableHandle t, int n) {
  RecordHandle r;
  ASSERT_EQ(PXRecBufOpen(t, r), PXSUCCESS);
  for (int i = 0; i < n; i++) {
    ASSERT_EQ(PXRecBufEmpty(r), PXSUCCESS);
    ASSERT_EQ(PXPutAlpha(r, 1, "a" + std::to_string(i)), PXSUCCESS);
    ASSERT_EQ(PXPutShort(r, 2, i % 3 == 0 ? int16_t(-32768) : int16_t(i)), PXSUCCESS);
    ASSERT_EQ(PXPutDate(r, 3, i % 3 == 0 ? INT32_MIN : 730000 + i), PXSUCCESS);
    ASSERT_EQ(PXPutDoub(r, 4, i % 3 == 0 ? BlankDouble() : i / 4.0), PXSUCCESS);
    ASSERT_EQ(PXRecAppend(t, r), PXSUCCESS);
  }
}

// A process that ends without closing its tables (the failure path ends
// through exit) still leaves every appended record in the file.
TEST_F(PxTest, AppendsSurviveAnExitWithTheTableOpen) {
  kit::MakeTable(dir + "over", "Text:A40,No:S,Day:D,Val:N\n");
  pid_t child = fork();
  if (child == 0) {
    TableHandle t = 0;
    if (PXTblOpen(dir + "over", t, 0, false) != PXSUCCESS) _exit(2);
    AppendRecords(t, 123);
    std::exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  TableHandle t = Open("over");
  int32_t n = 0;
  ASSERT_EQ(PXTblNRecs(t, n), PXSUCCESS);
  EXPECT_EQ(n, 123);
  EXPECT_NE(kit::DumpTable(dir + "over").find("\na122,122,"), std::string::npos);
}

TEST_F(PxTest, AppendIsReadBackHereByPxlibAndByAFreshProcess) {
  kit::MakeTable(dir + "over", "Text:A40,No:S,Day:D,Val:N\nfirst,1,2000-01-01,0.5\n");
  TableHandle t = Open("OVER");
  AppendRecords(t, 200);  // several blocks
  int32_t n;
  ASSERT_EQ(PXTblNRecs(t, n), PXSUCCESS);
  EXPECT_EQ(n, 201);

  // Once closed, pxlib and a fresh process read the appended records.
  ASSERT_EQ(PXTblClose(t), PXSUCCESS);
  pxdoc_t* doc = PX_new();
  ASSERT_EQ(PX_open_file(doc, (dir + "over.db").c_str()), 0);
  EXPECT_EQ(PX_get_num_records(doc), 201);
  std::vector<char> rec(PX_get_recordsize(doc));
  for (int i = 0; i < 201; i += 50) {
    ASSERT_NE(PX_get_record(doc, i, rec.data()), nullptr) << i;
    std::string text(rec.data());
    EXPECT_EQ(text, i == 0 ? "first" : "a" + std::to_string(i - 1));
  }
  PX_delete(doc);

  std::string dump = kit::DumpTable(dir + "over");
  EXPECT_EQ(dump.find("Text:A40,No:S,Day:D,Val:N\nfirst,1,2000-01-01,0.5\na0,,,\na1,1,"), 0u);
  EXPECT_NE(dump.find("\na199,199,"), std::string::npos);

  t = Open("OVER");
  RecordHandle r;
  ASSERT_EQ(PXRecBufOpen(t, r), PXSUCCESS);
  ASSERT_EQ(PXRecLast(t), PXSUCCESS);
  ASSERT_EQ(PXRecGet(t, r), PXSUCCESS);
  std::string s;
  EXPECT_EQ(PXGetAlpha(r, 1, s), PXSUCCESS);
  EXPECT_EQ(s, "a199");
  double v;
  EXPECT_EQ(PXGetDoub(r, 4, v), PXSUCCESS);
  EXPECT_EQ(v, 199 / 4.0);
}

// An update rewrites the current record alone: read back at once by the
// same handle, kept when records are appended to its block after it, and
// the header and every other byte of the file as they were.
TEST_F(PxTest, UpdateRewritesTheCurrentRecordOnly) {
  kit::MakeTable(dir + "over", Numbered(60));  // 51 records a block: two blocks
  const std::string before = kit::ReadFile(dir + "over.db");
  TableHandle t = Open("over");
  RecordHandle r;
  ASSERT_EQ(PXRecBufOpen(t, r), PXSUCCESS);
  ASSERT_EQ(PXRecUpdate(t, r), PXSUCCESS);  // the first record, with a blank buffer
  ASSERT_EQ(PXRecLast(t), PXSUCCESS);
  ASSERT_EQ(PXRecGet(t, r), PXSUCCESS);
  ASSERT_EQ(PXPutAlpha(r, 1, "changed"), PXSUCCESS);
  ASSERT_EQ(PXRecUpdate(t, r), PXSUCCESS);
  std::string text;
  ASSERT_EQ(PXRecGet(t, r), PXSUCCESS);
  ASSERT_EQ(PXGetAlpha(r, 1, text), PXSUCCESS);
  EXPECT_EQ(text, "changed");
  ASSERT_EQ(PXTblClose(t), PXSUCCESS);
  // The file as it was but for the two records' text: the first blank, the
  // last (the ninth of the second block) the new text.
  const size_t header = size_t(uint8_t(before[2]) | uint8_t(before[3]) << 8), block = 2048;
  std::string expected = before;
  expected.replace(header + 6, 40, std::string(40, '\0'));
  expected.replace(header + block + 6 + 8 * 40, 40, "changed" + std::string(33, '\0'));
  EXPECT_EQ(kit::ReadFile(dir + "over.db"), expected);

  // Appends after an update of the last block's record keep the update.
  t = Open("over");
  ASSERT_EQ(PXRecBufOpen(t, r), PXSUCCESS);
  ASSERT_EQ(PXPutAlpha(r, 1, "added"), PXSUCCESS);
  ASSERT_EQ(PXRecAppend(t, r), PXSUCCESS);
  ASSERT_EQ(PXPutAlpha(r, 1, "updated"), PXSUCCESS);
  ASSERT_EQ(PXRecUpdate(t, r), PXSUCCESS);
  ASSERT_EQ(PXPutAlpha(r, 1, "added after"), PXSUCCESS);
  ASSERT_EQ(PXRecAppend(t, r), PXSUCCESS);
  ASSERT_EQ(PXTblClose(t), PXSUCCESS);
  std::string dump = kit::DumpTable(dir + "over");
  EXPECT_EQ(dump.find("Text:A40\n\"\"\nr1\n"), 0u) << dump;
  EXPECT_NE(dump.find("\nr58\nchanged\nupdated\nadded after\n"), std::string::npos) << dump;

  // A write-protected table and an empty one are refused.
  Patch(dir + "over.db", 0x38, "\x01");
  t = Open("over");
  ASSERT_EQ(PXRecBufOpen(t, r), PXSUCCESS);
  EXPECT_EQ(PXRecUpdate(t, r), PXERR_TABLEWRITEPRO);
  PXTblClose(t);
  kit::MakeTable(dir + "empty", "Text:A40\n");
  t = Open("empty");
  ASSERT_EQ(PXRecBufOpen(t, r), PXSUCCESS);
  EXPECT_EQ(PXRecUpdate(t, r), PXERR_TABLEEMPTY);
}

TEST_F(PxTest, AppendToEmptyTableAndCreate) {
  ASSERT_EQ(PXTblCreate(dir + "new", {{"Text", "A40"}, {"No", "S"}, {"Day", "D"}, {"Val", "N"}}),
            PXSUCCESS);
  EXPECT_EQ(PXTblCreate(dir + "bad", {{"Text", "A256"}}), PXERR_INVALIDARG);
  EXPECT_EQ(PXTblCreate(dir + "bad", {{"A", "S"}, {"a", "S"}}), PXERR_INVALIDFLDNAME);
  EXPECT_FALSE(kit::Exists(dir + "bad.db"));
  TableHandle t = Open("new");
  AppendRecords(t, 3);
  PXTblClose(t);
  EXPECT_EQ(kit::DumpTable(dir + "new"),
            "Text:A40,No:S,Day:D,Val:N\na0,,,\na1,1,1999-09-04,0.25\na2,2,1999-09-05,0.5\n");
}

TEST_F(PxTest, DamagedFilesGiveTableCorrupt) {
  kit::MakeTable(dir + "good", Numbered(200));  // 2 KB blocks of 51 records: four blocks
  std::string good = kit::ReadFile(dir + "good.db");
  ASSERT_EQ(good[5], 2);
  const long blocks = 0x800, block = 2048;
  auto le16 = [](int v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
  struct Case {
    const char* what;
    std::function<void(const std::string&)> damage;
  } cases[] = {
      {"last record past the end", [&](const std::string& p) { kit::WriteFile(p, good.substr(0, good.size() - 200)); }},
      {"header only", [&](const std::string& p) { kit::WriteFile(p, good.substr(0, 40)); }},
      {"chain loop", [&](const std::string& p) { Patch(p, blocks + 3 * block, le16(2)); }},
      {"block out of range", [&](const std::string& p) { Patch(p, blocks, le16(999)); }},
      {"block size 0", [&](const std::string& p) { Patch(p, 5, std::string(1, '\0')); }},
      {"block size 200", [&](const std::string& p) { Patch(p, 5, std::string(1, char(200))); }},
      {"absurd block count", [&](const std::string& p) { Patch(p, 0x0C, le16(0xFFFF)); }},
      {"record count too big", [&](const std::string& p) { Patch(p, 6, "\xFF\xFF\xFF\x0F"); }},
      {"block fill too big", [&](const std::string& p) { Patch(p, blocks + 4, le16(5000)); }},
      {"record size", [&](const std::string& p) { Patch(p, 0, le16(0)); }},
      {"field count", [&](const std::string& p) { Patch(p, 0x21, le16(3000)); }},
      {"header size", [&](const std::string& p) { Patch(p, 2, le16(0xFFFF)); }},
  };
  for (const Case& c : cases) {
    std::string path = dir + "bad.db";
    kit::WriteFile(path, good);
    c.damage(path);
    TableHandle t = 0;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(PXTblOpen(dir + "bad", t, 0, false), PXERR_TABLECORRUPT) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
  }
  TableHandle t = Open("good");  // the original still opens
  int32_t n;
  EXPECT_EQ(PXTblNRecs(t, n), PXSUCCESS);
  EXPECT_EQ(n, 200);
}

// The text field of record `i` as pxlib reads it.
std::string PxlibText(const std::string& path, int i) {
  pxdoc_t* doc = PX_new();
  std::string text = "(unreadable)";
  if (PX_open_file(doc, path.c_str()) == 0) {
    std::vector<char> rec(PX_get_recordsize(doc) + 1, 0);
    if (PX_get_record(doc, i, rec.data())) text = rec.data();
    PX_close(doc);
  }
  PX_delete(doc);
  return text;
}

// A header that counts fewer records than the chain holds is what an
// append leaves when it ends before its last write: the table holds the
// counted records, here and in pxlib, and the next append replaces the
// rest.
TEST_F(PxTest, RecordsBeyondTheHeaderCountAreAnUnfinishedAppend) {
  kit::MakeTable(dir + "good", Numbered(200));  // blocks of 51, 51, 51 and 47 records
  std::string good = kit::ReadFile(dir + "good.db");
  for (int count : {0, 5, 51, 102, 180}) {
    SCOPED_TRACE(count);
    std::string path = dir + "cut.db";
    kit::WriteFile(path, good);
    std::string le32{char(count & 0xFF), char(count >> 8), 0, 0};
    Patch(path, 6, le32);
    testing::internal::CaptureStderr();
    TableHandle t = Open("cut");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // pxlib's warning stays unprinted
    int32_t n = -1;
    ASSERT_EQ(PXTblNRecs(t, n), PXSUCCESS);
    EXPECT_EQ(n, count);
    RecordHandle r;
    ASSERT_EQ(PXRecBufOpen(t, r), PXSUCCESS);
    ASSERT_EQ(PXPutAlpha(r, 1, "new"), PXSUCCESS);
    ASSERT_EQ(PXRecAppend(t, r), PXSUCCESS);
    ASSERT_EQ(PXTblClose(t), PXSUCCESS);
    std::string dump = kit::DumpTable(dir + "cut");
    EXPECT_EQ(dump, Numbered(count) + "new\n");
    EXPECT_EQ(PxlibText(path, count), "new");
    if (count > 0) {
      EXPECT_EQ(PxlibText(path, count - 1), "r" + std::to_string(count - 1));
    }
  }
}

// A table of `n` records (text "r<i>", long i) in the given structure.
pxfile::Table Structured(int version, int blockKb, int n) {
  pxfile::Table t;
  t.version = version;
  t.blockKb = blockKb;
  t.fields = {{"Text", 0x01, 20}, {"No", 0x04, 4}};
  for (int i = 0; i < n; i++)
    t.records.push_back(pxfile::Alpha("r" + std::to_string(i), 20) + pxfile::Long(i));
  return t;
}

// Reads every record of table `name` in order and checks its values.
void ExpectRecords(const std::string& name, int n) {
  TableHandle t = 0;
  ASSERT_EQ(PXTblOpen(name, t, 0, false), PXSUCCESS) << name;
  int32_t count = 0;
  ASSERT_EQ(PXTblNRecs(t, count), PXSUCCESS);
  ASSERT_EQ(count, n);
  RecordHandle r;
  ASSERT_EQ(PXRecBufOpen(t, r), PXSUCCESS);
  ASSERT_EQ(PXRecFirst(t), PXSUCCESS);
  for (int i = 0; i < n; i++) {
    if (i > 0) {
      ASSERT_EQ(PXRecNext(t), PXSUCCESS);
    }
    ASSERT_EQ(PXRecGet(t, r), PXSUCCESS);
    std::string text;
    int32_t no = 0;
    ASSERT_EQ(PXGetAlpha(r, 1, text), PXSUCCESS);
    ASSERT_EQ(PXGetLong(r, 2, no), PXSUCCESS);
    ASSERT_EQ(text, "r" + std::to_string(i));
    ASSERT_EQ(no, i);
  }
  EXPECT_EQ(PXRecNext(t), PXERR_ENDOFTABLE);
  PXTblClose(t);
}

// Well-formed files of every version and block size, with blocks out of
// file order and the last block of the file cut after its last record,
// are read in full; a record past the end of the file is refused.
TEST_F(PxTest, ReadsEveryVersionBlockSizeAndOrder) {
  for (int version : {3, 4, 5, 9, 10, 11, 12}) {
    for (int kb : {1, 2, 4, 8, 16, 32}) {
      int n = 4 * ((kb * 1024 - 6) / 24) + 7;  // five blocks, the last partly full
      pxfile::Table t = Structured(version, kb, n);
      t.order = {3, 1, 5, 2, 4};
      t.cutLast = true;
      std::string bytes = pxfile::Db(t);
      kit::WriteFile(dir + "s.db", bytes);
      SCOPED_TRACE("version " + std::to_string(version) + ", " + std::to_string(kb) + " KB");
      ExpectRecords(dir + "s", n);
      kit::WriteFile(dir + "s.db", bytes.substr(0, bytes.size() - 1));
      TableHandle h;
      EXPECT_EQ(PXTblOpen(dir + "s", h, 0, false), PXERR_TABLECORRUPT);
    }
  }
}

// A Paradox 4 table of 43,185 records whose file ends inside its last
// 2,048-byte block, and appending to it.
TEST_F(PxTest, ReadsAndAppendsToALargeTableWithItsLastBlockCut) {
  pxfile::Table t = Structured(9, 2, 43185);
  t.cutLast = true;
  kit::WriteFile(dir + "big.db", pxfile::Db(t));
  ExpectRecords(dir + "big", 43185);
  TableHandle h = Open("big");
  RecordHandle r;
  ASSERT_EQ(PXRecBufOpen(h, r), PXSUCCESS);
  ASSERT_EQ(PXPutAlpha(r, 1, "r43185"), PXSUCCESS);
  ASSERT_EQ(PXPutLong(r, 2, 43185), PXSUCCESS);
  ASSERT_EQ(PXRecAppend(h, r), PXSUCCESS);
  ASSERT_EQ(PXTblClose(h), PXSUCCESS);
  ExpectRecords(dir + "big", 43186);
}

// Reads and appends through one handle take turns: each read sees the
// record appended just before, although its block was read before the
// append went into it, and the whole table reads back in order after.
TEST_F(PxTest, ReadsWhatTheSameHandleAppended) {
  kit::MakeTable(dir + "mix", Numbered(200));  // four 2 KB blocks, the last with room
  TableHandle t = Open("mix");
  RecordHandle r;
  ASSERT_EQ(PXRecBufOpen(t, r), PXSUCCESS);
  std::string text;
  for (int i = 200; i < 300; i++) {
    ASSERT_EQ(PXRecLast(t), PXSUCCESS);
    ASSERT_EQ(PXRecGet(t, r), PXSUCCESS);
    ASSERT_EQ(PXGetAlpha(r, 1, text), PXSUCCESS);
    ASSERT_EQ(text, "r" + std::to_string(i - 1));
    ASSERT_EQ(PXPutAlpha(r, 1, "r" + std::to_string(i)), PXSUCCESS);
    ASSERT_EQ(PXRecAppend(t, r), PXSUCCESS);
  }
  ASSERT_EQ(PXRecFirst(t), PXSUCCESS);
  for (int i = 0; i < 300; i++) {
    if (i > 0) {
      ASSERT_EQ(PXRecNext(t), PXSUCCESS);
    }
    ASSERT_EQ(PXRecGet(t, r), PXSUCCESS);
    ASSERT_EQ(PXGetAlpha(r, 1, text), PXSUCCESS);
    ASSERT_EQ(text, "r" + std::to_string(i));
  }
  EXPECT_EQ(PXRecNext(t), PXERR_ENDOFTABLE);
}

// Text reaches the program in code page 437 whatever the table's own.
TEST_F(PxTest, TextIsConvertedFromTheTableCodePage) {
  struct Case {
    int codePage;
    std::string stored, cp437;
  } cases[] = {
      {1252, "Jos\xE9 \x80 \xC4", "Jos\x82 ? \x8E"},  // e acute, euro sign, A umlaut
      {850, "\x9D\xA4\xE1", "?\xA4\xE1"},             // O slash, n tilde, sharp s
      {437, "\xFB\xC4", "\xFB\xC4"},
      {0, "\xFB", "\xFB"},  // a Paradox 3 header names no code page
  };
  for (const Case& c : cases) {
    pxfile::Table t;
    t.version = c.codePage == 0 ? 3 : 12;
    t.codePage = c.codePage;
    t.fields = {{"Text", 0x01, 20}};
    t.records = {pxfile::Alpha(c.stored, 20)};
    kit::WriteFile(dir + "cp.db", pxfile::Db(t));
    TableHandle h = Open("cp");
    TableInfo info;
    ASSERT_EQ(PXTblInfo(h, info), PXSUCCESS);
    EXPECT_EQ(info.codePage, c.codePage);
    RecordHandle r;
    ASSERT_EQ(PXRecBufOpen(h, r), PXSUCCESS);
    ASSERT_EQ(PXRecGet(h, r), PXSUCCESS);
    std::string text, raw;
    EXPECT_EQ(PXGetAlpha(r, 1, text), PXSUCCESS);
    EXPECT_EQ(testing::PrintToString(std::vector<unsigned char>(text.begin(), text.end())),
              testing::PrintToString(std::vector<unsigned char>(c.cp437.begin(), c.cp437.end())))
        << c.codePage;
    EXPECT_EQ(PXGetAlphaRaw(r, 1, raw), PXSUCCESS);
    EXPECT_EQ(raw, c.stored);
    PXTblClose(h);
  }
}

TEST_F(PxTest, EncryptedTableNeedsPasswordRights) {
  kit::MakeTable(dir + "t", "A:S\n1\n");
  Patch(dir + "t.db", 0x5C, "");
  TableHandle t;
  EXPECT_EQ(PXTblOpen(dir + "t", t, 0, false), PXERR_INSUFRIGHTS);
  EXPECT_EQ(PXErrMsg(PXERR_INSUFRIGHTS), "Insufficient password rights");
}

// A table of 100,000 appended records (several blocks) reads back whole,
// front to back, on every opening. bench/appendread times the same work.
TEST_F(PxTest, ReadsBackHundredThousandAppendedRecords) {
  const int N = 100000;
  ASSERT_EQ(PXTblCreate(dir + "big", {{"Day", "D"}, {"Text", "A40"}, {"No", "S"}, {"Val", "N"}}),
            PXSUCCESS);
  TableHandle t = Open("big");
  RecordHandle r;
  ASSERT_EQ(PXRecBufOpen(t, r), PXSUCCESS);
  for (int i = 0; i < N; i++) {
    ASSERT_EQ(PXPutDate(r, 1, 700000 + i / 20), PXSUCCESS);
    ASSERT_EQ(PXPutAlpha(r, 2, "entry " + std::to_string(i)), PXSUCCESS);
    ASSERT_EQ(PXPutShort(r, 3, int16_t(i % 1000)), PXSUCCESS);
    ASSERT_EQ(PXRecAppend(t, r), PXSUCCESS);
  }
  PXTblClose(t);

  for (int pass = 0; pass < 5; pass++) {
    t = Open("big");
    ASSERT_EQ(PXRecBufOpen(t, r), PXSUCCESS);
    ASSERT_EQ(PXRecFirst(t), PXSUCCESS);
    int count = 0;
    long sum = 0;
    PXCode rc;
    do {
      ASSERT_EQ(PXRecGet(t, r), PXSUCCESS);
      int16_t s;
      ASSERT_EQ(PXGetShort(r, 3, s), PXSUCCESS);
      sum += s;
      count++;
    } while ((rc = PXRecNext(t)) == PXSUCCESS);
    EXPECT_EQ(rc, PXERR_ENDOFTABLE);
    EXPECT_EQ(count, N);
    EXPECT_EQ(sum, 100L * 499500);
    PXTblClose(t);
  }
}

// The first break in the date order of field 1 of `table` as record reads
// through the buffer find it, for checking PXFieldOrdered against.
DateBreak BreakByRecords(TableHandle table) {
  RecordHandle r = 0;
  EXPECT_EQ(PXRecBufOpen(table, r), PXSUCCESS);
  DateBreak found;
  int32_t n = 0;
  for (PXCode rc = PXRecFirst(table); rc == PXSUCCESS; rc = PXRecNext(table)) {
    n++;
    TDate day = 0;
    EXPECT_EQ(PXRecGet(table, r), PXSUCCESS);
    EXPECT_EQ(PXGetDate(r, 1, day), PXSUCCESS);
    if (IsBlankDate(day)) continue;
    if (found.before != 0 && day < found.beforeDate) {
      found.record = n;
      found.date = day;
      break;
    }
    found.before = n;
    found.beforeDate = day;
  }
  if (found.record == 0) found = {};
  return found;
}

// Dates of `n` records from 2020-01-01 on, each after the one before (the
// first 28 days of each month), with record `late` (from 1; 0 for none)
// moved to 2030-01-01 and record `early` to 1990-01-01, and every
// `blankEvery`th record blank (0 for none).
std::string Dated(int n, int late, int early, int blankEvery) {
  std::string csv = "Date:D,Text:A40\n";
  for (int i = 1; i <= n; i++) {
    char date[16] = "";
    int y = 2020 + (i - 1) / 336, d = (i - 1) % 336;
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", y, d / 28 + 1, d % 28 + 1);
    std::string text = i == late ? "2030-01-01" : i == early ? "1990-01-01" : date;
    if (blankEvery != 0 && i % blankEvery == 0) text.clear();
    csv += text + ",entry " + std::to_string(i) + "\n";
  }
  return csv;
}

// PXFieldOrdered finds the break that record reads find, on tables in
// order and out of order at their first, a middle and their last record,
// with blank dates, and over many blocks and windows.
TEST_F(PxTest, FieldOrderedFindsTheFirstRecordOutOfOrder) {
  struct Case {
    const char* what;
    int n, late, early, blankEvery;
    int32_t record, before;  // the break expected; 0 for none
  };
  const Case cases[] = {
      {"in order", 40, 0, 0, 0, 0, 0},
      {"one record", 1, 0, 0, 0, 0, 0},
      {"first record late", 40, 1, 0, 0, 2, 1},
      {"middle record early", 40, 0, 20, 0, 20, 19},
      {"last record early", 40, 0, 40, 0, 40, 39},
      {"blanks in order", 40, 0, 0, 3, 0, 0},
      {"break after a blank", 40, 0, 7, 6, 7, 5},
      {"blank first, then late", 40, 2, 0, 1000, 3, 2},
      {"every date blank", 10, 0, 0, 1, 0, 0},
      {"in order, many blocks", 5000, 0, 0, 7, 0, 0},
      {"last of many blocks early", 5000, 0, 5000, 0, 5000, 4999},
      {"middle of many blocks early", 5000, 0, 2601, 0, 2601, 2600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::MakeTable(dir + "dated", Dated(c.n, c.late, c.early, c.blankEvery));
    TableHandle t = Open("dated");
    DateBreak found;
    ASSERT_EQ(PXFieldOrdered(t, 1, found), PXSUCCESS);
    DateBreak expected = BreakByRecords(t);
    EXPECT_EQ(found.record, c.record);
    EXPECT_EQ(found.before, c.before);
    EXPECT_EQ(found.record, expected.record);
    EXPECT_EQ(found.date, expected.date);
    EXPECT_EQ(found.before, expected.before);
    EXPECT_EQ(found.beforeDate, expected.beforeDate);
    ASSERT_EQ(PXTblClose(t), PXSUCCESS);
  }
}

// PXFieldOrdered refuses a field that is not a date or not in the table,
// sees records appended through the same handle, and leaves the current
// record where it was.
TEST_F(PxTest, FieldOrderedChecksItsFieldAndSeesAppends) {
  kit::MakeTable(dir + "dated", Dated(40, 0, 0, 0));
  TableHandle t = Open("dated");
  DateBreak found;
  EXPECT_EQ(PXFieldOrdered(t, 2, found), PXERR_TYPEMISMATCH);
  EXPECT_EQ(PXFieldOrdered(t, 3, found), PXERR_INVALIDFLDHANDLE);
  EXPECT_EQ(PXFieldOrdered(t + 1, 1, found), PXERR_INVALIDTBLHANDLE);

  RecordHandle r;
  ASSERT_EQ(PXRecBufOpen(t, r), PXSUCCESS);
  ASSERT_EQ(PXRecFirst(t), PXSUCCESS);
  ASSERT_EQ(PXRecNext(t), PXSUCCESS);
  TDate early = 0;
  ASSERT_EQ(PXDateEncode(1, 1, 1990, early), PXSUCCESS);
  ASSERT_EQ(PXPutDate(r, 1, early), PXSUCCESS);
  ASSERT_EQ(PXRecAppend(t, r), PXSUCCESS);
  ASSERT_EQ(PXRecFirst(t), PXSUCCESS);
  ASSERT_EQ(PXRecNext(t), PXSUCCESS);
  ASSERT_EQ(PXFieldOrdered(t, 1, found), PXSUCCESS);
  EXPECT_EQ(found.record, 41);
  EXPECT_EQ(found.date, early);
  EXPECT_EQ(found.before, 40);
  std::string text;
  ASSERT_EQ(PXRecGet(t, r), PXSUCCESS);
  ASSERT_EQ(PXGetAlpha(r, 2, text), PXSUCCESS);
  EXPECT_EQ(text, "entry 2");
}

}  // namespace
