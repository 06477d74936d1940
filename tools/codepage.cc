// Code page conversion through iconv. Bytes below 128 (control characters
// included) map to themselves, so a line feed stays a line feed.
#include "tools/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <map>

#include "paradox/px_codepage.h"

namespace codepage {

namespace {

// The code point of the UTF-8 character at the start of `in` and its
// length in bytes; 0 when `in` does not start with valid UTF-8.
size_t DecodeOne(iconv_t toUtf32, const char* in, size_t left, char32_t& cp) {
  unsigned char out[4];
  char* ip = const_cast<char*>(in);
  char* op = reinterpret_cast<char*>(out);
  size_t inLeft = std::min<size_t>(left, 4), outLeft = sizeof out, start = inLeft;
  iconv(toUtf32, nullptr, nullptr, nullptr, nullptr);
  iconv(toUtf32, &ip, &inLeft, &op, &outLeft);  // stops after one character: the output is full
  if (outLeft != 0) return 0;
  cp = char32_t(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
  return start - inLeft;
}

// "U+XXXX 'c'" for a character in messages.
std::string Describe(char32_t cp, const std::string& ch) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", unsigned(cp));
  return std::string(code) + " '" + ch + "'";
}

// A conversion descriptor kept for the run; iconv_t(-1) if iconv lacks it.
iconv_t Converter(const std::string& to, const std::string& from) {
  // Opened once for the process; every conversion resets the one it uses.
  static std::map<std::pair<std::string, std::string>, iconv_t> open;
  auto key = std::make_pair(to, from);
  auto found = open.find(key);
  if (found != open.end()) return found->second;
  return open[key] = iconv_open(to.c_str(), from.c_str());
}

// The UTF-8 form of bytes 128-255 of code page `codePage`; U+FFFD for a
// byte without one.
const std::array<std::string, 128>& UpperHalf(int codePage) {
  static std::map<int, std::array<std::string, 128>> tables;  // a code page's never changes
  auto found = tables.find(codePage);
  if (found != tables.end()) return found->second;
  std::array<std::string, 128>& table = tables[codePage];
  paradox::UpperHalf(codePage, "UTF-8", table);
  for (std::string& form : table)
    if (form.empty()) form = "\xEF\xBF\xBD";
  return table;
}

// True when code page `codePage` has characters of more than one byte: a
// byte above 127 alone is then the start of a character, not all of one.
bool MultiByte(int codePage) {
  static std::map<int, bool> known;  // a code page's answer never changes
  auto found = known.find(codePage);
  if (found != known.end()) return found->second;
  bool multi = false;
  iconv_t cd = Converter("UTF-8", paradox::IconvName(codePage));
  for (int c = 128; c < 256 && cd != iconv_t(-1) && !multi; c++) {
    char in = char(c), out[8];
    char *ip = &in, *op = out;
    size_t inLeft = 1, outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    multi = iconv(cd, &ip, &inLeft, &op, &outLeft) == size_t(-1) && errno == EINVAL;
  }
  return known[codePage] = multi;
}

// `in`, text of multi-byte code page `codePage`, in UTF-8; U+FFFD for each
// byte that starts no character.
std::string WholeToUtf8(const std::string& in, int codePage) {
  iconv_t cd = Converter("UTF-8", paradox::IconvName(codePage));
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* ip = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  std::string out;
  char buf[1024];
  while (inLeft > 0) {
    char* op = buf;
    size_t outLeft = sizeof buf;
    bool failed = iconv(cd, &ip, &inLeft, &op, &outLeft) == size_t(-1) && errno != E2BIG;
    out.append(buf, op);
    if (!failed) continue;
    out += "\xEF\xBF\xBD";
    ip++;
    inLeft--;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

}  // namespace

bool Known(int codePage) { return Converter("UTF-8", paradox::IconvName(codePage)) != iconv_t(-1); }

bool FromUtf8(const std::string& in, std::string& out, std::string& error, int codePage) {
  out.clear();
  iconv_t cd = Converter(paradox::IconvName(codePage), "UTF-8");
  iconv_t toUtf32 = Converter("UTF-32LE", "UTF-8");
  if (cd == iconv_t(-1) || toUtf32 == iconv_t(-1)) {
    error = "iconv has no " + paradox::IconvName(codePage) + " conversion";
    return false;
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* ip = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  std::string buf(in.size() + 4, '\0');  // a single-byte code page needs no more
  char* op = buf.data();
  size_t outLeft = buf.size();
  if (iconv(cd, &ip, &inLeft, &op, &outLeft) != size_t(-1)) {
    out.assign(buf.data(), op);
    return true;
  }
  char32_t cp = 0;
  size_t len = DecodeOne(toUtf32, ip, inLeft, cp);
  if (len == 0)
    error = "invalid UTF-8";
  else
    error = "character " + Describe(cp, std::string(ip, len)) + " has no code page " +
            std::to_string(codePage) + " form";
  return false;
}

bool IsUtf8(const std::string& text) {
  iconv_t toUtf32 = Converter("UTF-32LE", "UTF-8");
  iconv(toUtf32, nullptr, nullptr, nullptr, nullptr);
  char* ip = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  while (inLeft > 0) {
    char buf[1024];
    char* op = buf;
    size_t outLeft = sizeof buf;
    if (iconv(toUtf32, &ip, &inLeft, &op, &outLeft) == size_t(-1) && errno != E2BIG) return false;
  }
  return true;
}

std::string ToUtf8(const std::string& in, int codePage) {
  if (codePage == 0) codePage = 437;
  if (MultiByte(codePage)) return WholeToUtf8(in, codePage);
  const std::array<std::string, 128>& upper = UpperHalf(codePage);
  std::string out;
  out.reserve(in.size());
  for (unsigned char c : in) {
    if (c < 0x80)
      out += char(c);
    else
      out += upper[c - 128];
  }
  return out;
}

int ForTable(int given, const paradox::TableInfo& info, Source& source) {
  int implied = paradox::SortOrderCodePage(info.sortOrderName);
  source = given ? Source::Given : info.codePage ? Source::Header
                                 : implied       ? Source::SortOrder
                                                 : Source::Default;
  switch (source) {
    case Source::Given: return given;
    case Source::Header: return info.codePage;
    case Source::SortOrder: return implied;
    case Source::Default: return 437;
  }
  return 437;
}

std::string Name(int codePage) {
  std::string number = std::to_string(codePage);
  return codePage == paradox::CodePageRoman8 ? number + " (HP Roman-8)" : number;
}

}  // namespace codepage
