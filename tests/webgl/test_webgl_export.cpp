// The export folder: every file the page loads, the fixed texts, the textures, an existing folder
// replaced, a folder that cannot be written; and the command's messages.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "editing/app_state.h"
#include "editing/editor_host.h"
#include "meshes/image_record.h"
#include "webgl/webgl_command.h"
#include "webgl/webgl_page.h"
#include "webgl/webgl_script.h"
#include "webgl_fixture.h"

using namespace topo;
using namespace topo::testing;
namespace fs = std::filesystem;

namespace {

// An empty result means the folder could not be made; callers put their own file names behind what
// comes back.
std::string tempFolder(const char* tag) { return scratchFolder(tag); }

// rfind with position 0 can match nowhere but at the start, so this tests for the eight signature
// bytes. A missing file reads as an empty string and counts as no PNG.
bool isPng(const std::string& path) { return readWholeFile(path).rfind("\x89PNG\r\n\x1a\n", 0) == 0; }

TEST(WebGLExport, WritesThePageItsScriptsAndEveryTextureTheViewerLoads) {
  WebGLFixture f;
  ASSERT_TRUE(f.loaded);
  f.buildNetwork();
  Elevation& plain = f.elevation(3, 3);
  // Second in the diagram's list, so the script knows it as c[1] and its picture is et_001.png.
  Elevation& pictured = f.elevation(-3, -3);
  pictured.textureType = kElevationTextureCustomTiles;
  pictured.hasCustomTexture = true;
  pictured.customImage.width = 2;
  pictured.customImage.height = 2;
  pictured.customImage.format = irr::video::ECF_A8R8G8B8;
  // 2 x 2 pixels of four bytes each make the 16 bytes.
  pictured.customImage.pixels.assign(16, 0xFF);
  (void)plain;
  f.textBox(0, -4);
  // A record whose node is missing is left out and takes no index.
  f.diagram->elevations.push_back(std::make_shared<Elevation>());

  // The last folder does not exist yet: the export has to make it inside the scratch folder, which
  // does.
  const std::string folder = tempFolder("all") + "/diagram.webgl";
  std::string reason;
  ASSERT_TRUE(exportWebGL(folder, f.source(), &reason)) << reason;

  EXPECT_EQ(readWholeFile(folder + "/index.html"), webgl::pageHtml());
  EXPECT_EQ(readWholeFile(folder + "/glMatrix-0.9.5.min.js"), webgl::matrixLibrary());
  const std::string script = readWholeFile(folder + "/webgl.js");
  // Built with empty shape lists, so it agrees with the exported script just up to "var c", where
  // the elevations begin. The next check therefore compares no further than that; the elevations
  // and text boxes are looked for piece by piece.
  const std::string data = webgl::diagramData(*f.diagram, f.library.get(), {}, {});
  EXPECT_EQ(script.rfind(data.substr(0, data.find("var c")), 0), 0u);
  EXPECT_EQ(script.substr(script.size() - webgl::inputScript().size()), webgl::inputScript());
  EXPECT_NE(script.find("c[0].tc = false;"), std::string::npos);
  EXPECT_NE(script.find("c[1].tc = true;"), std::string::npos);
  // Two, though the diagram holds three elevation records: the one without a node is not counted.
  EXPECT_NE(script.find("c.ne=2;\n"), std::string::npos);
  EXPECT_NE(script.find("d.ne=1;\n"), std::string::npos);
  const std::string meshes = readWholeFile(folder + "/meshgroups.js");
  // The mesh data has to come first and the viewer's code directly after it, with nothing between
  // or behind them.
  EXPECT_EQ(meshes, webgl::meshGroupsData(f.library.get()) + webgl::viewerCode());

  std::vector<std::string> pictures = {"fontwebgl.png", "floor_000.png", "floor_001.png", "floor_002.png",
                                       "floor_003.png", "floor_004.png", "elevb.png",     "et_001.png",
                                       "tt_000.png"};
  // Numbers are padded to three digits, 7 to gimg_007.png and 12 to gimg_012.png. This padding
  // holds for groups of up to 100 textures.
  for (size_t t = 0; t < f.library->globalGroup()->textures.size(); ++t)
    pictures.push_back("gimg_" + std::string(t < 10 ? "00" : "0") + std::to_string(t) + ".png");
  for (size_t t = 0; t < f.library->group(0)->textures.size(); ++t)
    pictures.push_back("img_000_" + std::string(t < 10 ? "00" : "0") + std::to_string(t) + ".png");
  for (const std::string& p : pictures) EXPECT_TRUE(isPng(folder + "/img/" + p)) << p;
  // The plain elevation has no picture of its own, and the record without a node gets no file
  // either.
  EXPECT_FALSE(fs::exists(folder + "/img/et_000.png"));
  EXPECT_FALSE(fs::exists(folder + "/img/et_002.png"));
  EXPECT_EQ(readWholeFile(folder + "/img/fontwebgl.png"), readWholeFile(std::string(TOPO_DATA_DIR) + "/fonts/fontwebgl.png"));
  // The last floor picture is a byte-for-byte copy of floor0.png, so the numbers in the exported
  // names do not follow the source names.
  EXPECT_EQ(readWholeFile(folder + "/img/floor_004.png"), readWholeFile(std::string(TOPO_DATA_DIR) + "/bitmaps/floor0.png"));
}

TEST(WebGLExport, TheViewersGlyphTableIsTheFontPicturesLayout) {
  const std::string table = readWholeFile(std::string(TOPO_DATA_DIR) + "/fonts/fontwebgl.json");
  // A missing file would read as empty text; stopping here keeps the later checks from reporting
  // that as a wrong table.
  ASSERT_FALSE(table.empty());
  // The viewer carries the table on one line, while the shipped file may be broken into several.
  std::string flat = std::regex_replace(table, std::regex("[\r\n]"), "");
  EXPECT_EQ(webgl::viewerCode().rfind("var f = " + flat + ";\n", 0), 0u);
  // The two boxes the page's table is known by, and 224 boxes in all.
  EXPECT_EQ(flat.rfind("[[1,0,9,35],", 0), 0u);
  std::smatch m;
  std::string rest = flat;
  int count = 0;
  std::string box65;
  while (std::regex_search(rest, m, std::regex("\\[(\\d+),(\\d+),(\\d+),(\\d+)\\]"))) {
    // Boxes start at character code 32, so code 65, the letter A, is box 33 counted from zero. The
    // text is copied out now because the match points into rest, which is replaced below.
    if (count == 65 - 32) box65 = m[0];
    ++count;
    rest = m.suffix();
  }
  EXPECT_EQ(count, 224);
  EXPECT_EQ(box65, "[324,36,351,71]");
  // A 512 x 512 picture.
  const std::string png = readWholeFile(std::string(TOPO_DATA_DIR) + "/fonts/fontwebgl.png");
  // A PNG has 8 signature bytes, then 4 of chunk length and 4 of chunk type. Width follows at byte
  // 16 and height at byte 20, so 24 bytes are read.
  ASSERT_GT(png.size(), 24u);
  // Each byte goes through unsigned char first, since a negative char would smear its sign over
  // the higher bits. The bytes 00 00 02 00 give 2 << 8, which is 512.
  auto be32 = [&](size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 512);
  EXPECT_EQ(be32(20), 512);
}

TEST(WebGLExport, AnExistingFolderIsReplacedUnderTheSameNames) {
  WebGLFixture f;
  ASSERT_TRUE(f.loaded);
  f.buildNetwork();
  const std::string folder = tempFolder("again");
  {
    // The inner scope closes the stream, so the old text is on disk before the export runs.
    std::ofstream old(folder + "/webgl.js");
    old << "stale";
  }
  // The first export names the folder with a trailing slash and the second without: both must
  // reach the same webgl.js.
  ASSERT_TRUE(exportWebGL(folder + "/", f.source()));
  // The rename between the two exports tells their output apart: the old name must be gone, not
  // merely followed by the new one.
  setElementName(*f.diagram, f.router1, "Renamed");
  ASSERT_TRUE(exportWebGL(folder, f.source()));
  const std::string script = readWholeFile(folder + "/webgl.js");
  EXPECT_EQ(script.find("stale"), std::string::npos);
  EXPECT_NE(script.find("\"Renamed\""), std::string::npos);
  EXPECT_EQ(script.find("\"R1\""), std::string::npos);
}

TEST(WebGLExport, AFolderThatCannotBeMadeOrWrittenFailsAndLeavesTheDiagramAsItWas) {
  WebGLFixture f;
  ASSERT_TRUE(f.loaded);
  f.buildNetwork();
  const std::string base = tempFolder("bad");
  { std::ofstream(base + "/plain") << "a file"; }
  // A text picture of the elements and connectors, compared after the failures to show that the
  // export changed none of what it writes.
  const std::string before = webgl::diagramData(*f.diagram, f.library.get(), {}, {});
  struct Case {
    std::string folder;
    std::string why;
  } cases[] = {
      {base + "/plain", "is not a folder"},             // a file stands there
      {base + "/plain/sub", "cannot create"},           // its parent is a file
      {base + "/missing/deeper", "cannot create"},      // only the last folder is made
      {"/proc/topolumina_webgl", "cannot create"},      // not writable, even as root
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_FALSE(exportWebGL(c.folder, f.source(), &reason)) << c.folder;
    EXPECT_NE(reason.find(c.why), std::string::npos) << c.folder << ": " << reason;
  }
  EXPECT_EQ(webgl::diagramData(*f.diagram, f.library.get(), {}, {}), before);
  EXPECT_EQ(readWholeFile(base + "/plain"), "a file");

  // A file that cannot be written inside a folder that can: "img" taken by a file.
  const std::string blocked = tempFolder("img");
  { std::ofstream(blocked + "/img") << "x"; }
  std::string reason;
  // This failure comes midway: the folder itself is usable, and the trouble starts at the picture
  // subfolder.
  EXPECT_FALSE(exportWebGL(blocked, f.source(), &reason));
  EXPECT_NE(reason.find("img is not a folder"), std::string::npos) << reason;
  // What came before it stays.
  EXPECT_TRUE(fs::exists(blocked + "/webgl.js"));
}

// Keeps the last message for the test to read. Both message forms end in the same three fields;
// the two-line form passes on just its first line, and the button text is dropped.
class MessageHost : public EditorHost {
 public:
  std::string title, text;
  bool error = false;
  bool createBasicDiagram(int) override { return true; }
  bool openDiagramFile(const std::string&) override { return false; }
  void showMessageBox(const char* t, const char* x, const char*, bool e) override {
    title = t;
    text = x;
    error = e;
  }
  void showMessageBox2(const char* t, const char* l1, const char*, bool e) override { showMessageBox(t, l1, "", e); }
  void showModalWindow(int) override {}
  void closeModalWindow() override {}
  uint64_t now() const override { return 0; }
};

TEST(WebGLExportCommand, SaysWhetherTheDocumentWasCreated) {
  WebGLFixture f;
  ASSERT_TRUE(f.loaded);
  f.buildNetwork();
  AppState app;
  app.graphics = std::make_unique<GraphicsContext>();
  app.graphics->driver = f.context.driver;
  app.graphics->sceneManager = f.context.sceneManager;
  app.installPath = TOPO_DATA_DIR;
  // From here until it is handed back the fixture has no diagram, so f.source() must not be used
  // in between.
  app.diagram = std::move(f.diagram);
  MessageHost host;

  const std::string good = tempFolder("cmd") + "/net.webgl";
  EXPECT_TRUE(runWebGLExport(app, host, good));
  EXPECT_EQ(host.title, "Info");
  EXPECT_EQ(host.text, "WebGL document created.");
  EXPECT_FALSE(host.error);  // the warning icon
  EXPECT_EQ(app.modalState, MODAL_MESSAGE);
  EXPECT_TRUE(fs::exists(good + "/index.html"));

  // Cleared so that the check after the failing run proves that this run opened a message too.
  app.modalState = MODAL_NONE;
  EXPECT_FALSE(runWebGLExport(app, host, "/proc/topolumina_webgl"));
  EXPECT_EQ(host.title, "Error");
  EXPECT_EQ(host.text, "There was an error exporting to WebGL.");
  EXPECT_TRUE(host.error);
  EXPECT_EQ(app.modalState, MODAL_MESSAGE);
  // The fixture takes its diagram back and frees it in its own order, ahead of the mesh library
  // and the engine.
  f.diagram = std::move(app.diagram);
  app.graphics.reset();
}

}  // namespace
