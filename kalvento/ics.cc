#include "kalvento/ics.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "units/glyphs.h"

namespace ics {

namespace {

namespace chr = std::chrono;

constexpr std::size_t LineOctets = 75;  // the longest line the RFC allows, CR LF not counted
constexpr int LastYear = 9999;          // the last year a DATE value can hold
constexpr std::size_t DrainAt = 1 << 18;  // bytes a thread's room gathers before they join the page's

// What a code-page-437 byte becomes in a TEXT value: `size` octets (0:
// dropped). `whole` when they are one character, which a fold never splits
// (the two characters of an escape may go on two lines). A CR is a line
// break like a LF; PutText drops the LF of a CR LF.
struct Glyph {
  char bytes[4];
  uint8_t size;
  bool whole;
};

// The Glyph of every code-page-437 byte, built once.
const std::array<Glyph, 256>& Glyphs() {
  static const std::array<Glyph, 256> table = [] {
    std::array<Glyph, 256> t{};
    for (int c = 0; c < 256; ++c) {
      const auto byte = static_cast<uint8_t>(c);
      std::string bytes;
      if (c == '\\' || c == ';' || c == ',') bytes = {'\\', static_cast<char>(c)};
      else if (c == '\n' || c == '\r') bytes = "\\n";
      else if (c == '\t') bytes = "\t";
      else if (c >= 0x20) bytes = glyphs::Utf8(byte);
      failure::Require(bytes.size() <= sizeof t[byte].bytes);
      bytes.copy(t[byte].bytes, bytes.size());
      t[byte].size = static_cast<uint8_t>(bytes.size());
      t[byte].whole = bytes.size() != 2 || bytes[0] != '\\';
    }
    return t;
  }();
  return table;
}

// A content line being written into room made for it (LineRoom): where
// the next octet goes, the octets of its physical line so far, and the
// most a physical line holds.
struct Cursor {
  char* at;
  std::size_t column;
  std::size_t limit;
};

// The room a content line of a `name`-octet name and the TEXT value of a
// `text`-byte text takes at most: 3 octets a byte, a fold of 3 octets for
// every 72 (a continuation holds 74, less a split glyph's 2 at most), the
// CR LF, and the 3 octets a glyph's copy may write past its end.
constexpr std::size_t LineRoom(std::size_t name, std::size_t text) {
  const std::size_t octets = name + 1 + 3 * text;
  return octets + 3 * (octets / 72 + 1) + 2 + 3;
}

// Copies `bytes` (ASCII, no fold needed) to `at`; where they end.
char* Put(char* at, std::string_view bytes) {
  std::memcpy(at, bytes.data(), bytes.size());
  return at + bytes.size();
}

// Starts the content line of property `name` at `at`.
Cursor StartLine(char* at, std::string_view name, std::size_t limit = LineOctets) {
  at = Put(at, name);
  *at++ = ':';
  return {at, name.size() + 1, limit};
}

// True when none of the 8 bytes of `x` is below 20h, 7Fh or above, or
// one that is escaped: the bytes that stand for themselves.
bool Plain(uint64_t x) {
  constexpr uint64_t Ones = 0x0101010101010101ULL, Highs = 0x8080808080808080ULL;
  // A byte of `v` is 0 (some byte below 20h, for v = x - 20h...).
  const auto zero = [](uint64_t v) { return (v - Ones) & ~v; };
  const uint64_t bad = x | ((x - 0x20 * Ones) & ~x) | zero(x ^ (0x7F * Ones)) | zero(x ^ (',' * Ones)) |
                       zero(x ^ (';' * Ones)) | zero(x ^ ('\\' * Ones));
  return (bad & Highs) == 0;
}

// Appends the TEXT value of the code-page-437 `text` (Text), folded: runs
// of plain ASCII 8 bytes at a time, the rest glyph by glyph. The cursor is
// kept in locals: the stores through `at` could otherwise alias it.
void PutText(Cursor& c, std::string_view text) {
  const Glyph* glyphs = Glyphs().data();
  char* at = c.at;
  std::size_t column = c.column;
  const std::size_t limit = c.limit;
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i + 8 <= n && column + 8 <= limit) {
      uint64_t word;
      std::memcpy(&word, text.data() + i, sizeof word);
      if (Plain(word)) {
        std::memcpy(at, &word, sizeof word);
        at += 8;
        column += 8;
        i += 7;
        continue;
      }
    }
    const auto byte = static_cast<uint8_t>(text[i]);
    const Glyph& g = glyphs[byte];
    if (g.whole) {
      if (column + g.size > limit) {
        at = Put(at, "\r\n ");
        column = 1;  // the blank that starts a continuation counts
      }
      std::memcpy(at, g.bytes, sizeof g.bytes);
      at += g.size;
      column += g.size;
      continue;
    }
    for (uint8_t k = 0; k < g.size; ++k) {
      if (column == limit) {
        at = Put(at, "\r\n ");
        column = 1;
      }
      *at++ = g.bytes[k];
      ++column;
    }
    if (byte == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
  }
  c.at = at;
  c.column = column;
}

// Ends the content line of `c`; where it ends.
char* EndLine(const Cursor& c) { return Put(c.at, "\r\n"); }

constexpr uint64_t DigestBasis = 14695981039346656037ULL, DigestPrime = 1099511628211ULL;

// 64-bit FNV-1a of `bytes`, going on from the digest `h` of what came
// before them: a digest of an entry's text that stays the same from run to
// run and machine to machine.
uint64_t Digest(std::string_view bytes, uint64_t h = DigestBasis) {
  for (char c : bytes) h = (h ^ static_cast<uint8_t>(c)) * DigestPrime;
  return h;
}

// The Digest of every entry of `entries` into `out`. A digest is one chain
// of multiplications, each waiting for the one before: four texts at a
// time, side by side, go about four times as fast. A lane whose text ends
// takes the next; the last three are finished alone.
void Digests(const std::vector<walk::Entry>& entries, std::vector<uint64_t>& out) {
  constexpr std::size_t Lanes = 4;
  out.resize(entries.size());
  if (entries.size() < Lanes) {
    for (std::size_t e = 0; e < entries.size(); ++e) out[e] = Digest(entries[e].text);
    return;
  }
  std::size_t entry[Lanes], next = Lanes;
  std::string_view left[Lanes];
  uint64_t h[Lanes];
  for (std::size_t k = 0; k < Lanes; ++k) entry[k] = k, left[k] = entries[k].text, h[k] = DigestBasis;
  for (;;) {
    std::size_t steps = left[0].size();
    for (std::size_t k = 1; k < Lanes; ++k) steps = std::min(steps, left[k].size());
    for (std::size_t i = 0; i < steps; ++i)
      for (std::size_t k = 0; k < Lanes; ++k) h[k] = (h[k] ^ static_cast<uint8_t>(left[k][i])) * DigestPrime;
    for (std::size_t k = 0; k < Lanes; ++k) left[k].remove_prefix(steps);
    for (std::size_t k = 0; k < Lanes; ++k) {
      if (!left[k].empty()) continue;
      if (next == entries.size()) {
        // No text to take: every lane finishes alone.
        for (std::size_t j = 0; j < Lanes; ++j) out[entry[j]] = Digest(left[j], h[j]);
        return;
      }
      out[entry[k]] = h[k];
      entry[k] = next, left[k] = entries[next].text, h[k] = DigestBasis;
      ++next;
    }
  }
}

// Appends `value` (0 or more) as `width` decimal digits.
void AppendDigits(std::string& out, int value, int width) {
  char digits[8];
  for (int i = width - 1; i >= 0; --i, value /= 10) digits[i] = static_cast<char>('0' + value % 10);
  out.append(digits, static_cast<std::size_t>(width));
}

// `date` as a DATE value, "YYYYMMDD".
std::string DateText(const DateRec& date) {
  std::string s;
  AppendDigits(s, date.year, 4);
  AppendDigits(s, date.month, 2);
  AppendDigits(s, date.day, 2);
  return s;
}

// The day after `date`; none after the last day a DATE value can hold.
std::optional<DateRec> NextDay(const DateRec& date) {
  const chr::year_month_day ymd{chr::year{date.year}, chr::month{static_cast<unsigned>(date.month)},
                                chr::day{static_cast<unsigned>(date.day)}};
  const chr::year_month_day next{chr::sys_days{ymd} + chr::days{1}};
  if (static_cast<int>(next.year()) > LastYear) return std::nullopt;
  return DateRec{static_cast<int16_t>(static_cast<unsigned>(next.month())),
                 static_cast<int16_t>(static_cast<unsigned>(next.day())),
                 static_cast<int16_t>(static_cast<int>(next.year()))};
}

// What one look at an entry's text tells: whether it holds a line break,
// and its length without the blanks that end it.
struct Shape {
  bool multiline = false;
  std::size_t trimmed = 0;
};

// The Shape of the code-page-437 `text`.
Shape ShapeOf(std::string_view text) {
  const bool multiline = std::memchr(text.data(), '\n', text.size()) != nullptr ||
                         std::memchr(text.data(), '\r', text.size()) != nullptr;
  return {multiline, text.find_last_not_of(' ') + 1};
}

// `text` without the blanks that end its lines, into `out`: the padding of
// a blank or aligned last field, which some readers drop and others keep.
void Unpad(std::string_view text, std::string& out) {
  out.clear();
  for (char c : text) {
    if (c == '\r' || c == '\n') out.erase(out.find_last_not_of(' ') + 1);
    out += c;
  }
  out.erase(out.find_last_not_of(' ') + 1);
}

// The first line of `text` that is not blank; `otherwise` when there is
// none: readers refuse, or fail on, an event without a summary.
std::string_view SummaryOf(std::string_view text, std::string_view otherwise) {
  while (!text.empty()) {
    const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
    const std::string_view line = text.substr(0, end);
    if (line.find_first_not_of(' ') != std::string_view::npos) return line;
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return otherwise;
}

// How often each text of a table has come on the day being written, by
// key (its digest and table): open addressing, a count of 0 an empty slot.
struct Seen {
  std::vector<std::pair<uint64_t, int>> slots;  // a power of two of them
};

// Empties `seen` for a day of `entries` entries, with room for them all.
void ClearSeen(Seen& seen, std::size_t entries) {
  std::size_t size = 16;
  while (size < 2 * entries) size *= 2;
  if (seen.slots.size() < size) seen.slots.resize(size);
  std::fill(seen.slots.begin(), seen.slots.end(), std::pair<uint64_t, int>{0, 0});
}

// Counts one more text of key `key`; how often it has come now.
int Count(Seen& seen, uint64_t key) {
  const std::size_t mask = seen.slots.size() - 1;
  for (std::size_t i = (key ^ (key >> 29)) & mask;; i = (i + 1) & mask) {
    std::pair<uint64_t, int>& slot = seen.slots[i];
    if (slot.second == 0) slot.first = key;
    if (slot.first == key) return ++slot.second;
  }
}

// What an event's UID holds beside its date and digest: its table's part
// ("-name-", or "-holiday-" for a holiday) and its ordinal (0: none, a
// holiday).
struct UidParts {
  std::string_view table;
  int ordinal = 0;
};

// A data table as the events of its entries name it.
struct Table {
  std::string name;  // as the run opened it: the entries' category
  std::string uid;   // "-name-" in lower case (one table in any case: DOS names)
};

// The file being made: what every event repeats, and the bytes of the
// page being made. Each thread that makes pages has a copy of its own.
struct State {
  std::string version;
  std::string stamp;          // the DTSTAMP line
  std::vector<Table> tables;  // [1..]
  Seen seen;                  // the texts of each table on the day written so far
  std::vector<uint64_t> digests;  // the Digest of each entry of that day
  std::string day;            // the DATE text of the day being written
  std::string dates;          // its DTSTART and DTEND (or DURATION) lines
  std::string unpadded;       // the text of a multi-line entry without its padding
  std::string buf;            // the page's bytes: the first `used`, then room
  std::size_t used = 0;
};

// Makes room for `n` more bytes of the page; where they go.
char* Room(State& s, std::size_t n) {
  if (s.buf.size() - s.used < n) s.buf.resize(std::max(2 * s.buf.size(), s.used + n));
  return s.buf.data() + s.used;
}

// Sets the lines of the day `date` that all its events share.
void StartDay(State& s, const DateRec& date) {
  s.day = DateText(date);
  s.dates = "DTSTART;VALUE=DATE:" + s.day + "\r\n";
  // The last day a DATE value can hold has no next day: its length instead.
  if (std::optional<DateRec> next = NextDay(date)) s.dates += "DTEND;VALUE=DATE:" + DateText(*next) + "\r\n";
  else s.dates += "DURATION:P1D\r\n";
}

// Writes at `at` the UID line of an event of the day StartDay set, of
// text digest `digest`: "DATE-table-digest-ordinal@kalvento", or
// "DATE-holiday-digest@kalvento"; where it ends.
char* PutUid(const State& s, char* at, uint64_t digest, const UidParts& uid) {
  static constexpr char Hex[] = "0123456789abcdef";
  char tail[48];
  char* t = tail;
  for (int shift = 60; shift >= 0; shift -= 4) *t++ = Hex[(digest >> shift) & 0xF];
  if (uid.ordinal > 0) t = std::to_chars(Put(t, "-"), tail + sizeof tail, uid.ordinal).ptr;
  t = Put(t, "@kalvento");
  Cursor c = StartLine(at, "UID");
  PutText(c, s.day);
  PutText(c, uid.table);
  PutText(c, {tail, static_cast<std::size_t>(t - tail)});
  return EndLine(c);
}

// One all-day event of the day StartDay set with the text `text` of digest
// `digest`, its UID's parts `uid`; `name` is its category, and its summary
// when its text is blank.
void Event(State& s, std::string_view text, uint64_t digest, const UidParts& uid, std::string_view name) {
  const Shape shape = ShapeOf(text);
  std::string_view summary = text.substr(0, shape.trimmed);
  std::string_view description;
  if (shape.multiline) {
    Unpad(text, s.unpadded);
    description = s.unpadded;
    summary = SummaryOf(description, name);
  } else if (summary.empty()) {
    summary = name;
  }
  char* const from = Room(s, 64 + LineRoom(3, s.day.size() + uid.table.size() + 48) + s.stamp.size() +
                                 s.dates.size() + LineRoom(7, summary.size()) +
                                 LineRoom(11, description.size()) + LineRoom(10, name.size()));
  char* at = Put(from, "BEGIN:VEVENT\r\n");
  at = PutUid(s, at, digest, uid);
  at = Put(at, s.stamp);
  at = Put(at, s.dates);
  Cursor c = StartLine(at, "SUMMARY");
  PutText(c, summary);
  at = EndLine(c);
  if (shape.multiline) {
    c = StartLine(at, "DESCRIPTION");
    PutText(c, description);
    at = EndLine(c);
  }
  c = StartLine(at, "CATEGORIES");
  PutText(c, name);
  at = EndLine(c);
  if (uid.ordinal == 0) at = Put(at, "TRANSP:TRANSPARENT\r\n");
  at = Put(at, "END:VEVENT\r\n");
  s.used += static_cast<std::size_t>(at - from);
}

// The events of one day the run shows: its holiday, then its entries.
void DayEvents(State& s, const walk::Day& day) {
  StartDay(s, day.cell.Date);
  if (day.holiday) Event(s, *day.holiday, Digest(*day.holiday), {"-holiday-", 0}, "Holiday");
  ClearSeen(s.seen, day.entries.size());
  Digests(day.entries, s.digests);
  for (std::size_t i = 0; i < day.entries.size(); ++i) {
    const walk::Entry& e = day.entries[i];
    failure::Require(e.table >= 1 && static_cast<std::size_t>(e.table) < s.tables.size());
    const auto t = static_cast<std::size_t>(e.table);
    // Equal texts of one table on one day are told apart by their order.
    const int ordinal = Count(s.seen, s.digests[i] * 8 + t);
    Event(s, e.text, s.digests[i], {s.tables[t].uid, ordinal}, s.tables[t].name);
  }
}

// Appends the content line of property `name` with the TEXT value of
// `text` to the page's bytes.
void Line(State& s, std::string_view name, std::string_view text) {
  char* const from = Room(s, LineRoom(name.size(), text.size()));
  Cursor c = StartLine(from, name);
  PutText(c, text);
  s.used += static_cast<std::size_t>(EndLine(c) - from);
}

// Appends the ASCII `bytes` to the page's bytes.
void Raw(State& s, std::string_view bytes) {
  Put(Room(s, bytes.size()), bytes);
  s.used += bytes.size();
}

// The head of the calendar, its title `title` (blanks around it dropped).
void Head(State& s, const walk::Calendar& calendar) {
  Raw(s, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n");
  Line(s, "PRODID", "-//Kalvento//Kalvento " + s.version + "//EN");
  Raw(s, "CALSCALE:GREGORIAN\r\n");
  const std::string& title = calendar.title;
  const std::size_t from = title.find_first_not_of(' ');
  if (from != std::string::npos) {
    const std::string_view name = std::string_view{title}.substr(from, title.find_last_not_of(' ') + 1 - from);
    Line(s, "NAME", name);
    Line(s, "X-WR-CALNAME", name);
  }
  s.tables.assign(1, {});
  for (std::size_t t = 1; t < calendar.tableNames.size(); ++t) {
    Table table{calendar.tableNames[t], "-" + calendar.tableNames[t] + "-"};
    for (char& c : table.uid)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    s.tables.push_back(std::move(table));
  }
}

// Appends the bytes gathered to `out`.
void Drain(State& s, std::string& out) {
  out.append(s.buf.data(), s.used);
  s.used = 0;
}

}  // namespace

std::string Text(std::string_view text) {
  std::string out(LineRoom(0, text.size()), '\0');
  Cursor c{out.data(), 0, std::numeric_limits<std::size_t>::max()};
  PutText(c, text);
  out.resize(static_cast<std::size_t>(c.at - out.data()));
  return out;
}

void ContentLine(std::string_view name, std::string_view text, std::string& out) {
  const std::size_t size = out.size();
  out.resize(size + LineRoom(name.size(), text.size()));
  Cursor c = StartLine(out.data() + size, name);
  PutText(c, text);
  out.resize(static_cast<std::size_t>(EndLine(c) - out.data()));
}

std::string UtcTime(int64_t seconds) {
  const chr::sys_seconds t{chr::seconds{seconds}};
  const chr::sys_days day = chr::floor<chr::days>(t);
  const chr::year_month_day ymd{day};
  const chr::hh_mm_ss<chr::seconds> time{t - day};
  char s[64];
  std::snprintf(s, sizeof s, "%04d%02u%02uT%02d%02d%02dZ", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return s;
}

int64_t StampTime(const char* sourceDateEpoch, int64_t now) {
  // At most the last second of year 9999, which a DATE-TIME can still hold.
  constexpr int64_t Last = 253402300799;
  if (sourceDateEpoch == nullptr || *sourceDateEpoch == '\0') return now;
  int64_t seconds = 0;
  for (const char* p = sourceDateEpoch; *p; ++p) {
    if (*p < '0' || *p > '9') return now;
    seconds = seconds * 10 + (*p - '0');
    if (seconds > Last) return now;
  }
  return seconds;
}

pagebytes::Format Format(std::string version, int64_t stamp) {
  // Set by the head, before any page; then copied for each thread.
  auto head = std::make_shared<State>();
  head->version = std::move(version);
  head->stamp = "DTSTAMP:" + UtcTime(stamp) + "\r\n";
  pagebytes::Format f;
  f.head = [head](const walk::Calendar& calendar, std::string& out) {
    Head(*head, calendar);
    Drain(*head, out);
  };
  f.pager = [head]() -> pagebytes::PageMaker {
    return [s = *head](const walk::Page& page, std::string& out) mutable {
      for (const walk::Day& day : page.days) {
        if (day.cell.Active) DayEvents(s, day);
        if (s.used >= DrainAt) Drain(s, out);
      }
      Drain(s, out);
    };
  };
  f.tail = [](std::string& out) { out += "END:VCALENDAR\r\n"; };
  return f;
}

}  // namespace ics
