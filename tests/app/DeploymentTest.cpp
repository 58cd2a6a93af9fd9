/*
 * Checks the built program as it is delivered, once as an installed folder and once as a Debian
 * package. Both tests drive outside commands through Shell, which gives back the exit code with
 * the collected output, and both work in the fixture's temporary folder. The first test installs,
 * adds a demo database and exports a bill; the second builds the package and reads its fields and
 * file list. One list of program files serves both.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/app/FaxBillProgram.h"

namespace fs = std::filesystem;

namespace {

// ExitCode is -1 when the command could not be started or did not end by exiting, so it cannot be
// mistaken for success.
struct TCommandResult {
  int ExitCode;
  std::string Output;
};

// Runs a shell command; its standard output, and its errors after them.
TCommandResult Shell(const std::string& command) {
  TCommandResult result{-1, {}};
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  // Reading to the end comes before pclose, since a command with much output, such as the loader
  // trace below, would otherwise block on a full pipe.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.Output.append(buffer, n);
  const int status = pclose(pipe);
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// A folder of its own under the build tree, removed at the end.
class DeploymentTest : public ::testing::Test {
protected:
  DeploymentTest() {
    // mkdtemp replaces the X's in place, so the string has to be writable and holds the real name
    // afterwards.
    std::string pattern = (fs::path(FAXBILL_BUILD_DIR) / "deploy-test-XXXXXX").string();
    if (mkdtemp(pattern.data())) folder = pattern;
  }
  ~DeploymentTest() override {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  fs::path folder;
};

// The installed files of a program folder.
const char* const ProgramFiles[] = {"faxbill",        "faxbill_window.so",  "faxbill.ini",    "fonts.conf",
                                    "Tovarin.dat",    "dbxconnections.ini", "dbxdrivers.ini", "rtm/Fax_0.rtm",
                                    "rtm/Fax_1.rtm",  "rtm/Fax_2.rtm",      "rtm/Fax_3.rtm",  "languages/README.md"};

TEST_F(DeploymentTest, InstallLaysOutAProgramFolderThatExportsABill) {
  const fs::path prefix = folder / "opt" / "faxbill";
  const auto install = Shell("cmake --install '" + std::string(FAXBILL_BUILD_DIR) + "' --prefix '" + prefix.string() + "'");
  ASSERT_EQ(install.ExitCode, 0) << install.Output;
  for (const char* file : ProgramFiles) EXPECT_TRUE(fs::exists(prefix / file)) << file;

  // With a database beside it and a fax pool, the folder works as it stands (a sanitizer
  // build keeps its leak summary out of the output).
  ASSERT_EQ(Shell("'" + (SourceRoot() / "scripts" / "make-demo-db").string() + "' '" + prefix.string() + "'").ExitCode, 0);
  fs::create_directories(folder / "pool");
  // Display variables are removed and the settings folder and fax pool are redirected, so the
  // outcome does not depend on the session or user running the test.
  const std::string exportBill = "cd '" + prefix.string() +
                                 "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LSAN_OPTIONS=print_suppressions=0 XDG_CONFIG_HOME='" +
                                 folder.string() + "' FAXBILL_FAXPOOL='" + (folder / "pool").string() + "' ";
  const auto run = Shell(exportBill + "./faxbill 0 200010100001 0");
  EXPECT_EQ(run.ExitCode, 0) << run.Output;
  // The whole output is compared, and errors share the same pipe, so even one extra warning line
  // fails the test.
  EXPECT_EQ(run.Output, (folder / "pool" / "02-2345-6790_20001010" / "200010100001.txt").string() + "\n");

  // An export loads no Qt: the window module is loaded only for a window.
  const auto traced = Shell(exportBill + "LD_DEBUG=files ./faxbill 0 200010100001 0");
  EXPECT_EQ(traced.ExitCode, 0) << traced.Output;
  // LD_DEBUG=files makes the dynamic loader report the libraries it loads on standard error.
  // Finding the database client first shows that the trace was captured; without that, the two
  // absence checks below would also pass on an empty trace.
  EXPECT_NE(traced.Output.find("file=libfbclient"), std::string::npos) << traced.Output;
  EXPECT_EQ(traced.Output.find("libQt6"), std::string::npos) << traced.Output;
  EXPECT_EQ(traced.Output.find("faxbill_window"), std::string::npos) << traced.Output;
}

TEST_F(DeploymentTest, DebianPackageHoldsTheFolderAndNamesTheRunTimePackages) {
  if (Shell("command -v cpack && command -v dpkg-deb").ExitCode != 0) GTEST_SKIP() << "cpack or dpkg-deb missing";
  const auto pack = Shell("cpack --config '" + std::string(FAXBILL_BUILD_DIR) + "/CPackConfig.cmake' -B '" +
                          folder.string() + "'");
  ASSERT_EQ(pack.ExitCode, 0) << pack.Output;
  fs::path package;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".deb") package = entry.path();
  // An empty path means that cpack reported success but left no .deb at the top of the folder.
  ASSERT_FALSE(package.empty()) << pack.Output;

  const auto depends = Shell("dpkg-deb -f '" + package.string() + "' Depends");
  for (const char* name : {"libqt6widgets6", "libfbclient2", "firebird3.0-server-core", "libcups2", "libcairo2",
                           "libfontconfig1", "libharfbuzz-subset0", "libssl3", "fonts-arphic-uming", "fonts-arphic-ukai",
                           "fonts-liberation2"})
    EXPECT_NE(depends.Output.find(name), std::string::npos) << name << " in " << depends.Output;
  const auto contents = Shell("dpkg-deb -c '" + package.string() + "'");
  // dpkg-deb lists paths relative to the root with a leading "./", hence the prefix.
  for (const char* file : ProgramFiles)
    EXPECT_NE(contents.Output.find("./opt/faxbill/" + std::string(file)), std::string::npos) << file;
}

}  // namespace
