// The iCalendar target through the built program, read back by the
// readers people use: libical (the checker kvicalcheck), python3-icalendar,
// calcurse and khal, each in a private home and data directory. What they
// show is held against the program's own walk of the same tables.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "kalvento/pageloop.h"
#include "kalvento/print.h"
#include "kalvento/runspec.h"
#include "tests/kit.h"
#include "kalvento/endrun.h"
#include "units/glyphs.h"

namespace {

namespace fs = std::filesystem;
using kit::Exists;
using kit::ReadFile;

// One event as a reader shows it: start date (YYYY-MM-DD), summary and
// category (empty for a reader that shows none).
struct Shown {
  std::string date, summary, category;
  auto operator<=>(const Shown&) const = default;
};
void PrintTo(const Shown& e, std::ostream* os) { *os << e.date << " [" << e.summary << "] " << e.category; }

// The events sorted, categories dropped unless `categories`.
std::vector<Shown> Sorted(std::vector<Shown> events, bool categories = true) {
  if (!categories)
    for (Shown& e : events) e.category.clear();
  std::sort(events.begin(), events.end());
  return events;
}

// `text` split at `sep`.
std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == sep) parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

// A date "Y-M-D" with the year and day as a reader writes them, as
// YYYY-MM-DD.
std::string IsoDate(const std::string& date) {
  std::vector<std::string> p = Split(date, '-');
  if (p.size() != 3) return date;
  char s[32];
  std::snprintf(s, sizeof s, "%04d-%02d-%02d", std::stoi(p[0]), std::stoi(p[1]), std::stoi(p[2]));
  return s;
}

// The lines of a program's output.
std::vector<std::string> Rows(const std::string& out) {
  std::vector<std::string> rows = Split(out, '\n');
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

// The events of lines "date 1Fh summary 1Fh category".
std::vector<Shown> Fields(const std::string& out) {
  std::vector<Shown> events;
  for (const std::string& line : Rows(out)) {
    std::vector<std::string> f = Split(line, '\x1f');
    if (f.size() == 3) events.push_back({IsoDate(f[0]), f[1], f[2]});
  }
  return events;
}

// What libical reads of `file`; `errors` its other lines: the error
// properties it added and their count.
std::vector<Shown> Libical(const std::string& file, std::string& errors) {
  kit::RunResult r = kit::Run({ICALCHECK_BIN, file});
  EXPECT_EQ(r.status, 0) << r.err;
  errors.clear();
  for (const std::string& line : Rows(r.out))
    if (Split(line, '\x1f').size() != 3) errors += line + "\n";
  return Fields(r.out);
}

// What python3-icalendar reads of `file`: every event with its date,
// summary and categories, each decoded.
std::vector<Shown> Python(const std::string& file) {
  const char* script =
      "import sys, icalendar\n"
      "cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
      "for e in cal.walk('VEVENT'):\n"
      "    cats = e.get('categories')\n"
      "    cats = ','.join(str(c) for c in cats.cats) if cats else ''\n"
      "    print(e.decoded('dtstart').isoformat(), str(e.get('summary')), cats, sep='\\x1f')\n";
  kit::RunResult r = kit::Run({"/usr/bin/python3", "-c", script, file});
  EXPECT_EQ(r.status, 0) << r.err;
  return Fields(r.out);
}

// A private home for a reader, made anew.
std::string Home(const std::string& dir, const std::string& reader) {
  std::string home = dir + reader + "-home/";
  fs::remove_all(home);
  fs::create_directories(home);
  return home;
}

// calcurse's import of `file` into a fresh data directory, and its list of
// `from` to `to` (MM/DD/YYYY); `report` the import's last line.
std::vector<Shown> Calcurse(const std::string& dir, const std::string& file, const std::string& from,
                            const std::string& to, std::string& report) {
  const std::string home = Home(dir, "calcurse");
  const std::vector<std::string> base = {"/usr/bin/env", "HOME=" + home, "calcurse", "-D", home + "data"};
  std::vector<std::string> import = base;
  import.insert(import.end(), {"-i", file});
  kit::RunResult r = kit::Run(import);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = Rows(r.out);
  report = lines.empty() ? "" : lines.back();
  std::vector<std::string> list = base;
  list.insert(list.end(), {"-Q", "--from", from, "--to", to, "--output-datefmt", "%Y-%m-%d",
                           "--format-event", "\x1f%m\n"});
  r = kit::Run(list);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<Shown> events;
  std::string date;
  for (const std::string& line : Rows(r.out)) {
    if (!line.empty() && line[0] == '\x1f') events.push_back({date, line.substr(1), ""});
    else if (!line.empty() && line.back() == ':') date = IsoDate(line.substr(0, line.size() - 1));
  }
  return events;
}

// A khal set-up in `home`: one calendar in a vdir, dates as YYYY-MM-DD,
// UTC. Returns its configuration file.
std::string KhalConfig(const std::string& home) {
  fs::create_directories(home + "vdir/cal");
  kit::WriteFile(home + "config",
                 "[calendars]\n[[cal]]\npath = " + home + "vdir/cal\n"
                 "[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\n"
                 "longdateformat = %Y-%m-%d\ndatetimeformat = %Y-%m-%d %H:%M\n"
                 "longdatetimeformat = %Y-%m-%d %H:%M\nlocal_timezone = UTC\n"
                 "default_timezone = UTC\n[sqlite]\npath = " + home + "khal.db\n");
  return home + "config";
}

// khal's import of `file` into the calendar of `home`; the number of
// events its vdir then holds.
std::size_t KhalImport(const std::string& home, const std::string& file) {
  kit::RunResult r = kit::Run({"/usr/bin/env", "HOME=" + home, "khal", "-c", home + "config",
                               "import", "--batch", "-a", "cal", file});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("rror"), std::string::npos) << r.err;
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(home + "vdir/cal"), {}));
}

