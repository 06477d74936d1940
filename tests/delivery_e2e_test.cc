// The "PDF:" and "CUPS:" forms of the port and the output file, through the
// built program against a private CUPS scheduler: call type "P", printing
// from the browser in a real terminal, and the direct destinations of a
// calendar run.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cupsd.h"
#include "tests/kit.h"
#include "tests/screen/tmux.h"

namespace {

using kit::Exists;
using kit::ReadFile;
using kit::WriteFile;

// A print file of two 66-line pages: the set-up string, a title in bold,
// a line longer than 255 characters and frame characters.
std::string TwoPages() {
  std::string text = "\x1B" "E" "\x1B(s3BTitle\x1B(s0B\r\n" + std::string(300, 'w') + "\r\n";
  for (int n = 3; n <= 132; ++n) text += "\xB3 line " + std::to_string(n) + " \xB3\r\n";
  return text;
}

// The page count pdfinfo reads from `path`; -1 when it reads no PDF there.
int Pages(const std::string& path) {
  std::string cmd = "pdfinfo " + tmux::Quote(path) + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char line[512];
  int pages = -1;
  while (fgets(line, sizeof line, p))
    if (std::sscanf(line, "Pages: %d", &pages) == 1) break;
  pclose(p);
  return pages;
}

// A private directory and a private scheduler with a raw queue "raw",
// whose device is a listener, and a queue "pdf" with a driver that takes
// PDF and writes it to the file `pdfOut`.
struct Delivery : ::testing::Test {
  cupsd::Server server;
  cupsd::Listener printer;
  std::string dir, pdfOut;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(cupsd::Start(server));
    ASSERT_NO_FATAL_FAILURE(cupsd::Listen(printer));
    cupsd::AddRawQueue(server, "raw", printer.port);
    pdfOut = server.dir + "out.pdf";
    cupsd::AddPdfQueue(server, "pdf", pdfOut);
    dir = kit::TempDir();
  }
  void TearDown() override {
    cupsd::Stop(server);
    cupsd::Close(printer);
  }
  void SetPort(const std::string& port) {
    kit::MakeTable(dir + Spec_t, kit::SpecTable().Set("Port", port).Csv());
  }
  std::string err;  // standard error of the last Print
  // Call type "P" with `port`; its exit status.
  int Print(const std::string& port, const std::string& cwd = "") {
    SetPort(port);
    kit::RunResult r = cupsd::Kalvento(server, "P", dir, cwd);
    err = r.err;
    return r.status;
  }
  std::string ErrorFile() { return Exists(dir + ErrorFile_a) ? ReadFile(dir + ErrorFile_a) : ""; }
  // The PDF queue's job has been printed; its page count.
  int PrintedPages() {
    EXPECT_TRUE(cupsd::WaitForJobs(server));
    return Pages(pdfOut);
  }
};

TEST_F(Delivery, CallTypePSendsToCupsQueuesAndWritesPdfs) {
  std::string print = TwoPages();
  WriteFile(dir + PrintFile_a, print);
  // A raw queue gets the bytes as they are, in any case of the prefix.
  for (const char* port : {"CUPS:raw", "cups:raw", "Cups:RAW"}) {
    EXPECT_EQ(Print(port), 0) << port;
    EXPECT_EQ(ErrorFile(), "") << port;
    EXPECT_EQ(cupsd::Next(printer), print) << port;
  }
  // A queue with a driver gets a PDF of 132 lines at 66 a page.
  EXPECT_EQ(Print("CUPS:pdf"), 0);
  EXPECT_EQ(PrintedPages(), 2);
  // The default destination.
  cupsd::Client(server, {"/usr/sbin/lpadmin", "-d", "raw"});
  EXPECT_EQ(Print("CUPS:"), 0);
  EXPECT_EQ(cupsd::Next(printer), print);
  // A PDF file, also in place of an old one.
  for (const char* form : {"PDF:", "pdf:"}) {
    WriteFile(dir + "cal.pdf", "old");
    EXPECT_EQ(Print(form + dir + "cal.pdf"), 0) << form;
    EXPECT_EQ(Pages(dir + "cal.pdf"), 2) << form;
  }
  // A file named like the new forms, reached through a path.
  EXPECT_EQ(Print("./CUPS:x", dir), 0);
  EXPECT_EQ(ReadFile(dir + "CUPS:x"), print);
  EXPECT_EQ(ErrorFile(), "");
}

