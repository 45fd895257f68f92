#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ui/file_chooser.h"

namespace topo {
namespace {

// A folder with diagrams, other files, sub-folders, a link, a pipe, a dangling link and a
// hidden file: everything the chooser must sort, filter or leave out.
class ChooserFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char t[] = "/tmp/topo-chooser-XXXXXX";
    ASSERT_NE(mkdtemp(t), nullptr);
    char canonical[PATH_MAX];
    ASSERT_NE(realpath(t, canonical), nullptr);  // the chooser shows folders without links
    root = canonical;
    for (const char* f : {"a.t2d", "B.T2D", "notes.txt", "pic.png", "mesh.t2m", ".hidden.t2d"})
      touch(root + "/" + f);
    for (const char* d : {"sub", "Zed"}) ASSERT_EQ(mkdir((root + "/" + d).c_str(), 0700), 0);
    touch(root + "/sub/inner.t2d");
    ASSERT_EQ(symlink((root + "/sub").c_str(), (root + "/link_to_sub").c_str()), 0);
    ASSERT_EQ(symlink((root + "/missing").c_str(), (root + "/dangling.t2d").c_str()), 0);
    ASSERT_EQ(mkfifo((root + "/pipe.t2d").c_str(), 0600), 0);
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + root + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  static void touch(const std::string& path) { std::ofstream(path) << "x"; }

  static std::vector<std::string> names(const std::vector<ChooserEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.name);
    return out;
  }

  // Opens the chooser on root as the program's "Load Diagram" command does.
  void openDiagramChooser() {
    ASSERT_TRUE(chooser.chooseOpenFile(wm, "Topolumina Diagram", "Load Diagram", {"t2d"}, root, 1000));
  }

  // A real click routed by the window manager, as the modal handler routes it.
  void click(int x, int y, bool doubleClick = false) {
    UiHit hit;
    ASSERT_TRUE(wm.routeClick(nullptr, x, y, 2000, hit));
    chooser.handleClick(hit, doubleClick, 2000);
  }
  // The screen point of a list row of the chooser window.
  void clickRow(int row, bool doubleClick = false) {
    Window& w = chooser.window();
    auto* l = widgetDataAs<ListBoxData>(w, CHOOSER_LIST);
    // Rows start one pixel below the list's screen top (the list sits at y 25 of the content).
    int y = w.top + kTitleBarHeight + 25 + 1 + 15 * (row - l->firstVisible) + 5;
    click(w.left + 40, y, false);
    if (doubleClick) click(w.left + 40, y, true);
  }
  void clickWidget(Window& w, uint16_t id) {
    for (auto& wd : w.widgets)
      if (wd->id == id) {
        click(w.left + (wd->left + wd->right) / 2, w.top + kTitleBarHeight + (wd->top + wd->bottom) / 2);
        return;
      }
    FAIL() << "no widget " << id;
  }
  void type(const std::string& text) {
    for (char c : text) chooser.handleKey(0, static_cast<wchar_t>(c), false, false, nullptr, 2000);
  }
  void key(int code, wchar_t ch = 0) { chooser.handleKey(code, ch, false, false, nullptr, 2000); }
  int rowOf(const std::string& name) {
    const auto& e = chooser.entries();
    for (size_t i = 0; i < e.size(); ++i)
      if (e[i].name == name) return static_cast<int>(i);
    return -1;
  }

  std::string root;
  WindowManager wm;
  FileChooser chooser;
};

