#include "kalvento/pagebytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/failure.h"
#include "kalvento/eng_vmt.h"

namespace {

// Page `n` of a walk: titled by its number, with `days` days of `entries`
// entries each (so that pages of all sizes fill batches unevenly).
walk::Page Page(int n, int days, int entries) {
  walk::Page p;
  p.title = "page " + std::to_string(n);
  p.rows = 1;
  p.columns = static_cast<int16_t>(days);
  p.days.resize(static_cast<size_t>(days));
  for (walk::Day& d : p.days)
    for (int e = 0; e < entries; ++e) d.entries.push_back({1, e + 1, "entry " + std::to_string(e)});
  return p;
}

// The pages of a walk: small ones (a day of a few entries) and big ones.
std::vector<walk::Page> Pages() {
  std::vector<walk::Page> pages;
  for (int n = 0; n < 300; ++n) pages.push_back(Page(n, n % 7 == 0 ? 35 : 1, n % 11 == 0 ? 60 : 3));
  return pages;
}

// A file of a head, each page's title and entry count, and a tail; the
// page with title `failing` fails as an engine failure with a message.
pagebytes::Format Numbered(const std::string& failing = "") {
  pagebytes::Format f;
  f.head = [](const walk::Calendar& c, std::string& out) { out += "head " + c.title + "\n"; };
  f.pager = [failing]() -> pagebytes::PageMaker {
    return [failing](const walk::Page& p, std::string& out) {
      if (p.title == failing) {
        eng_vmt::PxErrMsg_a = "Table is corrupt";
        throw failure::Failure{0, "table t, " + p.title};
      }
      size_t entries = 0;
      for (const walk::Day& d : p.days) entries += d.entries.size();
      out += p.title + ": " + std::to_string(entries) + "\n";
    };
  };
  f.tail = [](std::string& out) { out += "tail\n"; };
  return f;
}

// The file Numbered makes of `pages`, made in line.
std::string Expected(const std::vector<walk::Page>& pages) {
  std::string file = "head cal\n";
  for (const walk::Page& p : pages)
    file += p.title + ": " + std::to_string(p.days.size() * p.days[0].entries.size()) + "\n";
  return file + "tail\n";
}

// Each way of handing pages on (copied or kept) and of writing (in line or
// aside).
struct Way {
  bool keep, aside;
};
const Way Ways[] = {{false, false}, {false, true}, {true, false}, {true, true}};

// Hands `pages` to `w` as `way` says.
void Hand(const walk::Writer& w, std::vector<walk::Page> pages, const Way& way) {
  walk::Calendar c;
  c.title = "cal";
  w.begin(c);
  for (walk::Page& p : pages) way.keep ? w.keep(p) : w.page(p);
  w.end();
}

// The bytes reach the sink whole and in the order of the pages, whichever
// thread made them and however they are handed and written.
TEST(PageBytes, PagesInOrderEveryWay) {
  const std::vector<walk::Page> pages = Pages();
  for (const Way& way : Ways) {
    SCOPED_TRACE(std::to_string(way.keep) + std::to_string(way.aside));
    std::string file;
    Hand(pagebytes::Writer(Numbered(), [&](std::string_view b) { file += b; }, way.aside), pages,
         way);
    EXPECT_EQ(file, Expected(pages));
  }
}

// A page that fails ends the file with its failure and the engine's
// message; what reached the sink is whole pages from the start, none of
// them the failing page or one after it.
TEST(PageBytes, AFailingPageEndsTheFile) {
  const std::vector<walk::Page> pages = Pages();
  for (const Way& way : Ways) {
    SCOPED_TRACE(std::to_string(way.keep) + std::to_string(way.aside));
    std::string file;
    eng_vmt::PxErrMsg_a.clear();
    try {
      Hand(pagebytes::Writer(Numbered("page 150"), [&](std::string_view b) { file += b; },
                             way.aside),
           pages, way);
      ADD_FAILURE() << "no failure";
    } catch (const failure::Failure& f) {
      EXPECT_EQ(f.code, 0);
      EXPECT_EQ(f.message, "table t, page 150");
      EXPECT_EQ(eng_vmt::PxErrMsg_a, "Table is corrupt");
    }
    const std::string before = Expected({pages.begin(), pages.begin() + 150});
    EXPECT_EQ(before.compare(0, file.size(), file), 0) << "not a start of the pages before";
    EXPECT_EQ(file.back(), '\n');
    EXPECT_LT(file.size(), before.size() - 5);
  }
}

// A sink that fails ends the file with its failure, written aside or not.
TEST(PageBytes, AFailingSinkEndsTheFile) {
  for (const Way& way : Ways) {
    SCOPED_TRACE(std::to_string(way.keep) + std::to_string(way.aside));
    int calls = 0;
    const auto sink = [&](std::string_view) {
      if (++calls == 3) failure::Fail(failure::Status{failure::DiskFull, "disk full"});
    };
    try {
      Hand(pagebytes::Writer(Numbered(), sink, way.aside), Pages(), way);
      ADD_FAILURE() << "no failure";
    } catch (const failure::Failure& f) {
      EXPECT_EQ(f.code, failure::DiskFull);
      EXPECT_EQ(f.message, "disk full");
    }
    EXPECT_EQ(calls, 3);
  }
}

// A writer dropped before its end, as when the run fails elsewhere, stops
// its threads whatever they do.
TEST(PageBytes, DroppedMidwayItStops) {
  for (const Way& way : Ways) {
    std::string file;
    walk::Writer w = pagebytes::Writer(Numbered(), [&](std::string_view b) { file += b; }, way.aside);
    w.begin({});
    std::vector<walk::Page> pages = Pages();
    for (size_t i = 0; i < 100; ++i) way.keep ? w.keep(pages[i]) : w.page(pages[i]);
  }
}

}  // namespace