// A driver queue's PDF is made in TMPDIR under a name that holds the pid
// of its print; the next such print removes what a print that was killed
// (SIGKILL) left there, never what one still running holds.
TEST_F(Delivery, QueuePdfTemporariesOfAKilledPrintGo) {
  WriteFile(dir + PrintFile_a, TwoPages());
  std::string tmp = kit::TempDir();
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  std::string dead = std::to_string(gone), live = std::to_string(getpid());
  const std::set<std::string> left = {"kalvento-" + dead + "-AbCdEf.pdf",
                                      ".kalvento-" + dead + "-AbCdEf.pdf.GhIjKl.tmp"};
  const std::set<std::string> kept = {"kalvento-" + live + "-MnOpQr.pdf", "kalvento-notes.pdf"};
  for (const std::string& name : left) WriteFile(tmp + name, "partial");
  for (const std::string& name : kept) WriteFile(tmp + name, "partial");
  setenv("TMPDIR", tmp.c_str(), 1);
  EXPECT_EQ(Print("CUPS:pdf"), 0) << err;
  unsetenv("TMPDIR");
  EXPECT_EQ(PrintedPages(), 2);
  EXPECT_EQ(kit::Entries(tmp), kept);
}

// A driver queue's PDF whose temporary directory is missing fails with
// the code of a missing directory, and the cause names that directory.
TEST_F(Delivery, QueuePdfWithoutItsTemporaryDirectoryNamesIt) {
  WriteFile(dir + PrintFile_a, TwoPages());
  std::string tmp = kit::TempDir() + "missing/";
  setenv("TMPDIR", tmp.c_str(), 1);
  int status = Print("CUPS:pdf");
  unsetenv("TMPDIR");
  EXPECT_EQ(status, 3);
  EXPECT_EQ(err, "kalvento: cannot make a temporary file in " + tmp +
                     ": no such directory\nRuntime error 3\n");
}

// On a file system without locks (every flock fails) a PDF is still made,
// once, and leaves no temporary beside it.
TEST_F(Delivery, PdfOnAFileSystemWithoutLocks) {
  WriteFile(dir + PrintFile_a, TwoPages());
  SetPort("PDF:" + dir + "cal.pdf");
  kit::RunResult r = kit::Run({"/usr/bin/env", "LD_PRELOAD=" FAULTSHIM_LIB,
                               "KV_FAULT_FLOCK=" + std::to_string(ENOLCK), kit::KalventoBin(),
                               "P", dir, "Color", "ascii", ""},
                              "", 20);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ErrorFile(), "");
  EXPECT_EQ(Pages(dir + "cal.pdf"), 2);
  std::set<std::string> entries = kit::Entries(dir);
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                          [](const std::string& name) { return name.find(".tmp") != std::string::npos; }),
            0);
}

