// The file named on the command line, in the real program under the test's X server: a relative
// name means what it means in the folder the program was started in, although the program
// moves to the user's documents while it starts; a file that cannot be opened gives the message
// "ERROR opening file ..." with the reason on its second line, and names are shown as UTF-8.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "files/diagram_file.h"
#include "model/diagram.h"
#include "model/diagram_elements.h"
#include "program_driver.h"

namespace {

namespace fs = std::filesystem;

const std::string kSeed = std::string(TOPO_SOURCE_DIR) + "/tests/files/data/t2d_seeds/rich230.t2d";

// A home with a Documents folder (where the program moves while it starts), and apart from it
// the folder the user starts the program in, holding plans/.
struct StartFolders {
  std::string home = makeTempFolder("home");
  std::string launch = makeTempFolder("launch");
  StartFolders() {
    fs::create_directories(home + "/Documents");
    fs::create_directories(launch + "/plans");
  }
  ~StartFolders() {
    std::error_code ec;
    fs::remove_all(home, ec);
    fs::remove_all(launch, ec);
  }
};

std::string messageOf(ProgramDriver& p) { return p.ask("message", "@message"); }

int usedElements(const std::string& path) {
  topo::Diagram d;
  if (!topo::loadDiagram(d, path, topo::DiagramFileContext{})) return -1;
  int n = 0;
  for (int32_t i = 0; i < d.elementSlotCount(); ++i) n += topo::usedElement(d, i) ? 1 : 0;
  return n;
}

TEST(StartFiles, ARelativeNameIsTakenFromTheFolderTheProgramWasStartedIn) {
  StartFolders folders;
  fs::copy_file(kSeed, folders.launch + "/plans/network.t2d");
  const int expected = usedElements(kSeed);
  ASSERT_GT(expected, 0);

  ProgramDriver p(folders.home, {"plans/network.t2d"}, folders.launch);
  ASSERT_TRUE(p.waitState("mode", 1)) << p.otherOutput();
  EXPECT_EQ(p.state("modal"), 0) << messageOf(p);
  EXPECT_EQ(p.state("elements"), expected);
  EXPECT_EQ(messageOf(p).find("shown=1"), std::string::npos) << messageOf(p);
}

TEST(StartFiles, AFileThatCannotBeOpenedIsReportedWithItsReason) {
  StartFolders folders;
  {
    std::ofstream damaged(folders.launch + "/plans/damaged.t2d", std::ios::binary);
    damaged << "210 a file of a version that never was";
  }
  struct Case {
    const char* argument;
    const char* lines;  // as the control channel quotes the message's labels
  };
  const Case cases[] = {
      {"plans/damaged.t2d", "\"ERROR opening file plans/damaged.t2d\"|\"FILE VERSION MISMATCH\""},
      // The name is UTF-8 as typed in a shell; the message shows it with the fonts' "é".
      {"plans/caf\xC3\xA9.t2d",
       "\"ERROR opening file plans/caf\\xE9.t2d\"|\"UNABLE TO OPEN FILE (No such file or directory)\""},
      {"plans", "\"ERROR opening file plans\"|\"Only diagrams (.t2d) are opened at start-up.\""},
  };
  for (const Case& c : cases) {
    ProgramDriver p(folders.home, {c.argument}, folders.launch);
    ASSERT_TRUE(p.waitState("modal", 8)) << c.argument << ": " << p.otherOutput();
    EXPECT_EQ(p.state("mode"), 1) << "an empty network diagram lies under the message";
    EXPECT_EQ(p.state("elements"), 0);
    const std::string message = messageOf(p);
    EXPECT_NE(message.find("shown=1 title=\"ERROR\""), std::string::npos) << message;
    EXPECT_NE(message.find(std::string(" lines=") + c.lines), std::string::npos) << message;
  }
}

}  // namespace
