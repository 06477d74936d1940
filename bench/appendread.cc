// Times the table layer on one large table: appends N records (date, text,
// short, number) to a new table, then reads it front to back five times,
// and prints both times and how much the peak resident memory grew while
// reading. The reads should take well under 5 s and grow the peak by less
// than 4 MB at N = 100000, the default.
// Usage: appendread [N] (the table is made in a fresh directory under /tmp
// and removed after)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "paradox/px.h"

namespace {

using namespace paradox;

// Ends the process with the table layer's message when `rc` is a failure.
void Check(PXCode rc, const char* what) {
  if (rc == PXSUCCESS) return;
  std::fprintf(stderr, "appendread: %s: %s\n", what, PXErrMsg(rc).c_str());
  std::exit(1);
}

// Peak resident memory of the process in kilobytes.
long PeakKb() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Seconds since `start`.
double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Appends `n` records to new table `name`.
void Append(const std::string& name, int n) {
  Check(PXTblCreate(name, {{"Day", "D"}, {"Text", "A40"}, {"No", "S"}, {"Val", "N"}}), "create");
  TableHandle t = 0;
  RecordHandle r = 0;
  Check(PXTblOpen(name, t, 0, false), "open");
  Check(PXRecBufOpen(t, r), "record buffer");
  for (int i = 0; i < n; i++) {
    Check(PXPutDate(r, 1, 700000 + i / 20), "date");
    Check(PXPutAlpha(r, 2, "entry " + std::to_string(i)), "text");
    Check(PXPutShort(r, 3, static_cast<int16_t>(i % 1000)), "short");
    Check(PXRecAppend(t, r), "append");
  }
  Check(PXTblClose(t), "close");
}

// Reads table `name` front to back; returns the sum of its shorts.
long ReadForward(const std::string& name) {
  TableHandle t = 0;
  RecordHandle r = 0;
  Check(PXTblOpen(name, t, 0, false), "open");
  Check(PXRecBufOpen(t, r), "record buffer");
  long sum = 0;
  PXCode rc = PXRecFirst(t);
  for (; rc == PXSUCCESS; rc = PXRecNext(t)) {
    Check(PXRecGet(t, r), "get");
    int16_t s = 0;
    Check(PXGetShort(r, 3, s), "short");
    sum += s;
  }
  if (rc != PXERR_ENDOFTABLE) Check(rc, "next");
  Check(PXTblClose(t), "close");
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  if (n < 1) {
    std::fprintf(stderr, "usage: appendread [N]\n");
    return 2;
  }
  std::string dir = "/tmp/appendread.XXXXXX";
  if (!mkdtemp(dir.data())) {
    std::perror("appendread: mkdtemp");
    return 1;
  }
  const std::string name = dir + "/big";
  Check(PXInit(), "init");
  auto start = std::chrono::steady_clock::now();
  Append(name, n);
  const double appendSec = Since(start);
  const long before = PeakKb();
  long sum = 0;
  start = std::chrono::steady_clock::now();
  for (int pass = 0; pass < 5; pass++) sum += ReadForward(name);
  const double readSec = Since(start);
  Check(PXExit(), "exit");
  std::filesystem::remove_all(dir);
  std::printf("%d appends: %.3f s; 5 x %d forward reads: %.3f s; peak grew %ld KB (%ld)\n", n,
              appendSec, n, readSec, PeakKb() - before, sum);
  return 0;
}