// khal's list of `from` to `to` (YYYY-MM-DD) in the calendar of `home`.
std::vector<Shown> KhalList(const std::string& home, const std::string& from, const std::string& to) {
  kit::RunResult r = kit::Run({"/usr/bin/env", "HOME=" + home, "khal", "-c", home + "config", "list",
                               "--day-format", "", "--format",
                               "{start-date}\x1f{title}\x1f{categories}", from, to});
  EXPECT_EQ(r.status, 0) << r.err;
  return Fields(r.out);
}

// The first line of the code-page-437 `text` that is not blank, as UTF-8
// without control characters and without the blanks that end it, else
// `category`: what a reader shows as the summary.
std::string Summary(const std::string& text, const std::string& category) {
  std::string line;
  for (std::size_t at = 0; at <= text.size(); ++at) {
    if (at < text.size() && text[at] != '\r' && text[at] != '\n') {
      const auto byte = static_cast<uint8_t>(text[at]);
      if (byte >= 0x20 || byte == '\t') line += glyphs::Utf8(byte);
      continue;
    }
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty()) return line;
  }
  return category;
}

// The run fixture: each run in a directory of its own under dir_.
class IcsTest : public kit::RunTest {
 protected:
  IcsTest() : RunTest({.privateDir = true, .engine = true}) {}

  // The events of the run that the tables of `dir` describe, from the
  // program's own walk of them, as a reader must show them.
  std::vector<Shown> Expected(const std::string& dir) {
    endrun::SetErrorDir(dir);
    std::vector<std::string> tables;
    std::vector<Shown> events;
    walk::Writer keep{[&](const walk::Calendar& c) { tables = c.tableNames; },
                      [&](const walk::Page& p) {
                        for (const walk::Day& d : p.days) {
                          if (!d.cell.Active) continue;
                          char date[32];  // room for any int16_t year, month and day
                          std::snprintf(date, sizeof date, "%04d-%02d-%02d", d.cell.Date.year,
                                        d.cell.Date.month, d.cell.Date.day);
                          if (d.holiday) events.push_back({date, Summary(*d.holiday, "Holiday"), "Holiday"});
                          for (const walk::Entry& e : d.entries)
                            events.push_back({date, Summary(e.text, tables[e.table]), tables[e.table]});
                        }
                      },
                      {},
                      {}};
    Command command;
    command.PrivDir_a = dir;
    pageloop::WalkTables(command, {keep});
    return events;
  }

