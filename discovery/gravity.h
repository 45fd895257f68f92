#pragma once
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

// The gravity layout: networks and devices of a drawn discovery push each other apart and are
// pulled together along their interfaces, for a fixed wall-clock time. The simulation works on
// plain positions (one cache entry per element) and is handed a frame function that writes them
// back to the elements and draws; the clock and the random generator are injectable so that a
// test runs a short, repeatable simulation.
namespace topo {

struct GravityBody {
  int32_t element = -1;  // -1: not drawn, takes no part
  double x = 0.0, y = 0.0, z = 0.0;
  double bottom = 0.0;  // the shape's lower bound below the position (boxMin.y times scale.y)
};

struct GravityState {
  std::vector<GravityBody> networks;  // networks[0] is the root and never moves
  std::vector<GravityBody> devices;
  // Per network: the device of each member interface. Per device: the network of each
  // interface. -1 where there is none.
  std::vector<std::vector<int>> networkMembers;
  std::vector<std::vector<int>> deviceNetworks;
};

// The jitter's source: values from 0 to 32767, as the C library's rand() gives them.
using GravityRandom = std::function<int()>;

// One iteration with T milliseconds remaining: the networks pass, then the devices pass (each
// body moves by jitter + repulsion + attraction; the y part is 0 unless in3D), then everything
// is raised so that no shape reaches below the floor.
void gravityIteration(GravityState& state, double remainingMs, bool in3D, const GravityRandom& random);
// Raises every drawn body by the depth of the lowest shape bottom below y = 0 (nothing when none).
void liftAboveFloor(GravityState& state);

struct GravityOptions {
  uint32_t durationMs = 10000;
  bool in3D = false;
  // Milliseconds from any fixed origin; empty: the system tick counter.
  std::function<uint64_t()> clock;
  // Empty: a generator seeded from the clock.
  GravityRandom random;
  // Called after every 16th iteration with the whole seconds remaining; false stops the run
  // (the program window was closed).
  std::function<bool(int secondsRemaining)> frame;
};

struct GravityResult {
  int64_t iterations = 0;
  int64_t frames = 0;
  bool stopped = false;  // the frame function asked to stop
};

GravityResult runGravity(GravityState& state, const GravityOptions& options);

}  // namespace topo
