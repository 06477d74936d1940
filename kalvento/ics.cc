#include "kalvento/ics.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "units/glyphs.h"

namespace ics {

namespace {

namespace chr = std::chrono;

constexpr std::size_t LineOctets = 75;  // the longest line the RFC allows, CR LF not counted
constexpr int LastYear = 9999;          // the last year a DATE value can hold

// What each code-page-437 byte becomes in a TEXT value (a CR, which may
// stand before a LF, is handled by Text itself).
const std::array<std::string, 256>& Escapes() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (int c = 0; c < 256; ++c) {
      const auto byte = static_cast<uint8_t>(c);
      if (c == '\\' || c == ';' || c == ',') t[byte] = std::string{'\\', static_cast<char>(c)};
      else if (c == '\n') t[byte] = "\\n";
      else if (c == '\t') t[byte] = "\t";
      else if (c >= 0x20) t[byte] = glyphs::Utf8(byte);
    }
    return t;
  }();
  return table;
}

// 64-bit FNV-1a of `bytes`: a digest of an entry's text that stays the
// same from run to run and machine to machine.
uint64_t Digest(std::string_view bytes) {
  uint64_t h = 14695981039346656037ULL;
  for (char c : bytes) {
    h ^= static_cast<uint8_t>(c);
    h *= 1099511628211ULL;
  }
  return h;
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

// Appends the TEXT value of the code-page-437 `text` to `out` (Text).
void AppendText(std::string& out, std::string_view text) {
  const std::array<std::string, 256>& escapes = Escapes();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != ';' && c != ',') {
      out += static_cast<char>(c);
    } else if (c == '\r') {
      out += "\\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += escapes[c];
    }
  }
}

// Appends the UID of Uid to `out`; `day` is the DATE text of its date.
void AppendUid(std::string& out, std::string_view day, std::string_view table, std::string_view text,
               int ordinal) {
  static constexpr char Hex[] = "0123456789abcdef";
  out += day;
  out += table.empty() ? "-holiday-" : "-";
  if (!table.empty()) {
    out += table;
    out += '-';
  }
  const uint64_t digest = Digest(text);
  for (int shift = 60; shift >= 0; shift -= 4) out += Hex[(digest >> shift) & 0xF];
  if (!table.empty()) {
    out += '-';
    out += std::to_string(ordinal);
  }
  out += "@kalvento";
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

// `text` without the blanks that end its lines: the padding of a blank or
// aligned last field, which some readers drop and others keep.
std::string Unpadded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\r' || c == '\n') out.erase(out.find_last_not_of(' ') + 1);
    out += c;
  }
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