TEST(ChooserPaths, FilterLineIconsAndNormalisedPaths) {
  EXPECT_EQ(filterLine("Topolumina Diagram", {"t2d"}), "Topolumina Diagram (*.t2d)");
  EXPECT_EQ(filterLine("Pictures", {"png", "jpg"}), "Pictures (*.png;*.jpg)");
  EXPECT_EQ(filterLine("All", {}), "All (*.*)");

  struct IconCase { const char* name; uint8_t icon; };
  for (const IconCase& c : {IconCase{"x.t2d", 30}, {"X.T2D", 30}, {"m.t2m", 29}, {"p.PNG", 28},
                            {"p.jpeg", 28}, {"p.bmp", 28}, {"t2d", 27}, {"a.t2d.bak", 27},
                            {".t2d", 27}, {"readme", 27}})
    EXPECT_EQ(fileKindIcon(c.name), c.icon) << c.name;

  EXPECT_TRUE(matchesExtensions("Plan.T2D", {"t2d"}));
  EXPECT_TRUE(matchesExtensions("a.xml", {"t2d", "XML"}));
  EXPECT_FALSE(matchesExtensions("a.t2dx", {"t2d"}));
  EXPECT_FALSE(matchesExtensions("t2d", {"t2d"}));
  EXPECT_TRUE(matchesExtensions("anything", {}));

  struct PathCase { const char* in; const char* out; };
  for (const PathCase& c : {PathCase{"/a/b/../c", "/a/c"}, {"/a//b/./c/", "/a/b/c"}, {"/..", "/"},
                            {"/a/../../b", "/b"}, {"/", "/"}, {"a/../..", ".."}, {"", "."}})
    EXPECT_EQ(normalisePath(c.in), c.out) << c.in;
  EXPECT_EQ(parentFolder("/a/b"), "/a");
  EXPECT_EQ(parentFolder("/a"), "/");
  EXPECT_EQ(parentFolder("/"), "/");
  EXPECT_EQ(joinPath("/", "x"), "/x");
  EXPECT_EQ(joinPath("/a", "x"), "/a/x");
}

TEST_F(ChooserFolder, ListingPutsFoldersFirstAndFiltersFilesWithoutCase) {
  std::vector<ChooserEntry> entries;
  std::string error;
  ASSERT_TRUE(listFolder(root, {"t2d"}, entries, error));
  // Pipes, dangling links and hidden names are never offered.
  EXPECT_EQ(names(entries),
            (std::vector<std::string>{"..", "link_to_sub", "sub", "Zed", "a.t2d", "B.T2D"}));
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(entries[i].isFolder && entries[i].icon == 26);
  EXPECT_EQ(entries[4].icon, 30);

  ASSERT_TRUE(listFolder(root, {"png", "t2m", "txt"}, entries, error));
  ASSERT_EQ(entries.size(), 7u);
  EXPECT_EQ(entries[4].name, "mesh.t2m");
  EXPECT_EQ(entries[4].icon, 29);
  EXPECT_EQ(entries[5].icon, 27);  // notes.txt
  EXPECT_EQ(entries[6].icon, 28);  // pic.png

  ASSERT_TRUE(listFolder("/", {"t2d"}, entries, error));
  EXPECT_TRUE(entries.empty() || entries[0].name != "..");

  EXPECT_FALSE(listFolder(root + "/a.t2d", {}, entries, error));
  EXPECT_TRUE(entries.empty());
  EXPECT_NE(error.find("Cannot open the folder"), std::string::npos);
}

TEST_F(ChooserFolder, OpenShowsTheModalWindowWithTitleFilterAndRows) {
  openDiagramChooser();
  EXPECT_EQ(wm.modal(), &chooser.window());
  EXPECT_STREQ(chooser.window().title, "Load Diagram");
  EXPECT_EQ(chooser.window().id, kFileChooserWindowId);
  EXPECT_STREQ(widgetText(chooser.window(), CHOOSER_FILTER), "Topolumina Diagram (*.t2d)");
  EXPECT_STREQ(widgetText(chooser.window(), CHOOSER_ACCEPT), "OPEN");
  EXPECT_EQ(std::string(widgetText(chooser.window(), CHOOSER_FOLDER)), "Look in: " + root);
  auto* list = widgetDataAs<ListBoxData>(chooser.window(), CHOOSER_LIST);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->rowCount, 6);
  EXPECT_EQ(list->rowIcon(0), 26);
  EXPECT_STREQ(list->rowText(0), "..");
  EXPECT_EQ(list->rowIcon(5), 30);
  EXPECT_STREQ(list->rowText(5), "B.T2D");
  EXPECT_EQ(chooser.result(), FileChoice::Pending);
}

