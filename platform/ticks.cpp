/*
 * Supplies a millisecond counter that a replaceable function can override, with one mutex guarding
 * that function.
 */
#include "platform/ticks.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace topo::platform {

namespace {
std::mutex sourceLock;
std::function<uint32_t()> replacement;
}  // namespace

uint32_t tickCount() {
  {
    std::lock_guard<std::mutex> g(sourceLock);
    // The replacement runs with the lock held, so it must not call tickCount or setTickSource
    // itself.
    if (replacement) return replacement();
  }
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch())
                .count();
  return static_cast<uint32_t>(ms);
}

void setTickSource(std::function<uint32_t()> source) {
  std::lock_guard<std::mutex> g(sourceLock);
  replacement = std::move(source);
}

void sleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace topo::platform
