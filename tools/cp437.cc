// Code page 437 conversion through iconv. Control characters (bytes 1-31
// and 127) map to themselves, so a line feed stays a line feed.
#include "tools/cp437.h"

#include <iconv.h>

#include <cstdio>

namespace cp437 {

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

// Converts one valid UTF-8 character with `cd`; false when it has no form.
bool ConvertOne(iconv_t cd, const std::string& ch, std::string& out) {
  char buf[8];
  char* in = const_cast<char*>(ch.data());
  size_t inLeft = ch.size(), outLeft = sizeof buf;
  char* o = buf;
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

// A conversion descriptor opened once for the run; iconv_t(-1) if unknown.
iconv_t Converter(const char* to, const char* from) { return iconv_open(to, from); }

}  // namespace

bool FromUtf8(const std::string& in, std::string& out, std::string& error) {
  out.clear();
  static iconv_t cd = Converter("CP437", "UTF-8");
  if (cd == iconv_t(-1)) {
    error = "iconv has no CP437 conversion";
    return false;
  }
  bool ok = true;
  for (size_t i = 0; i < in.size() && ok;) {
    char32_t cp = 0;
    int len = DecodeUtf8(in, i, cp);
    if (len == 0) {
      error = "invalid UTF-8";
      ok = false;
    } else if (cp < 0x80) {
      out += char(cp);
    } else if (!ConvertOne(cd, in.substr(i, len), out)) {
      error = "character " + Describe(cp, in.substr(i, len)) + " has no code page 437 form";
      ok = false;
    }
    i += len;
  }
  return ok;
}

std::string ToUtf8(const std::string& in) {
  static iconv_t cd = Converter("UTF-8", "CP437");
  std::string out;
  for (unsigned char c : in) {
    if (c < 0x80 || cd == iconv_t(-1) || !ConvertOne(cd, std::string(1, char(c)), out))
      out += char(c);
  }
  return out;
}

}  // namespace cp437