  // The example tables in `name` under dir_, the specification table's "Port"
  // set to `port` and "Dest" to `dest`; the directory.
  std::string Example(const std::string& name, const std::string& port, const std::string& dest = "P") {
    const std::string dir = dir_ + name + "/";
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(kit::SourceDir() + "/examples"))
      kit::MakeTable(dir + e.path().stem().string(), ReadFile(e.path()));
    Set(dir, {"Port=" + port, "Dest=" + dest, "SDir=" + dir});
    return dir;
  }

  // Sets fields of the specification table of `dir`.
  static void Set(const std::string& dir, std::vector<std::string> fields) {
    std::vector<std::string> argv = {kit::KvtableBin(), "set", dir + "xxxkvent.db"};
    argv.insert(argv.end(), fields.begin(), fields.end());
    kit::RunResult r = kit::Run(argv);
    ASSERT_EQ(r.status, 0) << r.err;
  }

  // Runs the program in `dir` with call type `call`, the events stamped
  // with `epoch` (SOURCE_DATE_EPOCH) unless empty.
  static kit::RunResult Call(const std::string& dir, const std::string& call,
                             const std::string& epoch = "1798804800") {
    std::vector<std::string> argv = {"/usr/bin/env", "-u", "SOURCE_DATE_EPOCH"};
    if (!epoch.empty()) argv.push_back("SOURCE_DATE_EPOCH=" + epoch);
    argv.insert(argv.end(), {kit::KalventoBin(), call, "NONE", "Color", "ascii", "4"});
    return kit::Run(argv, dir);
  }

  // Every reader shows the events of `file` as `expected` says, dates
  // `from` to `to` (YYYY-MM-DD) listed; khal only when `khal` (its dates
  // end before the last day a run can show).
  void ReadersShow(const std::string& dir, const std::string& file, const std::vector<Shown>& expected,
                   const std::string& from, const std::string& to, bool khal = true) {
    const std::vector<Shown> want = Sorted(expected);
    std::string errors;
    EXPECT_EQ(Sorted(Libical(file, errors)), want) << "libical";
    EXPECT_EQ(errors, "errors 0\n");
    EXPECT_EQ(Sorted(Python(file)), want) << "python3-icalendar";
    // calcurse takes its dates as MM/DD/YYYY.
    auto us = [](const std::string& d) { return d.substr(5, 2) + "/" + d.substr(8, 2) + "/" + d.substr(0, 4); };
    std::string report;
    EXPECT_EQ(Sorted(Calcurse(dir, file, us(from), us(to), report), false), Sorted(expected, false))
        << "calcurse";
    EXPECT_EQ(report, "0 apps / " + std::to_string(expected.size()) +
                          (expected.size() == 1 ? " event" : " events") + " / 0 todos / 0 skipped");
    if (!khal) return;
    const std::string home = Home(dir, "khal");
    KhalConfig(home);
    EXPECT_EQ(KhalImport(home, file), expected.size());
    EXPECT_EQ(Sorted(KhalList(home, from, to)), want) << "khal";
  }
};

// The number of rows of the CSV file `name` of the examples dated in 2027's
// first quarter.
std::size_t ExampleRows(const std::string& name) {
  std::size_t n = 0;
  for (const std::string& line : Rows(ReadFile(kit::SourceDir() + "/examples/" + name)))
    if (line.rfind("2027-0", 0) == 0 && line[6] >= '1' && line[6] <= '3') ++n;
  return n;
}

