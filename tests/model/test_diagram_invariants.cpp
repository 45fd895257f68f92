// The invariant checker must catch each kind of broken record; a checker that always agreed
// would make every other test's final check worthless.
#include <functional>

#include "model/diagram_bindings.h"
#include "model/diagram_connectors.h"
#include "model/diagram_elements.h"
#include "tests/model/diagram_fixture.h"

namespace topo {
namespace {

using namespace topo::testing;

const Rgb kGrey{128, 128, 128};

// Elements 0-2 (cubes), 0 and 1 bound, connector 0 from 0 to 1, connector 1 from 2 to a free end.
void build(Diagram& d, const TestCatalog& meshes) {
  for (int i = 0; i < 3; ++i) addElement(d, V(float(3 * i), 1, 0), V(), V(1, 1, 1), kGrey, kCube, &meshes);
  // Joins hook 1 of element 1 to hook 0 of element 0. That leaves hook 0 of element 1 and hook 1
  // of element 0 for the cases that add further bindings.
  bindElements(d, 1, 1, 0, 0);
  addConnector(d, 0, 0, 1, -1, ShapeLine, kGrey, 0.05f, V(), V());
  addConnector(d, 2, 1, -1, -1, ShapeLine, kGrey, 0.05f, V(), V(9, 0, 9));
}

TEST(DiagramInvariants, CatchesEachKindOfBrokenRecord) {
  // breakIt damages a diagram that was sound until then, and mentions is a piece of the expected
  // message. Matching the text shows that the intended rule caught the damage and not some other
  // one.
  struct Case {
    const char* what;
    std::function<void(Diagram&)> breakIt;
    const char* mentions;
  } cases[] = {
      {"connector not listed on its end", [](Diagram& d) { removeConnectorRef(*d.elementSlots[1], d.connectorSlots[0]); },
       "not listed exactly once"},
      {"connector listed on a third element", [](Diagram& d) { addConnectorRef(*d.elementSlots[2], d.connectorSlots[0]); },
       "does not end on it"},
      {"connector listed twice", [](Diagram& d) { addConnectorRef(*d.elementSlots[0], d.connectorSlots[0]); },
       "more than once"},
      {"free connector still listed",
       [](Diagram& d) {
         d.connectorSlots[0]->live = 0;
         // Slot 0 is now free, so the search start has to move down to it. Otherwise the rule
         // about free slots below the search start would be broken as well.
         d.connectorSearchStart = 0;
       },
       "lists free"},
      {"end on a free element", [](Diagram& d) { d.elementSlots[4]->used = 0; d.connectorSlots[1]->end2 = d.elementSlots[4]; },
       "not used"},
      {"hook out of range", [](Diagram& d) { d.connectorSlots[0]->hook1 = 2; }, "hook out of range"},
      {"too many points", [](Diagram& d) { d.connectorSlots[1]->pointCount = 17; }, "point count"},
      {"no point for a free end", [](Diagram& d) { d.connectorSlots[1]->pointCount = 0; }, "free end"},
      {"binding not mirrored", [](Diagram& d) { d.elementSlots[0]->bindings[0].otherHook = 0; }, "not mirrored"},
      {"binding to itself", [](Diagram& d) { addBindingEntry(*d.elementSlots[2], d.elementSlots[2], 0, 0); }, "itself"},
      {"binding cycle",
       [](Diagram& d) {
         Element& a = *d.elementSlots[0];
         Element& b = *d.elementSlots[1];
         Element& c = *d.elementSlots[2];
         // Elements 0 and 1 are already bound, so adding 1 to 2 and 2 to 0 closes a ring. Each
         // binding is entered on both sides with the hooks exchanged, and each hook is used once,
         // which leaves the cycle as the only fault.
         addBindingEntry(b, &c, 0, 1);
         addBindingEntry(c, &b, 1, 0);
         addBindingEntry(c, &a, 0, 1);
         addBindingEntry(a, &c, 1, 0);
       },
       "cycle"},
      {"bound twice to one element",
       [](Diagram& d) {
         // Entered on both elements through their unused hooks, so the pair is properly mirrored
         // and only the second binding between the same two elements is wrong.
         addBindingEntry(*d.elementSlots[0], d.elementSlots[1], 1, 0);
         addBindingEntry(*d.elementSlots[1], d.elementSlots[0], 0, 1);
       },
       "twice"},
      {"hook count above 64", [](Diagram& d) { d.elementSlots[2]->hookCount = 65; }, "hook count"},
      {"scale not above 0", [](Diagram& d) { d.elementSlots[2]->scale.Y = 0; }, "scale"},
      {"editable outside the active group", [](Diagram& d) { d.elementSlots[2]->group = 3; }, "editable"},
      {"identifier of another slot", [](Diagram& d) { d.elementSlots[2]->sceneId = 0x01000007u; }, "identifier"},
      {"free slot below the search start", [](Diagram& d) { d.elementSearchStart = 5; }, "search start"},
      {"free element with a binding", [](Diagram& d) { d.elementSlots[4]->bindings.push_back(Binding{d.elementSlots[2], 0, 0}); },
       "free element"},
  };
  TestCatalog meshes;
  for (const Case& c : cases) {
    // A new diagram for each case keeps one case's damage out of the next.
    Diagram d;
    build(d, meshes);
    std::string why;
    // Without this check a diagram that was already broken would let every case pass.
    ASSERT_TRUE(checkDiagramInvariants(d, &why)) << why;
    c.breakIt(d);
    why.clear();
    EXPECT_FALSE(checkDiagramInvariants(d, &why)) << c.what;
    EXPECT_NE(why.find(c.mentions), std::string::npos) << c.what << ": " << why;
  }
}

TEST(DiagramInvariants, AcceptsWhatTheOperationsBuild) {
  TestCatalog meshes;
  Diagram d;
  build(d, meshes);
  // The checker also works without a string to receive the reason.
  EXPECT_TRUE(checkDiagramInvariants(d, nullptr));
  // Element 1 is bound to element 0 and holds an end of connector 0, so its deletion has to clear
  // references on both sides for the check to pass.
  deleteElement(d, 1);
  EXPECT_TRUE(checkDiagramInvariants(d, nullptr));
}

}  // namespace
}  // namespace topo
