// Aligning, letter-spacing and cutting text to a width (code-page-437
// bytes; every result is at most 255 characters).
#pragma once

#include <string>
#include <string_view>

namespace format {

// How a text stands in its width.
enum class Align { Left, Center, Right };

// The alignment a word names: exactly "Center" or "Right"; any other word
// aligns left.
Align ParseAlign(std::string_view word);

// Aligns `text` in `width` columns by `mode` with `fill` (a blank when
// empty), letter-spaced when `spaced` and the spaced form fits. Never
// longer than width.
std::string AlignString(Align mode, const std::string& text, int width, const std::string& fill,
                        bool spaced);
// Appends what AlignString gives to `out`, building nothing on the way.
void AppendAligned(std::string& out, Align mode, std::string_view text, int width,
                   std::string_view fill, bool spaced);
// Margin fill, text centred in width - 2 * margin, margin fill.
std::string PadString(const std::string& text, int width, int margin,
                      const std::string& fill, bool spaced);
// `text` cut to at most `length` characters.
std::string Chop(const std::string& text, int length);
// Cuts `s` to 255 characters, the limit of every text.
std::string Cut255(std::string s);
// The first 255 characters of `s`, without a copy.
std::string_view First255(std::string_view s);

}  // namespace format
