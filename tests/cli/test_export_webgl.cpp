// `topolumina --export-webgl DIR FILE` as a script calls it, against "File" > "Export WebGL..."
// of the running program: both folders hold the same files with the same bytes, and the
// script's page opens in headless Chromium without a console error. A folder that cannot be made
// and a damaged diagram fail with one line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/webgl/routers_diagram.h"
#include "cli_run.h"
#include "headless_browser.h"
#include "program_driver.h"

using namespace drive;
using namespace topo::testing;
namespace fs = std::filesystem;

namespace {

// The menu is driven by fixed window pixels, not by widget names, so moving the menu bar or adding
// an entry above the export one makes the clicks land elsewhere.
constexpr int kFileMenuX = 40, kMenuBarY = 10, kMenuItemX = 100;
constexpr int kExportWebGLItem = 7;
// Items count from 0 and are 22 pixels high below a 20-pixel offset; the 11 aims at an item's
// middle. Item 7 gives 20 + 154 + 11 = 185.
int menuItemY(int item) { return 20 + 22 * item + 11; }
// The chooser's window sits at (162, 100) with a 15-pixel title bar; its accept button.
constexpr int kChooserAcceptX = 162 + 635, kChooserAcceptY = 100 + 15 + 359;
constexpr int kMessageOkX = 200 + 300, kMessageOkY = 140 + 15 + 75;

// Every file below the folder, by its path relative to it, with its bytes.
std::map<std::string, std::string> folderFiles(const std::string& folder) {
  std::map<std::string, std::string> files;
  // With the error code, a folder that cannot be opened gives an empty map instead of an
  // exception, so callers must check that the expected files are there.
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = wholeFile(entry.path().string());
  return files;
}

// A failed ASSERT returns from this helper only, so the caller has to test HasFatalFailure()
// before it relies on the export.
void exportFromTheMenu(ProgramDriver& p, const std::string& folder) {
  clickAt(p, kFileMenuX, kMenuBarY);
  nextFrame(p);
  clickAt(p, kMenuItemX, menuItemY(kExportWebGLItem));
  ASSERT_TRUE(p.waitState("modal", 16)) << "the chooser did not open";
  typeText(p, folder);
  nextFrame(p);
  clickAt(p, kChooserAcceptX, kChooserAcceptY);
  ASSERT_TRUE(p.waitState("modal", 8, 60000)) << p.ask("chooser", "@chooser");
  // The text is read while the message is still up, since the OK click below closes it.
  const std::string message = p.ask("message", "@message");
  ASSERT_NE(message.find("WebGL document created."), std::string::npos) << message;
  clickAt(p, kMessageOkX, kMessageOkY);
  EXPECT_TRUE(p.waitState("modal", 0, 5000));
}

TEST(ExportWebGLCommand, WritesTheFolderTheMenuCommandWritesAndTheBrowserShowsIt) {
  const std::string work = makeTempFolder("cli_webgl");
  const std::string file = writeRoutersDiagram(work + "/routers.t2d");
  const std::string byMenu = work + "/menu.webgl", byScript = work + "/script.webgl";
  {
    // The inner block ends the driver's life before the command line run starts.
    ProgramDriver p(makeTempFolder("home"), {file});
    ASSERT_TRUE(p.waitState("mode", 1)) << p.otherOutput();
    exportFromTheMenu(p, byMenu);
    if (HasFatalFailure()) return;
    p.send("close");
  }
  // Relative names mean the folder the script runs in.
  const CliRun r = runProgram({"--export-webgl", "script.webgl", "routers.t2d"}, work, {}, work);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "script.webgl: WebGL document created.\n");

