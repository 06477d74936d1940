// Randomised check that no entry of a day box is lost or doubled: every
// entry of a day either stands whole in the box or is one record of the
// overflow table.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "kalvento/daybox.h"
#include "kalvento/runfiles.h"
#include "kalvento/runstate.h"
#include "kalvento/settings.h"
#include "paradox/px.h"
#include "tests/celltest.h"
#include "tests/helpers.h"
#include "tests/testutil.h"
#include "units/eng_vmt.h"

namespace {

using eng_vmt::PX;
using helpers::Iso;

constexpr int Days = 90;              // 1 January to 31 March 1994
constexpr int Tables = 3;
const int FieldWidth[Tables + 1] = {0, 250, 100, 60};

DateRec DayDate(int day) {
  DateRec d{1, 1, 1994};
  for (int i = 1; i < day; ++i) {
    static const int16_t len[] = {0, 31, 28, 31};
    if (++d.day > len[d.month]) d = DateRec{static_cast<int16_t>(d.month + 1), 1, 1994};
  }
  return d;
}

// The characters of a text that are not blanks or line feeds.
std::string Letters(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c != ' ' && c != '\n') r += c;
  }
  return r;
}

// A text of words, double blanks and line feeds, unique by its prefix,
// at most `limit` characters (mostly short), never ending in a blank or
// line feed.
std::string RandomText(std::mt19937& rng, const std::string& id, int limit) {
  std::uniform_int_distribution<int> word(1, 16), sep(0, 9);
  const int len = std::uniform_int_distribution<int>(0, rng() % 3 ? 30 : limit)(rng);
  std::string s = id;
  while (static_cast<int>(s.size()) < len) {
    const int k = sep(rng);
    s += k == 0 ? "\n" : k == 1 ? "\n\n" : k == 2 ? "  " : " ";
    s += std::string(word(rng), static_cast<char>('a' + rng() % 26));
  }
  s.resize(std::min<size_t>(s.size(), limit));
  while (s.back() == ' ' || s.back() == '\n') s.pop_back();
  return s;
}

// A CSV field, quoted (it may hold line feeds).
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The entries of the box lines: the text of each run of a first line and
// its continuation lines; `holiday` when the first run may be a holiday.
std::vector<std::string> BoxEntries(const DayAryPtr& lines, int16_t count, int16_t width,
                                    const std::string& indent, bool holiday) {
  std::vector<std::string> runs;
  for (int i = 1; i <= count; ++i) {
    const DayRec& rec = lines[i];
    EXPECT_LE(static_cast<int>(rec.text.size()), std::max<int>(width, 0)) << rec.text;
    if (rec.status == "N") runs.push_back(rec.text);
    if (rec.status != "W") continue;
    EXPECT_FALSE(runs.empty()) << "continuation without first line";
    if (runs.empty()) continue;
    // A holiday's lines are centred, not indented.
    if (!holiday || runs.size() > 1) {
      EXPECT_EQ(rec.text.substr(0, indent.size()), indent);
    }
    runs.back() += rec.text;
  }
  return runs;
}

class NothingLostTest : public celltest::OverflowFixture,
                        public ::testing::WithParamInterface<unsigned> {};

