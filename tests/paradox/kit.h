// The test kit of the table layer and the table tool: temporary
// directories, files, running a built program, tables made from CSV text by
// the table tool's own code, and table files written byte by byte. Tests of
// every layer use it; it sees nothing above paradox/ but the table tool,
// which stands on paradox/ alone.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace kit {

// A fresh empty directory, removed when the test program ends; the path
// ends with '/'.
std::string TempDir();
void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
// The names in directory `dir`; none when it cannot be read.
std::set<std::string> Entries(const std::string& dir);
// Lines of a CR LF text file, without their line ends.
std::vector<std::string> Lines(const std::string& text);

// Outcome of a child process.
struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out, err;
  double seconds = 0;  // how long it ran
  long maxRssKiB = 0;  // its peak resident memory
};
// Runs argv[0] with standard input from /dev/null, in `cwd` when given,
// killing it after `timeoutSec` seconds.
RunResult Run(const std::vector<std::string>& argv, const std::string& cwd = "",
              int timeoutSec = 60);

// A child process that Start began and Wait ends.
struct Child {
  pid_t pid = -1;
  std::string name;             // its argv[0], for messages
  std::string outPath, errPath; // where its standard output and error go
  double started = 0;           // when it began, in seconds of the steady clock
};
// Starts argv[0] as Run does, without waiting for it.
Child Start(const std::vector<std::string>& argv, const std::string& cwd = "");
// Waits for the child to end (a stop does not end it), killing it after
// `timeoutSec` seconds.
RunResult Wait(const Child& child, int timeoutSec = 60);

// Quotes `s` for the shell.
std::string Quote(const std::string& s);

// A private /dev: argv run in a mount namespace of its own whose /dev is a
// tmpfs with its own null, full and tty devices and the links of the
// standard streams (/dev/fd, /dev/stdout, /dev/stderr), so that whatever it
// writes to a device, or makes under /dev, never reaches the machine's.
// Making the namespace needs root: PrivateDevWorks says whether it can.
std::vector<std::string> InPrivateDev(const std::vector<std::string>& argv);
// The shell command line that runs shell command `command` in such a
// namespace (for a terminal session).
std::string InPrivateDevLine(const std::string& command);
// True when this machine lets a test make a private mount namespace.
bool PrivateDevWorks();
// Skips the test where no private /dev can be made.
#define KIT_NEEDS_PRIVATE_DEV()   \
  if (!kit::PrivateDevWorks())    \
  GTEST_SKIP() << "no private mount namespace here (unshare -m needs root)"
// argv run in a mount namespace of its own in which every mount is private,
// for a test that mounts over a file or directory anywhere (unshare -m).
// In a chroot, whose "/" is no mount point, none can be made:
// PrivateMountsWork says whether it can.
std::vector<std::string> InPrivateMounts(const std::vector<std::string>& argv);
// True when this machine lets a test make such a namespace.
bool PrivateMountsWork();
// Skips the test where no such namespace can be made.
#define KIT_NEEDS_PRIVATE_MOUNTS()  \
  if (!kit::PrivateMountsWork())    \
  GTEST_SKIP() << "no mount namespace with every mount private here (unshare -m needs root, and a chroot has none)"
// The text `body` returns when run in a child process of this one in such
// a namespace (for a case that runs in this process); the cause instead
// when the namespace could not be made or the child ended otherwise.
std::string InPrivateDevChild(const std::function<std::string()>& body);

std::string KvtableBin();
std::string SourceDir();

// Makes table `path`.db from CSV text as "kvtable make --force" does, in
// this process; fails the test when kvtable refuses it.
void MakeTable(const std::string& path, const std::string& csv);
// The CSV of "kvtable dump path.db", made in this process.
std::string DumpTable(const std::string& path);
// The records of "kvtable dump --json" of table file `dbPath` (with
// `options` before it) as python3's json module reads them, one line a
// field: "RECORD KEY TYPE VALUE", the record from 1, the type and the
// value as Python names and writes them (ascii()); fails the test when
// the built kvtable or the reader fails.
std::vector<std::string> JsonFields(const std::string& dbPath,
                                    const std::vector<std::string>& options = {});

}  // namespace kit

// Paradox table files (.db) and blob files (.mb) written byte by byte after
// the file format, for the versions, block sizes, block orders and field
// types that the table tool does not write.
namespace pxfile {

// One field description: the type byte and size byte of the header.
struct Field {
  std::string name;
  int type = 0;
  int size = 0;
};

// A table file to write.
struct Table {
  int version = 12;  // version byte: 3, 4, 5-9, 10-11, 12
  int blockKb = 2;   // data block size in kilobytes
  int codePage = 437;   // 0: the header names none
  std::string sortOrder;  // the sort order's name, after the field numbers
  int32_t autoIncrement = 0;  // the last autoincrement value handed out
  std::vector<Field> fields;
  std::vector<std::string> records;  // each exactly one record long
  // File positions (from 1) of the chain's blocks in chain order; empty
  // for the file order.
  std::vector<int> order;
  bool cutLast = false;  // the file ends right after the last record
};

// The bytes of the table file.
std::string Db(const Table& table);
// Record bytes of a value of each kind.
std::string Alpha(const std::string& text, int width);
std::string Long(int32_t value);  // also dates, times and autoincrement
std::string Short(int16_t value);
std::string Double(double value);  // numbers, currency, timestamps
std::string Logical(bool value);
// A BCD field of `decimals` decimals holding the digits of `digits`
// (32 of them, the last `decimals` after the point).
std::string Bcd(bool negative, int decimals, const std::string& digits);
std::string Blank(int width);

// A blob file being built; it starts with its header block.
struct Blobs {
  std::string bytes = std::string(4096, '\0');
};
// The record bytes (leader of `leader` bytes and the ten-byte reference)
// of blob value `value`, which is added to `mb` unless it fits the leader:
// in a block of small values when `small`, else in a block of its own.
std::string Blob(Blobs& mb, const std::string& value, int leader, bool small);

}  // namespace pxfile
