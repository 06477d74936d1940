// Single-byte code pages through iconv: their iconv names and the forms
// of their upper halves (bytes 128-255) in another encoding.
#pragma once

#include <array>
#include <string>

namespace paradox {

// HP Roman-8, by its IBM code page number.
constexpr int CodePageRoman8 = 1051;

// The iconv name of code page `codePage` (0 for 437): "CP850"; "HP-ROMAN8"
// for Roman-8.
std::string IconvName(int codePage);
// The form in iconv encoding `to` of each byte 128-255 of code page
// `codePage`: entry c - 128 holds byte c's, empty where it has none.
// False, all empty, when iconv knows either encoding not.
bool UpperHalf(int codePage, const std::string& to, std::array<std::string, 128>& forms);
// The code page that the text of a table of sort order `name` (as its
// header names it: "intl850", "nordan") is in; 0 when the name implies none.
int SortOrderCodePage(const std::string& name);

}  // namespace paradox
