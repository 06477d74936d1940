#include "kalvento/html.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

DateRec D(int y, int m, int d) {
  return {static_cast<int16_t>(m), static_cast<int16_t>(d), static_cast<int16_t>(y)};
}

TEST(HtmlWeeks, IsoWeekNumbersAtTheTurnsOfTheYear) {
  const struct {
    DateRec date;
    int week;
  } cases[] = {
      {D(2027, 1, 1), 53},   // a Friday: the last week of 2026
      {D(2027, 1, 3), 53},   {D(2027, 1, 4), 1},    {D(2026, 12, 31), 53},
      {D(2024, 12, 30), 1},  // a Monday in week 1 of 2025
      {D(2021, 1, 3), 53},   {D(2021, 1, 4), 1},    {D(2008, 12, 29), 1},
      {D(2010, 1, 3), 53},   {D(2005, 1, 2), 53},   {D(2007, 1, 1), 1},
      {D(2000, 2, 29), 9},   {D(1994, 1, 1), 52},   {D(2027, 3, 31), 13},
      {D(2015, 12, 31), 53}, {D(2016, 1, 1), 53},   {D(2016, 1, 4), 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(html::IsoWeek(c.date), c.week) << c.date.year << '-' << c.date.month << '-' << c.date.day;
  }
}

// Every Monday from 1601 to 2400, walked by the standard library's
// calendar: the week of 4 January is 1, every other week the one before
// plus one, and all seven days of a week share its number.
TEST(HtmlWeeks, WeeksRunOnFromMondayToMondayOverFourCenturies) {
  using namespace std::chrono;
  sys_days day = sys_days{year{1601} / January / 1};
  while (weekday{day} != Monday) day += days{1};
  int previous = html::IsoWeek(D(1600, 12, 25));
  for (; day < sys_days{year{2400} / December / 31}; day += days{7}) {
    year_month_day ymd{day};
    DateRec d = D(int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()));
    int week = html::IsoWeek(d);
    year_month_day thursday{day + days{3}};
    if (thursday.month() == January && unsigned(thursday.day()) <= 7) {
      ASSERT_EQ(week, 1) << int(ymd.year()) << '-' << unsigned(ymd.month()) << '-' << unsigned(ymd.day());
      ASSERT_TRUE(previous == 52 || previous == 53) << previous;
    } else {
      ASSERT_EQ(week, previous + 1) << int(ymd.year()) << '-' << unsigned(ymd.month()) << '-' << unsigned(ymd.day());
    }
    for (int k = 1; k < 7; ++k) {
      year_month_day other{day + days{k}};
      ASSERT_EQ(html::IsoWeek(D(int(other.year()), unsigned(other.month()), unsigned(other.day()))), week);
    }
    previous = week;
  }
}

TEST(HtmlWeeks, ARowNotStartingOnMondayTakesTheWeekOfItsThursday) {
  const struct {
    DateRec date;
    int firstDow;  // 1 = Sunday
    int week;
  } cases[] = {
      {D(2027, 1, 3), 1, 1},     // Sunday 3 January: Thursday 7 January
      {D(2027, 1, 9), 1, 1},     // Saturday of that row
      {D(2026, 12, 27), 1, 53},  // Thursday 31 December
      {D(2027, 1, 1), 6, 1},     // a row from Friday 1 January to Thursday 7 January
      {D(2027, 1, 7), 6, 1},
      {D(2026, 12, 31), 6, 53},  // the row from Friday 25 December
      {D(2027, 1, 2), 7, 1},     // Saturday 2 January: Thursday 7 January
      {D(2027, 1, 1), 7, 53},    // the row from Saturday 26 December
      {D(2027, 1, 4), 2, 1},     {D(2027, 1, 3), 2, 53},
      {D(2027, 1, 1), 5, 53},    // a row that starts on Thursday 31 December
  };
  for (const auto& c : cases) {
    EXPECT_EQ(html::RowWeek(c.date, c.firstDow), c.week)
        << c.date.year << '-' << c.date.month << '-' << c.date.day << " from " << c.firstDow;
  }
}

TEST(HtmlText, CodePage437AsEscapedUtf8) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"Tom & Jerry <b>\"x\"</b>", "Tom &amp; Jerry &lt;b&gt;&quot;x&quot;&lt;/b&gt;"},
      {"K\x84se \x81" "ber 5\x9C", "K\u00e4se \u00fcber 5\u00a3"},
      {"\xC9\xCD\xBB \xB1", "\u2554\u2550\u2557 \u2592"},
      {"one\ntwo", "one\ntwo"},
      {"one\r\ntwo", "one\ntwo"},  // a line end of a DOS text
      {"a\rb", "a\u266ab"},        // a lone carriage return is its glyph
      {std::string("\x01\x7F\x09", 3) + std::string(1, '\0'), "\u263a\u2302\u25cb "},
      {"'", "'"},
  };
  for (const auto& c : cases) {
    std::string out;
    html::AppendText(out, c.in);
    EXPECT_EQ(out, c.out) << c.in;
  }
}

