// Links coloured by their load in the real program under the test's X server: a diagram whose
// router reaches the test's snmpd (127.0.0.1) and whose connector to a network carries the
// interface "lo". "L3 Options" > "Start Link Load" from the connector's menu turns the link grey
// and shows the legend in the lower right corner; while the test sends bursts over the loopback,
// two samples 10 s apart colour it by its load; "Stop Link Load" gives it back its own colour and
// takes the legend away. The records (and so the file) never change.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "program_driver.h"
#include "router_lan_fixture.h"

using namespace drive;

namespace {

constexpr uint32_t kSegment = 0x02000000u;  // segment 0 of connector 0

std::string writeDiagram(const std::string& folder, uint16_t snmpPort) {
  return writeRouterLanDiagram(folder + "/loaded.t2d", snmpPort);
}

// The average colour of a 7 x 7 box of a picture around a point.
irr::video::SColor around(const std::string& png, int cx, int cy) {
  irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
  irr::video::IImage* image = device->getVideoDriver()->createImageFromFile(png.c_str());
  int r = 0, g = 0, b = 0, n = 0;
  if (image) {
    for (int y = cy - 3; y <= cy + 3; ++y)
      for (int x = cx - 3; x <= cx + 3; ++x) {
        const irr::video::SColor p = image->getPixel(x, y);
        r += p.getRed();
        g += p.getGreen();
        b += p.getBlue();
        ++n;
      }
    image->drop();
  }
  device->drop();
  return n ? irr::video::SColor(255, r / n, g / n, b / n) : irr::video::SColor(0);
}

// Opens the connector's menu at its segment and chooses "L3 Options" > item 6 (Start or Stop
// Link Load).
void linkLoadItem(ProgramDriver& p, const ScreenPoint& seg) {
  const std::string xy = std::to_string(seg.x) + " " + std::to_string(seg.y);
  p.send("mouse move " + xy);
  p.send("mouse rdown " + xy);
  p.send("mouse rup " + xy);
  nextFrame(p);
  ScreenPoint options{true, seg.x + 40, seg.y - 1 + 24 + 16 * 2};
  clickAt(p, options.x, options.y);
  nextFrame(p);
  clickAt(p, options.x - 69 + 100, options.y - 10 + 24 + 16 * 6);
  nextFrame(p);
  p.send("mouse move 790 300");
  nextFrame(p);
}

TEST(LinkLoadProgram, AConnectorTurnsGreyThenTakesItsLoadsColourAndTheLegendShows) {
  topo::nettest::Snmpd agent;
  ASSERT_TRUE(agent.ready()) << "snmpd did not start";
  const std::string home = makeTempFolder("link-load-program");
  const std::string file = writeDiagram(home, agent.port());
  ASSERT_FALSE(file.empty());

  ProgramDriver p(home, {file});
  ASSERT_TRUE(p.waitState("mode", 1)) << p.otherOutput();
  ASSERT_TRUE(p.waitState("modal", 0));
  ASSERT_EQ(std::system("xdotool search --name '^Topolumina$' windowsize 800 600"), 0);
  ASSERT_TRUE(p.waitState("width", 800));
  nextFrame(p);
  const std::string recordsBefore = records(p);
  ScreenPoint seg = aim(p, kSegment, where(p, "segment 0 0"));
  ASSERT_TRUE(seg.found);
  p.send("mouse move 790 300");
  nextFrame(p);
  const std::string plain = home + "/load_plain.png";
  ASSERT_NE(p.ask("shot " + plain, "@shot").find("ok"), std::string::npos);

  linkLoadItem(p, seg);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(p.state("modal"), 0) << p.ask("message", "@message");
  const std::string grey = home + "/load_grey.png";
  ASSERT_NE(p.ask("shot " + grey, "@shot").find("ok"), std::string::npos);
  // The legend: its yellow (255, 216, 0) and green (0, 192, 0) stand in the lower right corner.
  EXPECT_GT(countNear(grey, 255, 216, 0, 30) - countNear(plain, 255, 216, 0, 30), 20) << grey;
  EXPECT_GT(countNear(grey, 0, 192, 0, 30) - countNear(plain, 0, 192, 0, 30), 20) << grey;
  const irr::video::SColor before = around(plain, seg.x, seg.y), unknown = around(grey, seg.x, seg.y);
  // Grey: lighter than the connector's own dark grey, and without a hue.
  EXPECT_GT(unknown.getGreen(), before.getGreen() + 20) << grey;
  EXPECT_LT(std::abs(int(unknown.getRed()) - int(unknown.getBlue())), 20) << grey;

  // Bursts over the loopback while the two samples are taken, 10 s apart.
  for (int i = 0; i < 10; ++i) {
    std::this_thread::sleep_until(started + std::chrono::milliseconds(1000 + 1000 * i));
    loopbackBurst(300000);
  }
  std::this_thread::sleep_until(started + std::chrono::milliseconds(12500));
  p.send("mouse move 790 310");
  nextFrame(p);
  const std::string loaded = home + "/load_coloured.png";
  ASSERT_NE(p.ask("shot " + loaded, "@shot").find("ok"), std::string::npos);
  const irr::video::SColor coloured = around(loaded, seg.x, seg.y);
  // Green through yellow to red: a strong hue, blue low.
  EXPECT_GT(std::max(coloured.getRed(), coloured.getGreen()), coloured.getBlue() + 60u) << loaded;
  // Colouring is no change of the diagram.
  EXPECT_EQ(records(p), recordsBefore);

  linkLoadItem(p, seg);
  const std::string stopped = home + "/load_stopped.png";
  ASSERT_NE(p.ask("shot " + stopped, "@shot").find("ok"), std::string::npos);
  const irr::video::SColor back = around(stopped, seg.x, seg.y);
  EXPECT_LT(std::abs(int(back.getGreen()) - int(before.getGreen())), 12) << stopped;
  EXPECT_LT(countNear(stopped, 255, 216, 0, 30), countNear(plain, 255, 216, 0, 30) + 10) << stopped;
  EXPECT_EQ(records(p), recordsBefore);
  std::printf("pictures: %s %s %s %s\n", plain.c_str(), grey.c_str(), loaded.c_str(), stopped.c_str());
}

}  // namespace
