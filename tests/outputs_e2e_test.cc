// Every output of both programs against every kind of target, through the
// built programs, each run in a private mount namespace whose /dev is a
// tmpfs of its own (with its own null and full devices), so that nothing
// here can touch the machine's devices: /dev/null and /dev/full stay
// devices, a FIFO with a reader gets the bytes a file would, a link stays a
// link and the file it names gets them, a read-only file is refused before
// anything is written and keeps its contents; nothing is left beside any
// of them.
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/kit.h"

namespace {

using kit::Quote;
using kit::ReadFile;

// The kinds of target.
enum class Kind { Null, Full, Fifo, Link, ReadOnly };

const std::map<Kind, const char*> KindNames = {{Kind::Null, "/dev/null"},
                                              {Kind::Full, "/dev/full"},
                                              {Kind::Fifo, "a FIFO with a reader"},
                                              {Kind::Link, "a link"},
                                              {Kind::ReadOnly, "a read-only file"}};

// One output of a program: how its run is made and started, and which
// file of the run directory it writes.
struct Output {
  const char* what;
  std::string file;                         // the target, in the run directory
  void (*prepare)(const std::string& dir);  // makes the run's tables
  std::string command;                      // run in the run directory
  bool kalvento;                            // the calendar program (its error file reports)
  bool pdf;                                 // the bytes are a PDF (dated: compared by form)
};

// What a run in the namespace left.
struct Outcome {
  int status = -1;
  std::string err;                      // standard error of the command
  std::map<std::string, std::string> facts;  // "key=value" lines of the report
};

// Runs `script` in a private mount namespace with a /dev of its own.
kit::RunResult InNamespace(const std::string& script) {
  return kit::Run(kit::InPrivateDev({"/bin/sh", "-c", "set -e; " + script}));
}

void Data(const std::string& dir, const kit::SpecTable& spec) {
  kit::MakeRun(dir, spec, {"Date:D,Text:A20\n1994-01-05,Meeting\n1994-02-14,Review\n"});
}

void ScreenRun(const std::string& dir) { Data(dir, kit::SpecTable().Set("EndDate", "1994-02-28")); }
void FileRun(const std::string& dir) {
  Data(dir, kit::SpecTable().Set("EndDate", "1994-02-28").Set("Dest", "F").Set("OutputFile", "target"));
}
void PdfRun(const std::string& dir) {
  Data(dir, kit::SpecTable().Set("EndDate", "1994-02-28").Set("Dest", "F").Set("OutputFile", "PDF:target"));
}
void IcsRun(const std::string& dir) {
  Data(dir, kit::SpecTable().Set("EndDate", "1994-02-28").Set("Dest", "P").Set("Port", "ICS:target"));
}
void HtmlRun(const std::string& dir) {
  Data(dir, kit::SpecTable().Set("EndDate", "1994-02-28").Set("Dest", "P").Set("Port", "HTML:target"));
}
// A run that fails: its data table is missing, so the error file is written.
void FailingRun(const std::string& dir) {
  ScreenRun(dir);
  unlink((dir + "in3.db").c_str());
}
void Table(const std::string& dir) { kit::MakeTable(dir + "t", "Day:D,Text:A20,N:S\n1994-01-05,Meeting,3\n"); }

std::vector<Output> Outputs() {
  std::string k = Quote(kit::KalventoBin()) + " C ./ Color ascii 4";
  std::string t = Quote(KVTABLE_BIN);
  return {
      {"the calendar file", "xxkvent1.sc", ScreenRun, k, true, false},
      {"the print file", "xxkvent2.sc", ScreenRun, k, true, false},
      {"the error file", "xxxxkve.sc", FailingRun, k, true, false},
      {"the output file", "target", FileRun, k, true, false},
      {"a PDF: output file", "target", PdfRun, k, true, true},
      // The iCalendar file's DTSTAMP is fixed, so that two runs give one file.
      {"an ICS: file", "target", IcsRun, "SOURCE_DATE_EPOCH=0 " + k, true, false},
      {"an HTML: page", "target", HtmlRun, k, true, false},
      {"dump -o", "target", Table, t + " dump -o target t.db", false, false},
      {"dump --sql -o", "target", Table, t + " dump --sql -o target t.db", false, false},
      {"dump --json -o", "target", Table, t + " dump --json -o target t.db", false, false},
      {"info -o", "target", Table, t + " info -o target t.db", false, false},
  };
}

// The shell that makes the target of `kind` at `file` in `dir`.
std::string MakeTarget(Kind kind, const std::string& file) {
  switch (kind) {
    case Kind::Null: return "ln -s /dev/null " + file;
    case Kind::Full: return "ln -s /dev/full " + file;
    // The reader gives up after a while, so that a program that never
    // closes the FIFO cannot hold the test. The program starts once the
    // reader waits in its open of the FIFO (a writer finds no reader
    // before that).
    case Kind::Fifo:
      return "mkfifo " + file + "; timeout 20 cat " + file + " > ../received & reader=$!; i=0; " +
             "until c=$(cat /proc/$reader/task/$reader/children 2>/dev/null) && [ -n \"$c\" ] && " +
             "grep -q wait_for_partner /proc/${c%% *}/wchan 2>/dev/null; do i=$((i+1)); " +
             "[ $i -gt 400 ] && break; sleep 0.05; done";
    case Kind::Link: return "mkdir -p real; echo old > real/file; ln -s real/file " + file;
    case Kind::ReadOnly:
      return "echo old > " + file + "; mount --bind " + file + " " + file + "; mount -o remount,bind,ro " +
             file + " " + file;
  }
  return "";
}

// Runs `out` with its target of `kind` in a fresh run directory, in a
// namespace; what it left.
Outcome RunAgainst(const Output& out, Kind kind) {
  std::string top = kit::TempDir();
  std::string dir = top + "run/";
  mkdir(dir.c_str(), 0755);
  out.prepare(dir);
  std::string f = out.file;
  std::string script =
      "cd " + Quote(dir) + "; " + MakeTarget(kind, f) + "; set +e; " + out.command +
      " 2> ../err; echo status=$? > ../report; set -e; " +
      "if [ -n \"${reader:-}\" ]; then wait $reader || true; fi; "
      "echo null=$(stat -c %F /dev/null) >> ../report; echo full=$(stat -c %F /dev/full) >> ../report; "
      "echo dev=$(ls -A /dev | tr '\\n' ' ') >> ../report; "
      "echo target=$(stat -c %F " + f + ") >> ../report; "
      "echo left=$(ls -A | grep -c '\\.tmp' || true) >> ../report; "
      "if [ -f real/file ]; then cp real/file ../linked; fi; "
      "if [ -f " + f + " ] && [ ! -L " + f + " ]; then cp " + f + " ../plain; fi; "
      "if [ -f xxxxkve.sc ] && [ ! -L xxxxkve.sc ]; then cp xxxxkve.sc ../errorfile; fi";
  kit::RunResult r = InNamespace(script);
  EXPECT_EQ(r.status, 0) << r.err;
  Outcome o;
  o.err = ReadFile(top + "err");
  std::istringstream report(ReadFile(top + "report"));
  for (std::string line; std::getline(report, line);) {
    size_t eq = line.find('=');
    if (eq != std::string::npos) o.facts[line.substr(0, eq)] = line.substr(eq + 1);
  }
  o.status = o.facts.count("status") ? std::stoi(o.facts["status"]) : -1;
  for (const char* name : {"received", "linked", "plain", "errorfile"})
    if (kit::Exists(top + name)) o.facts[std::string("file:") + name] = ReadFile(top + name);
  return o;
}

// What the output holds when it is a plain new file: run outside the
// namespace, where a regular file is all it touches.
std::string Reference(const Output& out) {
  std::string dir = kit::TempDir();
  out.prepare(dir);
  kit::RunResult r = kit::Run({"/bin/sh", "-c", out.command}, dir);
  EXPECT_EQ(r.status, 0) << out.what << ": " << r.err;
  return ReadFile(dir + out.file);
}

// True when `bytes` are a whole PDF.
bool WholePdf(const std::string& bytes) {
  return bytes.rfind("%PDF-", 0) == 0 && bytes.find("%%EOF") != std::string::npos;
}

// /dev/stdout names the process's own standard output, here a pipe: the
// dump goes down it, as it would to "-".
TEST(Outputs, StandardOutputByItsDeviceName) {
  KIT_NEEDS_PRIVATE_DEV();
  std::string dir = kit::TempDir();
  Table(dir);
  std::string dump = Quote(KVTABLE_BIN) + " dump " + Quote(dir + "t.db");
  kit::RunResult want = kit::Run({"/bin/sh", "-c", dump});
  kit::RunResult r = InNamespace(dump + " -o /dev/stdout | cat");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, want.out);
  EXPECT_EQ(r.err, "");
}