TEST_F(IcsTest, ExampleRunKeepsItsCalendarFilesAndEveryReaderShowsEveryEntryAndHoliday) {
  // The calendar files of the same run to the screen.
  const std::string screen = Example("screen", "ICS:calendar.ics", "S");
  kit::RunResult r = Call(screen, "C");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_FALSE(Exists(screen + "calendar.ics"));

  const std::string dir = Example("port", "ICS:calendar.ics  ");
  r = Call(dir, "C");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_FALSE(Exists(dir + ErrorFile_a)) << ReadFile(dir + ErrorFile_a);
  EXPECT_EQ(ReadFile(dir + TextFile_a), ReadFile(screen + TextFile_a));
  EXPECT_EQ(ReadFile(dir + PrintFile_a), ReadFile(screen + PrintFile_a));
  const std::string file = dir + "calendar.ics";
  const std::string made = ReadFile(file);

  const std::vector<Shown> expected = Expected(dir);
  std::size_t holidays = std::count_if(expected.begin(), expected.end(),
                                       [](const Shown& e) { return e.category == "Holiday"; });
  EXPECT_EQ(expected.size() - holidays, ExampleRows("xxinput3.csv") + ExampleRows("xxinput4.csv"));
  EXPECT_EQ(holidays, ExampleRows("holidays.csv"));
  ReadersShow(dir, file, expected, "2027-01-01", "2027-03-31");

  // Call type P makes the same bytes from the tables alone: no calendar
  // file is read or made.
  fs::remove(file);
  fs::remove(dir + TextFile_a);
  fs::remove(dir + PrintFile_a);
  r = Call(dir, "P");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_FALSE(Exists(dir + ErrorFile_a)) << ReadFile(dir + ErrorFile_a);
  EXPECT_EQ(ReadFile(file), made);
  EXPECT_FALSE(Exists(dir + TextFile_a));
  EXPECT_FALSE(Exists(dir + PrintFile_a));
}

TEST_F(IcsTest, EveryKindGivesTheSameEvents) {
  const std::string dir = Example("monthly", "ICS:calendar.ics");
  ASSERT_EQ(Call(dir, "P").status, 0);
  const std::string monthly = ReadFile(dir + "calendar.ics");
  for (const char* kind : {"Calendar-Spec", "Calendar-Week", "Calendar-Day"}) {
    SCOPED_TRACE(kind);
    Set(dir, {"Calendar-Month=", std::string(kind) + "=\xE2\x88\x9A"});
    kit::RunResult r = Call(dir, "P");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir + "calendar.ics"), monthly);
    Set(dir, {std::string(kind) + "=", "Calendar-Month=\xE2\x88\x9A"});
  }
}

// The hostile table: commas, semicolons, backslashes, quotes, CR and LF,
// 255-character fields, code-page-437 accents and box characters, equal
// entries on one day, blank lines and a blank entry, a holiday without a
// name; on the first days a run
// can show, or on its last.
std::string HostileCsv(bool late) {
  const std::string wide = std::string(200, 'w') + "\xC3\xA9\xC3\xA8\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97" +
                           std::string(50, ',');  // 255 characters
  const std::string y = late ? "9999-12-" : "0001-01-";
  const std::string d1 = y + (late ? "30" : "01"), d2 = y + (late ? "31" : "02");
  return "Date:D,Text:A255,Note:A255\n" +
         d1 + "," + kit::CsvField("a,b;c\\d \"quoted\" 'single'") + ",\n" +
         d1 + ",Same,same\n" + d1 + ",Same,same\n" + d1 + ",Same,same\n" +
         d1 + "," + kit::CsvField("line one\r\nline two\rline three\nfour") + "," + kit::CsvField(wide) + "\n" +
         d1 + ",,\n" + d1 + "," + kit::CsvField("\n  \nafter blank lines") + ",\n" +
         d2 + "," + kit::CsvField(wide) + "," + kit::CsvField("Caf\xC3\xA9 Z\xC3\xBCrich \xE2\x94\x82\xE2\x95\xAC\xE2\x96\x91 \xC2\xBD") + "\n";
}

