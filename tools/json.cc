// Writing JSON strings, base64 and the value of each field type.
#include "tools/json.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>

#include "tools/values.h"

namespace json {

namespace {

// A number's text as JSON takes it: finite numbers only ("inf" and "nan",
// which no JSON number spells, go as strings).
bool IsJsonNumber(const std::string& text) {
  size_t digit = !text.empty() && text[0] == '-' ? 1 : 0;
  return digit < text.size() && text[digit] >= '0' && text[digit] <= '9';
}

// A BCD value's decimal text in its shortest form: no zeros ending its
// fraction, no point ending it ("12.50" is 12.5, "3.00" is 3).
std::string ShortestDecimal(std::string text) {
  if (text.find('.') == std::string::npos) return text;
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}

// True when decimal text `text` (in its shortest form) reads as a double
// that writes back as the same text: a JSON reader, which takes a number
// as a double, gets every digit.
bool DoubleKeeps(const std::string& text) {
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::strtod(text.c_str(), nullptr),
                                 std::chars_format::fixed);
  return ec == std::errc() && std::string(buf, end) == text;
}

// A name as itself, for exact comparison.
std::string Itself(const std::string& name) { return name; }

// An ISO 8601 timestamp: "T" between the date and the time.
std::string IsoTimestamp(std::string text) {
  if (text.size() > 10 && text[10] == ' ') text[10] = 'T';
  return text;
}

}  // namespace

std::string String(const std::string& utf8) {
  static const char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char c : utf8) {
    auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20) {
      out += "\\u00";
      out += hex[b >> 4];
      out += hex[b & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string Base64(const std::string& bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t group = 0;
    for (size_t k = 0; k < 3; k++)
      group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (size_t k = 0; k < 4; k++) out += k <= n ? digits[(group >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

std::vector<std::string> Keys(const std::vector<std::string>& names) {
  std::vector<std::string> keys = names;
  std::vector<bool> renamed(names.size());
  values::MakeUnique(keys, renamed, Itself);
  return keys;
}

std::string Value(char type, const fieldvalue::Value& v) {
  switch (v.kind) {
    case fieldvalue::Kind::Blank: return "null";
    case fieldvalue::Kind::Bytes: return String(Base64(v.text));
    case fieldvalue::Kind::Text: return String(type == '@' ? IsoTimestamp(v.text) : v.text);
    case fieldvalue::Kind::Number: break;
  }
  if (type == 'L') return v.text;
  if (type != '#') return IsJsonNumber(v.text) ? v.text : String(v.text);
  std::string number = ShortestDecimal(v.text);
  return DoubleKeeps(number) ? number : String(number);
}

}  // namespace json