// Failures of "P" take the fatal path: codes with a message of their own
// in the error file, the others as the exit status; no PDF is left behind
// and nothing of the run is touched.
TEST_F(Delivery, CallTypePFailures) {
  std::string print = TwoPages();
  WriteFile(dir + PrintFile_a, print);
  const std::string notReady = "160 Printer not ready\r\n";
  struct Case {
    std::string what, port;
    int status;
    std::string errorFile, cause;
  } cases[] = {
      {"no such queue", "CUPS:nosuch", 0, notReady, "queue nosuch not found on " + server.socket},
      {"no default destination", "CUPS:", 0, notReady, "no default destination"},
      {"a name CUPS cannot hold", "CUPS:../raw", 0, notReady,
       "queue ../raw is not a name CUPS can hold"},
      {"missing directory", "PDF:" + dir + "missing/cal.pdf", 3, "",
       "cannot create " + dir + "missing/cal.pdf: no such directory"},
      {"no path", "PDF:", 3, "", "no PDF file is named"},
      {"a directory", "PDF:" + dir, 5, "", "cannot write " + dir + ": is a directory"},
      {"a device", "PDF:/dev/null", 5, "", "cannot write /dev/null: not a regular file"},
      {"the print file", "PDF:" + dir + PrintFile_a, 0, "201 Range check\r\n",
       dir + PrintFile_a + " is a file of this run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove((dir + ErrorFile_a).c_str());
    EXPECT_EQ(Print(c.port), c.status);
    EXPECT_EQ(ErrorFile(), c.errorFile);
    std::string report = c.status == 0 ? "" : "Runtime error " + std::to_string(c.status) + "\n";
    EXPECT_EQ(err, "kalvento: " + c.cause + "\n" + report);
  }
  EXPECT_FALSE(Exists(dir + "missing"));
  struct stat st;
  EXPECT_TRUE(stat("/dev/null", &st) == 0 && S_ISCHR(st.st_mode));
  EXPECT_EQ(ReadFile(dir + PrintFile_a), print);
  // Without the font the renderer says so, and no PDF is made.
  std::string fonts = dir + "fonts.conf";
  WriteFile(fonts, "<?xml version=\"1.0\"?><fontconfig><cachedir>" + dir +
                       "fontcache</cachedir></fontconfig>\n");
  SetPort("PDF:" + dir + "cal.pdf");
  std::remove((dir + ErrorFile_a).c_str());
  kit::RunResult r = kit::Run({"/usr/bin/env", "FONTCONFIG_FILE=" + fonts, kit::KalventoBin(), "P",
                               dir, "Color", "ascii", ""});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(ErrorFile(), "160 Printer not ready\r\n");
  EXPECT_NE(r.err.find("Font DejaVu Sans Mono"), std::string::npos) << r.err;
  EXPECT_FALSE(Exists(dir + "cal.pdf"));
  // Without libcups no queue is reached, without cairo no PDF is made, and
  // the run says why.
  for (const char* lib : {"libcups.so.2", "libcairo.so.2", "libpaper.so.1"}) {
    SCOPED_TRACE(lib);
    SetPort(lib == std::string("libcups.so.2") ? "CUPS:raw" : "PDF:" + dir + "cal.pdf");
    std::remove((dir + ErrorFile_a).c_str());
    r = kit::Run({"/usr/bin/env", "LD_PRELOAD=" FAULTSHIM_LIB,
                  std::string("KV_FAULT_DLOPEN=") + lib, kit::KalventoBin(), "P", dir, "Color",
                  "ascii", ""});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ErrorFile(), "160 Printer not ready\r\n");
    EXPECT_NE(r.err.find("kalvento: cannot load kv-fault-no-such-library.so"), std::string::npos)
        << r.err;
    EXPECT_FALSE(Exists(dir + "cal.pdf"));
  }
  // A queue that refuses jobs, with trailing blanks after its name: a
  // printer failure, never a file code.
  cupsd::Client(server, {"/usr/sbin/cupsreject", "raw"});
  std::remove((dir + ErrorFile_a).c_str());
  EXPECT_EQ(Print("CUPS:raw  "), 0);
  EXPECT_EQ(ErrorFile(), notReady);
  EXPECT_EQ(err, "kalvento: queue raw is not accepting jobs\n");
  cupsd::Stop(server);
  EXPECT_EQ(Print("CUPS:pdf"), 0);
  EXPECT_EQ(ErrorFile(), notReady);
  EXPECT_EQ(err, "kalvento: server " + server.socket + " does not answer\n");
}

