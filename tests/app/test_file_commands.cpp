// The file commands in the real program under the test's X server: "Save As..." through the
// program's file chooser, "New Diagram...", "Open Diagram..." back, and the question before an
// existing file is replaced. Driven through mouse and key events only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "program_driver.h"
#include "program_steps.h"
#include "session_records.h"

using namespace drive;
using session::changes;
using session::describe;
using session::parseRecords;
using session::Records;

namespace {

// The "File" menu is the first on the bar; item j spans y 20 + 22j to 42 + 22j.
constexpr int kFileMenuX = 40, kMenuBarY = 10, kMenuItemX = 100;
int menuItemY(int item) { return 20 + 22 * item + 11; }
constexpr int kNewDiagramItem = 0, kOpenDiagramItem = 1, kSaveAsItem = 6;

// The chooser's window sits at (162, 100) with a 15-pixel title bar: its buttons' centres.
constexpr int kChooserAcceptX = 162 + 635, kChooserAcceptY = 100 + 15 + 359;
constexpr int kChooserCancelX = 162 + 635, kChooserCancelY = 100 + 15 + 384;
// The "replace?" question at (262, 250): YES and NO.
constexpr int kYesX = 262 + 200, kNoX = 262 + 300, kAnswerY = 250 + 15 + 63;

constexpr uint32_t kElement = 0x01000000u;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string withoutSelection(const std::string& dump) {
  return std::regex_replace(dump, std::regex("sel=[01]+"), "sel=*");
}

std::string chooserField(ProgramDriver& p, const std::string& key) {
  std::string line = p.ask("chooser", "@chooser");
  std::smatch m;
  if (std::regex_search(line, m, std::regex(" " + key + "=(\"[^\"]*\"|\\S+)"))) return m[1];
  return "";
}

class FileCommands : public ::testing::Test {
 protected:
  FileCommands() : folder_(makeTempFolder("files")), p(makeTempFolder("home"), {}) {}

  // Smaller than the default window, so the software renderer draws faster; the chooser
  // (up to x 862, y 545) still fits.
  void start() { ASSERT_TRUE(startNetworkDiagram(p, 880, 560)); }

  void fileMenu(int item) {
    clickAt(p, kFileMenuX, kMenuBarY);
    nextFrame(p);
    clickAt(p, kMenuItemX, menuItemY(item));
  }

  // Types a path into the chooser's name box (it has the keyboard when the chooser opens).
  void typeIntoChooser(const std::string& path) {
    ASSERT_EQ(chooserField(p, "shown"), "1");
    typeText(p, path);
    nextFrame(p);
    ASSERT_EQ(chooserField(p, "name"), "\"" + path + "\"");
  }

  // "Save As..." to a path that does not exist yet.
  void saveAs(const std::string& path) {
    fileMenu(kSaveAsItem);
    ASSERT_TRUE(p.waitState("modal", 7));
    typeIntoChooser(path);
    clickAt(p, kChooserAcceptX, kChooserAcceptY);
    ASSERT_TRUE(p.waitState("modal", 0)) << chooserField(p, "message");
  }

  // "Save As..." to a path that exists: the chooser stops to ask before replacing it.
  void saveAsOntoExistingFile(const std::string& path) {
    fileMenu(kSaveAsItem);
    ASSERT_TRUE(p.waitState("modal", 7));
    typeIntoChooser(path);
    clickAt(p, kChooserAcceptX, kChooserAcceptY);
    nextFrame(p);
    ASSERT_EQ(chooserField(p, "asking"), "1");
  }