TEST_F(ChooserFolder, StartFolderFallsBackWhenMissingOrTooLong) {
  ASSERT_TRUE(chooser.chooseOpenFile(wm, "Topolumina Diagram", "Load Diagram", {"t2d"}, root + "/sub", 0));
  EXPECT_EQ(chooser.folder(), root + "/sub");
  chooser.cancel();
  // The next chooser without a usable start folder opens where the last one ended.
  ASSERT_TRUE(chooser.chooseOpenFile(wm, "Topolumina Diagram", "Load Diagram", {"t2d"}, root + "/none", 0));
  EXPECT_EQ(chooser.folder(), root + "/sub");
  EXPECT_EQ(chooser.message(), "");
  chooser.cancel();
  ASSERT_TRUE(chooser.chooseOpenFile(wm, "Topolumina Diagram", "Load Diagram", {"t2d"},
                                     "/" + std::string(600, 'x'), 0));
  EXPECT_EQ(chooser.folder(), root + "/sub");
}

TEST_F(ChooserFolder, MouseNavigationEntersFoldersOnDoubleClickAndGoesUp) {
  openDiagramChooser();
  clickRow(rowOf("sub"));  // a single click only selects
  EXPECT_EQ(chooser.folder(), root);
  EXPECT_EQ(chooser.selectedRow(), rowOf("sub"));
  EXPECT_EQ(chooser.name(), "");
  clickRow(rowOf("sub"), true);
  EXPECT_EQ(chooser.folder(), root + "/sub");
  EXPECT_EQ(names(chooser.entries()), (std::vector<std::string>{"..", "inner.t2d"}));
  clickRow(0, true);
  EXPECT_EQ(chooser.folder(), root);
  // A link to a folder enters the folder it names.
  clickRow(rowOf("link_to_sub"), true);
  EXPECT_EQ(chooser.folder(), root + "/sub");
  // Clicking a file names it; a double click chooses it.
  clickRow(rowOf("inner.t2d"));
  EXPECT_EQ(chooser.name(), "inner.t2d");
  EXPECT_EQ(chooser.result(), FileChoice::Pending);
  clickRow(rowOf("inner.t2d"), true);
  EXPECT_EQ(chooser.result(), FileChoice::Chosen);
  EXPECT_EQ(chooser.path(), root + "/sub/inner.t2d");
  EXPECT_EQ(wm.modal(), nullptr);
}

TEST_F(ChooserFolder, OpenRuleTheFileMustExistAndBeARegularFile) {
  openDiagramChooser();
  struct Refused { const char* typed; const char* message; };
  for (const Refused& r : {Refused{"missing.t2d", "missing.t2d: File not found. Check the file name and try again."},
                           {"pipe.t2d", "pipe.t2d is not a regular file."},
                           {"dangling.t2d", "dangling.t2d: File not found. Check the file name and try again."}}) {
    chooser.setName(r.typed);
    clickWidget(chooser.window(), CHOOSER_ACCEPT);
    EXPECT_EQ(chooser.result(), FileChoice::Pending) << r.typed;
    EXPECT_EQ(chooser.message(), r.message);
    EXPECT_STREQ(widgetText(chooser.window(), CHOOSER_MESSAGE), r.message);
    EXPECT_EQ(wm.modal(), &chooser.window());
  }
  // A typed folder is entered, relative and absolute names both work.
  chooser.setName("sub");
  key(KEY_CODE_RETURN);
  EXPECT_EQ(chooser.folder(), root + "/sub");
  EXPECT_EQ(chooser.name(), "");
  EXPECT_EQ(chooser.message(), "");
  chooser.setName("../a.t2d");
  key(KEY_CODE_RETURN);
  EXPECT_EQ(chooser.result(), FileChoice::Chosen);
  EXPECT_EQ(chooser.path(), root + "/a.t2d");
}