// Plain text is copied in blocks: any byte, and a DOS line end, at any
// place of a longer text (the block edges and the text's last bytes
// among them) comes out as it does alone, the plain text around it as it
// is.
TEST(HtmlText, EveryByteAtEveryPlaceOfALongerText) {
  const std::string plain = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ";
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    std::string alone;
    html::AppendText(alone, byte);
    for (std::size_t size : {std::size_t(15), std::size_t(16), std::size_t(17), plain.size()}) {
      for (std::size_t at = 0; at < size; ++at) {
        std::string in = plain.substr(0, size);
        in[at] = static_cast<char>(b);
        std::string out;
        html::AppendText(out, in);
        ASSERT_EQ(out, in.substr(0, at) + alone + in.substr(at + 1)) << "byte " << b << " at " << at << " of " << size;
      }
    }
  }
  for (std::size_t at = 0; at + 1 < plain.size(); ++at) {
    std::string in = plain;
    in.replace(at, 2, "\r\n");
    std::string out;
    html::AppendText(out, in);
    ASSERT_EQ(out, plain.substr(0, at) + "\n" + plain.substr(at + 2)) << "at " << at;
  }
}

// The relative luminance of "#rrggbb", as WCAG defines it.
double Luminance(const char* hex) {
  unsigned rgb[3];
  std::sscanf(hex, "#%2x%2x%2x", &rgb[0], &rgb[1], &rgb[2]);
  double l[3];
  for (int i = 0; i < 3; ++i) {
    double c = rgb[i] / 255.0;
    l[i] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  }
  return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
}

TEST(HtmlColours, EveryTableAndHolidayColourKeepsTheTextReadable) {
  const double text = Luminance(html::TextColour);
  for (const char* bg : html::Backgrounds) {
    double b = Luminance(bg);
    double ratio = (std::max(b, text) + 0.05) / (std::min(b, text) + 0.05);
    EXPECT_GE(ratio, 4.5) << bg;
  }
}

// A page made from values, as the run's walk hands them over.
TEST(HtmlWriter, APageIsOneTableOfWeekRowsWithEveryDayAndEntry) {
  walk::Calendar c;
  c.title = "Team & Co";
  c.firstDow = 2;
  c.daysPerWeek = 3;
  const char* days[8] = {"", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  for (int i = 1; i <= 7; ++i) c.dayNames[i] = days[i];
  c.tableNames = {"", "in3", "in4"};
  walk::Page p;
  p.kind = PageKind::Specified;
  p.title = "January 4, 2027 to January 13, 2027";
  p.rows = 2;
  p.columns = 3;
  for (int i = 0; i < 6; ++i) {
    walk::Day d;
    d.cell.Date = D(2027, 1, 4 + (i / 3) * 7 + i % 3);
    d.cell.Active = true;
    p.days.push_back(d);
  }
  p.days[0].holiday = "Feast";
  p.days[1].holiday = "";
  p.days[4].entries = {{2, 7, "Fuel   $12.50"}, {1, 3, "Gym\nthen <lunch>"}};
  std::string out;
  walk::Writer w = pagebytes::Writer(html::Format({}), [&](std::string_view b) { out += b; }, false);
  w.begin(c);
  w.page(p);
  w.end();
  EXPECT_EQ(out.rfind("<!doctype html>\n", 0), 0u);
  EXPECT_NE(out.find("<title>Team &amp; Co</title>"), std::string::npos);
  EXPECT_NE(out.find("<h1>Team &amp; Co</h1>"), std::string::npos);
  EXPECT_NE(out.find("<li class=\"t1\">in3</li>\n<li class=\"t2\">in4</li>\n<li class=\"hol\">Holiday</li>"),
            std::string::npos);
  EXPECT_NE(out.find("<caption>January 4, 2027 to January 13, 2027</caption>"), std::string::npos);
  EXPECT_NE(out.find("<th scope=\"col\">Mon</th><th scope=\"col\">Tue</th><th scope=\"col\">Wed</th></tr>"),
            std::string::npos);
  EXPECT_NE(out.find("<tr><th scope=\"row\">1</th>\n<td><time datetime=\"2027-01-04\">4</time>"
                     "<p class=\"e hol\">Holiday: Feast</p></td>\n"
                     "<td><time datetime=\"2027-01-05\">5</time><p class=\"e hol\">Holiday</p></td>"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("<tr><th scope=\"row\">2</th>\n<td><time datetime=\"2027-01-11\">11</time></td>\n"
                     "<td><time datetime=\"2027-01-12\">12</time><p class=\"e t2\">Fuel   $12.50</p>"
                     "<p class=\"e t1\">Gym\nthen &lt;lunch&gt;</p></td>"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.substr(out.size() - 16), "</body>\n</html>\n");
}

}  // namespace
