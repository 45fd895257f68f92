// Start-up without a file: the network diagram made behind the "New Diagram" window gets its
// shape libraries only once the window is gone without a choice, whichever way it went.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "program_driver.h"

namespace {

struct Dismissal {
  const char* name;
  std::function<void(ProgramDriver&)> leave;
};

}  // namespace

TEST(StartUp, TheNetworkDiagramHasItsShapesOnceTheNewDiagramWindowGoesWithoutAChoice) {
  const Dismissal ways[] = {
      // The close box at the right end of the title bar of (200,140)-(800,470).
      {"close box", [](ProgramDriver& p) { drive::clickAt(p, 792, 146); }},
      // The window's close button, then CANCEL in the "Quit" window that replaced it.
      {"quit cancelled",
       [](ProgramDriver& p) {
         p.send("close");
         ASSERT_TRUE(p.waitState("modal", 12));
         drive::clickAt(p, 460, 212);
       }},
  };
  for (const Dismissal& way : ways) {
    SCOPED_TRACE(way.name);
    ProgramDriver p(makeTempFolder("home"), {});
    ASSERT_TRUE(p.waitState("modal", 4)) << p.otherOutput();
    way.leave(p);
    ASSERT_TRUE(p.waitState("modal", 0));
    // The mesh panel's second group of a network diagram, "L3 Devices", and its first mesh.
    drive::clickAt(p, 50, 78);
    drive::nextFrame(p);
    drive::placeFromPanel(p, 30, 115, 500, 400);
    EXPECT_TRUE(p.waitState("elements", 1)) << p.otherOutput();
  }
}
