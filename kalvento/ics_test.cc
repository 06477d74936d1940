/*
 * Checks the iCalendar output from a single TEXT value up to whole files. The writer tests build
 * days with Day and Page, and Write drives them through a walk::Writer in the order begin, pages,
 * end, collecting the bytes in a string. Unfold then undoes the folding while it checks line
 * lengths and line ends, and Events sorts the properties into one map per event, so that an
 * expectation can name a property rather than a position. Uids reduces a file to its UIDs, for
 * comparing one run with another.
 */
#include "kalvento/ics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// The content lines of a file: unfolded, CR LF checked on every line.
std::vector<std::string> Unfold(const std::string& file) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < file.size()) {
    std::size_t end = file.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "a line without CR LF at " << at;
    // The failed check above does not end the test, so the loop must stop here: npos + 2 wraps
    // round to 1 and would start it over from there.
    if (end == std::string::npos) break;
    std::string line = file.substr(at, end - at);
    EXPECT_LE(line.size(), 75u) << line;
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    if (!line.empty() && line[0] == ' ') {
      // A fold never splits a UTF-8 character.
      EXPECT_NE(static_cast<uint8_t>(line[1]) & 0xC0, 0x80) << line;
      // Only the one blank that marks the fold is dropped; a second blank would be part of the
      // value.
      lines.back() += line.substr(1);
    } else {
      lines.push_back(line);
    }
    at = end + 2;
  }
  return lines;
}

// One event as its properties, by name (the part before ':' or ';').
using Event = std::map<std::string, std::string>;

// The events of a file's content lines, each property line as it stands.
std::vector<Event> Events(const std::vector<std::string>& lines) {
  std::vector<Event> events;
  for (const std::string& l : lines) {
    // Lines before the first BEGIN:VEVENT belong to the calendar's head and are skipped. The
    // closing END:VCALENDAR lands in the last event under "END", which no test looks up.
    if (l == "BEGIN:VEVENT") events.emplace_back();
    else if (l == "END:VEVENT" || events.empty()) continue;
    else events.back()[l.substr(0, l.find_first_of(":;"))] = l;
  }
  return events;
}

// A day of a page: its date, whether it is active, its holiday, entries.
walk::Day Day(int16_t month, int16_t day, int16_t year, bool active,
              std::optional<std::string> holiday = std::nullopt,
              std::vector<walk::Entry> entries = {}) {
  walk::Day d;
  d.cell.Date = {month, day, year};
  d.cell.Active = active;
  d.holiday = std::move(holiday);
  d.entries = std::move(entries);
  return d;
}

// The file that the writer makes of `pages`, under the title `title`, of
// the data tables "XXINPUT3" and "xxinput4", stamped 1 January 2027 noon.
std::string Write(const std::vector<walk::Page>& pages, const std::string& title = "Plans") {
  std::string file;
  // The sink appends to `file` by reference, so the string must outlive the writer; it is read
  // only after end().
  walk::Writer w = pagebytes::Writer(ics::Format("1.2.3", 1798804800), [&](std::string_view b) { file += b; }, false);
  walk::Calendar calendar;
  calendar.title = title;
  // An entry's first number indexes this list, so slot 0 is a filler and table 1 is "XXINPUT3".
  // The mixed case shows that CATEGORIES keeps a name as given while the UID lowers it.
  calendar.tableNames = {"", "XXINPUT3", "xxinput4"};
  w.begin(calendar);
  for (const walk::Page& p : pages) w.page(p);
  w.end();
  return file;
}

// A page of `days`.
walk::Page Page(std::vector<walk::Day> days) {
  walk::Page p;
  p.rows = 1;
  p.columns = static_cast<int16_t>(days.size());
  p.days = std::move(days);
  return p;
}

// CR LF must give one "\n", not two, so "one\r\ntwo\rthree" has just two breaks. The case with a
// NUL passes its length, 5, since the literal would otherwise end at the NUL.
TEST(IcsText, EscapesConvertsAndDropsControls) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"Meeting", "Meeting"},
      {"a,b;c\\d", "a\\,b\\;c\\\\d"},
      {"\"quoted\" 'too'", "\"quoted\" 'too'"},
      {"one\ntwo", "one\\ntwo"},
      {"one\r\ntwo\rthree", "one\\ntwo\\nthree"},
      {"a\tb", "a\tb"},
      {std::string("a\x01\x1b\x00z", 5), "az"},
      {"Z\x81rich caf\x82", "Z\xC3\xBCrich caf\xC3\xA9"},  // ü, é
      {"\xC9\xCD\xBB\xB3", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xE2\x94\x82"},  // ╔═╗│
      {"\x7F", "\xE2\x8C\x82"},  // ⌂, a glyph of the code page
  };
  for (const auto& c : cases) EXPECT_EQ(ics::Text(c.in), c.out) << c.in;
}

