// The gravity simulation on plain positions: where it leaves devices around a network, what it
// never moves, the lift above the floor, the frames it asks for and its end by time or by a
// closed window. The clock and the random source are the test's, so every run is the same.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "discovery/gravity.h"

namespace topo {
namespace {

GravityBody body(int32_t element, double x, double y, double z, double bottom = 0.0) {
  GravityBody b;
  b.element = element;
  b.x = x;
  b.y = y;
  b.z = z;
  b.bottom = bottom;
  return b;
}

double distance(const GravityBody& a, const GravityBody& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

GravityRandom seeded(uint32_t seed) {
  auto generator = std::make_shared<std::mt19937>(seed);
  return [generator] { return static_cast<int>((*generator)() % 32768u); };
}

// One network (the root) and n devices on it, all where the layout put them: beside it.
GravityState star(int devices) {
  GravityState s;
  s.networks.push_back(body(0, 5.0, 0.11, -3.0));
  s.networkMembers.emplace_back();
  for (int i = 0; i < devices; ++i) {
    s.devices.push_back(body(1 + i, 5.0 + 0.5 * i - 1.0, 0.11, -3.0 + (i % 2 ? 3.0 : -2.5)));
    s.deviceNetworks.push_back({0});
    s.networkMembers[0].push_back(i);
  }
  return s;
}

// Ten simulated seconds in 1,000 iterations, T falling as in a real run.
void simulate(GravityState& s, bool in3D, uint32_t seed = 7, int iterations = 1000) {
  const GravityRandom random = seeded(seed);
  for (int i = 0; i < iterations; ++i) gravityIteration(s, 10000.0 * (iterations - i) / iterations, in3D, random);
}

TEST(DiscoveryGravity, DevicesSettleAroundTheirNetworkWhichStaysWhereTheViewPoints) {
  for (int devices : {3, 6, 12}) {
    GravityState s = star(devices);
    simulate(s, false);
    const GravityBody& root = s.networks[0];
    EXPECT_DOUBLE_EQ(root.x, 5.0);
    EXPECT_DOUBLE_EQ(root.z, -3.0);
    // Inside 2 nothing pulls a device, so in a crowded ring one device can stay caught in the
    // middle, held there by the others' equal pushes; the rest settle at 2 or more.
    int settled = 0;
    for (const GravityBody& d : s.devices) {
      const double r = distance(d, root);
      if (r >= 1.8) ++settled;
      // The pull is shared out among the network's members, so a crowded network sits wider.
      EXPECT_LE(r, 20.0) << devices << " devices";
    }
    EXPECT_GE(settled, devices - 1) << devices << " devices";
    // They spread out instead of piling onto one point.
    for (size_t a = 0; a < s.devices.size(); ++a)
      for (size_t b = a + 1; b < s.devices.size(); ++b) EXPECT_GT(distance(s.devices[a], s.devices[b]), 0.5);
  }
}

TEST(DiscoveryGravity, NetworksAreDrawnTowardsTheirDevicesAndApartFromEachOther) {
  // Root network 0 at the origin, network 1 far away, one device on both and one on 1 only.
  GravityState s;
  s.networks = {body(0, 0, 0.1, 0), body(1, 40, 0.1, 0)};
  s.devices = {body(2, 20, 0.1, 0), body(3, 41, 0.1, 2)};
  s.deviceNetworks = {{0, 1}, {1}};
  s.networkMembers = {{0}, {0, 1}};
  simulate(s, false);
  EXPECT_DOUBLE_EQ(s.networks[0].x, 0.0);
  EXPECT_LT(distance(s.networks[0], s.networks[1]), 15.0);  // pulled in from 40
  EXPECT_GT(distance(s.networks[0], s.networks[1]), 2.0);   // but not onto the root
}

TEST(DiscoveryGravity, HeightsStayUnlessGravityIsIn3D) {
  for (bool in3D : {false, true}) {
    GravityState s = star(5);
    s.networks.push_back(body(10, 8, 2.5, 0));  // a second network, raised
    s.networkMembers.push_back({0, 1});
    s.deviceNetworks[0].push_back(1);
    s.deviceNetworks[1].push_back(1);
    s.devices[2].y = 1.5;
    std::vector<double> before;
    for (const auto* list : {&s.networks, &s.devices})
      for (const GravityBody& b : *list) before.push_back(b.y);
    simulate(s, in3D);
    std::vector<double> after;
    for (const auto* list : {&s.networks, &s.devices})
      for (const GravityBody& b : *list) after.push_back(b.y);
    if (!in3D) {
      EXPECT_EQ(after, before);
    } else {
      EXPECT_NE(after, before);
      // The root takes no step in 3D either; only the lift above the floor carries it.
      EXPECT_DOUBLE_EQ(s.networks[0].x, 5.0);
      EXPECT_DOUBLE_EQ(s.networks[0].z, -3.0);
    }
  }
}

TEST(DiscoveryGravity, NothingGoesBelowTheFloor) {
  // The shapes reach 0.5 below their positions; one device starts 0.3 under the floor.
  GravityState s;
  s.networks = {body(0, 0, 0.6, 0, -0.5), body(1, 3, 0.6, 0, -0.5)};
  s.devices = {body(2, 1, 0.2, 1, -0.5), body(-1, 0, -50, 0, -1)};  // the second is not drawn
  liftAboveFloor(s);
  EXPECT_DOUBLE_EQ(s.devices[0].y, 0.5);
  EXPECT_DOUBLE_EQ(s.networks[0].y, 0.9);
  EXPECT_DOUBLE_EQ(s.networks[1].y, 0.9);
  EXPECT_DOUBLE_EQ(s.devices[1].y, -50.0);
  liftAboveFloor(s);  // already above: nothing changes
  EXPECT_DOUBLE_EQ(s.devices[0].y, 0.5);

  // In 3D the jitter pushes shapes down too: the lift keeps every bottom at or above 0.
  GravityState t = star(8);
  for (GravityBody& d : t.devices) d.bottom = -0.11;
  simulate(t, true, 3);
  for (const auto* list : {&t.networks, &t.devices})
    for (const GravityBody& b : *list) EXPECT_GE(b.y + b.bottom, -1e-9);
}

TEST(DiscoveryGravity, BodiesOnOnePointAndMissingNetworksGiveNoNaN) {
  // Three devices on one point, random values that jitter them all alike (so they stay
  // together), a member whose device is not drawn, an interface on a network that does not exist.
  GravityState s;
  s.networks = {body(0, 0, 0.1, 0), body(1, 0, 0.1, 0), body(-1, 0, 0.1, 0)};
  s.devices = {body(3, 2, 0.1, 2), body(4, 2, 0.1, 2), body(5, 2, 0.1, 2), body(-1, 0, 0, 0)};
  s.deviceNetworks = {{0, 1}, {0, 1}, {7}, {}};
  s.networkMembers = {{0, 1}, {0, 1, 3}, {}};
  const GravityRandom constant = [] { return 16384; };
  for (int i = 0; i < 200; ++i) gravityIteration(s, 5000.0, true, constant);
  for (const auto* list : {&s.networks, &s.devices})
    for (const GravityBody& b : *list) {
      EXPECT_TRUE(std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.z));
    }
}

TEST(DiscoveryGravity, RunsForItsTimeAndDrawsEverySixteenthIteration) {
  GravityState s = star(4);
  uint64_t now = 1000;
  GravityOptions o;
  o.durationMs = 10000;
  o.clock = [&now] { return now += 3; };
  o.random = seeded(1);
  std::vector<int> seconds;
  o.frame = [&](int remaining) {
    seconds.push_back(remaining);
    return true;
  };
  const GravityResult r = runGravity(s, o);
  EXPECT_FALSE(r.stopped);
  // Every pass through the loop reads the clock once, and once more for each frame: about
  // 10000 / 3 readings in all.
  EXPECT_GT(r.iterations, 3000);
  EXPECT_LT(r.iterations, 3334);
  EXPECT_EQ(r.frames, r.iterations / 16);
  ASSERT_EQ(static_cast<int64_t>(seconds.size()), r.frames);
  EXPECT_EQ(seconds.front(), 10);
  EXPECT_EQ(seconds.back(), 1);
  for (size_t i = 1; i < seconds.size(); ++i) EXPECT_LE(seconds[i], seconds[i - 1]);
}

TEST(DiscoveryGravity, AClosedWindowStopsTheRunAtItsFrame) {
  GravityState s = star(2);
  uint64_t now = 0;
  GravityOptions o;
  o.clock = [&now] { return now += 1; };
  o.random = seeded(2);
  int frames = 0;
  o.frame = [&](int) { return ++frames < 3; };
  const GravityResult r = runGravity(s, o);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.frames, 3);
  EXPECT_EQ(r.iterations, 48);
}

TEST(DiscoveryGravity, SameSeedSameLayout) {
  GravityState a = star(6), b = star(6);
  simulate(a, false, 11, 300);
  simulate(b, false, 11, 300);
  for (size_t i = 0; i < a.devices.size(); ++i) {
    EXPECT_EQ(a.devices[i].x, b.devices[i].x);
    EXPECT_EQ(a.devices[i].z, b.devices[i].z);
  }
}

}  // namespace
}  // namespace topo
