// Routing-protocol areas in the real program under the test's X server: a network of six
// routers opened from its file; each of the four toolbar toggles draws its protocol in each of
// the three styles chosen in Preferences ("Draw RP Areas As:"), and the next press leaves the
// scene exactly as before (same nodes, same identifiers, same picture). The pictures stay in
// the build tree's pictures/routing folder for people to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "routing_program_diagram.h"
#include "tests/app/program_driver.h"
#include "tests/app/session_pictures.h"

using namespace drive;

namespace {

// Toolbar group i is centred at x 24i + 17, y 33; "Show/Hide OSPF" is group 25.
constexpr int kToolbarY = 33;
int toggleX(int protocol) { return 24 * (25 + protocol) + 17; }
const char* const kProtocolNames[4] = {"ospf", "ospfv3", "isis", "bgp"};
const char* const kStyleNames[3] = {"square", "surrounding", "ellipse"};

// "File" > "Preferences", the style's row of "Draw RP Areas As:", "APPLY". The window stands at
// (230, 140) with a 15-pixel title bar; the list's rows are 15 pixels from its top + 25.
void chooseStyle(ProgramDriver& p, int style) {
  clickAt(p, 40, 10);
  nextFrame(p);
  clickAt(p, 60, 20 + 22 * 9 + 11);
  nextFrame(p);
  clickAt(p, 230 + 265 + 30, 140 + 15 + 25 + 15 * style + 7);
  nextFrame(p);
  clickAt(p, 230 + 250, 140 + 15 + 157);
  nextFrame(p);
}

std::string field(const std::string& answer, const std::string& key) {
  const size_t at = answer.find(" " + key + "=");
  if (at == std::string::npos) return "";
  const size_t start = at + key.size() + 2;
  return answer.substr(start, answer.find(' ', start) - start);
}

// Pixels of the scene that differ between two pictures.
long differingPixels(const session::Picture& a, const session::Picture& b) {
  if (!a.valid() || !b.valid() || a.width != b.width || a.height != b.height) return -1;
  long n = 0;
  for (int y = 60; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const uint8_t* p = a.at(x, y);
      const uint8_t* q = b.at(x, y);
      if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24) ++n;
    }
  return n;
}

TEST(RoutingAreasProgram, EveryProtocolInEveryStyleAndToggledAwayWithoutTrace) {
  const std::string home = makeTempFolder("routing-program");
  const std::string pictures = std::string(TOPO_BINARY_DIR) + "/pictures/routing";
  ASSERT_EQ(std::system(("mkdir -p " + pictures).c_str()), 0);
  // The diagram stays beside its pictures, to be opened by hand.
  const std::string file = topo::routingtest::writeProgramDiagram(pictures + "/areas.t2d");
  ASSERT_FALSE(file.empty());

  ProgramDriver p(home, {file});
  ASSERT_TRUE(p.waitState("mode", 1)) << p.otherOutput();
  ASSERT_TRUE(p.waitState("modal", 0));
  ASSERT_EQ(std::system("xdotool search --name '^Topolumina$' windowsize 800 600"), 0);
  ASSERT_TRUE(p.waitState("width", 800));
  p.send("wheel 400 300 " + std::to_string(topo::routingtest::kRaiseWheel));  // the whole network in sight
  p.send("mouse move 790 590");
  nextFrame(p);
  const std::string bare = p.ask("nodes", "@nodes");
  ASSERT_EQ(field(bare, "routing"), "0,0,0,0") << bare;
  const std::string barePicture = pictures + "/none.bmp";
  ASSERT_NE(p.ask("shot " + barePicture + " " + pictures + "/none.png", "@shot").find("ok"), std::string::npos);

  // What each protocol draws in this network, in every style: surfaces and labels, marks,
  // metric labels, links.
  const int expectedNodes[4] = {
      2 * 4 + 1 + 9 + 1,  // OSPF: 0.0.0.1 twice, 0.0.0.0, STUB 0.0.0.2; ASBR; 9 metrics; 1 virtual link
      2 * 1 + 1 + 4,      // OSPFv3: the backbone; ASBR; 4 metrics
      2 * 3 + 9,          // IS-IS: 49.0001, Level 2, 49.0002; 9 interfaces' metrics
      2 * 2 + 1 + 5,      // BGP: two ASes; the reflector; 5 peerings
  };
  for (int style : {2, 0, 1}) {
    if (style != 2) chooseStyle(p, style);
    for (int protocol = 0; protocol < 4; ++protocol) {
      SCOPED_TRACE(std::string(kProtocolNames[protocol]) + " " + kStyleNames[style]);
      clickAt(p, toggleX(protocol), kToolbarY);
      p.send("mouse move 790 590");
      nextFrame(p);
      const std::string shown = p.ask("nodes", "@nodes");
      const std::string routing = field(shown, "routing");
      const std::string number = routing.substr(static_cast<size_t>(2 * protocol), routing.find(',', 2 * protocol) - 2 * protocol);
      EXPECT_EQ(std::atoi(number.c_str()), expectedNodes[protocol]) << shown;
      const std::string base = pictures + "/" + kProtocolNames[protocol] + "_" + kStyleNames[style];
      ASSERT_NE(p.ask("shot " + base + ".bmp " + base + ".png", "@shot").find("ok"), std::string::npos);
      // The areas change a good part of the picture.
      EXPECT_GT(differingPixels(session::readBmp(barePicture), session::readBmp(base + ".bmp")), 2000);

      clickAt(p, toggleX(protocol), kToolbarY);
      p.send("mouse move 790 590");
      nextFrame(p);
      EXPECT_EQ(p.ask("nodes", "@nodes"), bare);
      const std::string after = pictures + "/after.bmp";
      ASSERT_NE(p.ask("shot " + after, "@shot").find("ok"), std::string::npos);
      EXPECT_EQ(differingPixels(session::readBmp(barePicture), session::readBmp(after)), 0);
    }
  }
  // All four at once, in the last style.
  for (int protocol = 0; protocol < 4; ++protocol) clickAt(p, toggleX(protocol), kToolbarY);
  p.send("mouse move 790 590");
  nextFrame(p);
  ASSERT_NE(p.ask("shot " + pictures + "/all_surrounding.png", "@shot").find("ok"), std::string::npos);
  p.send("close");
}

}  // namespace
