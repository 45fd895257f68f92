// Names on the disk are UTF-8, the chooser's fonts hold one glyph per byte: the list, the folder
// line, the name box and the messages show names decoded ("?" for a character without a glyph),
// every entry still chooses its real file, and typed characters become UTF-8 in the path.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ui/file_chooser.h"

namespace topo {
namespace {

// The names of the folder, as on the disk, and as the chooser shows them.
struct Name {
  const char* disk;
  const char* shown;
};
const Name kCafe{"caf\xC3\xA9.t2d", "caf\xE9.t2d"};                          // é has a glyph
const Name kEuro{"\xE2\x82\xAC" "uro.t2d", "\x80uro.t2d"};                    // so has €
const Name kPlan{"\xD0\xBF\xD0\xBB\xD0\xB0\xD0\xBD.t2d", "????.t2d"};         // Cyrillic has none
const Name kPlot{"\xD0\xBF\xD0\xBB\xD0\xBE\xD1\x82.t2d", "????.t2d"};         // shown the same
const Name kLatin1{"a\xE9.t2d", "a?.t2d"};                                    // not UTF-8 at all
const Name kFolder{"dossier \xC3\xA9t\xC3\xA9", "dossier \xE9t\xE9"};

class ChooserNames : public ::testing::Test {
 protected:
  void SetUp() override {
    char t[] = "/tmp/topo-names-XXXXXX";
    ASSERT_NE(mkdtemp(t), nullptr);
    char canonical[PATH_MAX];
    ASSERT_NE(realpath(t, canonical), nullptr);
    root = canonical;
    for (const Name& n : {kCafe, kEuro, kPlan, kPlot, kLatin1}) touch(root + "/" + n.disk);
    ASSERT_EQ(mkdir((root + "/" + kFolder.disk).c_str(), 0700), 0);
    touch(root + "/" + kFolder.disk + "/inner.t2d");
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + root + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  static void touch(const std::string& path) { std::ofstream(path) << "x"; }

  // Types Unicode characters as the engine reports them.
  void type(const std::wstring& text) {
    for (wchar_t c : text) chooser.handleKey(0, c, false, false, nullptr, 2000);
  }
  void key(int code) { chooser.handleKey(code, 0, false, false, nullptr, 2000); }
  int rowOf(const std::string& diskName) {
    const auto& e = chooser.entries();
    for (size_t i = 0; i < e.size(); ++i)
      if (e[i].name == diskName) return static_cast<int>(i);
    return -1;
  }
  std::string rowText(int row) {
    auto* l = widgetDataAs<ListBoxData>(chooser.window(), CHOOSER_LIST);
    return l ? l->rowText(row) : "";
  }
  // A click on a list row, routed by the window manager as in the program.
  void clickRow(int row, bool doubleClick) {
    Window& w = chooser.window();
    auto* l = widgetDataAs<ListBoxData>(w, CHOOSER_LIST);
    const int y = w.top + kTitleBarHeight + 25 + 1 + 15 * (row - l->firstVisible) + 5;
    for (bool second : {false, true}) {
      if (second && !doubleClick) break;
      UiHit hit;
      ASSERT_TRUE(wm.routeClick(nullptr, w.left + 40, y, 2000, hit));
      chooser.handleClick(hit, second, 2000);
    }
  }

  std::string root;
  WindowManager wm;
  FileChooser chooser;
};

TEST_F(ChooserNames, TheListAndTheFolderLineShowNamesDecoded) {
  ASSERT_TRUE(chooser.chooseOpenFile(wm, "Topolumina Diagram", "Load Diagram", {"t2d"}, root, 0));
  for (const Name& n : {kCafe, kEuro, kPlan, kPlot, kLatin1, kFolder}) {
    const int row = rowOf(n.disk);
    ASSERT_GE(row, 0) << n.shown;
    EXPECT_EQ(rowText(row), n.shown);
  }
  ASSERT_TRUE(chooser.enterFolder(kFolder.disk));
  EXPECT_EQ(chooser.folder(), root + "/" + kFolder.disk);
  EXPECT_EQ(std::string(widgetText(chooser.window(), CHOOSER_FOLDER)), "Look in: " + root + "/" + kFolder.shown);
}

TEST_F(ChooserNames, EveryEntryOpensItsRealFileEvenWhenShownWithMarks) {
  for (const Name& n : {kCafe, kEuro, kPlan, kPlot, kLatin1}) {
    for (bool doubleClick : {false, true}) {
      ASSERT_TRUE(chooser.chooseOpenFile(wm, "Topolumina Diagram", "Load Diagram", {"t2d"}, root, 0));
      clickRow(rowOf(n.disk), doubleClick);
      EXPECT_EQ(chooser.name(), n.shown);
      if (!doubleClick) key(KEY_CODE_RETURN);
      ASSERT_EQ(chooser.result(), FileChoice::Chosen) << n.shown << ": " << chooser.message();
      EXPECT_EQ(chooser.path(), root + "/" + n.disk) << n.shown;
    }
  }
  // Moving through the list with the keys names the real file as well.
  ASSERT_TRUE(chooser.chooseOpenFile(wm, "Topolumina Diagram", "Load Diagram", {"t2d"}, root, 0));
  key(KEY_CODE_DOWN);
  while (chooser.entries()[chooser.selectedRow()].name != kPlot.disk) key(KEY_CODE_DOWN);
  key(KEY_CODE_TAB);  // back to the name box, which shows the mark
  EXPECT_EQ(chooser.name(), kPlot.shown);
  key(KEY_CODE_RETURN);
  EXPECT_EQ(chooser.path(), root + "/" + kPlot.disk);
}

TEST_F(ChooserNames, TypedCharactersBecomeUtf8InThePath) {
  struct Typed {
    std::wstring keys;
    const char* shown;  // the name box
    const char* disk;   // the chosen path's name
  };
  const Typed cases[] = {
      {L"n\u00e9.t2d", "n\xE9.t2d", "n\xC3\xA9.t2d"},
      {L"\u20ac.t2d", "\x80.t2d", "\xE2\x82\xAC.t2d"},
      {L"x\u201cy\u201d.t2d", "x\x93y\x94.t2d", "x\xE2\x80\x9Cy\xE2\x80\x9D.t2d"},
      {L"\u00c0\u00ff", "\xC0\xFF", "\xC3\x80\xC3\xBF"},
      // Characters without a glyph, and C1 controls, are refused as the name is typed.
      {L"b\u0430\u0085\u4e2d.t2d", "b.t2d", "b.t2d"},
  };
  for (const Typed& c : cases) {
    ASSERT_TRUE(chooser.chooseSaveFile(wm, "Topolumina Diagram", "Save Diagram", "t2d", root, 0));
    type(c.keys);
    EXPECT_EQ(chooser.name(), c.shown);
    key(KEY_CODE_RETURN);
    ASSERT_EQ(chooser.result(), FileChoice::Chosen) << c.shown << ": " << chooser.message();
    EXPECT_EQ(chooser.path(), root + "/" + c.disk);
  }
  // Typed into a folder with such a name, and to a file that is there: the chooser finds it.
  ASSERT_TRUE(chooser.chooseOpenFile(wm, "Topolumina Diagram", "Load Diagram", {"t2d"}, root, 0));
  type(L"dossier \u00e9t\u00e9/inner.t2d");
  key(KEY_CODE_RETURN);
  ASSERT_EQ(chooser.result(), FileChoice::Chosen) << chooser.message();
  EXPECT_EQ(chooser.path(), root + "/" + kFolder.disk + "/inner.t2d");
}

TEST_F(ChooserNames, MessagesAndTheReplaceQuestionShowNamesDecoded) {
  ASSERT_TRUE(chooser.chooseOpenFile(wm, "Topolumina Diagram", "Load Diagram", {"t2d"}, root, 0));
  type(L"n\u00e9.t2d");
  key(KEY_CODE_RETURN);
  EXPECT_EQ(chooser.result(), FileChoice::Pending);
  EXPECT_EQ(chooser.message(), "n\xE9.t2d: File not found. Check the file name and try again.");
  EXPECT_STREQ(widgetText(chooser.window(), CHOOSER_MESSAGE), chooser.message().c_str());

  ASSERT_TRUE(chooser.chooseSaveFile(wm, "Topolumina Diagram", "Save Diagram", "t2d", root, 0));
  type(L"caf\u00e9.t2d");
  key(KEY_CODE_RETURN);
  ASSERT_TRUE(chooser.askingToReplace()) << "the typed name is the existing UTF-8 file";
  bool sawName = false;
  for (auto& wd : chooser.question().widgets)
    if (auto* l = wd->as<LabelData>()) sawName |= std::string(l->text) == "caf\xE9.t2d already exists.";
  EXPECT_TRUE(sawName);
  chooser.handleKey(0x59, L'y', false, false, nullptr, 2000);
  EXPECT_EQ(chooser.path(), root + "/" + kCafe.disk);
}

}  // namespace
}  // namespace topo