TEST(IcsContentLine, FoldedAtSeventyFiveOctetsNeverInsideACharacter) {
  std::string box, boxes;  // ═ in code page 437, and in UTF-8
  // A glyph is one octet in `box` but three in `boxes`, so the folded value has 300 octets.
  for (int i = 0; i < 100; ++i) box += "\xCD", boxes += "\xE2\x95\x90";
  const struct {
    std::string name, text, line;
  } cases[] = {
      {"SUMMARY", "short", "SUMMARY:short"},
      {"SUMMARY", std::string(67, 'x'), "SUMMARY:" + std::string(67, 'x')},  // exactly 75
      {"SUMMARY", std::string(68, 'x'), "SUMMARY:" + std::string(68, 'x')},  // 76
      {"SUMMARY", std::string(400, 'y'), "SUMMARY:" + std::string(400, 'y')},
      {"SUMMARY", box, "SUMMARY:" + boxes},
      {"SUMMARY", "x" + box, "SUMMARY:x" + boxes},
      {"SUMMARY", "xx" + box, "SUMMARY:xx" + boxes},
      // Escapes across a fold, then glyphs; a run of plain text after both.
      {"DESCRIPTION", std::string(70, 'a') + "\n,;" + box + std::string(90, 'b'),
       "DESCRIPTION:" + std::string(70, 'a') + "\\n\\,\\;" + boxes + std::string(90, 'b')},
      {"DESCRIPTION", std::string(61, 'a') + "\\,;\t\x82" + std::string(80, 'c'),
       "DESCRIPTION:" + std::string(61, 'a') + "\\\\\\,\\;\t\xC3\xA9" + std::string(80, 'c')},
  };
  // The leading x's shift the glyphs against the fold. After "SUMMARY:" (8 octets) 22 glyphs reach
  // 74 and the next would end at 77; with one x they end at exactly 75; with two the 22nd would
  // end at 76, so the fold comes after 21. In the last case 12 + 61 = 73 octets precede the first
  // escape, which puts the escapes right at the fold.
  for (const auto& c : cases) {
    std::string out = "before";
    ics::ContentLine(c.name, c.text, out);
    ASSERT_EQ(out.rfind("before", 0), 0u);
    // The six letters of "before" go first, or they would count towards the 75 octets of the first
    // line.
    out.erase(0, 6);
    std::vector<std::string> lines = Unfold(out);
    ASSERT_EQ(lines.size(), 1u) << c.line;
    EXPECT_EQ(lines[0], c.line);
    // When the first CR LF is also the last two octets, nothing was folded: this must hold at 75
    // octets and fail at 76.
    EXPECT_EQ(out.find("\r\n") == out.size() - 2, c.line.size() <= 75) << c.line;
  }
}

