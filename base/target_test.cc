#include "base/target.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "tests/paradox/kit.h"

namespace {

// Writes `text` to `name` by the rule; the outcome of Open, else Commit.
failure::Status WriteTarget(const std::string& name, const std::string& text) {
  target::Sink out;
  failure::Status s = target::Open(name, out);
  if (s.code != 0) return s;
  if (int err = target::Write(out, text)) {
    target::Abandon(out);
    return target::WriteFailure(out, err);
  }
  return target::Commit(out);
}

// A link is followed: the file it ends at is replaced, the link stays; a
// dangling link makes the file it names.
TEST(Target, LinksAreFollowed) {
  std::string dir = kit::TempDir();
  std::filesystem::create_directory(dir + "real");
  kit::WriteFile(dir + "real/file", "old");
  std::filesystem::create_symlink("real/file", dir + "link");
  std::filesystem::create_symlink("real/new", dir + "dangling");
  ASSERT_EQ(WriteTarget(dir + "link", "through").code, 0);
  ASSERT_EQ(WriteTarget(dir + "dangling", "made").code, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "link"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "dangling"));
  EXPECT_EQ(kit::ReadFile(dir + "real/file"), "through");
  EXPECT_EQ(kit::ReadFile(dir + "real/new"), "made");
  EXPECT_EQ(kit::Entries(dir + "real"), (std::set<std::string>{"file", "new"}));
}

// Refused before anything is written, the cause named; nothing is left.
TEST(Target, WhatCannotBeWrittenIsRefusedAtOpen) {
  std::string dir = kit::TempDir();
  std::filesystem::create_directory(dir + "sub");
  kit::WriteFile(dir + "readonly", "kept");
  chmod((dir + "readonly").c_str(), 0444);
  mkfifo((dir + "fifo").c_str(), 0600);
  const struct {
    std::string name;
    int code;
    std::string message;
  } cases[] = {
      {dir + "sub", failure::AccessDenied, "cannot write " + dir + "sub: is a directory"},
      {dir + "nosuch/out", failure::PathNotFound, "cannot create " + dir + "nosuch/out: no such directory"},
      {dir + "fifo", failure::PrinterNotReady, "nothing reads from " + dir + "fifo"},
      {"/dev/kalvento-none", failure::DriveNotReady, "no device /dev/kalvento-none"},
      {"", failure::PathNotFound, "no file is named"},
  };
  for (const auto& c : cases) {
    target::Sink out;
    failure::Status s = target::Open(c.name, out);
    EXPECT_EQ(s.code, c.code) << c.name;
    EXPECT_EQ(s.message, c.message) << c.name;
    EXPECT_FALSE(target::IsOpen(out));
  }
  // A user other than root may not write a read-only file; root may.
  if (geteuid() != 0) {
    failure::Status s = WriteTarget(dir + "readonly", "new");
    EXPECT_EQ(s.code, failure::AccessDenied);
    EXPECT_EQ(s.message, "cannot write " + dir + "readonly: permission denied");
    EXPECT_EQ(kit::ReadFile(dir + "readonly"), "kept");
  }
  EXPECT_EQ(kit::Entries(dir), (std::set<std::string>{"fifo", "readonly", "sub"}));
  EXPECT_FALSE(kit::Exists("/dev/kalvento-none"));
}

// A temporary that nobody holds locked (its writer was killed) goes at the
// next open of its target; one that a live writer holds stays.
TEST(Target, TheNextWriteRemovesAKilledWritersTemporary) {
  std::string dir = kit::TempDir();
  kit::WriteFile(dir + ".out.AbCdEf.tmp", "killed");
  kit::WriteFile(dir + ".out.GhIjKl.tmp", "writing");
  kit::WriteFile(dir + ".other.MnOpQr.tmp", "another target's");
  int held = open((dir + ".out.GhIjKl.tmp").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  ASSERT_EQ(WriteTarget(dir + "out", "new").code, 0);
  close(held);
  EXPECT_EQ(kit::Entries(dir), (std::set<std::string>{".other.MnOpQr.tmp", ".out.GhIjKl.tmp", "out"}));
}

// Abandon keeps the old file; the temporary goes.
TEST(Target, AbandonKeepsTheOldFile) {
  std::string dir = kit::TempDir();
  kit::WriteFile(dir + "out", "old");
  target::Sink out;
  ASSERT_EQ(target::Open(dir + "out", out).code, 0);
  EXPECT_EQ(target::Write(out, "half"), 0);
  target::Abandon(out);
  EXPECT_EQ(kit::ReadFile(dir + "out"), "old");
  EXPECT_EQ(kit::Entries(dir), std::set<std::string>{"out"});
}

}  // namespace
