// Conversion of table text to code page 437 through iconv, one table of
// the upper 128 bytes per code page, built on first use.
#include <iconv.h>

#include <map>
#include <memory>
#include <string>

#include "paradox/px_internal.h"

namespace paradox::detail {

namespace {

// The code page 437 byte of byte `c` of code page `from`, or '?'.
unsigned char ConvertByte(iconv_t cd, unsigned char c) {
  char in = char(c), out[8];
  char* ip = &in;
  char* op = out;
  size_t inLeft = 1, outLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &inLeft, &op, &outLeft) == size_t(-1) || op - out != 1) return '?';
  return static_cast<unsigned char>(out[0]);
}

}  // namespace

const unsigned char* Cp437Table(int codePage) {
  if (codePage == 0 || codePage == 437) return nullptr;
  static std::map<int, std::unique_ptr<unsigned char[]>> tables;
  auto found = tables.find(codePage);
  if (found != tables.end()) return found->second.get();
  iconv_t cd = iconv_open("CP437", ("CP" + std::to_string(codePage)).c_str());
  std::unique_ptr<unsigned char[]> table;
  if (cd != iconv_t(-1)) {
    table.reset(new unsigned char[128]);
    for (int c = 128; c < 256; c++) table[c - 128] = ConvertByte(cd, static_cast<unsigned char>(c));
    iconv_close(cd);
  }
  return (tables[codePage] = std::move(table)).get();
}

}  // namespace paradox::detail
