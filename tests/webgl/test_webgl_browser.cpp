// The exported page in a real browser: Debian's Chromium, headless, WebGL through SwiftShader.
// The page must load without a script error, draw the floor and the elements where they stand,
// answer clicks with the information box, keep the camera within its limits, and show hostile
// names as text. The pictures stay in the build tree (tests/webgl/pictures/).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "headless_browser.h"
#include "webgl/webgl_page.h"
#include "webgl_fixture.h"

using namespace topo;
using namespace topo::testing;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 640, kHeight = 480;

std::string pictureFolder() {
  const std::string folder = std::string(TOPO_BINARY_DIR) + "/tests/webgl/pictures";
  fs::create_directories(folder);
  return folder;
}

std::string tempFolder(const char* tag) { return scratchFolder(tag); }

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// A PNG read back through the engine's loader.
class Picture {
 public:
  explicit Picture(const std::vector<unsigned char>& png) {
    irr::SIrrlichtCreationParameters p;
    p.DriverType = irr::video::EDT_NULL;
    p.LoggingLevel = irr::ELL_NONE;
    device_ = irr::createDeviceEx(p);
    irr::io::IReadFile* file = device_->getFileSystem()->createMemoryReadFile(
        const_cast<unsigned char*>(png.data()), static_cast<irr::s32>(png.size()), "shot.png", false);
    image_ = device_->getVideoDriver()->createImageFromFile(file);
    file->drop();
  }
  ~Picture() {
    if (image_) image_->drop();
    device_->drop();
  }
  bool ok() const { return image_ != nullptr; }
  irr::video::SColor at(int x, int y) const { return image_->getPixel(static_cast<irr::u32>(x), static_cast<irr::u32>(y)); }
  int distinctColours() const {
    std::vector<uint32_t> seen;
    const auto size = image_->getDimension();
    for (irr::u32 y = 0; y < size.Height; y += 4)
      for (irr::u32 x = 0; x < size.Width; x += 4) {
        uint32_t c = image_->getPixel(x, y).color & 0xF0F0F0;
        if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
      }
    return static_cast<int>(seen.size());
  }

 private:
  irr::IrrlichtDevice* device_;
  irr::video::IImage* image_ = nullptr;
};

struct Point {
  int x = -1, y = -1;
};

// Where a world point lands on the page, through the viewer's own camera matrices.
Point project(HeadlessBrowser& b, const V& p) {
  const std::string s = b.eval(
      "(function(x,y,z){setCamPosition();var m=mvMatrix,P=pMatrix,q=[0,0,0,0],o=[0,0,0,0];"
      "for(var r=0;r<4;r++)q[r]=m[r]*x+m[4+r]*y+m[8+r]*z+m[12+r];"
      "for(var r=0;r<4;r++)o[r]=P[r]*q[0]+P[4+r]*q[1]+P[8+r]*q[2]+P[12+r]*q[3];"
      "return Math.round((o[0]/o[3]+1)/2*gl.viewportWidth)+','+Math.round((1-o[1]/o[3])/2*gl.viewportHeight);})(" +
      std::to_string(p.X) + "," + std::to_string(p.Y) + "," + std::to_string(p.Z) + ")");
  Point out;
  std::sscanf(s.c_str(), "%d,%d", &out.x, &out.y);
  return out;
}

V centreOf(const Element& e) {
  return e.position + V((e.boxMin.X + e.boxMax.X) / 2 * e.scale.X, (e.boxMin.Y + e.boxMax.Y) / 2 * e.scale.Y,
                        (e.boxMin.Z + e.boxMax.Z) / 2 * e.scale.Z);
}