// A calendar run with a direct destination: the queue or the PDF gets the
// finished print file ("P") or calendar file ("F").
TEST_F(Delivery, RunDestinationsGetTheFinishedFile) {
  const std::string data = "Date:D,Text:A20\n1994-01-05,a\n1994-02-07,b\n";
  struct Case {
    std::string dest, field, value;
    std::string file;  // the file of the run it gets
  } cases[] = {
      {"P", "Port", "CUPS:raw", PrintFile_a},
      {"F", "OutputFile", "cups:raw", TextFile_a},
      {"P", "Port", "PDF:", PrintFile_a},
      {"F", "OutputFile", "Pdf:", TextFile_a},
      {"P", "Port", "CUPS:pdf", PrintFile_a},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dest + " " + c.value);
    std::string run = kit::TempDir();
    std::string value = c.value.back() == ':' ? c.value + run + "cal.pdf" : c.value;
    kit::MakeRun(run,
                      kit::SpecTable()
                          .Set("Dest", c.dest)
                          .Set(c.field, value)
                          .Set("SetupString", "\\027E")
                          .Set("Printer", "HPLaserjet")
                          .Set("EndDate", "1994-02-28"),
                      {data});
    kit::RunResult r = cupsd::Kalvento(server, "C", run);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(Exists(run + ErrorFile_a)) << ReadFile(run + ErrorFile_a);
    if (c.value == "CUPS:pdf") EXPECT_EQ(PrintedPages(), 2);
    else if (c.value.back() == ':') EXPECT_EQ(Pages(run + "cal.pdf"), 2);
    else EXPECT_EQ(cupsd::Next(printer), ReadFile(run + c.file));
  }
  // A queue that is not there or refuses the job: "Printer not ready" and
  // the cause on standard error.
  cupsd::Client(server, {"/usr/sbin/cupsreject", "pdf"});
  struct Refusal {
    std::string port, cause;
  } refusals[] = {{"CUPS:nosuch", "queue nosuch not found on " + server.socket},
                  {"CUPS:pdf", "queue pdf is not accepting jobs"}};
  for (const Refusal& c : refusals) {
    std::string run = kit::TempDir();
    kit::MakeRun(run, kit::SpecTable().Set("Dest", "P").Set("Port", c.port), {data});
    kit::RunResult r = cupsd::Kalvento(server, "C", run);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ReadFile(run + ErrorFile_a), "160 Printer not ready\r\n");
    EXPECT_EQ(r.err, "kalvento: " + c.cause + "\n");
  }
}

// The page size pdfinfo reads from `path` ("612 x 792"); empty when none.
std::string PageSize(const std::string& path) {
  kit::RunResult r = kit::Run({"/usr/bin/pdfinfo", path});
  std::size_t at = r.out.find("Page size:");
  if (at == std::string::npos) return "";
  std::size_t from = r.out.find_first_not_of(' ', at + 10);
  return r.out.substr(from, r.out.find(" pts", from) - from);
}

// A queue with a driver gets the PDF on its own paper: US Letter for a
// Letter queue, A4 for an A4 one.
TEST_F(Delivery, QueueWithADriverGetsItsOwnPaper) {
  WriteFile(dir + PrintFile_a, TwoPages());
  std::string letterOut = server.dir + "letter.pdf";
  cupsd::AddPdfQueue(server, "letter", letterOut, true);
  EXPECT_EQ(Print("CUPS:letter"), 0) << err;
  EXPECT_TRUE(cupsd::WaitForJobs(server));
  EXPECT_EQ(PageSize(letterOut), "612 x 792");
  EXPECT_EQ(Print("CUPS:pdf"), 0) << err;
  EXPECT_TRUE(cupsd::WaitForJobs(server));
  EXPECT_EQ(PageSize(pdfOut), "595 x 842");
}

