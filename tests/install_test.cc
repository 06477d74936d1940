// Installation from the build tree: into a staging prefix with
// "cmake --install", and as a Debian package with "cpack -G DEB" that
// lintian accepts; the version that changes with every commit.
#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/kit.h"
#include "tools/version.h"

namespace {

namespace fs = std::filesystem;
using kit::Exists;

// The maintainer the tests give the package, as Debian's tools take it.
const char* const Maintainer[] = {"DEBFULLNAME=Kalvento package test",
                                  "DEBEMAIL=package-test@kalvento.invalid"};

// Installs the build tree under a fresh prefix; returns the prefix.
std::string StagedInstall() {
  // The returned prefix has no closing slash, so callers join paths to it with "/".
  std::string prefix = kit::TempDir() + "stage";
  kit::RunResult r = kit::Run({"/usr/bin/env", Maintainer[0], Maintainer[1], CMAKE_BIN, "--install",
                               BUILD_DIR, "--prefix", prefix});
  // GoogleTest's ASSERT macros need a function returning void, so a failed install is only
  // recorded here and the caller goes on with the prefix. Its own checks then fail too.
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  return prefix;
}

TEST(Install, StagedProgramsRunAndManualPagesRender) {
  const std::string prefix = StagedInstall();
  for (const char* file : {"bin/kalvento", "bin/kvtable", "share/man/man1/kalvento.1.gz",
                           "share/man/man1/kvtable.1.gz", "share/doc/kalvento/README.md",
                           "share/doc/kalvento/tables.md", "share/doc/kalvento/copyright",
                           "share/doc/kalvento/changelog.gz"})
    EXPECT_TRUE(Exists(prefix + "/" + file)) << file;

  // The installed programs make the example calendar from the installed
  // example tables, every one of them.
  const std::string dir = kit::TempDir(), examples = prefix + "/share/doc/kalvento/examples";
  // A directory iterator gives names in no fixed order, so both lists are sorted before they are
  // compared. Equality works both ways: an example left out of the install fails, and so does an
  // extra file in the installed directory.
  std::vector<std::string> installed, source;
  for (const auto& e : fs::directory_iterator(examples)) installed.push_back(e.path().filename());
  for (const auto& e : fs::directory_iterator(kit::SourceDir() + "/examples"))
    source.push_back(e.path().filename());
  std::sort(installed.begin(), installed.end());
  std::sort(source.begin(), source.end());
  EXPECT_EQ(installed, source);
  for (const auto& e : fs::directory_iterator(examples)) {
    // The stem drops the extension, so xxxkvent.csv becomes the table xxxkvent.db in the temporary
    // directory. A table that cannot be made ends the test, since the calendar run below reads
    // them all.
    kit::RunResult r = kit::Run({prefix + "/bin/kvtable", "make",
                                 dir + e.path().stem().string() + ".db", e.path().string()});
    ASSERT_EQ(r.status, 0) << e.path() << ": " << r.err;
  }
  kit::RunResult run = kit::Run({prefix + "/bin/kalvento", "C", dir, "Color", "ascii", "4"}, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  // The run must leave no such file. If there is one, its contents become the failure message.
  EXPECT_FALSE(Exists(dir + "xxxxkve.sc")) << kit::ReadFile(dir + "xxxxkve.sc");
  // Exit status 0 alone would not show that a calendar was made, so a known text is looked up in
  // the file.
  EXPECT_NE(kit::ReadFile(dir + "xxkvent1.sc").find("Dentist 2h"), std::string::npos);

  kit::RunResult version = kit::Run({prefix + "/bin/kvtable", "--version"});
  EXPECT_EQ(version.status, 0);
  // The version is compiled into this test from tools/version.h, so the installed program has to
  // come from a build with the same version as the test.
  EXPECT_NE(version.out.find(KALVENTO_VERSION), std::string::npos) << version.out;

  // Each page renders without a groff warning and carries the version.
  for (const char* page : {"kalvento", "kvtable"}) {
    // The fixed width keeps line breaks independent of the terminal, cat keeps man from waiting in
    // a pager, and -l takes a file path instead of searching the manual path. The warnings go to
    // standard error, which is why that must be empty as well as the status 0.
    kit::RunResult man =
        kit::Run({"/usr/bin/env", "MANWIDTH=80", "MANPAGER=cat", "LC_ALL=C.UTF-8", "man", "--warnings", "-l",
             prefix + "/share/man/man1/" + page + ".1.gz"});
    EXPECT_EQ(man.status, 0) << page << ": " << man.err;
    EXPECT_EQ(man.err, "") << page;
    EXPECT_NE(man.out.find("NAME"), std::string::npos) << page;
    EXPECT_NE(man.out.find("EXIT STATUS"), std::string::npos) << page;
    EXPECT_NE(man.out.find("kalvento " KALVENTO_VERSION), std::string::npos) << man.out;
  }
}

TEST(Install, DebianPackageHoldsTheFilesAndNeedsTheRuntimeLibraries) {
  const std::string dir = kit::TempDir();
  // -B puts the package into the fresh temporary directory, so the search below cannot pick up one
  // from an earlier build.
  kit::RunResult pack = kit::Run({"/usr/bin/env", Maintainer[0], Maintainer[1], CPACK_BIN, "-G", "DEB",
                                  "-B", dir, "--config", BUILD_DIR "/CPackConfig.cmake"},
                                 dir, 120);
  ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
  std::string debPath;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".deb") debPath = e.path().string();
  // With no .deb in the directory debPath is still empty, the search fails and the test ends here,
  // before dpkg-deb is given an empty path.
  ASSERT_NE(debPath.find("kalvento_" KALVENTO_VERSION "_"), std::string::npos) << pack.out;

  kit::RunResult fields =
      kit::Run({"/usr/bin/env", "dpkg-deb", "--field", debPath, "Version", "Maintainer"});
  // Asked for two fields, dpkg-deb puts the name before each value; asked for one, as for Depends
  // below, it prints the value alone. The maintainer is the full name followed by the address in
  // angle brackets, joined from the two environment settings.
  EXPECT_EQ(fields.out, "Version: " KALVENTO_VERSION "\n"
                        "Maintainer: Kalvento package test <package-test@kalvento.invalid>\n");
  kit::RunResult depends = kit::Run({"/usr/bin/env", "dpkg-deb", "--field", debPath, "Depends"});
  // Only the start of an entry need match, so version constraints and longer names such as
  // libcups2t64 pass.
  for (const char* package : {"pxlib1", "libncursesw6", "libstdc++6", "fonts-dejavu-core",
                              "libcups2", "libcairo2", "libfontconfig1", "libpaper1", "fontconfig"})
    EXPECT_NE(depends.out.find(package), std::string::npos) << depends.out;

  kit::RunResult contents = kit::Run({"/usr/bin/env", "dpkg-deb", "--contents", debPath});
  for (const char* file : {"./usr/bin/kalvento", "./usr/bin/kvtable",
                           "./usr/share/man/man1/kalvento.1.gz", "./usr/share/man/man1/kvtable.1.gz",
                           "./usr/share/doc/kalvento/tables.md", "./usr/share/doc/kalvento/copyright",
                           "./usr/share/doc/kalvento/changelog.gz",
                           "./usr/share/doc/kalvento/examples/xxxkvent.csv"})
    EXPECT_NE(contents.out.find(file), std::string::npos) << file;

  // The changelog's entry is this version, by the maintainer.
  kit::RunResult changelog = kit::Run(
      {"/bin/sh", "-c", "dpkg-deb --fsys-tarfile '" + debPath +
                            "' | tar -xO ./usr/share/doc/kalvento/changelog.gz | gunzip"});
  // rfind from position 0 can match only at the very start, so this entry must be the first in the
  // changelog. The pipeline's status would be that of gunzip alone; the text itself is what is
  // checked.
  EXPECT_EQ(changelog.out.rfind("kalvento (" KALVENTO_VERSION ") unstable; urgency=medium\n", 0), 0u)
      << changelog.out;
  // A Debian changelog entry ends with a line of this form, with two spaces before the date. The
  // date differs by build and is left out.
  EXPECT_NE(changelog.out.find("\n -- Kalvento package test <package-test@kalvento.invalid>  "),
            std::string::npos) << changelog.out;

  // Debian's checker finds neither errors nor warnings.
  kit::RunResult lintian =
      kit::Run({"/usr/bin/env", "lintian", "--fail-on", "error,warning", debPath}, dir, 120);
  EXPECT_EQ(lintian.status, 0) << lintian.out << lintian.err;
  // Stricter than the status: anything lintian prints fails the test, even when it does not count
  // as an error or warning.
  EXPECT_EQ(lintian.out, "");
}

// The package's maintainer from the environment and git's configuration
// alone (no home, no system configuration, a source tree without git).
TEST(Install, MaintainerFromTheEnvironmentElseGit) {
  // The first case has only git's name and address. In the second, EMAIL carries both name and
  // address and wins over git's user.email. In the third nothing is set and the maintainer comes
  // out empty.
  const struct {
    std::vector<std::string> env;
    std::string maintainer;
  } cases[] = {
      {{"GIT_CONFIG_COUNT=2", "GIT_CONFIG_KEY_0=user.name", "GIT_CONFIG_VALUE_0=Git Name",
        "GIT_CONFIG_KEY_1=user.email", "GIT_CONFIG_VALUE_1=git@kalvento.invalid"},
       "Git Name <git@kalvento.invalid>"},
      {{"EMAIL=Mail Name <mail@kalvento.invalid>", "GIT_CONFIG_COUNT=1",
        "GIT_CONFIG_KEY_0=user.email", "GIT_CONFIG_VALUE_0=git@kalvento.invalid"},
       "Mail Name <mail@kalvento.invalid>"},
      {{}, ""},
  };
  const std::string dir = kit::TempDir();
  // The brackets make an empty value visible, as "[]". CMake's message() without a mode writes to
  // standard error, so the result is read from r.err.
  kit::WriteFile(dir + "probe.cmake", "include(" + kit::SourceDir() +
                                          "/cmake/maintainer.cmake)\nmessage(\"[${KV_MAINTAINER}]\")\n");
  for (const auto& c : cases) {
    // env -i drops the caller's variables, so a developer's own DEBEMAIL or HOME cannot change the
    // result. PATH has to be given back for programs to be found by name.
    std::vector<std::string> argv{"/usr/bin/env", "-i", "PATH=/usr/bin:/bin", "GIT_CONFIG_NOSYSTEM=1"};
    argv.insert(argv.end(), c.env.begin(), c.env.end());
    // CMake needs the -D definitions before -P, or the script does not see them.
    argv.insert(argv.end(), {CMAKE_BIN, "-DKV_SOURCE_DIR=" + dir, "-P", dir + "probe.cmake"});
    kit::RunResult r = kit::Run(argv);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "[" + c.maintainer + "]\n") << c.maintainer;
  }
}