// A run of the hostile table with the holiday table `holidays`.
std::string Hostile(const std::string& dir, bool late) {
  fs::create_directories(dir);
  kit::SpecTable spec;
  spec.Set("Dest", "P").Set("Port", "ICS:hostile.ics").Set("BeginDate", "").Set("EndDate", "")
      .Set("Field 2", "Note").Set("Holidays", "Yes").Set("Title", "Hostile, ; \\ \"title\"");
  kit::MakeRun(dir, spec, {HostileCsv(late)});
  kit::MakeTable(dir + "holidays", late ? "Date:D,Name:A40\n9999-12-31,\"Last; day, \\\"\n"
                                        : "Date:D,Name:A40\n0001-01-01,\n0001-01-02,Second\n");
  return dir;
}

TEST_F(IcsTest, HostileTableOnTheFirstDaysReadBackByEveryReader) {
  const std::string dir = Hostile(dir_ + "early/", false);
  kit::RunResult r = Call(dir, "C");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_FALSE(Exists(dir + ErrorFile_a)) << ReadFile(dir + ErrorFile_a);
  const std::vector<Shown> expected = Expected(dir);
  ASSERT_EQ(expected.size(), 10u);
  ReadersShow(dir, dir + "hostile.ics", expected, "0001-01-01", "0001-01-31");
}

TEST_F(IcsTest, HostileTableOnTheLastDaysReadBackByEveryReaderButKhal) {
  const std::string dir = Hostile(dir_ + "late/", true);
  kit::RunResult r = Call(dir, "C");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_FALSE(Exists(dir + ErrorFile_a)) << ReadFile(dir + ErrorFile_a);
  const std::vector<Shown> expected = Expected(dir);
  ASSERT_EQ(expected.size(), 9u);
  // khal (Python's dates) ends on 31 December 9999 and so cannot hold an
  // all-day event of that day.
  ReadersShow(dir, dir + "hostile.ics", expected, "9999-12-01", "9999-12-31", false);
}

TEST_F(IcsTest, NextRunsFileImportedAgainLeavesTheEventsAsTheyWere) {
  const std::string dir = Example("again", "ICS:calendar.ics");
  ASSERT_EQ(Call(dir, "C", "").status, 0);
  const std::string first = ReadFile(dir + "calendar.ics");
  const std::string home = Home(dir, "khal");
  KhalConfig(home);
  const std::size_t events = KhalImport(home, dir + "calendar.ics");
  const std::vector<Shown> listed = Sorted(KhalList(home, "2027-01-01", "2027-03-31"));
  sleep(1);  // another run's time in every DTSTAMP
  ASSERT_EQ(Call(dir, "C", "").status, 0);
  ASSERT_NE(ReadFile(dir + "calendar.ics"), first);
  EXPECT_EQ(KhalImport(home, dir + "calendar.ics"), events);
  EXPECT_EQ(Sorted(KhalList(home, "2027-01-01", "2027-03-31")), listed);
}

