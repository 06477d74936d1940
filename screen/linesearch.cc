#include "screen/linesearch.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "units/strings.h"

namespace linesearch {

namespace {

constexpr size_t MaxLine = 255;          // characters of a line that are searched
constexpr size_t ReadSize = 256 * 1024;  // bytes read at a time
// Bytes kept before the next place to examine when the buffer moves on: the
// line end before any match that can count lies within them.
constexpr size_t Keep = MaxLine + 1;

// Sixteen bytes compared at once.
using Bytes = unsigned char __attribute__((vector_size(16)));
constexpr size_t Lanes = sizeof(Bytes);

// The text as compared: a byte of the file masked with mask[k] must equal
// want[k]. Letters are masked to their upper case (bit 5 cleared), which
// folds exactly a-z onto A-Z; every other byte is compared whole.
struct Pattern {
  std::string want, mask;
};

Pattern Prepare(const std::string& text) {
  Pattern p{text, std::string(text.size(), '\xFF')};
  for (size_t k = 0; k < text.size(); ++k) {
    char c = strings::UpCase(text[k]);
    if (c >= 'A' && c <= 'Z') p.mask[k] = '\xDF';
    p.want[k] = c;
  }
  return p;
}

bool Equal(const unsigned char* at, const Pattern& p) {
  for (size_t k = 0; k < p.want.size(); ++k)
    if ((at[k] & static_cast<unsigned char>(p.mask[k])) != static_cast<unsigned char>(p.want[k]))
      return false;
  return true;
}

Bytes Splat(char c) {
  Bytes v;
  for (size_t k = 0; k < Lanes; ++k) v[k] = static_cast<unsigned char>(c);
  return v;
}

// One search: the buffer holds the file's bytes [base, base + size).
struct Scan {
  const Pattern& p;
  int64_t from;
  std::vector<unsigned char> buf;
  size_t size = 0;
  int64_t base = 0;
};

// Whether the text found at buf[i] lies within the searched part of its
// line: its first 255 characters, before the line's end and its trailing
// CR. Sets the match when it does.
bool InLine(const Scan& s, size_t i, Match& match) {
  const size_t len = s.p.want.size();
  // The line end before the line, if the text is to end by character 255.
  const size_t back = MaxLine - len + 1;
  const size_t lo = i > back ? i - back : 0;
  const void* lf = memrchr(s.buf.data() + lo, '\n', i - lo);
  size_t start = 0;
  if (lf) start = static_cast<size_t>(static_cast<const unsigned char*>(lf) - s.buf.data()) + 1;
  else if (lo > 0 || s.base != s.from) return false;
  if (i - start + len > MaxLine) return false;
  // A CR that ends a line is not part of it.
  if (s.p.want.back() == '\r' && (i + len == s.size || s.buf[i + len] == '\n')) return false;
  match.lineStart = s.base + static_cast<int64_t>(start);
  match.position = static_cast<int32_t>(i - start + 1);
  return true;
}

// Examines the places [begin, end) of the buffer, each with the whole text
// after it in the buffer.
bool FindIn(const Scan& s, size_t begin, size_t end, Match& match) {
  const Pattern& p = s.p;
  const size_t last = p.want.size() - 1;
  const unsigned char* buf = s.buf.data();
  // Places where the first and the last byte of the text match, sixteen at
  // a time; only those are compared whole.
  const Bytes firstWant = Splat(p.want[0]), firstMask = Splat(p.mask[0]);
  const Bytes lastWant = Splat(p.want[last]), lastMask = Splat(p.mask[last]);
  size_t i = begin;
  for (; i + Lanes <= end; i += Lanes) {
    Bytes a, b;
    std::memcpy(&a, buf + i, Lanes);
    std::memcpy(&b, buf + i + last, Lanes);
    auto hit = ((a & firstMask) == firstWant) & ((b & lastMask) == lastWant);
    uint64_t any[2];
    std::memcpy(any, &hit, sizeof any);
    if ((any[0] | any[1]) == 0) continue;
    for (size_t k = 0; k < Lanes; ++k)
      if (hit[k] && Equal(buf + i + k, p) && InLine(s, i + k, match)) return true;
  }
  for (; i < end; ++i)
    if (Equal(buf + i, p) && InLine(s, i, match)) return true;
  return false;
}

}  // namespace

bool Find(textloc::TextFile& f, int64_t from, const std::string& text, Match& match) {
  // No line holds a line feed or more than 255 characters.
  if (text.size() > MaxLine || text.find('\n') != std::string::npos) return false;
  const Pattern p = Prepare(text);
  const size_t len = p.want.size();
  Scan s{p, from, std::vector<unsigned char>(ReadSize + 2 * Keep), 0, from};
  size_t next = 0;  // the first place not yet examined
  for (;;) {
    ssize_t n;
    do n = pread(f.Fd, s.buf.data() + s.size, s.buf.size() - s.size,
                 s.base + static_cast<int64_t>(s.size));
    while (n < 0 && errno == EINTR);
    if (n < 0) {
      f.IoResult = errno;
      return false;
    }
    s.size += static_cast<size_t>(n);
    const bool eof = n == 0;
    // Before the end of the file a place needs the byte after the text too,
    // to see whether a CR there ends its line.
    const size_t need = len + (eof ? 0 : 1);
    if (s.size >= need && next <= s.size - need) {
      if (FindIn(s, next, s.size - need + 1, match)) return true;
      next = s.size - need + 1;
    }
    if (eof) return false;
    const size_t drop = next > Keep ? next - Keep : 0;
    std::memmove(s.buf.data(), s.buf.data() + drop, s.size - drop);
    s.size -= drop;
    next -= drop;
    s.base += static_cast<int64_t>(drop);
  }
}

}  // namespace linesearch
