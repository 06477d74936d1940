/*
 * Runs whole-file writes in fresh scratch directories and checks the directory listing as well as
 * the contents, so that a leftover temporary fails a test as surely as wrong bytes do. The cases
 * cover a commit, a file dropped before its commit, and failures at the create and at the final
 * rename.
 */
#include "base/wholefile.h"

#include <sys/stat.h>

#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "tests/paradox/kit.h"

namespace {

TEST(WholeFile, CommitReplacesTheTargetWithANewFile) {
  std::string dir = kit::TempDir();
  kit::WriteFile(dir + "out", "old");
  chmod((dir + "out").c_str(), 0600);
  mode_t mask = umask(027);
  wholefile::File f;
  ASSERT_EQ(wholefile::Create(dir + "out", f).code, 0);
  EXPECT_EQ(kit::Entries(dir).size(), 2u);  // the old file stays while the new one is made
  wholefile::Append(f, "new ");
  // The 4 bytes already buffered keep this piece from being written directly: it joins them, and
  // the 131076 bytes pass the 65536 threshold and are flushed in order.
  wholefile::Append(f, std::string(1 << 17, 'x'));
  EXPECT_EQ(wholefile::Commit(f).code, 0);
  EXPECT_EQ(kit::ReadFile(dir + "out"), "new " + std::string(1 << 17, 'x'));
  EXPECT_EQ(kit::Entries(dir), std::set<std::string>{"out"});
  // The replaced file keeps the old one's mode; a new file gets the mask's.
  struct stat st;
  ASSERT_EQ(stat((dir + "out").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  wholefile::File fresh;
  ASSERT_EQ(wholefile::Create(dir + "new", fresh).code, 0);
  // The mask can go back before Commit because Create has already set the mode: 0666 & ~027 =
  // 0640.
  umask(mask);
  EXPECT_EQ(wholefile::Commit(fresh).code, 0);
  ASSERT_EQ(stat((dir + "new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(WholeFile, AFileNotCommittedLeavesTheOldOne) {
  std::string dir = kit::TempDir();
  kit::WriteFile(dir + "out", "old");
  {
    // The scope ends without Commit, so the destructor of the temporary removes it; "half" is
    // still in the buffer and is dropped.
    wholefile::File f;
    ASSERT_EQ(wholefile::Create(dir + "out", f).code, 0);
    wholefile::Append(f, "half");
  }
  EXPECT_EQ(kit::Entries(dir), std::set<std::string>{"out"});
  EXPECT_EQ(kit::ReadFile(dir + "out"), "old");
}

TEST(WholeFile, FailuresLeaveNoTemporaryFile) {
  std::string dir = kit::TempDir();
  wholefile::File missing;
  failure::Status created = wholefile::Create(dir + "nosuch/out", missing);
  EXPECT_EQ(created.code, failure::PathNotFound);
  EXPECT_EQ(created.message, "cannot create " + dir + "nosuch/out: no such directory");
  // A directory in the target's place takes no rename.
  std::filesystem::create_directories(dir + "out/inside");
  wholefile::File f;
  // Create succeeds even here, since it only takes the mode and owner of what stands at the
  // target; the rename in Commit is what fails, hence "cannot create" rather than "cannot write".
  ASSERT_EQ(wholefile::Create(dir + "out", f).code, 0);
  wholefile::Append(f, "text");
  failure::Status committed = wholefile::Commit(f);
  EXPECT_EQ(committed.code, failure::AccessDenied);
  EXPECT_EQ(committed.message.rfind("cannot create " + dir + "out: ", 0), 0u) << committed.message;
  EXPECT_EQ(kit::Entries(dir), std::set<std::string>{"out"});
}

}  // namespace
