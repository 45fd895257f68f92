// Recovery in the running program: edits reach the recovery file within the autosave interval,
// a kill -9 leaves it, and the next start restores the diagram with the same records and says so
// (the unit tests cover the clean exit's removal).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "tests/app/program_driver.h"
#include "tests/app/program_steps.h"

namespace {

bool exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

bool waitForFile(const std::string& path, int ms) {
  for (int waited = 0; waited < ms; waited += 100) {
    if (exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return exists(path);
}

// The records without the undo history and selection, which a restored diagram starts afresh.
std::string comparable(const std::string& records) {
  std::string r = std::regex_replace(records, std::regex(R"( history=\S+)"), "");
  return std::regex_replace(r, std::regex(R"(sel=\d+)"), "sel=_");
}

TEST(RecoveryProgram, KilledAfterEditsTheNextStartRestoresTheSameRecords) {
  const std::string home = makeTempFolder("recovery-program");
  const std::string folder = home + "/.local/share/topolumina";
  std::string before;
  {
    ProgramDriver p(home, {"--autosave-seconds", "1"});
    ASSERT_TRUE(drive::startNetworkDiagram(p, 800, 600));
    drive::placeFromPanel(p, 30, 115, 400, 420);
    drive::placeFromPanel(p, 78, 115, 600, 400);
    drive::nextFrame(p);
    before = drive::records(p);
    ASSERT_NE(before.find("E1{"), std::string::npos) << before;
    // Two intervals pass with input going on, so a snapshot after the last edit is written.
    for (int i = 0; i < 30; ++i) {
      drive::nextFrame(p);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(waitForFile(folder + "/recovery.t2d", 5000));
    kill(p.pid(), SIGKILL);
    EXPECT_EQ(p.waitExit(), -1);  // ended by the signal
  }
  ASSERT_TRUE(exists(folder + "/recovery.t2d"));
  {
    ProgramDriver p(home, {});
    ASSERT_TRUE(p.waitState("modal", 8, 60000)) << p.otherOutput();
    const std::string m = p.ask("message", "@message");
    EXPECT_NE(m.find("Recovered Diagram"), std::string::npos) << m;
    EXPECT_NE(m.find("recovered.t2d"), std::string::npos) << m;
    EXPECT_TRUE(exists(folder + "/recovered.t2d"));
    EXPECT_FALSE(exists(folder + "/recovery.t2d"));  // moved aside, not overwritten
    EXPECT_EQ(comparable(drive::records(p)), comparable(before));
  }
}

}  // namespace
