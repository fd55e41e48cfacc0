// Child processes: explicit paths only, argument vectors passed verbatim,
// exit statuses when waiting, and the mapping of the workbench's names.
#include <gtest/gtest.h>

#include <cstdio>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/process.h"

TEST(Process, ProgramNamesMapToPathsWithoutSearch) {
  const std::string saved = PlotterPath;
  PlotterPath = "/opt/plot/bin/gnuplot";
  EXPECT_EQ(ProgramPath("VRX1500.EXE"), "./VRX1500");
  EXPECT_EQ(ProgramPath("wgnuplot.exe"), "/opt/plot/bin/gnuplot");
  EXPECT_EQ(ProgramPath("true"), "./true");
  EXPECT_EQ(ProgramPath("/bin/true"), "/bin/true");
  PlotterPath = saved;
}

TEST(Process, StartsByExplicitPathAndWaits) {
  EXPECT_EQ(StartProgram("/bin/true", {}, true), 0);
  EXPECT_EQ(StartProgram("/bin/false", {}, true), 1);
  // An argument with blanks and shell characters reaches the program as one word.
  EXPECT_EQ(StartProgram("/bin/sh", {"-c", "test \"$1\" = 'a b;$(x)'", "sh", "a b;$(x)"}, true), 0);
  // A command line splits at blanks, repeated blanks included.
  EXPECT_EQ(StartCommandLine("/usr/bin/test  a  =  a", true), 0);
  EXPECT_EQ(StartCommandLine("/usr/bin/test a = b", true), 1);
  // Not on PATH: "true" means ./true, which does not exist here.
  EXPECT_EQ(StartProgram("true", {}, true), -1);
  EXPECT_EQ(StartProgram("/nonexistent/program", {}, false), -1);
  EXPECT_TRUE(ProgramExists("/bin/true"));
  const std::string plain = ::testing::TempDir() + "not_a_program";
  FILE* f = std::fopen(plain.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_FALSE(ProgramExists(plain));  // no execute permission
  std::remove(plain.c_str());
}

TEST(Process, ChildrenStartedWithoutWaitingAreReaped) {
  ASSERT_EQ(StartProgram("/bin/true", {}, false), 0);
  // Waits until the child has ended, leaving it to be reaped.
  siginfo_t ended{};
  ASSERT_EQ(waitid(P_ALL, 0, &ended, WEXITED | WNOWAIT), 0);
  ReapFinishedChildren();
  int status = 0;
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);  // no child left, not even a zombie

}
