// Conversion between UTF-8 (the CSV side) and the DOS code page of a
// table (437 unless its header names another), through iconv.
#pragma once

#include <string>

#include "paradox/px.h"

namespace codepage {

// Converts UTF-8 text to code page `codePage`; false with a message naming
// the offending character when the text is not valid UTF-8 or has a
// character without a form in that code page.
bool FromUtf8(const std::string& in, std::string& out, std::string& error, int codePage = 437);
// True when `text` is valid UTF-8.
bool IsUtf8(const std::string& text);
// Converts text in code page `codePage` (0 for 437) to UTF-8; a byte the
// code page leaves undefined, or that starts no character in a code page
// of two-byte characters (932 and the like), becomes U+FFFD.
std::string ToUtf8(const std::string& in, int codePage = 437);
// True when iconv knows code page `codePage`.
bool Known(int codePage);

// Where the code page that a table's text is read in comes from.
enum class Source { Given, Header, SortOrder, Default };
// The code page to read the text of table `info` in: `given` unless 0,
// else the one its header names, else the one its sort order implies,
// else 437.
int ForTable(int given, const paradox::TableInfo& info, Source& source);
// "850", or "1051 (HP Roman-8)", for messages.
std::string Name(int codePage);

}  // namespace codepage
