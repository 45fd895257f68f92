// A live traffic graph in the real program under the test's X server: a diagram whose router
// reaches the test's snmpd (127.0.0.1) and whose connector to a network carries the interface
// "lo". "Predef. Graphs" > "In/Out bps (64 bit)" from the connector's menus puts a framed board
// in the scene; while the test sends growing bursts over the loopback, the samples arrive every
// 10 s and the board's chart shows the output line rising; the graph's own menu removes it.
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
  return writeRouterLanDiagram(folder + "/graphed.t2d", snmpPort);
}

TEST(GraphProgram, APredefinedTrafficGraphRisesOnItsBoardAndIsRemovedFromItsMenu) {
  topo::nettest::Snmpd agent;
  ASSERT_TRUE(agent.ready()) << "snmpd did not start";
  const std::string home = makeTempFolder("graph-program");
  const std::string file = writeDiagram(home, agent.port());
  ASSERT_FALSE(file.empty());

  ProgramDriver p(home, {file});
  ASSERT_TRUE(p.waitState("mode", 1)) << p.otherOutput();
  ASSERT_TRUE(p.waitState("modal", 0));
  ASSERT_EQ(std::system("xdotool search --name '^Topolumina$' windowsize 800 600"), 0);
  ASSERT_TRUE(p.waitState("width", 800));
  nextFrame(p);
  const std::string empty = home + "/graph_none.png";
  ASSERT_NE(p.ask("shot " + empty, "@shot").find("ok"), std::string::npos);

  // Connector menu "L3 Options" > "Predef. Graphs" > "In/Out bps (64 bit)".
  ScreenPoint seg = aim(p, kSegment, where(p, "segment 0 0"));
  ASSERT_TRUE(seg.found);
  const std::string xy = std::to_string(seg.x) + " " + std::to_string(seg.y);
  p.send("mouse move " + xy);
  p.send("mouse rdown " + xy);
  p.send("mouse rup " + xy);
  nextFrame(p);
  ScreenPoint options{true, seg.x + 40, seg.y - 1 + 24 + 16 * 2};
  clickAt(p, options.x, options.y);
  nextFrame(p);
  ScreenPoint graphs{true, options.x - 69 + 100, options.y - 10 + 24 + 16 * 1};
  clickAt(p, graphs.x, graphs.y);
  nextFrame(p);
  clickAt(p, graphs.x - 69 + 100, graphs.y - 10 + 24 + 16 * 1);
  const auto opened = std::chrono::steady_clock::now();
  nextFrame(p);
  EXPECT_EQ(p.state("modal"), 0) << p.ask("message", "@message");
  p.send("mouse move 790 590");
  nextFrame(p);
  const std::string first = home + "/graph_opened.png";
  ASSERT_NE(p.ask("shot " + first, "@shot").find("ok"), std::string::npos);
  // The board shows its white frame and, with no sample yet, red gaps on the zero line.
  EXPECT_GT(countNear(first, 255, 0, 0) - countNear(empty, 255, 0, 0), 50) << first;

  // Growing bursts over the loopback while four samples are taken, 10 s apart.
  for (int i = 1; i <= 4; ++i) {
    std::this_thread::sleep_until(opened + std::chrono::milliseconds(10000 * i - 8000));
    loopbackBurst(400000 * i);
  }
  std::this_thread::sleep_until(opened + std::chrono::milliseconds(41500));
  nextFrame(p);
  const std::string rising = home + "/graph_rising.png";
  ASSERT_NE(p.ask("shot " + rising, "@shot").find("ok"), std::string::npos);
  // The output line (0, 128, 0) is drawn on the board now.
  EXPECT_GT(countNear(rising, 0, 128, 0, 40), countNear(first, 0, 128, 0, 40) + 20) << rising;

  // The graph's menu: "Remove".
  ScreenPoint board{false, 0, 0};
  for (int x = 200; x < 600 && !board.found; x += 10)
    for (int y = 100; y < 500 && !board.found; y += 10)
      if ((static_cast<unsigned long>(pickAt(p, x, y)) >> 24) == 7) board = {true, x, y};
  ASSERT_TRUE(board.found) << "no click picks the board";
  const std::string bxy = std::to_string(board.x) + " " + std::to_string(board.y);
  p.send("mouse move " + bxy);
  p.send("mouse rdown " + bxy);
  p.send("mouse rup " + bxy);
  nextFrame(p);
  clickAt(p, board.x + 40, board.y - 1 + 24);
  nextFrame(p);
  p.send("mouse move 790 590");
  nextFrame(p);
  const std::string removed = home + "/graph_removed.png";
  ASSERT_NE(p.ask("shot " + removed, "@shot").find("ok"), std::string::npos);
  EXPECT_LT(countNear(removed, 255, 0, 0), countNear(empty, 255, 0, 0) + 20) << removed;
  EXPECT_NE((static_cast<unsigned long>(pickAt(p, board.x, board.y)) >> 24), 7u) << "the board is still picked";
  std::printf("pictures: %s %s %s\n", first.c_str(), rising.c_str(), removed.c_str());
}

}  // namespace
