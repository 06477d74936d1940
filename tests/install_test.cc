// Installation from the build tree: into a staging prefix with
// "cmake --install", and as a Debian package with "cpack -G DEB".
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/kit.h"
#include "tools/version.h"

namespace {

namespace fs = std::filesystem;
using kit::Exists;

// Installs the build tree under a fresh prefix; returns the prefix.
std::string StagedInstall() {
  std::string prefix = kit::TempDir() + "stage";
  kit::RunResult r = kit::Run({CMAKE_BIN, "--install", BUILD_DIR, "--prefix", prefix});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  return prefix;
}

TEST(Install, StagedProgramsRunAndManualPagesRender) {
  const std::string prefix = StagedInstall();
  for (const char* file : {"bin/kalvento", "bin/kvtable", "share/man/man1/kalvento.1",
                           "share/man/man1/kvtable.1", "share/doc/kalvento/README.md",
                           "share/doc/kalvento/tables.md"})
    EXPECT_TRUE(Exists(prefix + "/" + file)) << file;

  // The installed programs make the example calendar from the example tables.
  const std::string dir = kit::TempDir();
  for (const auto& e : fs::directory_iterator(kit::SourceDir() + "/examples")) {
    kit::RunResult r = kit::Run({prefix + "/bin/kvtable", "make",
                                 dir + e.path().stem().string() + ".db", e.path().string()});
    ASSERT_EQ(r.status, 0) << e.path() << ": " << r.err;
  }
  kit::RunResult run = kit::Run({prefix + "/bin/kalvento", "C", dir, "Color", "ascii", "4"}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(Exists(dir + "xxxxkve.sc")) << kit::ReadFile(dir + "xxxxkve.sc");
  EXPECT_NE(kit::ReadFile(dir + "xxkvent1.sc").find("Dentist 2h"), std::string::npos);

  kit::RunResult version = kit::Run({prefix + "/bin/kvtable", "--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.out.find(KALVENTO_VERSION), std::string::npos) << version.out;

  // Each page renders without a groff warning and carries the version.
  for (const char* page : {"kalvento", "kvtable"}) {
    kit::RunResult man =
        kit::Run({"/usr/bin/env", "MANWIDTH=80", "MANPAGER=cat", "LC_ALL=C.UTF-8", "man", "--warnings", "-l",
             prefix + "/share/man/man1/" + page + ".1"});
    EXPECT_EQ(man.status, 0) << page << ": " << man.err;
    EXPECT_EQ(man.err, "") << page;
    EXPECT_NE(man.out.find("NAME"), std::string::npos) << page;
    EXPECT_NE(man.out.find("EXIT STATUS"), std::string::npos) << page;
    EXPECT_NE(man.out.find("kalvento " KALVENTO_VERSION), std::string::npos) << man.out;
  }
}

TEST(Install, DebianPackageHoldsTheFilesAndNeedsTheRuntimeLibraries) {
  const std::string dir = kit::TempDir();
  kit::RunResult pack =
      kit::Run({CPACK_BIN, "-G", "DEB", "-B", dir, "--config", BUILD_DIR "/CPackConfig.cmake"}, dir, 120);
  ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
  std::string debPath;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".deb") debPath = e.path().string();
  ASSERT_NE(debPath.find("kalvento_" KALVENTO_VERSION "_"), std::string::npos) << pack.out;

  kit::RunResult version = kit::Run({"/usr/bin/env", "dpkg-deb", "--field", debPath, "Version"});
  EXPECT_EQ(version.out, KALVENTO_VERSION "\n");
  kit::RunResult depends = kit::Run({"/usr/bin/env", "dpkg-deb", "--field", debPath, "Depends"});
  for (const char* package : {"pxlib1", "libncursesw6", "libstdc++6", "fonts-dejavu-core"})
    EXPECT_NE(depends.out.find(package), std::string::npos) << depends.out;

  kit::RunResult contents = kit::Run({"/usr/bin/env", "dpkg-deb", "--contents", debPath});
  for (const char* file : {"./usr/bin/kalvento", "./usr/bin/kvtable",
                           "./usr/share/man/man1/kalvento.1", "./usr/share/man/man1/kvtable.1",
                           "./usr/share/doc/kalvento/tables.md"})
    EXPECT_NE(contents.out.find(file), std::string::npos) << file;
}

}  // namespace
