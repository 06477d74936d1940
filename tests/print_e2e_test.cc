// Printing through the built program: one table of ports, each printed with
// call type "P" and with Ctrl-P from the browser ("V" in tmux). Nothing
// waits on a port, no print empties a file it reads, every failure names
// its cause on standard error, and the browser reports a port that cannot
// be opened and opens again. The DOS device names reach a device directory
// of the test's own (the fault shim stands it in for the printer and
// serial devices of /dev).
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/kit.h"
#include "tests/screen/tmux.h"

namespace {

using kit::Exists;
using kit::ReadFile;
using kit::WriteFile;

// A print file whose first line, with its set-up string and bold codes,
// is far over 255 characters, and more than a pipe holds.
const std::string PrintText = [] {
  std::string setup, rest;
  for (int i = 0; i < 40; ++i) setup += "\x1B" "E";
  for (int i = 0; i < 1000; ++i) rest += std::string(78, 'r') + "\r\n";
  return setup + "\x1B(s3B" + std::string(250, 'T') + "\x1B(s0B\r\nsecond line\r\n" + rest;
}();
const std::string CalendarText = "a calendar\r\nof two lines\r\n";

// Makes a Unix socket file at `path`.
void MakeSocket(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, path.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  close(fd);
}

// One port: how it is made in the private directory, what "P" ends with
// and what Ctrl-P shows.
struct PortCase {
  const char* name;
  std::function<std::string(const std::string& dir)> make;  // gives the "Port" text
  int status;             // "P": exit status
  std::string errorFile;  // "P": the error file, empty for none
  std::string message;    // Ctrl-P: the message, empty when it printed
  std::string port;       // the port file afterwards ("" when not read)
  int viewStatus = 0;     // "V": exit status
  int seconds = 5;        // how long the print may take
  std::vector<std::string> omit = {};  // fields the specification table lacks
  // "P": the cause on standard error, '@' standing for the port and '%'
  // for the private directory; empty when it printed.
  std::string cause = "";
};

// Shows a case by its name in the test listing.
void PrintTo(const PortCase& c, std::ostream* os) { *os << c.name; }

const std::string Old = "old port text\r\n";

// Makers of ports in the private directory `d`.
std::string OrdinaryFile(const std::string& d) {
  WriteFile(d + "port.prn", Old);
  return d + "port.prn";
}
std::string PrintFileIsADirectory(const std::string& d) {
  unlink((d + PrintFile_a).c_str());
  mkdir((d + PrintFile_a).c_str(), 0755);
  return OrdinaryFile(d);
}
std::string PrintFileIsAFifo(const std::string& d) {
  unlink((d + PrintFile_a).c_str());
  mkfifo((d + PrintFile_a).c_str(), 0644);
  return OrdinaryFile(d);
}
std::string Fifo(const std::string& d) {
  mkfifo((d + "fifo").c_str(), 0644);
  return d + "fifo";
}
// A FIFO that the test holds open for reading and never reads: the print
// fills it and then finds no room.
int HeldReader = -1;
std::string FifoThatTakesNothing(const std::string& d) {
  std::string fifo = Fifo(d);
  HeldReader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  fcntl(HeldReader, F_SETPIPE_SZ, 4096);  // the least it holds: one page
  return fifo;
}
std::string SymbolicLink(const std::string& d) {
  symlink((d + PrintFile_a).c_str(), (d + "link").c_str());
  return d + "link";
}
// A link to a file not made yet, and one to a device that is not there.
std::string LinkToANewFile(const std::string& d) {
  symlink("new.prn", (d + "link").c_str());
  return d + "link";
}
std::string LinkIntoDev(const std::string& d) {
  symlink("/dev/kalvento-no-printer", (d + "link").c_str());
  return d + "link";
}
std::string HardLink(const std::string& d) {
  link((d + PrintFile_a).c_str(), (d + "hard").c_str());
  return d + "hard";
}
std::string LinkToTheOverflowTable(const std::string& d) {
  symlink((d + "xxovflow.db").c_str(), (d + "link").c_str());
  return d + "link";
}
std::string Directory(const std::string& d) {
  mkdir((d + "dir").c_str(), 0755);
  return d + "dir";
}
std::string Socket(const std::string& d) {
  MakeSocket(d + "sock");
  return d + "sock";
}
// A port name that needs nothing made.
std::function<std::string(const std::string&)> Named(const std::string& name, bool inDir) {
  return [=](const std::string& d) { return inDir ? d + name : name; };
}

const std::string Refused = "201 Range check\r\n";
const std::string NotReady = "160 Printer not ready\r\n";
const std::string NoDrive = "152 Drive not ready\r\n";
const std::string OfTheRun = "@ is a file of this run";
const std::vector<std::string> AllFields = {};
const PortCase Cases[] = {
    {"OrdinaryFile", OrdinaryFile, 0, "", "", PrintText},
    {"PrintFileIsADirectory", PrintFileIsADirectory, 5, "", "", Old, 5, 5, AllFields,
     "cannot read %xxkvent2.sc: is a directory"},
    {"PrintFileIsAFifo", PrintFileIsAFifo, 5, "", "", Old, 5, 5, AllFields,
     "cannot read %xxkvent2.sc: not a regular file"},
    {"FifoWithoutReader", Fifo, 0, NotReady, "Printer not ready", "", 0, 5, AllFields,
     "nothing reads from @"},
    {"FifoThatTakesNothing", FifoThatTakesNothing, 0, NotReady, "Printer not ready", "", 0, 30,
     AllFields, "@ takes no data"},
    {"ThePrintFile", Named(PrintFile_a, true), 0, Refused, "Printer error", "", 0, 5, AllFields,
     OfTheRun},
    {"LinkToThePrintFile", SymbolicLink, 0, Refused, "Printer error", "", 0, 5, AllFields,
     OfTheRun},
    {"HardLinkToThePrintFile", HardLink, 0, Refused, "Printer error", "", 0, 5, AllFields,
     OfTheRun},
    {"TheCalendarFile", Named(TextFile_a, true), 0, Refused, "Printer error", "", 0, 5, AllFields,
     OfTheRun},
    {"TheSpecificationTable", Named(Spec_t + ".db", true), 0, Refused, "Printer error", "", 0, 5,
     AllFields, OfTheRun},
    {"TheDataTable", Named("in3.db", true), 0, Refused, "Printer error", "", 0, 5, AllFields,
     OfTheRun},
    {"LinkToTheOverflowTable", LinkToTheOverflowTable, 0, Refused, "Printer error", "", 0, 5,
     AllFields, OfTheRun},
    {"TheLanguageTable", Named("sys/language.db", true), 0, Refused, "Printer error", "", 0, 5,
     AllFields, OfTheRun},
    {"WithoutTheTableNameFields", OrdinaryFile, 0, "", "", PrintText, 0, 5,
     {"Input", "Overflow", "SDir", "Net", "Holidays"}},
    {"ADirectory", Directory, 5, "", "Printer error", "", 0, 5, AllFields,
     "cannot open @: is a directory"},
    {"AMissingDirectory", Named("no/such/port.prn", true), 3, "", "Printer error", "", 0, 5,
     AllFields, "cannot create @: no such directory"},
    {"ASocket", Socket, 0, NoDrive, "Drive not ready", "", 0, 5, AllFields,
     "@ is a socket, not a port"},
    {"DevFull", Named("/dev/full", false), 0, NotReady, "Printer not ready", "", 0, 5, AllFields,
     "cannot write to /dev/full: no space left on device"},
    {"MissingDevice", Named("/dev/kalvento-no-printer", false), 0, NoDrive, "Drive not ready", "",
     0, 5, AllFields, "no device /dev/kalvento-no-printer"},
    // The DOS device names against the test's device directory: ttyS0 and
    // ttyS1 are devices, ttyS2 and lp2 are missing, ttyS3 is a plain file.
    {"DosNameWithoutDevice", Named("LPT3", false), 0, NoDrive, "Drive not ready", "", 0, 5,
     AllFields, "LPT3: no device /dev/lp2 or /dev/usb/lp2"},
    {"Nul", Named("NUL", false), 0, "", "", ""},
    {"NulWithColonAndBlanks", Named("nul:  ", false), 0, "", "", ""},
    {"Com2", Named("COM2", false), 0, "", "", ""},
    {"Aux", Named("aux:", false), 0, "", "", ""},
    {"Com3WithoutDevice", Named("Com3 ", false), 0, NoDrive, "Drive not ready", "", 0, 5,
     AllFields, "COM3: no device /dev/ttyS2"},
    {"Com4APlainFile", Named("COM4:", false), 0, NoDrive, "Drive not ready", "", 0, 5, AllFields,
     "COM4: no device /dev/ttyS3"},
    {"Con", Named("con", false), 0, NoDrive, "Drive not ready", "", 0, 5, AllFields,
     "CON is the screen, which takes no print"},
};

// `text` with '@' as `port` and '%' as `dir`.
std::string Fill(const std::string& text, const std::string& port, const std::string& dir) {
  std::string out;
  for (char c : text) out += c == '@' ? port : c == '%' ? dir : std::string(1, c);
  return out;
}

// A device directory for the shim: ttyS0 and ttyS1 links to /dev/null,
// ttyS3 a plain file.
std::string MakeDeviceDir() {
  std::string dev = kit::TempDir();
  for (const char* name : {"ttyS0", "ttyS1"}) symlink("/dev/null", (dev + name).c_str());
  WriteFile(dev + "ttyS3", "");
  return dev;
}

// The names in directory `dir`, sorted.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The program run through the shim with `dev` as its device directory.
std::vector<std::string> WithDevices(const std::string& dev, const std::vector<std::string>& argv) {
  std::vector<std::string> all = {"/usr/bin/env", "LD_PRELOAD=" FAULTSHIM_LIB, "KV_FAULT_DEVDIR=" + dev};
  all.insert(all.end(), argv.begin(), argv.end());
  return all;
}

struct PortTest : ::testing::TestWithParam<PortCase> {
  std::string dir, port, db, refused, dev;
  std::vector<std::string> devices;
  tmux::Session s;
  void TearDown() override {
    tmux::Kill(s);
    if (HeldReader >= 0) close(HeldReader);
    HeldReader = -1;
  }
  void SetUp() override {
    const PortCase& c = GetParam();
    dir = kit::TempDir();
    dev = MakeDeviceDir();
    devices = Names(dev);
    WriteFile(dir + PrintFile_a, PrintText);
    WriteFile(dir + TextFile_a, CalendarText);
    // The tables a calendar run with these settings reads or appends to;
    // the shared ones in their own directory.
    kit::MakeTable(dir + "in3", "Date:D,Text:A20\n1994-01-05,Meeting\n");
    kit::MakeTable(dir + "xxovflow", kit::OverflowCsv());
    mkdir((dir + "sys").c_str(), 0755);
    kit::MakeTable(dir + "sys/language", kit::EnglishLanguageCsv());
    port = c.make(dir);
    kit::SpecTable spec = kit::SpecTable().Set("Port", port).Set("SDir", dir + "sys/");
    for (const std::string& field : c.omit) spec.Omit(field);
    kit::MakeTable(dir + Spec_t, spec.Csv());
    db = ReadFile(dir + Spec_t + ".db");
    if (c.errorFile == Refused) refused = ReadFile(port);
  }
  // The files the print reads are as they were; the port as the case says.
  void ExpectFilesKept() {
    const PortCase& c = GetParam();
    if (c.viewStatus == 0) {
      EXPECT_EQ(ReadFile(dir + PrintFile_a), PrintText);
    }
    EXPECT_EQ(ReadFile(dir + TextFile_a), CalendarText);
    EXPECT_EQ(ReadFile(dir + Spec_t + ".db"), db);
    if (!c.port.empty()) {
      EXPECT_EQ(ReadFile(port), c.port);
    }
    if (c.errorFile == Refused) {
      EXPECT_EQ(ReadFile(port), refused);
    }
    // A name without a directory is a DOS name: never a file, and nothing
    // is made in the device directory.
    if (port.find('/') == std::string::npos) {
      EXPECT_FALSE(Exists(dir + port));
    }
    EXPECT_EQ(Names(dev), devices);
  }
};

TEST_P(PortTest, PrintCall) {
  const PortCase& c = GetParam();
  kit::RunResult r = kit::Run(WithDevices(dev, {kit::KalventoBin(), "P", dir, "Color", "ascii", ""}),
                              dir, 2 * c.seconds);
  EXPECT_EQ(r.status, c.status) << r.err;
  std::string err = c.cause.empty() ? "" : "kalvento: " + Fill(c.cause, port, dir) + "\n";
  if (c.status != 0) err += "Runtime error " + std::to_string(c.status) + "\n";
  EXPECT_EQ(r.err, err);
  EXPECT_EQ(Exists(dir + ErrorFile_a), !c.errorFile.empty());
  EXPECT_EQ(ReadFile(dir + ErrorFile_a), c.errorFile);
  ExpectFilesKept();
}

// Ctrl-P from the browser: the message, or nothing when it printed, and the
// browser again at the top; a print file that cannot be read ends the run.
TEST_P(PortTest, CtrlPFromTheBrowser) {
  const PortCase& c = GetParam();
  ASSERT_TRUE(tmux::Available()) << "tmux is not installed (scripts/deps.sh installs it)";
  std::string cmd = "cd " + tmux::Quote(dir) + " && env LD_PRELOAD=" + FAULTSHIM_LIB +
                    " KV_FAULT_DEVDIR=" + tmux::Quote(dev) + " " + tmux::Quote(kit::KalventoBin()) +
                    " V " + tmux::Quote(dir) + " Color ascii ''";
  ASSERT_TRUE(tmux::StartWatched(s, cmd));
  ASSERT_TRUE(tmux::WaitFor(s, "Kalvento Calendar")) << tmux::Capture(s);
  tmux::SendKeys(s, {"Down", "C-p"});
  if (c.viewStatus != 0) {
    ASSERT_TRUE(tmux::WaitForEnd(s));
    EXPECT_EQ(tmux::ExitStatus(s), std::to_string(c.viewStatus));
    EXPECT_EQ(tmux::ModesAfter(s), tmux::ModesBefore(s));
  } else {
    if (!c.message.empty()) {
      ASSERT_TRUE(tmux::WaitFor(s, "Press any key", 1000 * c.seconds)) << tmux::Capture(s);
      EXPECT_NE(tmux::Row(s, 16).find(c.message), std::string::npos) << tmux::Capture(s);
      tmux::SendKeys(s, {"Space"});
    }
    // F1 and back: every key before it has been handled.
    tmux::SendKeys(s, {"F1"});
    ASSERT_TRUE(tmux::WaitFor(s, "Calendar Browsing Help Screen")) << tmux::Capture(s);
    tmux::SendKeys(s, {"Space"});
    ASSERT_TRUE(tmux::WaitFor(s, "Line # Top")) << tmux::Capture(s);
    tmux::SendKeys(s, {"Escape"});
    ASSERT_TRUE(tmux::WaitForEnd(s));
    EXPECT_EQ(tmux::ExitStatus(s), "0");
    EXPECT_FALSE(Exists(dir + ErrorFile_a)) << ReadFile(dir + ErrorFile_a);
  }
  ExpectFilesKept();
}

INSTANTIATE_TEST_SUITE_P(Ports, PortTest, ::testing::ValuesIn(Cases),
                         [](const auto& test) { return std::string(test.param.name); });

// A calendar run straight to the port (destination "P") or to the output
// file ("F") opens it the same way: the port gets the print file, the
// output file the calendar file; a FIFO without a reader and a file or
// table of the run (also through a link) are refused before the first page,
// the refused file as it was, the cause on standard error. A link to a file
// not made yet makes it. A DOS device name is its device for both, never
// a file of that name.
TEST(DirectDestination, CalendarRunOpensThePortOrTheOutputFileLikeAPrint) {
  struct Dest {
    const char* letter;
    const char* field;
    const std::string& copyOf;
  } dests[] = {{"P", "Port", PrintFile_a}, {"F", "OutputFile", TextFile_a}};
  struct Case {
    const char* name;
    std::function<std::string(const std::string& dir)> make;
    std::string errorFile;
    bool device = false;     // a DOS device name: no file of that name is made
    std::string cause = "";  // '@' for the target
  } cases[] = {
      {"OrdinaryFile", OrdinaryFile, ""},
      {"LinkToANewFile", LinkToANewFile, ""},
      {"FifoWithoutReader", Fifo, NotReady, false, "nothing reads from @"},
      {"TheCalendarFile", Named(TextFile_a, true), Refused, false, OfTheRun},
      {"LinkToThePrintFile", SymbolicLink, Refused, false, OfTheRun},
      {"TheDataTable", Named("in3.db", true), Refused, false, OfTheRun},
      {"TheOverflowTable", Named("xxovflow.db", true), Refused, false, OfTheRun},
      {"LinkIntoDev", LinkIntoDev, NoDrive, false, "no device /dev/kalvento-no-printer"},
      {"DosNameWithoutDevice", Named("LPT3", false), NoDrive, true,
       "LPT3: no device /dev/lp2 or /dev/usb/lp2"},
      {"Com3WithoutDevice", Named("COM3", false), NoDrive, true, "COM3: no device /dev/ttyS2"},
      {"Con", Named("CON:", false), NoDrive, true, "CON is the screen, which takes no print"},
      {"Nul", Named("nul", false), "", true},
      {"Com2", Named("COM2", false), "", true},
  };
  for (const Dest& d : dests) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(d.letter) + " " + c.name);
      std::string dir = kit::TempDir(), dev = MakeDeviceDir();
      std::string target = c.make(dir);
      kit::MakeRun(dir, kit::SpecTable().Set("Dest", d.letter).Set(d.field, target),
                   {"Date:D,Text:A20\n1994-01-05,Meeting\n"});
      std::string table = ReadFile(dir + "in3.db"), overflow = ReadFile(dir + "xxovflow.db");
      kit::RunResult r =
          kit::Run(WithDevices(dev, {kit::KalventoBin(), "C", dir, "Color", "ascii", "4"}), dir, 10);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(ReadFile(dir + ErrorFile_a), c.errorFile);
      EXPECT_EQ(r.err, c.cause.empty() ? "" : "kalvento: " + Fill(c.cause, target, dir) + "\n");
      if (c.device) {
        EXPECT_FALSE(Exists(dir + target));
        EXPECT_EQ(Names(dev), Names(MakeDeviceDir()));
        continue;
      }
      EXPECT_EQ(ReadFile(dir + "in3.db"), table);
      EXPECT_EQ(ReadFile(dir + "xxovflow.db"), overflow);
      if (c.errorFile.empty()) {
        EXPECT_NE(ReadFile(dir + d.copyOf).find("Meeting"), std::string::npos);
        EXPECT_EQ(ReadFile(target), ReadFile(dir + d.copyOf));
      } else {
        EXPECT_EQ(ReadFile(dir + TextFile_a), "");
        EXPECT_EQ(ReadFile(dir + PrintFile_a), "");
      }
    }
  }
}