TEST_P(NothingLostTest, EveryEntryInItsBoxOrOverflowOnce) {
  std::mt19937 rng(GetParam());
  std::bernoulli_distribution coin(0.5), mostly(0.8);
  std::uniform_int_distribution<int> entries(0, 5), width(3, 30), lines(0, 10);
  StartOverflow("ov");

  // Holidays on some days, some with empty names; the data of three tables.
  std::map<int, std::string> holiday;
  std::string holCsv = "Date:D,Name:A60\n";
  for (int day = 1; day <= Days; ++day) {
    if (rng() % 6 != 0) continue;
    holiday[day] = rng() % 5 == 0 ? "" : RandomText(rng, "h" + std::to_string(day), 60);
    holCsv += Iso(DayDate(day)) + "," + Quoted(holiday[day]) + "\n";
  }
  std::map<int, std::vector<std::string>> data[Tables + 1];
  for (int t = 1; t <= Tables; ++t) {
    std::string csv = "Date:D,Text:A" + std::to_string(FieldWidth[t]) + "\n";
    for (int day = 1; day <= Days; ++day) {
      const int n = entries(rng);
      for (int k = 0; k < n; ++k) {
        std::string id = "t" + std::to_string(t) + "d" + std::to_string(day) + "e" +
                         std::to_string(k);
        data[t][day].push_back(RandomText(rng, id, FieldWidth[t]));
        csv += Iso(DayDate(day)) + "," + Quoted(data[t][day].back()) + "\n";
      }
    }
    OpenDataTable(static_cast<int16_t>(t), "d" + std::to_string(t + 2), csv);
  }
  const std::string hol = dir_ + "hol";
  testutil::MakeTable(hol, holCsv);
  runfiles::OpenHolidays(hol);
  settings::Holiday_l = true;

  // Each day: the entries expected, and those found in the box.
  std::map<int, std::vector<std::string>> expected, shown;
  for (int day = 1; day <= Days; ++day) {
    const int16_t w = static_cast<int16_t>(width(rng));
    const int16_t t = static_cast<int16_t>(lines(rng));
    const bool active = mostly(rng);
    settings::BlankLine_l = coin(rng);
    const std::string indent = coin(rng) && w >= 5 ? "  " : "";
    for (int k = 1; k <= Tables; ++k) settings::Indent_a[k] = indent;
    const int16_t cell = static_cast<int16_t>((day - 1) % MaxCells + 1);
    runstate::CellStatus[cell] = CellRec{DayDate(day), active, coin(rng)};

    if (holiday.count(day)) expected[day].push_back(holiday[day]);
    for (int k = 1; active && k <= Tables; ++k) {
      for (const std::string& s : data[k][day]) expected[day].push_back(s);
    }
    DayAryPtr box(t + 1);
    TextAryPtr rows(t + 1);
    daybox::FillDayBox(cell, w, t, box, rows);
    for (int i = 1; i <= t; ++i) EXPECT_EQ(static_cast<int>(rows[i].size()), w);
    const bool holidayFirst = holiday.count(day) && !holiday[day].empty();
    std::vector<std::string> runs = BoxEntries(box, t, w, indent, holidayFirst);
    for (std::string& r : runs) shown[day].push_back(r);
  }

  std::vector<celltest::OverflowRecord> overflow = ReadOverflow();
  std::map<int, std::vector<std::string>> spilled;
  for (size_t i = 0; i < overflow.size(); ++i) {
    EXPECT_EQ(overflow[i].no, static_cast<int16_t>(i + 1));
    int day = 0;
    for (int d = 1; d <= Days; ++d) {
      if (eng_vmt::DateEqual(DayDate(d), overflow[i].date)) day = d;
    }
    ASSERT_NE(day, 0) << "overflow record of no day shown";
    spilled[day].push_back(overflow[i].text);
  }
  int inBox = 0, inOverflow = 0;
  for (int day = 1; day <= Days; ++day) {
    SCOPED_TRACE("day " + std::to_string(day));
    size_t b = 0, o = 0;
    for (const std::string& e : expected[day]) {
      std::string flat = e;
      std::replace(flat.begin(), flat.end(), '\n', ' ');
      // A holiday without a name shows nothing; it leaves the box with the
      // entry after it as an empty record.
      if (e.empty()) {
        if (o < spilled[day].size() && spilled[day][o].empty()) ++o;
        continue;
      }
      if (b < shown[day].size() && Letters(shown[day][b]) == Letters(e)) {
        ++b;
        ++inBox;
      } else if (o < spilled[day].size() && spilled[day][o] == flat) {
        ++o;
        ++inOverflow;
      } else {
        ADD_FAILURE() << "entry lost: " << flat;
      }
    }
    EXPECT_EQ(b, shown[day].size()) << "box holds more than the day's entries";
    EXPECT_EQ(o, spilled[day].size()) << "overflow holds more than the day's entries";
  }
  // The mix covers both outcomes.
  EXPECT_GT(inBox, 20);
  EXPECT_GT(inOverflow, 20);
}

INSTANTIATE_TEST_SUITE_P(Seeds, NothingLostTest, ::testing::Values(1u, 7u, 1994u, 20240u));

}  // namespace