class WebGLPage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HeadlessBrowser::available()) GTEST_SKIP() << "Debian's chromium is not installed (scripts/setup.sh)";
    ASSERT_TRUE(f.loaded);
  }

  // Exports the fixture's diagram and opens it; true once the first frame is drawn.
  bool exportAndOpen(HeadlessBrowser& b) {
    folder = tempFolder("page");
    std::string reason;
    if (!exportWebGL(folder, f.source(), &reason)) {
      ADD_FAILURE() << reason;
      return false;
    }
    if (!b.ok()) {
      ADD_FAILURE() << b.startError();
      return false;
    }
    if (!b.open("file://" + folder + "/index.html", 60000)) {
      ADD_FAILURE() << "the page did not load";
      return false;
    }
    return b.waitFor("typeof M!='undefined'&&M.loaded&&M.framesDrawn>0", 60000);
  }

  std::string infoText(HeadlessBrowser& b) {
    return b.eval("(function(){var d=document.getElementById('infodiv');return d.style.display=='none'?'<hidden>':"
                  "d.textContent;})()");
  }

  void clickButton(HeadlessBrowser& b) {
    Point p;
    std::sscanf(b.eval("(function(){var r=document.querySelector('#infomodediv button').getBoundingClientRect();"
                       "return Math.round(r.left+r.width/2)+','+Math.round(r.top+r.height/2);})()")
                    .c_str(),
                "%d,%d", &p.x, &p.y);
    b.click(p.x, p.y);
  }

  WebGLFixture f;
  std::string folder;
};