TEST_F(ChooserFolder, SaveTakesTheNameAsGivenAndAsksBeforeReplacing) {
  ASSERT_TRUE(chooser.chooseSaveFile(wm, "Topolumina Diagram", "Save Diagram", "t2d", root, 0));
  EXPECT_STREQ(widgetText(chooser.window(), CHOOSER_ACCEPT), "SAVE");
  chooser.setName("nofolder/x.t2d");
  key(KEY_CODE_RETURN);
  EXPECT_EQ(chooser.message(), root + "/nofolder: Path does not exist. Check the path and try again.");

  chooser.setName("a.t2d");
  key(KEY_CODE_RETURN);
  ASSERT_TRUE(chooser.askingToReplace());
  EXPECT_EQ(wm.modal(), &chooser.question());
  bool sawText = false;
  for (auto& wd : chooser.question().widgets)
    if (auto* l = wd->as<LabelData>()) sawText |= std::string(l->text) == "a.t2d already exists.";
  EXPECT_TRUE(sawText);
  // "NO" goes back to the chooser with everything as it was.
  clickWidget(chooser.question(), QUESTION_NO);
  EXPECT_FALSE(chooser.askingToReplace());
  EXPECT_EQ(wm.modal(), &chooser.window());
  EXPECT_EQ(chooser.result(), FileChoice::Pending);
  EXPECT_EQ(chooser.name(), "a.t2d");
  // Return and Escape answer "no" too; only "YES" (or the Y key) replaces.
  key(KEY_CODE_RETURN);
  ASSERT_TRUE(chooser.askingToReplace());
  key(KEY_CODE_RETURN);
  EXPECT_FALSE(chooser.askingToReplace());
  key(KEY_CODE_RETURN);
  key(kKeyEscape);
  EXPECT_EQ(chooser.result(), FileChoice::Pending);
  key(KEY_CODE_RETURN);
  clickWidget(chooser.question(), QUESTION_YES);
  EXPECT_EQ(chooser.result(), FileChoice::Chosen);
  EXPECT_EQ(chooser.path(), root + "/a.t2d");
  EXPECT_EQ(wm.modal(), nullptr);

  // A new name is taken as typed: no extension is added here.
  ASSERT_TRUE(chooser.chooseSaveFile(wm, "Topolumina Diagram", "Save Diagram", "t2d", root, 0));
  type("plan");
  key(KEY_CODE_RETURN);
  EXPECT_EQ(chooser.result(), FileChoice::Chosen);
  EXPECT_EQ(chooser.path(), root + "/plan");

  // A dangling link is asked about (saving would replace it); a pipe is refused.
  ASSERT_TRUE(chooser.chooseSaveFile(wm, "Topolumina Diagram", "Save Diagram", "t2d", root, 0));
  chooser.setName("dangling.t2d");
  key(KEY_CODE_RETURN);
  EXPECT_TRUE(chooser.askingToReplace());
  key(0x59, L'y');
  EXPECT_EQ(chooser.path(), root + "/dangling.t2d");
  ASSERT_TRUE(chooser.chooseSaveFile(wm, "Topolumina Diagram", "Save Diagram", "t2d", root, 0));
  chooser.setName("pipe.t2d");
  key(KEY_CODE_RETURN);
  EXPECT_FALSE(chooser.askingToReplace());
  EXPECT_EQ(chooser.message(), "pipe.t2d is not a regular file.");
}