// True when the code-page-437 `text` holds a line break.
bool Multiline(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// `text` without the blanks that end it.
std::string_view TrimEnd(std::string_view text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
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

// The file being written: what every event repeats, and the bytes of the
// page being written.
struct State {
  Sink out;
  std::string version;
  std::string stamp;                    // the DTSTAMP line
  std::vector<std::string> tableNames;  // as the UIDs name them, [1..]
  std::vector<std::string> names;       // as the run opened them, [1..]
  std::vector<std::string> categories;  // the CATEGORIES line of each table, [1..]
  std::unordered_map<uint64_t, int> seen;  // texts of a table on the day written so far
  std::string day;                      // the DATE text of the day being written
  std::string dates;                    // its DTSTART and DTEND (or DURATION) lines
  std::string buf;                      // the folded lines of the page
  std::string line;                     // one content line before folding
};

// Starts the content line of property `name`.
std::string& Start(State& s, std::string_view name) {
  s.line.assign(name);
  s.line += ':';
  return s.line;
}

// Ends the content line begun by Start: folded into the page's bytes.
void End(State& s) { Fold(s.line, s.buf); }

// Sets the lines of the day `date` that all its events share.
void StartDay(State& s, const DateRec& date) {
  s.day = DateText(date);
  s.dates = "DTSTART;VALUE=DATE:" + s.day + "\r\n";
  // The last day a DATE value can hold has no next day: its length instead.
  if (std::optional<DateRec> next = NextDay(date)) s.dates += "DTEND;VALUE=DATE:" + DateText(*next) + "\r\n";
  else s.dates += "DURATION:P1D\r\n";
}

// One all-day event of the day StartDay set, of the data table `table`
// (its UID name; empty for a holiday) and the `ordinal`th of its text
// there; `name` is its summary when its text is blank (the CATEGORIES value
// `category` holds it escaped).
void Event(State& s, std::string_view table, int ordinal, std::string_view text, std::string_view name,
           std::string_view category) {
  s.buf += "BEGIN:VEVENT\r\n";
  std::string uid;
  AppendUid(uid, s.day, table, text, ordinal);
  AppendText(Start(s, "UID"), uid);
  End(s);
  s.buf += s.stamp;
  s.buf += s.dates;
  if (!Multiline(text)) {
    const std::string_view shown = TrimEnd(text);
    AppendText(Start(s, "SUMMARY"), shown.empty() ? name : shown);
    End(s);
  } else {
    const std::string shown = Unpadded(text);
    AppendText(Start(s, "SUMMARY"), SummaryOf(shown, name));
    End(s);
    AppendText(Start(s, "DESCRIPTION"), shown);
    End(s);
  }
  Start(s, "CATEGORIES") += category;
  End(s);
  if (table.empty()) s.buf += "TRANSP:TRANSPARENT\r\n";
  s.buf += "END:VEVENT\r\n";
}

// The events of one day the run shows: its holiday, then its entries.
void DayEvents(State& s, const walk::Day& day) {
  StartDay(s, day.cell.Date);
  if (day.holiday) Event(s, "", 1, *day.holiday, "Holiday", "Holiday");
  s.seen.clear();
  for (const walk::Entry& e : day.entries) {
    failure::Require(e.table >= 1 && static_cast<std::size_t>(e.table) < s.tableNames.size());
    const auto t = static_cast<std::size_t>(e.table);
    // Equal texts of one table on one day are told apart by their order.
    const int ordinal = ++s.seen[Digest(e.text) * 8 + t];
    Event(s, s.tableNames[t], ordinal, e.text, s.names[t], s.categories[t]);
  }
}

// The head of the calendar, its title `title` (blanks around it dropped).
void Head(State& s, const walk::Calendar& calendar) {
  s.buf += "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
  AppendText(Start(s, "PRODID"), "-//Kalvento//Kalvento " + s.version + "//EN");
  End(s);
  s.buf += "CALSCALE:GREGORIAN\r\n";
  const std::string& title = calendar.title;
  const std::size_t from = title.find_first_not_of(' ');
  if (from != std::string::npos) {
    const std::string name = Text(title.substr(from, title.find_last_not_of(' ') + 1 - from));
    Start(s, "NAME") += name;
    End(s);
    Start(s, "X-WR-CALNAME") += name;
    End(s);
  }
  s.tableNames.assign(1, "");
  s.categories.assign(1, "");
  s.names = calendar.tableNames;
  for (std::size_t t = 1; t < calendar.tableNames.size(); ++t) {
    std::string name = calendar.tableNames[t];
    // Table names are DOS names: one table in any case.
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    s.tableNames.push_back(name);
    s.categories.push_back(Text(calendar.tableNames[t]));
  }
}

// Hands the bytes gathered to the sink.
void Flush(State& s) {
  s.out(s.buf);
  s.buf.clear();
}

}  // namespace

std::string Text(std::string_view text) {
  std::string out;
  AppendText(out, text);
  return out;
}

void Fold(std::string_view line, std::string& out) {
  std::size_t room = LineOctets;
  while (line.size() > room) {
    std::size_t cut = room;
    // Back to the first byte of the character the cut would split.
    while ((static_cast<uint8_t>(line[cut]) & 0xC0) == 0x80) --cut;
    out.append(line.substr(0, cut));
    out += "\r\n ";
    line.remove_prefix(cut);
    room = LineOctets - 1;  // the blank that starts a continuation counts
  }
  out.append(line);
  out += "\r\n";
}

std::string Uid(const DateRec& date, std::string_view table, std::string_view text, int ordinal) {
  std::string uid;
  AppendUid(uid, DateText(date), table, text, ordinal);
  return uid;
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

walk::Writer Writer(Sink out, std::string version, int64_t stamp) {
  auto s = std::make_shared<State>();
  s->out = std::move(out);
  s->version = std::move(version);
  s->stamp = "DTSTAMP:" + UtcTime(stamp) + "\r\n";
  return {[s](const walk::Calendar& calendar) {
            Head(*s, calendar);
            Flush(*s);
          },
          [s](const walk::Page& page) {
            for (const walk::Day& day : page.days)
              if (day.cell.Active) DayEvents(*s, day);
            Flush(*s);
          },
          [s] {
            s->buf += "END:VCALENDAR\r\n";
            Flush(*s);
          }};
}

}  // namespace ics