// The active days give 2 + 2 + 3 = 7 events. A day's holiday comes before its entries, and the
// entries keep the order given, even when table 2 stands before table 1.
TEST(IcsWriter, CalendarAndEventsOfTheShownDays) {
  const std::string file = Write(
      {Page({Day(12, 31, 2026, false, "Old year", {}),
             Day(1, 1, 2027, true, "New Year", {{1, 1, "Brunch, 11h; bring \\cake"}}),
             Day(1, 2, 2027, true, std::nullopt, {{2, 1, "Call\nthen write"}, {1, 2, "Gym"}})}),
       Page({Day(2, 28, 2027, true, "", {{1, 3, "\n  \nafter blank lines  \nlast  "}, {1, 4, "   "}})})},
      "  Plans 2027  ");
  const std::vector<std::string> lines = Unfold(file);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "BEGIN:VCALENDAR");
  EXPECT_EQ(lines[1], "VERSION:2.0");
  EXPECT_EQ(lines[2], "PRODID:-//Kalvento//Kalvento 1.2.3//EN");
  EXPECT_EQ(lines.back(), "END:VCALENDAR");
  // The title goes in with blanks at both ends; neither property may keep them.
  for (const char* want : {"NAME:Plans 2027", "X-WR-CALNAME:Plans 2027"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << want;
  // METHOD belongs to scheduling messages (iTIP), which this file is not.
  for (const std::string& l : lines) EXPECT_NE(l.rfind("METHOD", 0), 0u) << l;

  std::vector<Event> events = Events(lines);
  ASSERT_EQ(events.size(), 7u);  // the inactive day's holiday is not shown
  const struct {
    std::string start, end, summary, category;
    bool holiday;
  } want[] = {
      {"20270101", "20270102", "New Year", "Holiday", true},
      {"20270101", "20270102", "Brunch\\, 11h\\; bring \\\\cake", "XXINPUT3", false},
      {"20270102", "20270103", "Call", "xxinput4", false},
      {"20270102", "20270103", "Gym", "XXINPUT3", false},
      {"20270228", "20270301", "Holiday", "Holiday", true},
      {"20270228", "20270301", "after blank lines", "XXINPUT3", false},
      {"20270228", "20270301", "XXINPUT3", "XXINPUT3", false},
  };
  std::set<std::string> uids;
  for (std::size_t i = 0; i < events.size(); ++i) {
    // A copy, because [] adds an empty value for a name that is not there.
    Event e = events[i];
    EXPECT_EQ(e["DTSTART"], "DTSTART;VALUE=DATE:" + want[i].start) << i;
    // DTEND is the first day after the event, not its last: 28 February 2027 ends on 1 March.
    EXPECT_EQ(e["DTEND"], "DTEND;VALUE=DATE:" + want[i].end) << i;
    EXPECT_EQ(e["SUMMARY"], "SUMMARY:" + want[i].summary) << i;
    EXPECT_EQ(e["CATEGORIES"], "CATEGORIES:" + want[i].category) << i;
    EXPECT_EQ(e["DTSTAMP"], "DTSTAMP:20270101T120000Z") << i;
    // Presence is tested with count before any [] on this name, which would create it. Holidays
    // are transparent so that they do not make the day busy.
    EXPECT_EQ(e.count("TRANSP") == 1, want[i].holiday) << i;
    if (want[i].holiday) {
      EXPECT_EQ(e["TRANSP"], "TRANSP:TRANSPARENT");
    }
    // Only the texts of events 2 and 5 have line breaks; for the others the SUMMARY says it all.
    EXPECT_EQ(e.count("DESCRIPTION") == 1, i == 2 || i == 5) << i;
    uids.insert(e["UID"]);
  }
  EXPECT_EQ(events[2]["DESCRIPTION"], "DESCRIPTION:Call\\nthen write");
  // The leading blank lines survive as breaks, the second one stripped of its blanks, although the
  // SUMMARY skips them.
  EXPECT_EQ(events[5]["DESCRIPTION"], "DESCRIPTION:\\n\\nafter blank lines\\nlast");
  EXPECT_EQ(uids.size(), events.size());
}

// A title of blanks counts as none. With no pages the file is just the calendar's head and end.
TEST(IcsWriter, NoNameWithoutATitle) {
  for (const std::string& l : Unfold(Write({}, "   ")))
    EXPECT_TRUE(l.rfind("NAME", 0) != 0 && l.rfind("X-WR-CALNAME", 0) != 0) << l;
}

// The UID of each event of `file`, in order.
std::vector<std::string> Uids(const std::string& file) {
  std::vector<std::string> uids;
  for (Event& e : Events(Unfold(file))) uids.push_back(e["UID"]);
  return uids;
}

TEST(IcsWriter, UidsStayWithTheirEntryAndTellEqualEntriesApart) {
  const walk::Entry same{1, 1, "Standup"};
  const std::vector<std::string> before = Uids(Write({Page({
      Day(3, 1, 2027, true, "Holiday", {same, same, {2, 1, "Standup"}, same}),
      Day(3, 2, 2027, true, std::nullopt, {{1, 4, "Review"}}),
  })}));
  // Stops the test before the fixed indexes below could run past the end.
  ASSERT_EQ(before.size(), 6u);
  EXPECT_EQ(std::set<std::string>(before.begin(), before.end()).size(), before.size());
  // "UID:20270301-xxinput3-" takes 22 octets and the digest the next 16. The digest is cut from
  // the UID itself, so this pins the layout and not the digest's value.
  EXPECT_EQ(before[1], "UID:20270301-xxinput3-" + before[1].substr(22, 16) + "-1@kalvento");
  // Without the 11 octets of "-1@kalvento" the two must be equal: same date, table and digest,
  // only the place differs.
  EXPECT_EQ(before[2].substr(0, before[2].size() - 11), before[1].substr(0, before[1].size() - 11));
  EXPECT_NE(before[3].find("-xxinput4-"), std::string::npos);  // the same text in another table
  // The third "Standup" of table 1; the one of table 2 between them is counted apart.
  EXPECT_EQ(before[4].substr(before[4].size() - 11), "-3@kalvento");

  // Another run: an entry before them on the day, another on the next day
  // and other record numbers leave every UID as it was.
  const std::vector<std::string> after = Uids(Write({Page({
      Day(3, 1, 2027, true, "Holiday", {{1, 7, "New"}, same, same, {2, 9, "Standup"}, same}),
      Day(3, 2, 2027, true, std::nullopt, {{1, 1, "Other"}, {1, 12, "Review"}}),
  })}));
  ASSERT_EQ(after.size(), 8u);
  for (const std::string& uid : before)
    EXPECT_NE(std::find(after.begin(), after.end(), uid), after.end()) << uid;
  // A changed text or date is another event.
  const std::vector<std::string> moved =
      Uids(Write({Page({Day(3, 3, 2027, true, std::nullopt, {{1, 4, "Review"}, {1, 5, "Review!"}})})}));
  for (const std::string& uid : moved)
    EXPECT_EQ(std::find(before.begin(), before.end(), uid), before.end()) << uid;
}

// 2024 has a 29 February and 2100 has none, being divisible by 100 but not by 400. Year 1 is
// padded to four digits.
TEST(IcsWriter, EndDatesOverMonthsYearsLeapDaysAndTheLastDay) {
  const struct {
    DateRec date;
    std::string start, end;
  } cases[] = {
      {{1, 1, 1}, "00010101", "DTEND;VALUE=DATE:00010102"},
      {{1, 31, 2027}, "20270131", "DTEND;VALUE=DATE:20270201"},
      {{12, 31, 2026}, "20261231", "DTEND;VALUE=DATE:20270101"},
      {{2, 28, 2024}, "20240228", "DTEND;VALUE=DATE:20240229"},
      {{2, 29, 2024}, "20240229", "DTEND;VALUE=DATE:20240301"},
      {{2, 28, 2100}, "21000228", "DTEND;VALUE=DATE:21000301"},
      {{12, 31, 9999}, "99991231", "DURATION:P1D"},  // no DATE after it
  };
  for (const auto& c : cases) {
    std::vector<Event> events = Events(Unfold(Write(
        {Page({Day(c.date.month, c.date.day, c.date.year, true, std::nullopt, {{1, 1, "x"}})})})));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["DTSTART"], "DTSTART;VALUE=DATE:" + c.start);
    // The expected line itself tells which property to look up: "DTEND", or "DURATION" on the last
    // day.
    const std::string end = c.end.substr(0, c.end.find_first_of(";:"));
    EXPECT_EQ(events[0][end], c.end) << c.start;
    // RFC 5545 forbids DTEND and DURATION in the same event.
    EXPECT_EQ(events[0].count(end == "DTEND" ? "DURATION" : "DTEND"), 0u) << c.start;
  }
}

// 42 plays the time now, so it marks each value that is refused: anything but digits, a number too
// large for 64 bits, and 253402300800, one second past year 9999. "0" is a valid count and must
// not be taken for a failure.
TEST(IcsStamp, UtcTimesAndSourceDateEpoch) {
  EXPECT_EQ(ics::UtcTime(0), "19700101T000000Z");
  EXPECT_EQ(ics::UtcTime(1798804800), "20270101T120000Z");
  EXPECT_EQ(ics::UtcTime(951782399), "20000228T235959Z");
  EXPECT_EQ(ics::UtcTime(253402300799), "99991231T235959Z");
  const struct {
    const char* env;
    int64_t stamp;
  } cases[] = {{nullptr, 42}, {"", 42}, {"0", 0}, {"1798804800", 1798804800},
               {"12a", 42},   {"-5", 42}, {" 7", 42}, {"253402300800", 42},
               {"99999999999999999999999", 42}};
  for (const auto& c : cases)
    EXPECT_EQ(ics::StampTime(c.env, 42), c.stamp) << (c.env ? c.env : "null");
}

}  // namespace