  const auto menuFiles = folderFiles(byMenu), scriptFiles = folderFiles(byScript);
  // Two empty maps would compare equal, so the menu's export must first prove that it holds real
  // files.
  ASSERT_TRUE(menuFiles.count("webgl.js") && menuFiles.count("img/tt_000.png")) << "the menu's export is incomplete";
  std::string names;
  for (const auto& [name, bytes] : menuFiles) names += name + " ";
  std::string scriptNames;
  for (const auto& [name, bytes] : scriptFiles) scriptNames += name + " ";
  // The maps are sorted by path, so the order in which the folders were walked does not matter,
  // and a missing or extra file shows by name.
  EXPECT_EQ(scriptNames, names);
  for (const auto& [name, bytes] : menuFiles) {
    auto found = scriptFiles.find(name);
    if (found != scriptFiles.end()) {
      // Comparing inside EXPECT_TRUE keeps a failure from printing whole files, images included.
      EXPECT_TRUE(found->second == bytes) << name << " differs";
    }
  }

  // The skip stands after the byte comparison, which therefore runs on machines without Chromium
  // too.
  if (!HeadlessBrowser::available()) GTEST_SKIP() << "Debian's chromium is not installed (scripts/setup.sh)";
  HeadlessBrowser b(640, 480);
  ASSERT_TRUE(b.ok()) << b.startError();
  ASSERT_TRUE(b.open("file://" + byScript + "/index.html", 60000));
  // The typeof test lets the expression be polled before the page's script has defined the name,
  // where a bare reference would throw.
  ASSERT_TRUE(b.waitFor("typeof M!='undefined'&&M.loaded&&M.framesDrawn>0", 60000));
  EXPECT_EQ(b.eval("String(a.ne)+','+String(b.ne)+','+String(c.ne)+','+String(d.ne)"), "3,1,1,1");
  const std::vector<unsigned char> png = b.screenshot();
  // The picture is kept in the build folder to be looked at; no assertion depends on it.
  const std::string pictures = std::string(TOPO_BINARY_DIR) + "/tests/cli/pictures";
  fs::create_directories(pictures);
  std::ofstream(pictures + "/script_webgl_page.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  std::string errors;
  // Errors are collected last, so those raised while loading and drawing count as well.
  for (const std::string& e : b.errors()) errors += e + "\n";
  EXPECT_EQ(errors, "");
}

TEST(ExportWebGLCommand, FailsWithOneLineForAFolderItCannotMakeOrADamagedFile) {
  const std::string work = makeTempFolder("cli_webgl_fail");
  const std::string file = writeRoutersDiagram(work + "/routers.t2d");
  const std::string damaged = work + "/damaged.t2d";
  {
    const std::string bytes = wholeFile(file);
    // Dropping the last 40 bytes damages the end only. The diagram must be longer than that: for a
    // shorter one the subtraction wraps round and substr copies it whole.
    std::ofstream(damaged, std::ios::binary) << bytes.substr(0, bytes.size() - 40);
  }
  // A path below a plain file cannot become a folder, whatever rights the test runs with.
  std::ofstream(work + "/plain") << "a file, not a folder";
  struct Case { std::vector<std::string> args; int status; const char* says; };
  // Status 1 stands for a command that was understood but failed, 2 for an incomplete command
  // line. notes.txt is never written, as its case expects a complaint about the kind of file.
  const Case cases[] = {
      {{"--export-webgl", "/proc/x.webgl", file}, 1, "/proc/x.webgl: the WebGL export failed"},
      {{"--export-webgl", work + "/plain/x.webgl", file}, 1, "the WebGL export failed"},
      {{"--export-webgl", work + "/d.webgl", damaged}, 1, "damaged.t2d: "},
      {{"--export-webgl", work + "/n.webgl", work + "/notes.txt"}, 1, "only diagrams (.t2d) and XML diagrams (.xml)"},
      {{"--export-webgl", work + "/m.webgl"}, 2, "--export-webgl needs the diagram file"},
  };
  for (const Case& c : cases) {
    const CliRun r = runProgram(c.args, work);
    // EXPECT lets the remaining cases run after a failure, and the expected text tells which case
    // it was.
    EXPECT_EQ(r.status, c.status) << c.says << ": " << r.out << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
  }
  EXPECT_FALSE(fs::exists(work + "/d.webgl")) << "a damaged diagram starts no export";
}

}  // namespace
