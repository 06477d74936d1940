// Code page conversion through iconv. Bytes below 128 (control characters
// included) map to themselves, so a line feed stays a line feed.
#include "tools/codepage.h"

#include <iconv.h>

#include <array>
#include <cstdio>
#include <map>

namespace codepage {

namespace {

// Length of the valid UTF-8 sequence at `s[i]` and its code point; 0 when
// the bytes there are not valid UTF-8.
int DecodeUtf8(const std::string& s, size_t i, char32_t& cp) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  int len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (len == 0 || i + len > s.size()) return 0;
  cp = len == 1 ? c : c & (0x7F >> len);
  for (int k = 1; k < len; k++) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (b(i + k) & 0x3F);
  }
  static const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// Converts one character with `cd`; false when it has no form.
bool ConvertOne(iconv_t cd, const std::string& ch, std::string& out) {
  char buf[8];
  char* in = const_cast<char*>(ch.data());
  size_t inLeft = ch.size(), outLeft = sizeof buf;
  char* o = buf;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in, &inLeft, &o, &outLeft) == size_t(-1) || inLeft != 0) return false;
  out.append(buf, o - buf);
  return true;
}

// "U+XXXX 'c'" for a character in messages.
std::string Describe(char32_t cp, const std::string& ch) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", unsigned(cp));
  return std::string(code) + " '" + ch + "'";
}

std::string Name(int codePage) { return "CP" + std::to_string(codePage == 0 ? 437 : codePage); }

// A conversion descriptor kept for the run; iconv_t(-1) if iconv lacks it.
iconv_t Converter(const std::string& to, const std::string& from) {
  static std::map<std::pair<std::string, std::string>, iconv_t> open;
  auto key = std::make_pair(to, from);
  auto found = open.find(key);
  if (found != open.end()) return found->second;
  return open[key] = iconv_open(to.c_str(), from.c_str());
}

// The UTF-8 form of bytes 128-255 of code page `codePage`.
const std::array<std::string, 128>& UpperHalf(int codePage) {
  static std::map<int, std::array<std::string, 128>> tables;
  auto found = tables.find(codePage);
  if (found != tables.end()) return found->second;
  std::array<std::string, 128>& table = tables[codePage];
  iconv_t cd = Converter("UTF-8", Name(codePage));
  for (int c = 128; c < 256; c++)
    if (cd == iconv_t(-1) || !ConvertOne(cd, std::string(1, char(c)), table[c - 128]))
      table[c - 128] = "\xEF\xBF\xBD";
  return table;
}

}  // namespace

bool Known(int codePage) { return Converter("UTF-8", Name(codePage)) != iconv_t(-1); }

bool FromUtf8(const std::string& in, std::string& out, std::string& error, int codePage) {
  out.clear();
  iconv_t cd = Converter(Name(codePage), "UTF-8");
  if (cd == iconv_t(-1)) {
    error = "iconv has no " + Name(codePage) + " conversion";
    return false;
  }
  for (size_t i = 0; i < in.size();) {
    char32_t cp = 0;
    int len = DecodeUtf8(in, i, cp);
    if (len == 0) {
      error = "invalid UTF-8";
      return false;
    }
    if (cp < 0x80) {
      out += char(cp);
    } else if (!ConvertOne(cd, in.substr(i, len), out)) {
      error = "character " + Describe(cp, in.substr(i, len)) + " has no code page " +
              std::to_string(codePage) + " form";
      return false;
    }
    i += len;
  }
  return true;
}

std::string ToUtf8(const std::string& in, int codePage) {
  const std::array<std::string, 128>& upper = UpperHalf(codePage == 0 ? 437 : codePage);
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

}  // namespace codepage