// A run straight to a port that stops taking data ends once the port has
// taken nothing for its time-out: "Printer not ready", and the end of the
// run does not wait on the port again.
TEST(DirectDestination, PortThatStopsTakingDataEndsTheRunOnce) {
  std::string dir = kit::TempDir();
  std::string port = FifoThatTakesNothing(dir);
  // Fifteen monthly pages: more than the FIFO holds.
  kit::MakeRun(dir,
               kit::SpecTable().Set("Dest", "P").Set("Port", port).Set("EndDate", "1995-03-31"),
               {"Date:D,Text:A20\n1994-01-05,Meeting\n"});
  kit::RunResult r = kit::Run({kit::KalventoBin(), "C", dir, "Color", "ascii", "4"}, dir, 35);
  close(HeldReader);
  HeldReader = -1;
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir + ErrorFile_a), "160 Printer not ready\r\n");
}

// "V" with a calendar file that is not a regular file ends at once with
// access denied (5), the terminal as it was; nothing waits on a FIFO.
struct ViewCalendarFile : ::testing::TestWithParam<bool> {
  tmux::Session s;
  void TearDown() override { tmux::Kill(s); }
};

TEST_P(ViewCalendarFile, NotARegularFile) {
  ASSERT_TRUE(tmux::Available()) << "tmux is not installed (scripts/deps.sh installs it)";
  std::string dir = kit::TempDir();
  std::string calendar = dir + TextFile_a;
  ASSERT_EQ(GetParam() ? mkfifo(calendar.c_str(), 0644) : mkdir(calendar.c_str(), 0755), 0);
  ASSERT_TRUE(tmux::StartWatched(s, tmux::Quote(kit::KalventoBin()) + " V " +
                                        tmux::Quote(dir) + " Color ascii ''"));
  ASSERT_TRUE(tmux::WaitForEnd(s, 5000)) << tmux::Capture(s);
  EXPECT_EQ(tmux::ExitStatus(s), "5");
  EXPECT_NE(tmux::Capture(s).find("Runtime error 5"), std::string::npos) << tmux::Capture(s);
  EXPECT_EQ(tmux::ModesAfter(s), tmux::ModesBefore(s));
  EXPECT_FALSE(Exists(dir + ErrorFile_a));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ViewCalendarFile, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "Fifo" : "Directory"; });

}  // namespace
