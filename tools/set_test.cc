// kvtable set through the built program: the fields it changes, byte for
// byte, its refusals, which leave the table as it was, and a set that is
// killed, which leaves the table old or new.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "paradox/px.h"
#include "tests/paradox/kit.h"

namespace {

using kit::KvtableBin;

// Runs "kvtable set" with `args`.
kit::RunResult Set(const std::vector<std::string>& args) {
  std::vector<std::string> argv{KvtableBin(), "set"};
  argv.insert(argv.end(), args.begin(), args.end());
  return kit::Run(argv);
}

// A 16-bit word of the table header.
size_t HeaderWord(const std::string& db, size_t at) {
  return size_t(uint8_t(db[at]) | uint8_t(db[at + 1]) << 8);
}

// The README's first change: the Port of the example specification table.
// Only that field of the first record changes; the header and every other
// byte of the file stay as they were, and so does its mode.
TEST(Set, ChangesTheNamedFieldOfTheFirstRecordAlone) {
  std::string dir = kit::TempDir();
  kit::MakeTable(dir + "xxxkvent", kit::ReadFile(kit::SourceDir() + "/examples/xxxkvent.csv"));
  const std::string db = dir + "xxxkvent.db";
  const std::string before = kit::ReadFile(db);
  const std::vector<std::string> fieldsBefore = kit::JsonFields(db);
  ASSERT_EQ(chmod(db.c_str(), 0640), 0);

  kit::RunResult r = Set({db, "Port=PDF:calendar.pdf"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");

  std::vector<std::string> expected = fieldsBefore;
  auto port = std::find_if(expected.begin(), expected.end(),
                           [](const std::string& f) { return f.rfind("1 Port ", 0) == 0; });
  ASSERT_NE(port, expected.end());
  *port = "1 Port str 'PDF:calendar.pdf'";
  EXPECT_EQ(kit::JsonFields(db), expected);

  const std::string after = kit::ReadFile(db);
  ASSERT_EQ(after.size(), before.size());
  size_t header = HeaderWord(before, 2), record = HeaderWord(before, 0);
  EXPECT_TRUE(after.substr(0, header) == before.substr(0, header)) << "the header changed";
  size_t first = 0, last = after.size();
  while (after[first] == before[first]) first++;
  while (after[last - 1] == before[last - 1]) last--;
  EXPECT_LE(last - first, record);
  EXPECT_EQ(kit::Entries(dir), (std::set<std::string>{"xxxkvent.csv", "xxxkvent.db"}));
  struct stat st;
  ASSERT_EQ(stat(db.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);  // the new file has the old one's mode
}

// One record of the typed table below, its fields as CSV cells.
std::string Row(int i) {
  return "r" + std::to_string(i) + ",2024-01-" + std::to_string(10 + i % 20) + "," +
         std::to_string(i) + ",1.5," + std::to_string(i) + ".25,100000,true,12:00:00," +
         "2024-02-29 13:45:00," + std::to_string(i + 1) + "\n";
}

// Every type set writes, on a record in the fourth block, read as make
// reads a CSV cell: the table's records are then the very bytes that make
// writes from the CSV with that record changed. An empty value blanks a
// field.
TEST(Set, WritesEveryTypeAsMakeReadsItsCell) {
  const std::string head = "Text:A20,Day:D,Count:S,Amount:$,Value:N,Big:I,Ok:L,At:T,Stamp:@,Id:+\n";
  std::string csv = head, changed = head;
  for (int i = 0; i < 200; i++) {
    csv += Row(i);
    changed += i == 150 ? ",1999-12-31,-32767,-0.1,1e-07,,false,23:59:59.125,"
                          "0001-01-01 00:00:00,151\n"
                        : Row(i);
  }
  std::string dir = kit::TempDir();
  kit::MakeTable(dir + "t", csv);
  kit::MakeTable(dir + "expected", changed);
  const std::string before = kit::ReadFile(dir + "t.db");
  kit::RunResult r = Set({"--record", "151", dir + "t.db", "text=", "Day=1999-12-31",
                          "Count=-32767", "Amount=-0.1", "Value=1e-07", "Big=", "Ok=FALSE",
                          "At=23:59:59.125", "Stamp=0001-01-01 00:00:00"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The header as it was (it holds the table's own name, so it is not
  // make's), the blocks as make writes them.
  const std::string after = kit::ReadFile(dir + "t.db"), made = kit::ReadFile(dir + "expected.db");
  const size_t header = HeaderWord(before, 2);
  EXPECT_TRUE(after.substr(0, header) == before.substr(0, header)) << "the header changed";
  EXPECT_TRUE(after.substr(header) == made.substr(header)) << "the records are not make's";

  // Text in the table's code page, converted from UTF-8.
  kit::WriteFile(dir + "cp.csv", "Name:A5\nx\n");
  r = kit::Run({KvtableBin(), "make", "--force", "--codepage", "850", dir + "cp.db", dir + "cp.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  r = Set({dir + "cp.db", "Name=\xC3\xA4\xC3\xB8"});  // a-umlaut, o-slash: 0x84, 0x9B in 850
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(kit::ReadFile(dir + "cp.db").find("\x84\x9B"), std::string::npos);
  EXPECT_EQ(kit::JsonFields(dir + "cp.db"), std::vector<std::string>{"1 Name str '\\xe4\\xf8'"});
}

// One refusal: the arguments after "set" (the table is t.db of the test's
// directory, `table` its kind), the exit status and the message.
struct Refusal {
  const char* what;
  const char* table;
  std::vector<std::string> args;  // "T" stands for the table's path
  int status;
  std::string err;  // the message after the table's path and ": ", or all of it
};

// Writes the table of kind `name` as t.db (and t.mb) into `dir`.
void WriteTable(const std::string& name, const std::string& dir) {
  if (name == "typed") {
    kit::MakeTable(dir + "t", "Name:A5,Count:S,Day:D,Id:+\nab,1,2024-01-01,1\ncd,2,,2\n");
  } else if (name == "empty") {
    kit::MakeTable(dir + "t", "Name:A5\n");
  } else if (name == "other") {  // a memo kept in the .mb file, a BCD and bytes
    pxfile::Blobs mb;
    pxfile::Table t;
    t.fields = {{"Notes", 0x0C, 11}, {"Price", 0x17, 2}, {"Raw", 0x18, 3}};
    t.records = {pxfile::Blob(mb, "a memo longer than the leader", 1, true) +
                 pxfile::Bcd(false, 2, std::string(28, '0') + "1234") + "abc"};
    kit::WriteFile(dir + "t.db", pxfile::Db(t));
    kit::WriteFile(dir + "t.mb", mb.bytes);
  } else {
    kit::MakeTable(dir + "t", "Name:A5\nab\n");
    std::string data = kit::ReadFile(dir + "t.db");
    if (name == "encrypted") data[0x5C] = 0x12;  // the key of a Paradox 7 table
    if (name == "protected") data[0x38] = 1;     // Paradox's write protection
    if (name == "cut") data.resize(data.size() / 2);
    if (name == "keyed") data[0x04] = 0, data[0x23] = 1;  // keyed by its first field
    kit::WriteFile(dir + "t.db", data);
  }
  std::remove((dir + "t.csv").c_str());
}

// Every refusal names the field or the record, leaves every file of the
// directory as it was and no other file behind.
TEST(Set, RefusalsNameTheFieldOrRecordAndLeaveTheTable) {
  const Refusal cases[] = {
      {"unknown field", "typed", {"T", "Nope=1"}, 1, "has no field Nope"},
      {"unknown field after a good one", "typed", {"T", "Count=5", "Nope=1"}, 1,
       "has no field Nope"},
      {"not a whole number", "typed", {"T", "Count=x"}, 1, "field Count: 'x' is not a whole number"},
      {"too large", "typed", {"T", "Count=32768"}, 1,
       "field Count: short 32768 out of range -32767..32767"},
      {"too long", "typed", {"T", "name=abcdef"}, 1,
       "field Name: text of 6 characters is longer than field Name (A5)"},
      {"no form in the code page", "typed", {"T", "Name=\xE2\x82\xAC"}, 1,
       "field Name: character U+20AC '\xE2\x82\xAC' has no code page 437 form"},
      {"no date", "typed", {"T", "Day=2024-02-30"}, 1,
       "field Day: '2024-02-30' is not a date YYYY-MM-DD"},
      {"no such record", "typed", {"--record", "3", "T", "Count=5"}, 1,
       "has no record 3: it holds 2 records"},
      {"an empty table", "empty", {"T", "Name=x"}, 1, "has no record 1: it holds 0 records"},
      {"autoincrement", "typed", {"T", "Id=7"}, 1,
       "field Id is an autoincrement field (+), which the table numbers itself; set does not "
       "change it"},
      {"memo in the .mb file", "other", {"T", "Notes=x"}, 1,
       "field Notes is a memo or binary field (M1), whose value is kept in the .mb file; set "
       "does not change it"},
      {"BCD", "other", {"T", "Price=1"}, 1,
       "field Price is of type #2, which set does not write (it writes A, D, S, N, $, I, L, T "
       "and @)"},
      {"bytes", "other", {"T", "Raw=1"}, 1,
       "field Raw is of type Y3, which set does not write (it writes A, D, S, N, $, I, L, T "
       "and @)"},
      {"encrypted", "encrypted", {"T", "Name=x"}, 1,
       "table is encrypted (password-protected); kvtable cannot read it"},
      {"a key field", "keyed", {"T", "name=x"}, 1,
       "field Name is a key field of the keyed table, whose order and index set does not keep; "
       "set does not change it"},
      {"write-protected", "protected", {"T", "Name=x"}, 1,
       "the table is write-protected; set does not change it"},
      {"damaged", "cut", {"T", "Name=x"}, 1, "Table is corrupted"},
      {"no table", "typed", {"T.missing.db", "Name=x"}, 1, "Table was not found"},
      {"not FIELD=VALUE", "typed", {"T", "Count"}, 2, "kvtable: 'Count' is not FIELD=VALUE\n"},
      {"a field twice", "typed", {"T", "Count=1", "count=2"}, 2,
       "kvtable: field count is given twice\n"},
      {"standard input", "typed", {"-", "Count=1"}, 2,
       "kvtable: set changes a table file, not standard input\n"},
      {"record 0", "typed", {"--record", "0", "T", "Count=1"}, 2,
       "kvtable: --record needs a record number from 1, not '0'\n"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = kit::TempDir();
    WriteTable(c.table, dir);
    const std::set<std::string> files = kit::Entries(dir);
    std::map<std::string, std::string> contents;
    for (const std::string& f : files) contents[f] = kit::ReadFile(dir + f);
    std::vector<std::string> args = c.args;
    std::string table;
    for (std::string& a : args) {
      if (a[0] != 'T') continue;
      a = dir + "t" + a.substr(1) + (a == "T" ? ".db" : "");
      table = a;
    }
    kit::RunResult r = Set(args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(c.status == 1 ? r.err : r.err.substr(0, c.err.size()),
              c.status == 1 ? table + ": " + c.err + "\n" : c.err);
    EXPECT_EQ(kit::Entries(dir), files);
    for (const std::string& f : files) EXPECT_EQ(kit::ReadFile(dir + f), contents[f]) << f;
  }
}

// A keyed table's other fields are changed as any table's.
TEST(Set, ChangesTheFieldsAfterTheKeyOfAKeyedTable) {
  std::string dir = kit::TempDir();
  kit::MakeTable(dir + "t", "Name:A5,Count:S\nab,1\n");
  std::string data = kit::ReadFile(dir + "t.db");
  data[0x04] = 0, data[0x23] = 1;  // keyed by Name
  kit::WriteFile(dir + "t.db", data);
  kit::RunResult r = Set({dir + "t.db", "Count=5"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(kit::JsonFields(dir + "t.db"),
            (std::vector<std::string>{"1 Name str 'ab'", "1 Count int 5"}));
}

// Every command of kvtable facing a table that another process (here this
// one) holds: a lock in the way refuses it with a message that says which
// kind of use is in the way, and leaves the table as it was; one that only
// shares the table lets the command work.
TEST(Set, CommandsRefuseATableAnotherProcessHoldsInTheirWay) {
  const std::string replacing =
      "in use: another process is replacing the table (kvtable set or make --force); try again "
      "when it is done\n";
  const std::string open =
      "in use: another process has the table open (a calendar run, or kvtable); give --wait to "
      "wait until it is closed\n";
  const struct {
    paradox::TableLock held;
    std::vector<std::string> command;  // "T" stands for the table's path
    std::string refusal;               // empty: the command works
  } cases[] = {
      {paradox::TableLock::Read, {"set", "T", "Name=x"}, open},
      {paradox::TableLock::Read, {"make", "--force", "T", "C"}, open},
      {paradox::TableLock::Read, {"dump", "T"}, ""},
      {paradox::TableLock::Write, {"set", "T", "Name=x"}, open},
      {paradox::TableLock::Write, {"info", "T"}, ""},
      {paradox::TableLock::Replace, {"dump", "--json", "T"}, replacing},
      {paradox::TableLock::Replace, {"info", "T"}, replacing},
      {paradox::TableLock::Replace, {"set", "--record", "1", "T", "Name=x"}, open},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command[0] + " under lock " + std::to_string(int(c.held)));
    std::string dir = kit::TempDir();
    kit::MakeTable(dir + "t", "Name:A5\nab\n");
    const std::string db = dir + "t.db", before = kit::ReadFile(db);
    std::vector<std::string> argv{KvtableBin()};
    for (const std::string& a : c.command)
      argv.push_back(a == "T" ? db : a == "C" ? dir + "t.csv" : a);
    paradox::TableHandle table = 0;
    ASSERT_EQ(paradox::PXTblOpenLocked(dir + "t", table, c.held, false), paradox::PXSUCCESS);
    kit::RunResult r = kit::Run(argv);
    EXPECT_EQ(paradox::PXTblClose(table), paradox::PXSUCCESS);
    if (c.refusal.empty()) {
      EXPECT_EQ(r.status, 0) << r.err;
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, db + ": " + c.refusal);
    EXPECT_TRUE(kit::ReadFile(db) == before) << "the table changed";
    EXPECT_EQ(kit::Entries(dir), (std::set<std::string>{"t.csv", "t.db"}));
  }
}

// Runs "kvtable set" with `args` under the fault injector with `env`
// (NAME=VALUE each).
kit::RunResult SetWith(const std::vector<std::string>& env, const std::vector<std::string>& args) {
  std::vector<std::string> argv{"/usr/bin/env", "LD_PRELOAD=" FAULTSHIM_LIB};
  argv.insert(argv.end(), env.begin(), env.end());
  argv.push_back(KvtableBin());
  argv.push_back("set");
  argv.insert(argv.end(), args.begin(), args.end());
  return kit::Run(argv);
}

// A set ended by a signal at any moment leaves the table as it was or as
// the whole change makes it; a terminating signal other than SIGKILL also
// leaves no copy behind. The moments are the set's own writes, every one
// of them (the fault injector sends the signal as the Nth write or sync
// begins): a table of several copy buffers gives every kind of moment,
// however fast or slow the machine and its disk are.
TEST(Set, KilledAtAnyMomentLeavesTheOldTableOrTheNew) {
  std::string csv = "Text:A200,No:I\n";
  for (int i = 0; i < 2000; i++)
    csv += "record " + std::to_string(i) + std::string(150, 'x') + "," + std::to_string(i) + "\n";
  std::string dir = kit::TempDir();
  kit::MakeTable(dir + "t", csv);
  std::remove((dir + "t.csv").c_str());
  const std::string db = dir + "t.db", old = kit::ReadFile(db);
  ASSERT_GT(old.size(), 4u * 65536);  // copied in several buffers
  const std::vector<std::string> args{"--record", "1999", db, "Text=new", "No=-1"};

  const std::string count = kit::TempDir() + "count";
  ASSERT_EQ(SetWith({"KV_FAULT_COUNT=" + count}, args).status, 0);
  const long writes = std::stol(kit::ReadFile(count));
  ASSERT_GT(writes, 5);
  const std::string changed = kit::ReadFile(db);
  ASSERT_NE(changed, old);

  int oldSeen = 0, newSeen = 0;
  for (int sig : {SIGKILL, SIGTERM, SIGINT}) {
    for (long at = 1; at <= writes; at++) {
      SCOPED_TRACE(std::to_string(sig) + " at write " + std::to_string(at));
      kit::WriteFile(db, old);
      SetWith({"KV_FAULT_AT=" + std::to_string(at), "KV_FAULT_SIGNAL=" + std::to_string(sig)},
              args);
      const std::string now = kit::ReadFile(db);
      ASSERT_TRUE(now == old || now == changed);
      (now == old ? oldSeen : newSeen)++;
      std::set<std::string> files = kit::Entries(dir);
      if (sig != SIGKILL) {
        EXPECT_EQ(files, std::set<std::string>{"t.db"});
      }
      for (const std::string& f : files)
        if (f != "t.db") std::remove((dir + f).c_str());
    }
  }
  EXPECT_GT(oldSeen, 0);
  EXPECT_GT(newSeen, 0);
  // A killed set held the table's lock: the system dropped it.
  kit::WriteFile(db, old);
  EXPECT_EQ(Set(args).status, 0);
  EXPECT_EQ(kit::ReadFile(db), changed);
  std::printf("killed sets: %d left the old table, %d the new (%ld writes a set)\n", oldSeen,
              newSeen, writes);
}

// Sets racing on one table, each on a record of its own. With --wait each
// waits for the one before it and every change is kept; without, a set
// that finds the table in use is refused, says so and changes nothing. No
// set reports a change that another then lost, and none leaves a copy.
TEST(Set, RacingSetsLoseNoChange) {
  constexpr int Sets = 40;
  std::string csv = "No:S,Mark:S\n";
  for (int i = 1; i <= Sets; i++) csv += std::to_string(i) + ",0\n";
  std::string dir = kit::TempDir();
  kit::MakeTable(dir + "t", csv);
  std::remove((dir + "t.csv").c_str());
  const std::string db = dir + "t.db";
  for (bool wait : {true, false}) {
    SCOPED_TRACE(wait ? "--wait" : "refused at once");
    const int mark = wait ? 1 : 2;
    std::vector<kit::Child> sets;
    for (int i = 1; i <= Sets; i++) {
      std::vector<std::string> argv{KvtableBin(), "set", "--record", std::to_string(i), db,
                                    "Mark=" + std::to_string(mark)};
      if (wait) argv.push_back("--wait");
      sets.push_back(kit::Start(argv));
    }
    std::vector<kit::RunResult> results;
    for (const kit::Child& c : sets) results.push_back(kit::Wait(c));
    const std::vector<std::string> fields = kit::JsonFields(db);
    int changed = 0;
    for (int i = 1; i <= Sets; i++) {
      SCOPED_TRACE("set of record " + std::to_string(i));
      const kit::RunResult& r = results[i - 1];
      const bool kept = std::find(fields.begin(), fields.end(),
                                  std::to_string(i) + " Mark int " + std::to_string(mark)) !=
                        fields.end();
      if (wait || r.status == 0) {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(kept) << "a set that reported success lost its change";
        changed++;
        continue;
      }
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, db + ": in use: another process has the table open (a calendar run, or "
                            "kvtable); give --wait to wait until it is closed\n");
      EXPECT_FALSE(kept);
    }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(kit::Entries(dir), std::set<std::string>{"t.db"});
  }
}

}  // namespace