// Runs cmake/version.cmake on source tree `src` into `bin`; the version
// it wrote into tools/version.h.
std::string VersionOf(const std::string& src, const std::string& bin) {
  kit::RunResult r = kit::Run({CMAKE_BIN, "-DSRC=" + src, "-DBIN=" + bin, "-DBASE=1.0.0", "-P",
                               kit::SourceDir() + "/cmake/version.cmake"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::smatch m;
  // The match results point into this string, so it must be a named variable that outlives them.
  std::string header = kit::ReadFile(bin + "/tools/version.h");
  std::regex_search(header, m, std::regex("KALVENTO_VERSION \"([^\"]*)\""));
  // Without a match the whole header is returned, so the caller's failed comparison shows what was
  // written.
  return m.size() > 1 ? m[1].str() : header;
}

// A tree of its own: the manual pages and, when `git`, a repository of
// three commits with the tag v2.0.0 on the first.
std::string SourceTree(bool git) {
  std::string src = kit::TempDir();
  fs::create_directory(src + "docs");
  for (const char* page : {"kalvento.1", "kvtable.1"})
    fs::copy_file(kit::SourceDir() + "/docs/" + page, src + "docs/" + page);
  if (!git) return src;
  // The identity is given on the command line so that the commits work on a machine where git has
  // none configured.
  std::string g = "git -C '" + src + "' -c user.name=t -c user.email=t@kalvento.invalid ";
  kit::RunResult r = kit::Run({"/bin/sh", "-c",
      g + "init -q && " + g + "commit -q --allow-empty -m a && " + g + "tag v2.0.0 && " + g +
      "commit -q --allow-empty -m b && " + g + "commit -q --allow-empty -m c"});
  EXPECT_EQ(r.status, 0) << r.err;
  return src;
}

TEST(Install, VersionFromGitDescribeOrTheProjectVersionWithoutGit) {
  // This build's version names its commit when it is built from git.
  if (Exists(kit::SourceDir() + "/.git")) {
    // The whole string must match, as 2.0.0+git2.1a2b3c4 does: three numbers, a commit count and
    // at least seven hexadecimal digits.
    EXPECT_TRUE(std::regex_match(std::string(KALVENTO_VERSION),
                                 std::regex("[0-9]+\\.[0-9]+\\.[0-9]+\\+git[0-9]+\\.[0-9a-f]{7,}")))
        << KALVENTO_VERSION;
  }
  std::string tagged = SourceTree(true), bin = kit::TempDir();
  kit::RunResult head = kit::Run({"/usr/bin/env", "git", "-C", tagged, "rev-parse", "--short=7", "HEAD"});
  std::string hash = head.out.substr(0, head.out.find('\n'));
  // The tag is on the first of three commits, so two follow it: v2.0.0 gives "2.0.0+git2." and the
  // short hash of HEAD.
  EXPECT_EQ(VersionOf(tagged, bin), "2.0.0+git2." + hash);
  std::string page = kit::ReadFile(bin + "/man/kvtable.1");
  std::string th = kit::ReadFile(kit::SourceDir() + "/docs/kvtable.1");
  th = th.substr(0, th.find('\n'));
  // The replaced text is 10 characters long, the 8 letters and both quotes. If the page's first
  // line lacked it, replace would throw and fail the test.
  th.replace(th.find("\"kalvento\""), 10, "\"kalvento 2.0.0+git2." + hash + "\"");
  EXPECT_EQ(page.substr(0, page.find('\n')), th);
  // Without a repository the version is the BASE that VersionOf passes, with no suffix. The new
  // output directory ensures that the header read is not the one from the tagged tree.
  EXPECT_EQ(VersionOf(SourceTree(false), kit::TempDir()), "1.0.0");
}

}  // namespace
