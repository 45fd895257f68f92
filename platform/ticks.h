#pragma once
#include <cstdint>
#include <functional>

namespace topo::platform {

// Milliseconds since an arbitrary start, wrapping at 2^32 like the system tick counter that
// monitors and graphs compare against. Tests replace the source to check the wrap rules.
uint32_t tickCount();
void setTickSource(std::function<uint32_t()> source);  // empty function restores the system clock
void sleepMs(uint32_t ms);

}  // namespace topo::platform