// A target that cannot be written is refused before any page is made,
// with the cause on standard error and the code in the error file, by a
// calendar run and by a print; the old file stays.
TEST_F(IcsTest, TargetsRefusedBeforeAnyWork) {
  const std::string dir = Example("refused", "ICS:calendar.ics");
  kit::WriteFile(dir + "readonly.ics", "old");
  ::chmod((dir + "readonly.ics").c_str(), 0444);
  fs::create_directories(dir + "folder.ics");
  struct Case {
    std::string port;
    int status;
    std::string errorFile, cause;
  } cases[] = {
      {"ICS:", 3, "", "no iCalendar file is named"},
      {"ICS:xxkvent1.sc", 0, "201 Range check\r\n", "xxkvent1.sc is a file of this run"},
      {"ICS:xxinput3.db", 0, "201 Range check\r\n", "xxinput3.db is a file of this run"},
      {"ICS:folder.ics", 5, "", "cannot write folder.ics: is a directory"},
      {"ICS:nodir/cal.ics", 3, "", "cannot create nodir/cal.ics: no such directory"},
      {"ICS:/dev/kalvento-none", 0, "152 Drive not ready\r\n", "no device /dev/kalvento-none"},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // root writes a read-only file anyway, as the system lets it.
  if (::geteuid() != 0) all.push_back({"ICS:readonly.ics", 5, "", "cannot write readonly.ics"});
  for (const Case& c : all) {
    for (const char* call : {"C", "P"}) {
      SCOPED_TRACE(c.port + " " + call);
      Set(dir, {"Port=" + c.port});
      fs::remove(dir + ErrorFile_a);
      kit::RunResult r = Call(dir, call);
      EXPECT_EQ(r.status, c.status) << r.err;
      EXPECT_EQ(r.err.rfind("kalvento: " + c.cause, 0), 0u) << r.err;
      EXPECT_EQ(Exists(dir + ErrorFile_a) ? ReadFile(dir + ErrorFile_a) : "", c.errorFile);
    }
  }
  EXPECT_EQ(ReadFile(dir + "readonly.ics"), "old");
  EXPECT_TRUE(fs::is_directory(dir + "folder.ics"));
}

// A link is followed and the file it ends at replaced whole with its mode;
// a FIFO is written where it is.
TEST_F(IcsTest, LinksFollowedModeKeptFifoWrittenInPlace) {
  const std::string dir = Example("kept", "ICS:link.ics");
  ASSERT_EQ(Call(dir, "P").status, 0);
  const std::string made = ReadFile(dir + "link.ics");
  fs::remove(dir + "link.ics");
  fs::create_directories(dir + "real");
  kit::WriteFile(dir + "real/cal.ics", "old");
  ::chmod((dir + "real/cal.ics").c_str(), 0640);
  fs::create_symlink("real/cal.ics", dir + "link.ics");
  ASSERT_EQ(Call(dir, "P").status, 0);
  EXPECT_TRUE(fs::is_symlink(dir + "link.ics"));
  EXPECT_EQ(ReadFile(dir + "real/cal.ics"), made);
  struct stat st;
  ASSERT_EQ(::stat((dir + "real/cal.ics").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(kit::Entries(dir + "real"), std::set<std::string>{"cal.ics"});

  Set(dir, {"Port=ICS:fifo"});
  ASSERT_EQ(::mkfifo((dir + "fifo").c_str(), 0644), 0);
  int in = ::open((dir + "fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(in, 0);
  ASSERT_LT(made.size(), 65536u);  // the pipe takes it all
  kit::RunResult r = Call(dir, "P");
  EXPECT_EQ(r.status, 0) << r.err;
  std::string got(made.size() + 1, '\0');
  ssize_t n = ::read(in, got.data(), got.size());
  ::close(in);
  EXPECT_EQ(got.substr(0, n < 0 ? 0 : static_cast<std::size_t>(n)), made);
  EXPECT_TRUE(fs::is_fifo(dir + "fifo"));
}

// The browser's print key: a refused target comes back as the print's
// failure (the browser shows it and opens again); a good one is made from
// the tables alone.
TEST_F(IcsTest, BrowserPrintKeyGivesItsFailureBack) {
  const std::string dir = Example("browser", "ICS:" + dir_ + "browser/");
  Command command;
  command.PrivDir_a = dir;
  failure::Status printed = print::PrintFile(command, true);
  EXPECT_EQ(printed.code, 5);
  EXPECT_EQ(printed.message, "cannot write " + dir + ": is a directory");
  Set(dir, {"Port=ICS:" + dir + "cal.ics"});
  printed = print::PrintFile(command, true);
  EXPECT_EQ(printed.code, 0) << printed.message;
  EXPECT_NE(ReadFile(dir + "cal.ics").find("SUMMARY:New Year's Day\r\n"), std::string::npos);
  EXPECT_FALSE(Exists(dir + TextFile_a));
  EXPECT_FALSE(Exists(dir + PrintFile_a));
}

}  // namespace
