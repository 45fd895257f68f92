// "Export WebGL..." in the real program under the test's X server, used as a person would: a
// diagram of two routers with data fields and layer-3 addresses, a network and a connector with
// an interface is opened, the command is chosen from the "File" menu, the folder typed into the
// file chooser; the message says the document was made, and the folder opens in headless
// Chromium, where a click on a router shows its addresses. A folder that cannot be written
// gives the error and leaves the diagram's records as they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "files/diagram_file.h"
#include "headless_browser.h"
#include "program_driver.h"
#include "routers_diagram.h"
#include "webgl_fixture.h"

using namespace drive;
using namespace topo;
using namespace topo::testing;
namespace fs = std::filesystem;

namespace {

constexpr int kFileMenuX = 40, kMenuBarY = 10, kMenuItemX = 100;
constexpr int kExportWebGLItem = 7;
int menuItemY(int item) { return 20 + 22 * item + 11; }
// The chooser's window sits at (162, 100) with a 15-pixel title bar; its accept button.
constexpr int kChooserAcceptX = 162 + 635, kChooserAcceptY = 100 + 15 + 359;
// The message window's "OK" button.
constexpr int kMessageOkX = 200 + 300, kMessageOkY = 140 + 15 + 75;
std::string messageOf(ProgramDriver& p) { return p.ask("message", "@message"); }

std::string pictureFolder() {
  const std::string folder = std::string(TOPO_BINARY_DIR) + "/tests/webgl/pictures";
  fs::create_directories(folder);
  return folder;
}

class WebGLProgram : public ::testing::Test {
 protected:
  // The diagram file the program opens, with an elevation and a text box: the program builds
  // their shapes when it opens the file.
  std::string writeDiagram(const std::string& folder) {
    return topo::testing::writeRoutersDiagram(folder + "/routers.t2d");
  }

  void exportTo(ProgramDriver& p, const std::string& folder) {
    clickAt(p, kFileMenuX, kMenuBarY);
    nextFrame(p);
    clickAt(p, kMenuItemX, menuItemY(kExportWebGLItem));
    ASSERT_TRUE(p.waitState("modal", 16)) << "the chooser did not open";
    const std::string chooser = p.ask("chooser", "@chooser");
    ASSERT_NE(chooser.find("shown=1"), std::string::npos) << chooser;
    ASSERT_NE(chooser.find("kind=save"), std::string::npos) << chooser;
    typeText(p, folder);
    nextFrame(p);
    clickAt(p, kChooserAcceptX, kChooserAcceptY);
    ASSERT_TRUE(p.waitState("modal", 8, 60000)) << p.ask("chooser", "@chooser");
  }

  void dismissMessage(ProgramDriver& p) {
    clickAt(p, kMessageOkX, kMessageOkY);
    if (!p.waitState("modal", 0, 5000)) {
      const std::string m = messageOf(p);
      ADD_FAILURE() << "the message stayed: " << m;
    }
  }
};

TEST_F(WebGLProgram, ExportWebGLWritesAFolderThatABrowserShowsAndAnswers) {
  const std::string work = makeTempFolder("webgl_program");
  const std::string file = writeDiagram(work);
  ProgramDriver p(makeTempFolder("home"), {file});
  ASSERT_TRUE(p.waitState("mode", 1)) << p.otherOutput();
  ASSERT_EQ(std::system("xdotool search --name '^Topolumina$' windowsize 880 560"), 0);
  ASSERT_TRUE(p.waitState("width", 880));
  const std::string recordsBefore = records(p);

  // A folder that cannot be made, even as root: the chooser takes the name, the export fails.
  exportTo(p, "/proc/diagram.webgl");
  if (HasFatalFailure()) return;
  std::string message = messageOf(p);
  EXPECT_NE(message.find("title=\"Error\""), std::string::npos) << message;
  EXPECT_NE(message.find("There was an error exporting to WebGL."), std::string::npos) << message;
  dismissMessage(p);
  EXPECT_EQ(records(p), recordsBefore);

  const std::string folder = work + "/routers.webgl";
  exportTo(p, folder);
  if (HasFatalFailure()) return;
  message = messageOf(p);
  EXPECT_NE(message.find("title=\"Info\""), std::string::npos) << message;
  EXPECT_NE(message.find("WebGL document created."), std::string::npos) << message;
  EXPECT_NE(p.ask("shot " + pictureFolder() + "/program_export_message.png", "@shot").find("ok"), std::string::npos);
  dismissMessage(p);
  EXPECT_EQ(records(p), recordsBefore);
  ASSERT_TRUE(fs::exists(folder + "/index.html"));
  ASSERT_TRUE(fs::exists(folder + "/img/fontwebgl.png"));
  const std::string script = readWholeFile(folder + "/webgl.js");
  EXPECT_NE(script.find("a[0].ip4[0] = '192.0.2.1';"), std::string::npos);
  EXPECT_NE(script.find("b[0].ifn='eth0';"), std::string::npos);
  EXPECT_NE(script.find("c.ne=1;\n"), std::string::npos) << "the elevation";
  EXPECT_NE(script.find("d.ne=1;\n"), std::string::npos) << "the text box";
  EXPECT_TRUE(fs::exists(folder + "/img/tt_000.png"));
  p.send("close");

  if (!HeadlessBrowser::available()) GTEST_SKIP() << "Debian's chromium is not installed (scripts/setup.sh)";
  HeadlessBrowser b(640, 480);
  ASSERT_TRUE(b.ok()) << b.startError();
  ASSERT_TRUE(b.open("file://" + folder + "/index.html", 60000));
  ASSERT_TRUE(b.waitFor("typeof M!='undefined'&&M.loaded&&M.framesDrawn>0", 60000));
  // R1 stands at the origin: where the viewer's camera puts it.
  const std::string at = b.eval(
      "(function(){setCamPosition();var m=mvMatrix,P=pMatrix,q=[0,0,0,0],o=[0,0,0,0],x=a[0].px,y=a[0].py+0.2,z=a[0].pz;"
      "for(var r=0;r<4;r++)q[r]=m[r]*x+m[4+r]*y+m[8+r]*z+m[12+r];"
      "for(var r=0;r<4;r++)o[r]=P[r]*q[0]+P[4+r]*q[1]+P[8+r]*q[2]+P[12+r]*q[3];"
      "return Math.round((o[0]/o[3]+1)/2*gl.viewportWidth)+','+Math.round((1-o[1]/o[3])/2*gl.viewportHeight);})()");
  int x = 0, y = 0;
  ASSERT_EQ(std::sscanf(at.c_str(), "%d,%d", &x, &y), 2) << at;
  std::vector<unsigned char> png = b.screenshot();
  std::ofstream(pictureFolder() + "/program_export_view.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  b.click(x, y);
  EXPECT_EQ(b.eval("document.querySelector('#infodiv h1').textContent"), "R1");
  EXPECT_NE(b.eval("document.getElementById('infodiv').textContent").find("MGT IP:192.0.2.1Lo IP:192.0.2.100eth0"),
            std::string::npos);
  png = b.screenshot();
  std::ofstream out(pictureFolder() + "/program_export_page.png", std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  std::string errors;
  for (const std::string& e : b.errors()) errors += e + "\n";
  EXPECT_EQ(errors, "");
}

}  // namespace
