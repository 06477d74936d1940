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

// `date` as a DATE value, "YYYYMMDD".
std::string DateText(const DateRec& date) {
  char s[24];
  std::snprintf(s, sizeof s, "%04d%02d%02d", date.year, date.month, date.day);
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
  std::string buf;                      // the folded lines of the page
  std::string line;                     // one content line before folding
};

// Appends the property `name` with the value `value` as it stands.
void Property(State& s, std::string_view name, std::string_view value) {
  s.line.assign(name);
  s.line += ':';
  s.line += value;
  Fold(s.line, s.buf);
}

// One all-day event on the day `start` (DATE text) of `date`; `name` is
// its summary when its text is blank (the CATEGORIES value `category`
// holds it escaped).
void Event(State& s, const DateRec& date, const std::string& start, const std::string& uid,
           std::string_view text, std::string_view name, std::string_view category, bool holiday) {
  s.buf += "BEGIN:VEVENT\r\n";
  Property(s, "UID", Text(uid));
  s.buf += s.stamp;
  Property(s, "DTSTART;VALUE=DATE", start);
  // The last day a DATE value can hold has no next day: its length instead.
  if (std::optional<DateRec> next = NextDay(date)) Property(s, "DTEND;VALUE=DATE", DateText(*next));
  else s.buf += "DURATION:P1D\r\n";
  const std::string shown = Unpadded(text);
  Property(s, "SUMMARY", Text(SummaryOf(shown, name)));
  if (Multiline(shown)) Property(s, "DESCRIPTION", Text(shown));
  Property(s, "CATEGORIES", category);
  if (holiday) s.buf += "TRANSP:TRANSPARENT\r\n";
  s.buf += "END:VEVENT\r\n";
}

// The events of one day the run shows: its holiday, then its entries.
void DayEvents(State& s, const walk::Day& day) {
  const DateRec& date = day.cell.Date;
  const std::string start = DateText(date);
  if (day.holiday) {
    Event(s, date, start, Uid(date, "", *day.holiday, 1), *day.holiday, "Holiday", "Holiday", true);
  }
  s.seen.clear();
  for (const walk::Entry& e : day.entries) {
    failure::Require(e.table >= 1 && static_cast<std::size_t>(e.table) < s.tableNames.size());
    const auto t = static_cast<std::size_t>(e.table);
    // Equal texts of one table on one day are told apart by their order.
    const int ordinal = ++s.seen[Digest(e.text) * 8 + t];
    Event(s, date, start, Uid(date, s.tableNames[t], e.text, ordinal), e.text, s.names[t],
          s.categories[t], false);
  }
}

// The head of the calendar, its title `title` (blanks around it dropped).
void Head(State& s, const walk::Calendar& calendar) {
  s.buf += "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
  Property(s, "PRODID", Text("-//Kalvento//Kalvento " + s.version + "//EN"));
  s.buf += "CALSCALE:GREGORIAN\r\n";
  const std::string& title = calendar.title;
  const std::size_t from = title.find_first_not_of(' ');
  if (from != std::string::npos) {
    const std::string name = Text(title.substr(from, title.find_last_not_of(' ') + 1 - from));
    Property(s, "NAME", name);
    Property(s, "X-WR-CALNAME", name);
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
  const std::array<std::string, 256>& escapes = Escapes();
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += "\\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      continue;
    }
    out += escapes[static_cast<uint8_t>(text[i])];
  }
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
  char digest[17];
  std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(Digest(text)));
  if (table.empty()) return DateText(date) + "-holiday-" + digest + "@kalvento";
  return DateText(date) + "-" + std::string(table) + "-" + digest + "-" + std::to_string(ordinal) +
         "@kalvento";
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