TEST_F(WebGLPage, TheMatrixLibraryGivesTheHandComputedMatrices) {
  HeadlessBrowser b(kWidth, kHeight);
  ASSERT_TRUE(b.ok()) << b.startError();
  ASSERT_TRUE(b.open("about:blank"));
  b.eval(webgl::matrixLibrary() + ";''");
  b.eval("var R=function(m){return m===null?'null':Array.prototype.map.call(m,function(x){"
         "return Math.round(x*1e5)/1e5;}).join(',');};''");
  const std::string H = "Math.PI/2";
  struct Case {
    std::string expression, expected;
  } cases[] = {
      {"R(mat4.identity(mat4.create()))", "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1"},
      {"R(mat4.create([1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16]))", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"},
      {"R(mat4.translate(mat4.identity(mat4.create()),[1,2,3]))", "1,0,0,0,0,1,0,0,0,0,1,0,1,2,3,1"},
      {"R(mat4.rotateX(mat4.identity(mat4.create())," + H + "))", "1,0,0,0,0,0,1,0,0,-1,0,0,0,0,0,1"},
      {"R(mat4.rotateY(mat4.identity(mat4.create())," + H + "))", "0,0,-1,0,0,1,0,0,1,0,0,0,0,0,0,1"},
      {"R(mat4.rotateZ(mat4.identity(mat4.create())," + H + "))", "0,1,0,0,-1,0,0,0,0,0,1,0,0,0,0,1"},
      // Every operation multiplies on the right: translate, then turn, then scale.
      {"R(mat4.scale(mat4.rotateZ(mat4.translate(mat4.identity(mat4.create()),[1,0,0])," + H + "),[2,3,4]))",
       "0,2,0,0,-3,0,0,0,0,0,4,0,1,0,0,1"},
      {"(function(){var m=mat4.identity(mat4.create()),d=mat4.create();mat4.translate(m,[5,6,7],d);return R(m)+'|'+R(d);})()",
       "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1|1,0,0,0,0,1,0,0,0,0,1,0,5,6,7,1"},
      {"R(mat4.perspective(90,2,1,100))", "0.5,0,0,0,0,1,0,0,0,0,-1.0202,-1,0,0,-2.0202,0"},
      {"R(mat4.toInverseMat3(mat4.scale(mat4.identity(mat4.create()),[2,4,8])))", "0.5,0,0,0,0.25,0,0,0,0.125"},
      {"R(mat4.toInverseMat3(mat4.rotateZ(mat4.identity(mat4.create())," + H + ")))", "0,-1,0,1,0,0,0,0,1"},
      {"R(mat4.toInverseMat3(mat4.scale(mat4.identity(mat4.create()),[1,0,1])))", "null"},
      {"R(mat3.transpose(mat3.create([1,2,3,4,5,6,7,8,9])))", "1,4,7,2,5,8,3,6,9"},
      {"(function(){var m=mat3.create([1,2,3,4,5,6,7,8,9]),d=mat3.create();mat3.transpose(m,d);return R(m)+'|'+R(d);})()",
       "1,2,3,4,5,6,7,8,9|1,4,7,2,5,8,3,6,9"},
      {"R(vec3.normalize(vec3.create([3,0,4])))", "0.6,0,0.8"},
      {"R(vec3.normalize(vec3.create([0,0,0])))", "0,0,0"},
      {"R(vec3.scale(vec3.create([1,2,3]),-2))", "-2,-4,-6"},
      {"(function(){var v=[1,2,3],c=vec3.create(v);v[0]=9;return R(c)+'|'+(c instanceof Float32Array);})()",
       "1,2,3|true"},
  };
  for (const Case& c : cases) EXPECT_EQ(b.eval(c.expression), c.expected) << c.expression;
  EXPECT_EQ(joined(b.errors()), "");
}

TEST_F(WebGLPage, DrawsTheDiagramAndAnswersClicksWheelAndDrag) {
  f.buildNetwork();
  f.elevation(6, 8);
  f.textBox(-6, 8);
  HeadlessBrowser b(kWidth, kHeight);
  ASSERT_TRUE(exportAndOpen(b)) << joined(b.errors());
  EXPECT_EQ(b.eval("String(document.getElementById('msgcanvas'))"), "null");  // the loading panel is gone
  EXPECT_EQ(b.eval("document.title"), "Topolumina Network Diagram");
  EXPECT_EQ(b.eval("document.getElementById('notice').textContent"), "Created with Topolumina.");

  const std::vector<unsigned char> png = b.screenshot();
  ASSERT_FALSE(png.empty());
  {
    std::ofstream out(pictureFolder() + "/diagram.png", std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  Picture picture(png);
  ASSERT_TRUE(picture.ok());
  EXPECT_GT(picture.distinctColours(), 20);

  const Element& r1 = *usedElement(*f.diagram, f.router1);
  const Element& r2 = *usedElement(*f.diagram, f.router2);
  const Point at1 = project(b, centreOf(r1));
  const Point at2 = project(b, centreOf(r2));
  const Point floor = project(b, V(-2, 0, -0.5));  // bare floor near the bottom left
  ASSERT_TRUE(at1.x > 0 && at1.x < kWidth && at1.y > 0 && at1.y < kHeight) << at1.x << "," << at1.y;
  // R1 is red, R2 blue: the object colour multiplies the whole shading.
  const irr::video::SColor c1 = picture.at(at1.x, at1.y), c2 = picture.at(at2.x, at2.y), cf = picture.at(floor.x, floor.y);
  EXPECT_GT(c1.getRed(), 40u);
  EXPECT_LT(c1.getGreen(), 10u);
  EXPECT_LT(c1.getBlue(), 10u);
  EXPECT_GT(c2.getBlue(), 40u);
  EXPECT_LT(c2.getRed(), 10u);
  // The floor is textured and lit, neither the clear colour nor an element's.
  EXPECT_FALSE(cf.getRed() == 178 && cf.getGreen() == 204 && cf.getBlue() == 255);
  EXPECT_GT(cf.getGreen(), 10u);
  EXPECT_GT(cf.getRed(), 10u);

  // The first pick of a device shows its IP view.
  b.click(at1.x, at1.y);
  EXPECT_EQ(b.eval("document.querySelector('#infodiv h1').textContent"), "R1");
  EXPECT_EQ(infoText(b), "R1IPv4IPv6MGT IP:192.0.2.1Lo IP:192.0.2.100eth010.0.0.1/24 2001:DB8:0:0:0:0:0:1/64 Data");
  // "Data" switches to the data view, which stays for the next picks.
  clickButton(b);
  EXPECT_EQ(infoText(b), "R1LocationRoom 4Ports24Gateway10.0.0.254/24IP Info");
  b.click(at2.x, at2.y);
  EXPECT_EQ(b.eval("document.querySelector('#infodiv h1').textContent"), "R2");
  EXPECT_NE(infoText(b).find("IP Info"), std::string::npos);

  // The connector between R1 and the network, picked in the middle of its segment.
  const Element& lan = *usedElement(*f.diagram, f.network);
  const Point mid = project(b, (r1.position + lan.position) / 2.0f);
  b.click(mid.x, mid.y);
  EXPECT_EQ(b.eval("String(M.selectedType)"), "2");
  EXPECT_EQ(b.eval("document.querySelector('#infodiv h1').textContent"), "Connector");
  clickButton(b);
  EXPECT_EQ(infoText(b), "eth0IPv4:10.0.0.1/24 IPv6:2001:DB8:0:0:0:0:0:1/64 Data");

  // Empty floor hides the box and clears the selection.
  ASSERT_TRUE(floor.x > 0 && floor.x < kWidth && floor.y > 0 && floor.y < kHeight) << floor.x << "," << floor.y;
  b.click(floor.x, floor.y);
  EXPECT_EQ(infoText(b), "<hidden>");
  EXPECT_EQ(b.eval("String(M.selectedType)"), "-1");

  // The wheel lowers the camera to 0.1 and no further; a right drag stops the x angle at -89.
  const int frames = std::stoi(b.eval("String(M.framesDrawn)"));
  // The browser gives 120 per notch: 8 / (0.0025 x 120) = 27 notches reach the ground.
  for (int i = 0; i < 40; ++i) b.wheel(kWidth / 2, kHeight / 2, 100);
  EXPECT_EQ(b.eval("String(cpy)"), "0.1");
  b.drag(300, 100, 300, 460, "right");
  EXPECT_EQ(b.eval("String(crx)"), "-89");
  for (int i = 0; i < 3; ++i) b.drag(300, 460, 300, 100, "right", 8);
  EXPECT_EQ(b.eval("String(crx)"), "89");
  // A left drag moves the camera across the floor, never up or down.
  const std::string before = b.eval("cpx+','+cpz");
  b.drag(300, 300, 340, 300, "left");
  EXPECT_NE(b.eval("cpx+','+cpz"), before);
  EXPECT_EQ(b.eval("String(cpy)"), "0.1");
  EXPECT_TRUE(b.waitFor("M.framesDrawn>" + std::to_string(frames), 10000));
  EXPECT_EQ(joined(b.errors()), "");
}

TEST_F(WebGLPage, HostileNamesAndValuesEndUpAsTextNeverAsMarkup) {
  const std::string name = "x\"y'z\\w<b>&amp;</script>";
  const int32_t s = f.element(V(0, 0, 0), Rgb{255, 0, 0}, name.c_str());
  DataDefinitionList& data = usedElement(*f.diagram, s)->dataValues;
  data.fields.clear();
  addTextField(data, "<img src=x onerror=alert(1)>", "\"</script><script>alert(2)</script>\nline & \\u003c", true,
               "2");
  setElementL3Kind(*f.diagram, s, L3KindDevice);
  L3Device& device = *usedElement(*f.diagram, s)->l3Device;
  addInterface(device, "if'<svg onload=alert(3)>\"\\", 1);

  HeadlessBrowser b(kWidth, kHeight);
  ASSERT_TRUE(exportAndOpen(b)) << joined(b.errors());
  const Point at = project(b, centreOf(*usedElement(*f.diagram, s)));
  b.click(at.x, at.y);
  ASSERT_EQ(b.eval("String(M.selectedType)"), "1");
  // IP view: the name and the interface name as plain text.
  EXPECT_EQ(b.eval("document.querySelector('#infodiv h1').textContent"), "x\"y'z\\w b &amp; /script ");
  EXPECT_EQ(b.eval("document.querySelectorAll('#infodiv tr')[3].firstChild.textContent"), "if' svg onload=alert(3) \"\\");
  clickButton(b);
  EXPECT_EQ(b.eval("document.querySelector('#infodiv th').textContent"), "<img src=x onerror=alert(1)>");
  EXPECT_EQ(b.eval("document.querySelector('#infodiv td').textContent"),
            "\"</script><script>alert(2)</script>line & \\u003c");
  // The only element inside the value is the line break.
  EXPECT_EQ(b.eval("Array.prototype.map.call(document.querySelectorAll('#infodiv td *'),function(e){return e.tagName;}).join()"),
            "BR");
  EXPECT_EQ(b.eval("String(document.querySelectorAll('#infodiv img, #infodiv svg, #infodiv script').length)"), "0");
  EXPECT_EQ(b.eval("String(document.scripts.length)"), "3");
  EXPECT_EQ(joined(b.errors()), "");  // no alert opened, no script error
}

TEST_F(WebGLPage, TouchesMoveTurnAndLiftByTheFirstFingerOnly) {
  f.buildNetwork();
  HeadlessBrowser b(kWidth, kHeight);
  ASSERT_TRUE(exportAndOpen(b)) << joined(b.errors());
  b.call("Emulation.setTouchEmulationEnabled", "{\"enabled\":true,\"maxTouchPoints\":5}");
  auto touch = [&](const char* type, const std::string& points) {
    b.call("Input.dispatchTouchEvent", std::string("{\"type\":\"") + type + "\",\"touchPoints\":[" + points + "]}");
  };
  auto point = [](int id, int x, int y) {
    return "{\"id\":" + std::to_string(id) + ",\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + "}";
  };
  // Two fingers down: moving the second alone leaves the view; moving the first turns it.
  touch("touchStart", point(1, 100, 300) + "," + point(2, 200, 300));
  EXPECT_EQ(b.eval("String(M.touchmode)"), "1");
  touch("touchMove", point(1, 100, 300) + "," + point(2, 260, 300));
  EXPECT_EQ(b.eval("cry+','+crx"), "0,-30");
  touch("touchMove", point(1, 140, 300) + "," + point(2, 260, 300));
  EXPECT_EQ(b.eval("cry+','+crx"), "-10,-30");
  touch("touchEnd", "");
  EXPECT_EQ(b.eval("String(M.touchmode)"), "-1");
  // Three fingers lift or lower the camera, never below 0.1.
  touch("touchStart", point(1, 100, 300) + "," + point(2, 200, 300) + "," + point(3, 300, 300));
  EXPECT_EQ(b.eval("String(M.touchmode)"), "2");
  touch("touchMove", point(1, 100, 280) + "," + point(2, 200, 300) + "," + point(3, 300, 300));
  EXPECT_EQ(b.eval("String(cpy)"), "9");
  touch("touchMove", point(1, 100, 480) + "," + point(2, 200, 300) + "," + point(3, 300, 300));
  EXPECT_EQ(b.eval("String(cpy)"), "0.1");
  touch("touchEnd", "");
  EXPECT_EQ(joined(b.errors()), "");
}

TEST_F(WebGLPage, WithoutWebGLTheInstructionsBoxSaysSo) {
  HeadlessBrowser b(kWidth, kHeight);
  ASSERT_TRUE(b.ok()) << b.startError();
  // A browser whose canvases give no WebGL context.
  b.call("Page.addScriptToEvaluateOnNewDocument",
         "{\"source\":\"HTMLCanvasElement.prototype.getContext=function(){return null;};\"}");
  folder = tempFolder("nogl");
  ASSERT_TRUE(exportWebGL(folder, f.source()));
  ASSERT_TRUE(b.open("file://" + folder + "/index.html", 60000));
  ASSERT_TRUE(b.waitFor("document.getElementById('error')!==null", 20000));
  EXPECT_EQ(b.eval("document.getElementById('error').textContent"), "Error");
  EXPECT_EQ(b.eval("document.getElementById('instructions').textContent"),
            "ErrorThis browser does not have webGL enabled. Please check the documentation of the web browser to "
            "enable it.");
  EXPECT_EQ(b.eval("String(M.loaded)"), "false");
  EXPECT_EQ(joined(b.errors()), "dialog: Could not initialise WebGL.\n");
}

}  // namespace
