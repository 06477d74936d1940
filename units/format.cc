#include "units/format.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "units/limits.h"

namespace format {

namespace {

constexpr std::size_t MaxText = MaxLineChars;  // longest text the system holds

// Text of up to `limit` (at most 255) characters built in a fixed buffer.
// Every cut of the alignment rules keeps a prefix, so writing the pieces in
// order and stopping at the limit gives the cut result.
struct Sink {
  char buf[MaxText];
  std::size_t size = 0;
  std::size_t limit;

  explicit Sink(std::size_t l) : limit(std::min(l, MaxText)) {}
  bool Full() const { return size >= limit; }
  void Add(std::string_view s) {
    const std::size_t n = std::min(s.size(), limit - size);
    std::memcpy(buf + size, s.data(), n);
    size += n;
  }
  // `fill` `n` times (nothing when n <= 0 or fill is empty).
  void Repeat(std::string_view fill, long n) {
    if (n <= 0 || fill.empty()) return;
    if (fill.size() == 1) {
      const std::size_t k = std::min(limit - size, static_cast<std::size_t>(n));
      std::memset(buf + size, fill[0], k);
      size += k;
      return;
    }
    for (long i = 0; i < n && !Full(); ++i) Add(fill);
  }
  std::string_view View() const { return {buf, size}; }
};

// Length of the letter-spaced form of `text` (not empty), cut to 255: a
// blank before every character but the first, except before "," and ".".
std::size_t SpacedLength(std::string_view text) {
  std::size_t n = text.size();
  for (std::size_t i = 1; i < text.size(); ++i) n += text[i] != ',' && text[i] != '.';
  return std::min(n, MaxText);
}

// Adds the letter-spaced form of `text` (not empty).
void AddSpaced(Sink& sink, std::string_view text) {
  sink.Add(text.substr(0, 1));
  for (std::size_t i = 1; i < text.size() && !sink.Full(); ++i) {
    if (text[i] != ',' && text[i] != '.') sink.Add(" ");
    sink.Add(text.substr(i, 1));
  }
}

// Adds the text being aligned, spaced or not.
void AddText(Sink& sink, std::string_view text, bool spaced) {
  if (spaced) AddSpaced(sink, text);
  else sink.Add(text);
}

// How many times the fill goes before and after a text of `len`
// characters aligned by `mode` in `width` (none for a count <= 0).
struct Plan {
  long before = 0, after = 0;
};

Plan PlanFor(Align mode, long len, int width, std::size_t fillSize) {
  const long n = width - len;
  if (mode == Align::Center) {
    // An odd surplus goes to the right: the fill once more when the padded
    // text (each pad cut to 255) is still short of the width.
    const long half = n / 2;
    const long pad = half > 0 ? std::min<long>(half * static_cast<long>(fillSize), MaxText) : 0;
    return {half, half + (2 * pad + len < width ? 1 : 0)};
  }
  if (mode == Align::Right) return {n, 0};
  return {0, n};
}

// The aligned text of AlignString, built in `sink`.
Sink& Aligned(Sink& sink, Align mode, std::string_view text, int width,
            std::string_view fill, bool spaced) {
  const std::string_view t = First255(text);
  spaced = spaced && !t.empty() && static_cast<int>(SpacedLength(t)) <= width;
  const long len = static_cast<long>(spaced ? SpacedLength(t) : t.size());
  const std::string_view f = fill.empty() ? std::string_view(" ") : First255(fill);
  const Plan plan = PlanFor(mode, len, width, f.size());
  sink.Repeat(f, plan.before);
  AddText(sink, t, spaced);
  sink.Repeat(f, plan.after);
  return sink;
}

// Whether `s` lies in the storage of `out`.
bool Within(const std::string& out, std::string_view s) {
  const std::less_equal<const char*> le;
  return !s.empty() && le(out.data(), s.data()) && le(s.data(), out.data() + out.capacity());
}

}  // namespace

std::string_view First255(std::string_view s) { return s.substr(0, MaxText); }

std::string Cut255(std::string s) {
  if (s.size() > MaxText) s.resize(MaxText);
  return s;
}

std::string Chop(const std::string& text, int length) {
  return text.substr(0, static_cast<std::size_t>(std::clamp(length, 0, MaxLineChars)));
}

Align ParseAlign(std::string_view word) {
  if (word == "Center") return Align::Center;
  if (word == "Right") return Align::Right;
  return Align::Left;
}

void AppendAligned(std::string& out, Align mode, std::string_view text, int width,
                   std::string_view fill, bool spaced) {
  const std::string_view t = First255(text);
  const std::size_t limit = static_cast<std::size_t>(std::clamp(width, 0, MaxLineChars));
  if (!spaced && fill.size() <= 1 && !Within(out, t)) {
    // One fill character and the text as it is: the fill and the text go
    // straight into `out`, cut at the limit.
    const Plan plan = PlanFor(mode, static_cast<long>(t.size()), width, 1);
    const std::size_t before = std::min(static_cast<std::size_t>(std::max(plan.before, 0L)), limit);
    const std::size_t shown = std::min(t.size(), limit - before);
    const std::size_t after =
        std::min(static_cast<std::size_t>(std::max(plan.after, 0L)), limit - before - shown);
    const std::size_t at = out.size();
    out.append(before + shown + after, fill.empty() ? ' ' : fill[0]);
    std::copy(t.data(), t.data() + shown, out.begin() + static_cast<std::ptrdiff_t>(at + before));
    return;
  }
  Sink sink(limit);
  out.append(Aligned(sink, mode, text, width, fill, spaced).View());
}

std::string AlignString(Align mode, const std::string& text, int width, const std::string& fill,
                        bool spaced) {
  std::string out;
  AppendAligned(out, mode, text, width, fill, spaced);
  return out;
}

std::string PadString(const std::string& text, int width, int margin,
                      const std::string& fill, bool spaced) {
  Sink sink(MaxText);
  sink.Repeat(fill, margin);
  const int inner = width - 2 * margin;
  Sink centred(static_cast<std::size_t>(std::clamp(inner, 0, MaxLineChars)));
  sink.Add(Aligned(centred, Align::Center, text, inner, "", spaced).View());
  sink.Repeat(fill, margin);
  return std::string(sink.View());
}

}  // namespace format
