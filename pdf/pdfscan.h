// The printer control strings of a print file: where an escape sequence
// ends (PCL and Epson syntax), and what the ones that change the print mean.
#pragma once

#include <cstddef>
#include <string_view>

namespace pdfscan {

constexpr char Esc = '\x1B';

// The print mode the control strings so far have set.
struct Mode {
  bool bold = false;   // PCL stroke weight above medium, Epson double strike
  double pitch = 0;    // PCL primary pitch in characters per inch; 0: none set
  bool wide = false;   // Epson double width
};

// Bytes of the escape sequence at the start of `s` (s[0] is ESC), at most
// s.size(): PCL ESC, a parameterised sequence to its final capital letter
// (and the data bytes of a W command); otherwise Epson ESC, a command byte
// and its parameter bytes.
std::size_t SequenceLength(std::string_view s);
// Applies the escape sequence `seq`, cut by SequenceLength, to `mode`;
// sequences without a meaning here leave it as it is.
void Apply(std::string_view seq, Mode& mode);
// Applies the escape sequence at text[i] (ESC) of a line to `mode`: the
// one scanner of print lines. The bytes it takes, never a line feed that
// ends `text`.
std::size_t ApplyAt(std::string_view text, std::size_t i, Mode& mode);
// The width of a character cell in `mode`, in cells of the body text, whose
// PCL pitch is `bodyPitch` (> 0).
double CellWidth(const Mode& mode, double bodyPitch);

}  // namespace pdfscan
