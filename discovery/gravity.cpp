/*
 * Simulates bodies that repel others of their own kind and are attracted along network membership
 * until a time limit is reached. runGravity reads the clock, calls gravityIteration with the time
 * left and hands control to the frame function at intervals. An iteration moves the networks, then
 * the devices, then lifts everything above the floor. Positions change in place in GravityState,
 * so a body feels those already moved in the same pass, and the order of the vectors affects the
 * result.
 */
#include "discovery/gravity.h"

#include <cmath>

#include "platform/ticks.h"

namespace topo {

namespace {

constexpr double kRepulsionRange = 10.0;
constexpr double kAttractionFrom = 2.0;
constexpr double kAttraction = 0.1;
constexpr double kJitter = 0.00001;
constexpr int kFrameEvery = 16;

struct Vec {
  double x = 0.0, y = 0.0, z = 0.0;
};

Vec jitter(double remainingMs, const GravityRandom& random) {
  // The bracket lies between -0.5 and 0.5, so with 10000 ms left an axis moves by at most 0.05,
  // and the shaking fades out as the time runs down.
  auto one = [&] { return (static_cast<double>(random()) / 32767.0 - 0.5) * kJitter * remainingMs; };
  Vec v;
  v.x = one();
  v.y = one();
  v.z = one();
  return v;
}

// Adds (p_j - p_k) / R^2 for every other drawn body within 0 < R < 10.
void addRepulsion(const std::vector<GravityBody>& bodies, size_t j, Vec& sum) {
  const GravityBody& a = bodies[j];
  for (size_t k = 0; k < bodies.size(); ++k) {
    const GravityBody& b = bodies[k];
    if (k == j || b.element < 0) continue;
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    const double r2 = dx * dx + dy * dy + dz * dz;
    // Two bodies on the same point push nothing: the jitter separates them first.
    if (!(r2 > 0.0) || r2 >= kRepulsionRange * kRepulsionRange) continue;
    // Dividing the offset by the squared distance gives a push of length 1 / R: 0.5 at distance 2,
    // falling to about 0.1 near the limit of 10.
    sum.x += dx / r2;
    sum.y += dy / r2;
    sum.z += dz / r2;
  }
}

// (p_to - p_from) * 0.1 when the two are farther apart than 2.
void addAttraction(const GravityBody& from, const GravityBody& to, Vec& sum) {
  const double dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
  // The negated test makes a NaN distance add nothing as well. At a distance of 3 the pull is 0.3.
  if (!(std::sqrt(dx * dx + dy * dy + dz * dz) > kAttractionFrom)) return;
  sum.x += dx * kAttraction;
  sum.y += dy * kAttraction;
  sum.z += dz * kAttraction;
}

void move(GravityBody& body, const Vec& step, bool in3D) {
  // A step that is not a number (never expected, but one bad value would spread to every body
  // through the forces) is left out.
  if (!std::isfinite(step.x) || !std::isfinite(step.y) || !std::isfinite(step.z)) return;
  body.x += step.x;
  // Without in3D the forces leave the height alone; only liftAboveFloor changes it.
  if (in3D) body.y += step.y;
  body.z += step.z;
}

const GravityBody* drawn(const std::vector<GravityBody>& bodies, int index) {
  if (index < 0 || static_cast<size_t>(index) >= bodies.size()) return nullptr;
  const GravityBody& b = bodies[static_cast<size_t>(index)];
  return b.element >= 0 ? &b : nullptr;
}

size_t memberCount(const GravityState& state, int network) {
  if (network < 0 || static_cast<size_t>(network) >= state.networkMembers.size()) return 0;
  return state.networkMembers[static_cast<size_t>(network)].size();
}

}  // namespace

void gravityIteration(GravityState& state, double remainingMs, bool in3D, const GravityRandom& random) {
  // Starting at 1 holds network 0 against the forces. When drawn it still repels the others, and
  // the lift raises it with them.
  for (size_t j = 1; j < state.networks.size(); ++j) {
    GravityBody& net = state.networks[j];
    if (net.element < 0) continue;
    Vec step = jitter(remainingMs, random);
    addRepulsion(state.networks, j, step);
    Vec pull;
    const std::vector<int>* members = j < state.networkMembers.size() ? &state.networkMembers[j] : nullptr;
    if (members && !members->empty()) {
      for (int device : *members)
        if (const GravityBody* d = drawn(state.devices, device)) addAttraction(net, *d, pull);
      // Members without a drawn device count in the divisor too: of four members with only one
      // drawn, 6 away, the pull is 0.6 / 4 = 0.15.
      const double n = static_cast<double>(members->size());
      step.x += pull.x / n;
      step.y += pull.y / n;
      step.z += pull.z / n;
    }
    move(net, step, in3D);
  }
  for (size_t j = 0; j < state.devices.size(); ++j) {
    GravityBody& dev = state.devices[j];
    if (dev.element < 0) continue;
    Vec step = jitter(remainingMs, random);
    addRepulsion(state.devices, j, step);
    Vec pull;
    const std::vector<int>* networks = j < state.deviceNetworks.size() ? &state.deviceNetworks[j] : nullptr;
    if (networks && !networks->empty()) {
      for (int network : *networks)
        if (const GravityBody* n = drawn(state.networks, network)) addAttraction(dev, *n, pull);
      // Divided by the member count of the last interface's network; left whole when that
      // interface has no network.
      const size_t n = memberCount(state, networks->back());
      const double divisor = n > 0 ? static_cast<double>(n) : 1.0;
      step.x += pull.x / divisor;
      step.y += pull.y / divisor;
      step.z += pull.z / divisor;
    }
    move(dev, step, in3D);
  }
  liftAboveFloor(state);
}

void liftAboveFloor(GravityState& state) {
  bool any = false;
  double lowest = 0.0;
  for (const auto* list : {&state.networks, &state.devices})
    for (const GravityBody& b : *list) {
      if (b.element < 0) continue;
      const double low = b.y + b.bottom;
      if (!any || low < lowest) lowest = low;
      any = true;
    }
  // All drawn bodies rise by the same amount, which keeps the distances between them: a lowest
  // bottom of -1.5 adds 1.5 to each. A layout already above the floor is not lowered.
  if (!any || !(lowest < 0.0)) return;
  for (auto* list : {&state.networks, &state.devices})
    for (GravityBody& b : *list)
      if (b.element >= 0) b.y -= lowest;
}

GravityResult runGravity(GravityState& state, const GravityOptions& options) {
  GravityResult result;
  std::function<uint64_t()> clock = options.clock;
  // The tick counter wraps at 2^32: the time is counted from the start in 32-bit steps.
  if (!clock) {
    const uint32_t origin = platform::tickCount();
    clock = [origin] { return static_cast<uint64_t>(static_cast<uint32_t>(platform::tickCount() - origin)); };
  }
  GravityRandom random = options.random;
  std::minstd_rand generator(static_cast<uint32_t>(clock()) | 1u);
  // The lambda refers to the local generator, so it must not be kept beyond this call. The
  // remainder gives the 0 to 32767 that jitter expects.
  if (!random) random = [&generator] { return static_cast<int>(generator() % 32768u); };

  const uint64_t start = clock();
  for (;;) {
    const uint64_t elapsed = clock() - start;
    // Leaving here keeps the unsigned subtraction below from wrapping. A duration of 0 runs no
    // iteration.
    if (elapsed >= options.durationMs) break;
    gravityIteration(state, static_cast<double>(options.durationMs - elapsed), options.in3D, random);
    ++result.iterations;
    if (result.iterations % kFrameEvery == 0 && options.frame) {
      ++result.frames;
      const uint64_t now = clock() - start;
      // With a duration of 10000 and 2500 ms gone this is 10 - 2 = 8. The iteration may have run
      // past the end, hence the clamp to 0 below.
      const int seconds = static_cast<int>(options.durationMs / 1000) - static_cast<int>(now / 1000);
      if (!options.frame(seconds < 0 ? 0 : seconds)) {
        result.stopped = true;
        break;
      }
    }
  }
  return result;
}

}  // namespace topo