TEST_F(ChooserFolder, KeyboardTypesMovesThroughTheListAndCancels) {
  openDiagramChooser();
  type("ab");
  key(KEY_CODE_BACKSPACE);
  type("x.t2d");
  EXPECT_EQ(chooser.name(), "ax.t2d");
  key(KEY_CODE_DOWN);  // the first row
  EXPECT_EQ(chooser.selectedRow(), 0);
  EXPECT_EQ(chooser.name(), "ax.t2d");  // a folder row leaves the name alone
  key(KEY_CODE_UP);    // wraps to the last row, a file: its name is taken
  EXPECT_EQ(chooser.selectedRow(), 5);
  EXPECT_EQ(chooser.name(), "B.T2D");
  key(KEY_CODE_UP);
  key(KEY_CODE_UP);
  key(KEY_CODE_UP);
  EXPECT_EQ(chooser.entries()[chooser.selectedRow()].name, "sub");
  key(KEY_CODE_RETURN);  // the list has the focus: Return enters the folder
  EXPECT_EQ(chooser.folder(), root + "/sub");
  type("q");  // typing goes back to the name, which holds the last file passed on the way
  EXPECT_EQ(chooser.name(), "a.t2dq");
  key(kKeyEscape);
  EXPECT_EQ(chooser.result(), FileChoice::Cancelled);
  EXPECT_EQ(chooser.path(), "");
  EXPECT_EQ(wm.modal(), nullptr);
  EXPECT_FALSE(chooser.handleKey(KEY_CODE_RETURN, 0, false, false, nullptr, 0));
}

TEST_F(ChooserFolder, CancelButtonAndCloseBoxLeaveThePathEmpty) {
  openDiagramChooser();
  chooser.setName("a.t2d");
  clickWidget(chooser.window(), CHOOSER_CANCEL);
  EXPECT_EQ(chooser.result(), FileChoice::Cancelled);
  EXPECT_EQ(chooser.path(), "");
  EXPECT_EQ(wm.modal(), nullptr);

  openDiagramChooser();
  EXPECT_EQ(chooser.name(), "");  // a new choice starts with an empty name
  Window& w = chooser.window();
  click(w.right - 5, w.top + 5);
  EXPECT_EQ(chooser.result(), FileChoice::Cancelled);
  EXPECT_EQ(wm.modal(), nullptr);
}

TEST_F(ChooserFolder, PathsLongerThan511CharactersAreRefused) {
  // Three nested folders with 200-character names: the deepest path is over 600 characters.
  std::string deep = root;
  for (int i = 0; i < 3; ++i) {
    deep += "/" + std::string(200, static_cast<char>('a' + i));
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  }
  std::string middle = parentFolder(deep);
  openDiagramChooser();
  ASSERT_TRUE(chooser.enterFolder(middle));
  EXPECT_FALSE(chooser.enterFolder(deep));
  EXPECT_EQ(chooser.message(), "The path is longer than 511 characters.");
  EXPECT_EQ(chooser.folder(), middle);
  clickRow(rowOf(std::string(200, 'c')), true);
  EXPECT_EQ(chooser.folder(), middle);
  EXPECT_EQ(chooser.message(), "The path is longer than 511 characters.");
  // The folder label keeps the end of a long folder within its 255 characters.
  std::string label = widgetText(chooser.window(), CHOOSER_FOLDER);
  EXPECT_EQ(label.size(), 255u);
  EXPECT_EQ(label.substr(label.size() - 20), middle.substr(middle.size() - 20));

  chooser.setName(std::string(255, 'n'));
  key(KEY_CODE_RETURN);
  EXPECT_EQ(chooser.result(), FileChoice::Pending);
  EXPECT_EQ(chooser.message(), "The path is longer than 511 characters.");
}

TEST_F(ChooserFolder, EmptyNameAsksForOneAndClicksOutsideAreIgnored) {
  openDiagramChooser();
  key(KEY_CODE_RETURN);
  EXPECT_EQ(chooser.result(), FileChoice::Pending);
  EXPECT_EQ(chooser.message(), "Type a file name or choose a file from the list.");
  // A click outside the modal chooser is taken by the window manager but changes nothing.
  UiHit hit;
  EXPECT_TRUE(wm.routeClick(nullptr, 5, 600, 0, hit));
  chooser.handleClick(hit, false, 0);
  EXPECT_EQ(chooser.result(), FileChoice::Pending);
  EXPECT_EQ(wm.modal(), &chooser.window());
}

}  // namespace
}  // namespace topo
