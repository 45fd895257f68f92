#pragma once
// Steps that several program tests begin with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "program_driver.h"

namespace drive {

// From the start-up window to an empty network diagram in a window of width x height (smaller
// than the default, so the software renderer draws faster), with the mesh panel's group
// "L3 Devices" open. Fails, with the reason, when a step did not happen.
inline ::testing::AssertionResult startNetworkDiagram(ProgramDriver& p, int width, int height) {
  if (!p.waitState("modal", 4)) return ::testing::AssertionFailure() << "no start-up window: " << p.otherOutput();
  clickAt(p, 300, 285);  // "CREATE" under "Network"
  if (!p.waitState("modal", 0)) return ::testing::AssertionFailure() << "the start-up window stayed";
  const std::string resize =
      "xdotool search --name '^Topolumina$' windowsize " + std::to_string(width) + " " + std::to_string(height);
  if (std::system(resize.c_str()) != 0) return ::testing::AssertionFailure() << "xdotool failed";
  if (!p.waitState("width", width) || !p.waitState("height", height))
    return ::testing::AssertionFailure() << "the window kept its size";
  clickAt(p, 50, 78);  // the mesh panel's group "L3 Devices"
  nextFrame(p);
  return ::testing::AssertionSuccess();
}

}  // namespace drive
