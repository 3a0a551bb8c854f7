/*
 * Tests the shell service's paths to outside programs. SetUp points the opener environment
 * variable at a small shell script that writes its arguments, each in brackets, into a named pipe.
 * OpenerArguments reads that pipe until the script closes it, so each call's arguments can be
 * checked exactly. ShellExecute, OpenDocument and SendMail hand their target to that opener.
 * Execute runs a program directly and returns a number.
 */
#include "framework6/rtl/shell_service.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "fw6_test_support.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/system.h"

using namespace fw6;

namespace {

// A program that writes its arguments, each in brackets, to `out`.
std::string MakeRecorder(const std::string& path, const std::string& out) {
  // Each argument arrives as a separate "$@" word, so a space inside one stays within its
  // brackets; the out path is in single quotes so spaces in it survive.
  testing_support::WriteFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" + out + "'\n");
  // 0755 makes the script executable, so it can be run directly by path.
  chmod(path.c_str(), 0755);
  return path;
}

}  // namespace

class ShellTest : public fw6_testing::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    // The opener runs on its own: it reports through a pipe the test reads
    // until the opener has written and gone.
    fifo = root / "opener.fifo";
    // Without the pipe, every OpenerArguments call would have nothing to read.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The third argument 1 overwrites any value already in the environment.
    setenv("SPARLO_OPENER", MakeRecorder(root / "opener", fifo).c_str(), 1);
  }
  void TearDown() override {
    // Removed so later tests do not run the recorder script.
    unsetenv("SPARLO_OPENER");
    FrameworkTest::TearDown();
  }
  std::string OpenerArguments() {
    // Opening the pipe for reading waits until the script opens it for writing, and rdbuf copies
    // until the script closes it, so the result is the whole argument list of one call.
    std::ifstream in(fifo);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string fifo;
};

TEST_F(ShellTest, WebAddressesAndDocumentsReachTheOpener) {
  CAbstractShellService* shell = CSystem::ShellService();
  // The address with a space reaches the opener as a single argument.
  EXPECT_TRUE(shell->Succeeded(shell->ShellExecute("https://example.org/a b", "", false, "open")));
  EXPECT_EQ(OpenerArguments(), "[https://example.org/a b]");
  const std::string document = testing_support::WriteFile(root / "my doc.txt", "x");
  // The spaces around the path are trimmed, and the space inside the file name stays part of one
  // argument.
  EXPECT_TRUE(shell->OpenDocument("  " + document + " ", "", true));
  EXPECT_EQ(OpenerArguments(), "[" + document + "]");
  // SendMail prefixes the address with mailto: before handing it to the opener.
  EXPECT_TRUE(shell->SendMail("someone@example.org"));
  EXPECT_EQ(OpenerArguments(), "[mailto:someone@example.org]");

  bool handled = false;
  // With OnOpenDocument set, the handler's true result is what OpenDocument returns.
  shell->OnOpenDocument = [&](TObject*, const std::string&, const std::string&) { return handled = true; };
  EXPECT_TRUE(shell->OpenDocument("anything", "", false));
  EXPECT_TRUE(handled);
  shell->OnOpenDocument = nullptr;
  // The checked variant raises for a file that does not exist.
  EXPECT_THROW(shell->ShellExecuteChecked(root / "missing.txt", "", "open"), CRuntimeException);
}

TEST_F(ShellTest, ExecuteWaitsForTheProgramAndReportsStartFailures) {
  CAbstractShellService* shell = CSystem::ShellService();
  const std::string program = MakeRecorder(root / "my tools/recorder", root / "recorded.txt");
  // The folder name contains a space and the second argument is quoted, yet the recorder gets
  // exactly two arguments: one, and two three.
  EXPECT_EQ(shell->Execute(program, "one \"two three\"", false), 0);
  EXPECT_EQ(testing_support::ReadFile(root / "recorded.txt"), "[one][two three]");
  // A program that does not exist is reported as 2 rather than raising.
  EXPECT_EQ(shell->Execute(root / "no such program", "", true), 2);
}
