#include "pdf/pdfscan.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace pdfscan {

namespace {

bool IsPclValueChar(char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; }
bool IsLowerParam(char c) { return c >= 0x60 && c <= 0x7E; }
bool IsFinalParam(char c) { return c >= 0x40 && c <= 0x5E; }

// One value and parameter character of a PCL sequence.
struct PclParam {
  double value = 0;
  char param = 0;  // lower case
  bool final = false;
};

// Reads the value and parameter at s[i], advancing i; false when s[i] starts
// none (the sequence is no PCL one).
bool NextPclParam(std::string_view s, std::size_t& i, PclParam& p) {
  std::size_t start = i;
  while (i < s.size() && IsPclValueChar(s[i])) ++i;
  if (i >= s.size() || !(IsLowerParam(s[i]) || IsFinalParam(s[i]))) return false;
  p.value = std::atof(std::string(s.substr(start, i - start)).c_str());
  p.final = IsFinalParam(s[i]);
  p.param = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
  ++i;
  return true;
}

// Where the group character of a PCL sequence ends (ESC, parameterised
// character, optional group character).
std::size_t PclParamsStart(std::string_view s) {
  return s.size() > 2 && IsLowerParam(s[2]) ? 3 : 2;
}

// Length of the PCL parameterised sequence at s, or 0 when s holds none.
std::size_t PclLength(std::string_view s) {
  std::size_t i = PclParamsStart(s);
  PclParam p;
  while (NextPclParam(s, i, p)) {
    if (!p.final) continue;
    // Binary data follow; a count beyond the line takes the rest of it.
    if (p.param == 'w' && p.value > 0)
      i += p.value < static_cast<double>(s.size() - i) ? static_cast<std::size_t>(p.value) : s.size() - i;
    return std::min(i, s.size());
  }
  return 0;
}

// A little-endian count of two bytes at s[i].
std::size_t Count16(std::string_view s, std::size_t i) {
  if (i + 1 >= s.size()) return 0;
  return static_cast<unsigned char>(s[i]) + 256u * static_cast<unsigned char>(s[i + 1]);
}

// Length of the Epson sequence at s: ESC, the command, its parameters.
std::size_t EpsonLength(std::string_view s) {
  std::size_t n = 2;
  switch (s[1]) {
    case ' ': case '!': case '%': case '+': case '-': case '/': case '3': case 'A':
    case 'I': case 'J': case 'N': case 'Q': case 'R': case 'S': case 'U': case 'W':
    case 'a': case 'i': case 'j': case 'k': case 'l': case 'm': case 'p': case 'q':
    case 'r': case 's': case 't': case 'w': case 'x':
      n = 3;
      break;
    case 'C':  // page length in lines, or NUL and inches
      n = s.size() > 2 && s[2] == 0 ? 4 : 3;
      break;
    case '$': case '\\': case '?': case 'c': case 'e': case 'f':
      n = 4;
      break;
    case 'B': case 'D': case 'b': {  // tab stops to a NUL
      std::size_t nul = s.find('\0', 2);
      n = nul == std::string_view::npos ? s.size() : nul + 1;
      break;
    }
    case 'K': case 'L': case 'Y': case 'Z':  // bit image: count, columns
      n = 4 + Count16(s, 2);
      break;
    case '*':  // bit image: mode, count, columns of one or three bytes
      n = 5 + Count16(s, 3) * (s.size() > 2 && static_cast<unsigned char>(s[2]) >= 32 ? 3 : 1);
      break;
    case '(':  // extended command: letter, count, data
      n = 5 + Count16(s, 3);
      break;
    default:
      break;
  }
  return std::min(n, s.size());
}

// Applies the parameters of a PCL primary font sequence (ESC ( s ...).
void ApplyPrimaryFont(std::string_view seq, Mode& mode) {
  std::size_t i = PclParamsStart(seq);
  PclParam p;
  while (NextPclParam(seq, i, p)) {
    if (p.param == 'b') mode.bold = p.value > 0;
    if (p.param == 'h' && p.value > 0) mode.pitch = p.value;
    if (p.final) return;
  }
}

}  // namespace

std::size_t SequenceLength(std::string_view s) {
  if (s.size() < 2) return s.size();
  if (s[1] >= 0x21 && s[1] <= 0x2F) {
    if (std::size_t n = PclLength(s)) return n;
  }
  return EpsonLength(s);
}

void Apply(std::string_view seq, Mode& mode) {
  if (seq.size() < 2) return;
  switch (seq[1]) {
    case 'E':  // PCL reset
    case '@':  // Epson initialise
      mode = Mode{};
      break;
    case 'G':
      mode.bold = true;
      break;
    case 'H':
      mode.bold = false;
      break;
    case 'W':
      if (seq.size() > 2) mode.wide = seq[2] == 1 || seq[2] == '1';
      break;
    case '(':
      if (seq.size() > 2 && seq[2] == 's') ApplyPrimaryFont(seq, mode);
      break;
    default:
      break;
  }
}

double CellWidth(const Mode& mode, double bodyPitch) {
  double width = mode.pitch > 0 ? bodyPitch / mode.pitch : 1;
  if (mode.wide) width *= 2;
  return std::clamp(width, 0.25, 8.0);
}

std::size_t ApplyAt(std::string_view text, std::size_t i, Mode& mode) {
  std::string_view rest = text.substr(i);
  if (rest.back() == '\n') rest.remove_suffix(1);
  std::size_t n = SequenceLength(rest);
  Apply(rest.substr(0, n), mode);
  return n;
}

}  // namespace pdfscan
