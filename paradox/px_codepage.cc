// Code page conversion of single bytes through iconv, and the code page
// 437 table of the text of each table's code page, built on first use.
#include "paradox/px_codepage.h"

#include <iconv.h>
#include <strings.h>

#include <map>
#include <memory>

#include "paradox/px_internal.h"

namespace paradox {

namespace {

// The form of byte `c` through `cd`; empty when it has none.
std::string ConvertByte(iconv_t cd, unsigned char c) {
  char in = char(c), out[8];
  char* ip = &in;
  char* op = out;
  size_t inLeft = 1, outLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &inLeft, &op, &outLeft) == size_t(-1) || inLeft != 0) return "";
  return std::string(out, op);
}

}  // namespace

std::string IconvName(int codePage) {
  if (codePage == CodePageRoman8) return "HP-ROMAN8";
  return "CP" + std::to_string(codePage == 0 ? 437 : codePage);
}

bool UpperHalf(int codePage, const std::string& to, std::array<std::string, 128>& forms) {
  forms.fill("");
  iconv_t cd = iconv_open(to.c_str(), IconvName(codePage).c_str());
  if (cd == iconv_t(-1)) return false;
  for (int c = 128; c < 256; c++) forms[c - 128] = ConvertByte(cd, static_cast<unsigned char>(c));
  iconv_close(cd);
  return true;
}

int SortOrderCodePage(const std::string& name) {
  // The sort orders of Paradox for DOS and Windows and of the Borland
  // engine whose names tie them to one code page.
  static const struct { const char* name; int codePage; } orders[] = {
      {"intl", 437},        {"swedfin", 437},     {"spanish", 437},     {"intl850", 850},
      {"nordan", 865},      {"nordan40", 865},    {"czech", 852},       {"polish", 852},
      {"slovene", 852},     {"hun852dc", 852},    {"cyrr", 866},        {"hebrew", 862},
      {"iceland", 861},     {"turk", 857},        {"grcp437", 737},     {"ansiintl", 1252},
      {"ansii850", 1252},   {"ansinor4", 1252},   {"ansispan", 1252},   {"ansiswfn", 1252},
      {"anczech", 1250},    {"anhundc", 1250},    {"anpolish", 1250},   {"ansislov", 1250},
      {"ancyrr", 1251},     {"angreek1", 1253},   {"anturk", 1254},     {"anhebrew", 1255},
      {"roman8", CodePageRoman8}, {"blrom800", CodePageRoman8}};
  for (const auto& o : orders)
    if (strcasecmp(o.name, name.c_str()) == 0) return o.codePage;
  return 0;
}

namespace detail {

const unsigned char* Cp437Table(int codePage) {
  if (codePage == 0 || codePage == 437) return nullptr;
  // Kept for the process: a code page's table never changes, and tables
  // hold the pointers handed out.
  static std::map<int, std::unique_ptr<unsigned char[]>> tables;
  auto found = tables.find(codePage);
  if (found != tables.end()) return found->second.get();
  std::array<std::string, 128> forms;
  std::unique_ptr<unsigned char[]> table;
  if (UpperHalf(codePage, "CP437", forms)) {
    table.reset(new unsigned char[128]);
    for (int i = 0; i < 128; i++)
      table[i] = forms[i].size() == 1 ? static_cast<unsigned char>(forms[i][0]) : '?';
  }
  return (tables[codePage] = std::move(table)).get();
}

}  // namespace detail

}  // namespace paradox