// A "PDF:" target as a user who is not root sees it, as a plain port
// treats a file: an existing PDF keeps its mode, a link is followed and the
// file it names replaced, a file the user may not write is refused before
// anything is rendered, trailing blanks end the path, and the temporary a
// killed render left is removed while one of a running render stays.
TEST(PdfTarget, KeptLikeAPortForAUserWhoIsNotRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as nobody";
  std::string dir = kit::TempDir();
  chmod(dir.c_str(), 0777);
  WriteFile(dir + PrintFile_a, TwoPages());
  WriteFile(dir + "private.pdf", "old");
  chmod((dir + "private.pdf").c_str(), 0600);
  WriteFile(dir + "readonly.pdf", "old");
  chmod((dir + "readonly.pdf").c_str(), 0444);
  mkdir((dir + "real").c_str(), 0777);
  symlink("real/linked.pdf", (dir + "link.pdf").c_str());
  // A killed render's temporary, and one that a running render holds locked.
  std::string stale = dir + ".blank.pdf.AbCdEf.tmp", held = dir + ".blank.pdf.GhIjKl.tmp";
  WriteFile(stale, "partial");
  WriteFile(held, "partial");
  int lock = open(held.c_str(), O_RDONLY);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  struct passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  // A copy of the program that nobody may run wherever the build stands.
  std::string program = dir + "kalvento";
  WriteFile(program, ReadFile(kit::KalventoBin()));
  chmod(program.c_str(), 0755);
  for (const char* name : {"private.pdf", "readonly.pdf", "real", PrintFile_a.c_str()})
    ASSERT_EQ(chown((dir + name).c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  struct Case {
    std::string port;
    int status;
    std::string err;
  } cases[] = {
      {"PDF:" + dir + "private.pdf", 0, ""},
      {"PDF:" + dir + "link.pdf", 0, ""},
      {"PDF:" + dir + "readonly.pdf", 5,
       "kalvento: cannot write " + dir + "readonly.pdf: permission denied\nRuntime error 5\n"},
      {"PDF:" + dir + "blank.pdf  ", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    kit::MakeTable(dir + Spec_t, kit::SpecTable().Set("Port", c.port).Csv());
    chown((dir + Spec_t + ".db").c_str(), nobody->pw_uid, nobody->pw_gid);
    kit::RunResult r = kit::Run(
        {"/usr/sbin/runuser", "-u", "nobody", "--", program, "P", dir, "Color", "ascii", ""},
        dir);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err, c.err);
  }
  struct stat st;
  ASSERT_EQ(stat((dir + "private.pdf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Pages(dir + "private.pdf"), 2);
  ASSERT_EQ(lstat((dir + "link.pdf").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Pages(dir + "real/linked.pdf"), 2);
  EXPECT_EQ(ReadFile(dir + "readonly.pdf"), "old");
  EXPECT_EQ(Pages(dir + "blank.pdf"), 2);
  EXPECT_FALSE(Exists(dir + "blank.pdf  "));
  EXPECT_FALSE(Exists(stale));
  EXPECT_TRUE(Exists(held));
  close(lock);
}

// Printing from the browser ("V", Ctrl-P): a failure shows its message and
// the browser opens again; the port is read anew for each print.
TEST_F(Delivery, BrowserShowsTheMessageAndPrintsAgain) {
  std::string print = TwoPages();
  WriteFile(dir + PrintFile_a, print);
  std::string calendar;
  for (int n = 1; n <= 30; ++n) calendar += "L" + std::to_string(n) + "\r\n";
  WriteFile(dir + TextFile_a, calendar);
  SetPort("CUPS:nosuch");
  tmux::Session s;
  std::string env;
  for (const std::string& e : cupsd::Env(server)) env += tmux::Quote(e) + " ";
  ASSERT_TRUE(tmux::StartWatched(s, "cd " + tmux::Quote(dir) + " && env -u LPDEST -u PRINTER " +
                                        env + tmux::Quote(kit::KalventoBin()) + " V " +
                                        tmux::Quote(dir) + " Color ascii ''"));
  ASSERT_TRUE(tmux::WaitFor(s, "Kalvento Calendar")) << tmux::Capture(s);
  struct Step {
    std::string port, key, message;
  } steps[] = {
      {"CUPS:nosuch", "C-p", "Printer not ready"},
      {"PDF:" + dir + "missing/cal.pdf", "M-p", "Printer error"},
      {"CUPS:raw", "M-F7", ""},
      {"PDF:" + dir + "cal.pdf", "C-p", ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.port);
    SetPort(step.port);
    tmux::SendKeys(s, {"Down", step.key});
    if (!step.message.empty()) {
      ASSERT_TRUE(tmux::WaitFor(s, "Press any key")) << tmux::Capture(s);
      EXPECT_NE(tmux::Row(s, 16).find(step.message), std::string::npos) << tmux::Capture(s);
      tmux::SendKeys(s, {"Space"});
    }
    ASSERT_TRUE(tmux::WaitFor(s, "Line # Top")) << tmux::Capture(s);
  }
  EXPECT_EQ(cupsd::Next(printer), print);
  EXPECT_EQ(Pages(dir + "cal.pdf"), 2);
  cupsd::Stop(server);
  SetPort("CUPS:raw");
  tmux::SendKeys(s, {"C-p"});
  ASSERT_TRUE(tmux::WaitFor(s, "Press any key")) << tmux::Capture(s);
  EXPECT_NE(tmux::Row(s, 16).find("Printer not ready"), std::string::npos) << tmux::Capture(s);
  tmux::SendKeys(s, {"Space", "Escape"});
  ASSERT_TRUE(tmux::WaitForEnd(s));
  EXPECT_EQ(tmux::ExitStatus(s), "0");
  EXPECT_FALSE(Exists(dir + ErrorFile_a)) << ReadFile(dir + ErrorFile_a);
  tmux::Kill(s);
}

}  // namespace
