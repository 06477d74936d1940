#include "units/format.h"

#include <algorithm>

namespace format {

namespace {

constexpr std::size_t MaxText = 255;  // longest text the system holds

// `fill` repeated `n` times (nothing when n <= 0), cut to 255 characters.
std::string Repeat(const std::string& fill, int n) {
  std::string r;
  for (int i = 0; i < n && r.size() < MaxText && !fill.empty(); ++i) r += fill;
  return Cut255(r);
}

// The letter-spaced form of `text`: a blank before every character but the
// first, except before "," and ".".
std::string Spaced(const std::string& text) {
  std::string r = text.substr(0, 1);
  for (std::size_t i = 1; i < text.size() && r.size() < MaxText; ++i) {
    if (text[i] != ',' && text[i] != '.') r += ' ';
    r += text[i];
  }
  return Cut255(r);
}

// Centre alignment: an odd surplus goes to the right.
std::string Centered(const std::string& text, int width, const std::string& fill) {
  const int n = (width - static_cast<int>(text.size())) / 2;
  const std::string pad = Repeat(fill, n);
  std::string r = Cut255(pad + text + pad);
  if (static_cast<int>(r.size()) < width) r = Cut255(r + fill);
  return r;
}

}  // namespace

std::string Cut255(std::string s) {
  if (s.size() > MaxText) s.resize(MaxText);
  return s;
}

std::string Chop(const std::string& text, int length) {
  return Cut255(text.substr(0, static_cast<std::size_t>(std::clamp(length, 0, 255))));
}

std::string AlignString(const std::string& mode, const std::string& text, int width,
                        const std::string& fill, bool spaced) {
  std::string t = Cut255(text);
  if (spaced && !t.empty()) {
    std::string s = Spaced(t);
    if (static_cast<int>(s.size()) <= width) t = std::move(s);
  }
  const std::string f = fill.empty() ? std::string(" ") : Cut255(fill);
  const int n = width - static_cast<int>(t.size());
  std::string r;
  if (mode == "Center") {
    r = Centered(t, width, f);
  } else if (mode == "Right") {
    r = Cut255(Repeat(f, n) + t);
  } else {
    r = Cut255(t + Repeat(f, n));
  }
  return Chop(r, width);
}

std::string PadString(const std::string& text, int width, int margin,
                      const std::string& fill, bool spaced) {
  const std::string edge = Repeat(fill, margin);
  return Cut255(edge + AlignString("Center", text, width - 2 * margin, "", spaced) + edge);
}

}  // namespace format