TEST(Outputs, EveryOutputKeepsDevicesFifosAndLinks) {
  KIT_NEEDS_PRIVATE_DEV();
  for (const Output& out : Outputs()) {
    std::string want = Reference(out);
    ASSERT_FALSE(want.empty()) << out.what;
    for (const auto& [kind, kindName] : KindNames) {
      SCOPED_TRACE(std::string(out.what) + " to " + kindName);
      Outcome o = RunAgainst(out, kind);
      auto& facts = o.facts;
      // The devices stay devices, nothing new appears under /dev, and no
      // temporary is left in the run directory.
      EXPECT_EQ(facts["null"], "character special file");
      EXPECT_EQ(facts["full"], "character special file");
      EXPECT_EQ(facts["dev"], "fd full null stderr stdout tty");
      EXPECT_EQ(facts["left"], "0");
      // How the program reports a failure: the table tool on standard
      // error and its status, the calendar program in its error file too
      // (or, when the error file is what failed, its exit status).
      bool errorFileOutput = out.file == "xxxxkve.sc";
      bool failed = out.kalvento && !errorFileOutput ? facts.count("file:errorfile") > 0 : o.status != 0;
      bool same = [&] {
        const std::string* got = nullptr;
        if (kind == Kind::Fifo && facts.count("file:received")) got = &facts["file:received"];
        if (kind == Kind::Link && facts.count("file:linked")) got = &facts["file:linked"];
        if (!got) return false;
        return out.pdf ? WholePdf(*got) : *got == want;
      }();
      switch (kind) {
        case Kind::Null:
          EXPECT_EQ(o.status, 0) << o.err;
          EXPECT_FALSE(failed) << o.err;
          EXPECT_EQ(facts["target"], "symbolic link");
          break;
        case Kind::Full:
          EXPECT_TRUE(failed) << "a full disk taken for success";
          EXPECT_NE(o.err.find("no space left on device"), std::string::npos) << o.err;
          EXPECT_EQ(facts["target"], "symbolic link");
          break;
        case Kind::Fifo:
          EXPECT_EQ(o.status, 0) << o.err;
          EXPECT_FALSE(failed) << o.err;
          EXPECT_EQ(facts["target"], "fifo");
          EXPECT_TRUE(same) << facts["file:received"].size() << " bytes received of " << want.size();
          break;
        case Kind::Link:
          EXPECT_EQ(o.status, 0) << o.err;
          EXPECT_FALSE(failed) << o.err;
          EXPECT_EQ(facts["target"], "symbolic link");
          EXPECT_TRUE(same) << facts["file:linked"];
          break;
        case Kind::ReadOnly:
          EXPECT_TRUE(failed) << "a read-only file taken for written";
          EXPECT_NE(o.err.find("read-only file system"), std::string::npos) << o.err;
          EXPECT_EQ(facts["target"], "regular file");
          if (errorFileOutput) break;  // the failing run's report is what was refused
          EXPECT_EQ(facts["file:plain"], "old\n");
          break;
      }
    }
  }
}

}  // namespace