  std::string folder_;
  ProgramDriver p;
};

TEST_F(FileCommands, SavedDiagramOpensAgainWithTheSameRecords) {
  start();
  if (HasFatalFailure()) return;
  // Two devices linked body to body.
  placeFromPanel(p, 30, 115, 400, 420);
  placeFromPanel(p, 78, 115, 680, 400);
  ASSERT_TRUE(p.waitState("elements", 2));
  clickAt(p, 89, 33);  // the toolbar's connector tool ("Line")
  ASSERT_TRUE(p.waitState("interaction", 1));
  ScreenPoint a = aim(p, kElement | 0, where(p, "body 0")), b = aim(p, kElement | 1, where(p, "body 1"));
  ASSERT_TRUE(a.found && b.found);
  dragTo(p, a.x, a.y, b.x, b.y);
  ASSERT_TRUE(p.waitState("connectors", 1));
  const std::string before = records(p);
  const Records saved = parseRecords(before);
  ASSERT_EQ(saved.field("C0", "ends"), "0:-1-1:-1");

  const std::string path = folder_ + "/net.t2d";
  saveAs(path);
  if (HasFatalFailure()) return;
  const std::string bytes = readFile(path);
  ASSERT_GT(bytes.size(), 0u) << "the file was written";
  EXPECT_EQ(parseRecords(records(p)).historyPosition, saved.historyPosition) << "saving changes no record";

  // "New Diagram..." shows its window; a new network diagram is empty.
  fileMenu(kNewDiagramItem);
  ASSERT_TRUE(p.waitState("modal", 4));
  clickAt(p, 300, 285);
  ASSERT_TRUE(p.waitState("modal", 0));
  Records fresh = parseRecords(records(p));
  EXPECT_EQ(fresh.objects.size(), 0u);
  EXPECT_EQ(fresh.historyCount, 0);

  // "Open Diagram..." brings the saved records back. What opening starts afresh: nothing is
  // selected and the undo history is empty.
  fileMenu(kOpenDiagramItem);
  ASSERT_TRUE(p.waitState("modal", 5));
  EXPECT_EQ(chooserField(p, "kind"), "open");
  typeIntoChooser(path);
  clickAt(p, kChooserAcceptX, kChooserAcceptY);
  ASSERT_TRUE(p.waitState("modal", 0)) << chooserField(p, "message");
  const std::string after = records(p);
  const Records opened = parseRecords(after);
  EXPECT_EQ(opened.historyPosition, 0);
  EXPECT_EQ(opened.historyCount, 0);
  for (const auto& o : opened.objects) EXPECT_EQ(o.second.at("sel"), "0") << o.first;
  const std::set<std::string> differences = changes(saved, opened);
  EXPECT_TRUE(differences.empty()) << describe(differences) << "\nsaved:  " << before << "\nopened: " << after;
  EXPECT_EQ(withoutSelection(after.substr(0, after.rfind(" history="))),
            withoutSelection(before.substr(0, before.rfind(" history="))));
}

TEST_F(FileCommands, SaveAsOntoAnExistingFileAsksBeforeReplacingIt) {
  start();
  if (HasFatalFailure()) return;
  placeFromPanel(p, 30, 115, 400, 420);
  ASSERT_TRUE(p.waitState("elements", 1));
  const std::string path = folder_ + "/net.t2d";
  saveAs(path);
  if (HasFatalFailure()) return;
  const std::string first = readFile(path);
  ASSERT_GT(first.size(), 0u);

  // One more device, then "Save As..." onto the same file: the chooser asks first.
  placeFromPanel(p, 78, 115, 680, 400);
  ASSERT_TRUE(p.waitState("elements", 2));
  ASSERT_NO_FATAL_FAILURE(saveAsOntoExistingFile(path));
  EXPECT_EQ(p.state("modal"), 7);

  // NO: back in the chooser, the file untouched; CANCEL leaves nothing pending.
  clickAt(p, kNoX, kAnswerY);
  nextFrame(p);
  EXPECT_EQ(chooserField(p, "asking"), "0");
  EXPECT_EQ(chooserField(p, "shown"), "1");
  EXPECT_EQ(readFile(path), first) << "answering NO keeps the file";
  clickAt(p, kChooserCancelX, kChooserCancelY);
  ASSERT_TRUE(p.waitState("modal", 0));
  EXPECT_EQ(readFile(path), first);

  // YES: the file is replaced by the diagram with both devices, as opening it shows.
  ASSERT_NO_FATAL_FAILURE(saveAsOntoExistingFile(path));
  clickAt(p, kYesX, kAnswerY);
  ASSERT_TRUE(p.waitState("modal", 0));
  const std::string replaced = readFile(path);
  EXPECT_NE(replaced, first) << "answering YES replaces the file";
  const std::string expected = records(p);
  fileMenu(kOpenDiagramItem);
  ASSERT_TRUE(p.waitState("modal", 5));
  typeIntoChooser(path);
  clickAt(p, kChooserAcceptX, kChooserAcceptY);
  ASSERT_TRUE(p.waitState("modal", 0));
  const Records opened = parseRecords(records(p));
  EXPECT_EQ(opened.objects.size(), 2u);
  EXPECT_TRUE(changes(parseRecords(expected), opened).empty())
      << describe(changes(parseRecords(expected), opened));
}

// A name typed with "é" is saved under its UTF-8 name, and the list shows it with the fonts'
// "é" (not as two characters of its bytes); choosing that row opens the same diagram again.
TEST_F(FileCommands, ANameTypedWithAccentsIsSavedAsUtf8AndListedAsTyped) {
  start();
  if (HasFatalFailure()) return;
  placeFromPanel(p, 30, 115, 400, 420);
  ASSERT_TRUE(p.waitState("elements", 1));
  const std::string before = records(p);

  fileMenu(kSaveAsItem);
  ASSERT_TRUE(p.waitState("modal", 7));
  typeText(p, folder_ + "/caf\xE9");  // the engine reports "é" as the character 0xE9
  nextFrame(p);
  EXPECT_EQ(chooserField(p, "name"), "\"" + folder_ + "/caf\\xE9\"");
  clickAt(p, kChooserAcceptX, kChooserAcceptY);
  ASSERT_TRUE(p.waitState("modal", 0)) << chooserField(p, "message");
  EXPECT_GT(readFile(folder_ + "/caf\xC3\xA9.t2d").size(), 0u) << "the file has its UTF-8 name";
  EXPECT_TRUE(readFile(folder_ + "/caf\xE9.t2d").empty()) << "no Latin-1 name";

  // The folder typed and entered, its list holds ".." and the one diagram.
  fileMenu(kNewDiagramItem);
  ASSERT_TRUE(p.waitState("modal", 4));
  clickAt(p, 300, 285);
  ASSERT_TRUE(p.waitState("modal", 0));
  fileMenu(kOpenDiagramItem);
  ASSERT_TRUE(p.waitState("modal", 5));
  typeIntoChooser(folder_);
  pressKey(p, 0x0D, 13);  // Return enters the folder
  nextFrame(p);
  EXPECT_EQ(chooserField(p, "name"), "\"\"");
  constexpr int kSecondRowX = 162 + 40, kSecondRowY = 100 + 15 + 25 + 1 + 15 + 5;
  clickAt(p, kSecondRowX, kSecondRowY);
  nextFrame(p);
  EXPECT_EQ(chooserField(p, "name"), "\"caf\\xE9.t2d\"");
  clickAt(p, kChooserAcceptX, kChooserAcceptY);
  ASSERT_TRUE(p.waitState("modal", 0)) << chooserField(p, "message");
  EXPECT_TRUE(changes(parseRecords(before), parseRecords(records(p))).empty());
}

// Opening a damaged file through "Open Diagram..." leaves an empty diagram and says why.
TEST_F(FileCommands, OpeningADamagedFileSaysWhichPartIsDamaged) {
  start();
  if (HasFatalFailure()) return;
  placeFromPanel(p, 30, 115, 400, 420);
  ASSERT_TRUE(p.waitState("elements", 1));
  // A version-230 file with no mesh groups that ends inside its ambient colour.
  const std::string path = folder_ + "/cut.t2d";
  std::ofstream(path, std::ios::binary) << std::string("230\0\0\0\0\x60\0", 9);

  fileMenu(kOpenDiagramItem);
  ASSERT_TRUE(p.waitState("modal", 5));
  typeIntoChooser(path);
  clickAt(p, kChooserAcceptX, kChooserAcceptY);
  ASSERT_TRUE(p.waitState("modal", 8)) << chooserField(p, "message");
  const std::string message = p.ask("message", "@message");
  EXPECT_NE(message.find("shown=1 title=\"ERROR LOADING FILE\""), std::string::npos) << message;
  EXPECT_NE(message.find("lines=\"There was an error reading the selected file.\"|\"FILE CORRUPTED\""),
            std::string::npos)
      << message;
  EXPECT_EQ(p.state("elements"), 0);
}

}  // namespace
