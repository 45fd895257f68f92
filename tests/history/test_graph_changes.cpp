// Kind 73: an element's graph definitions replaced as a whole list, undone and redone against
// the snapshot (every field of every definition and metric), and its failure texts.
#include "history/change_capture.h"
#include "model/diagram_elements.h"
#include "tests/history/history_fixture.h"

namespace topo {
namespace {

using namespace topo::testing;

// Each test starts from one device element in slot 0 whose only graph is "traffic" with a single
// default metric. The helpers move the list between the diagram, which holds shared Graph objects,
// and a payload, which holds plain GraphDefinition values.
class GraphChanges : public HistoryTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(addElement(d, V(0, 0, 0), V(), V(1, 1, 1), Rgb{128, 128, 128}, kBox, &meshes), 0);
    ASSERT_TRUE(setElementL3Kind(d, 0, L3KindDevice));
    auto g = std::make_shared<Graph>();
    g->name = "traffic";
    g->metrics.push_back(MetricDefinition{});
    d.elementSlots[0]->graphs.push_back(g);
  }
  // Copies only the GraphDefinition part of each Graph, by value, so a list taken here doesn't
  // follow later changes to the diagram.
  std::vector<GraphDefinition> definitions() const {
    std::vector<GraphDefinition> out;
    for (const auto& g : d.elementSlots[0]->graphs) out.push_back(*g);
    return out;
  }
  // Drops the old Graph objects and builds new ones, so a Graph pointer kept from before this call
  // no longer belongs to the element.
  void setDefinitions(const std::vector<GraphDefinition>& list) {
    d.elementSlots[0]->graphs.clear();
    for (const GraphDefinition& g : list) {
      auto copy = std::make_shared<Graph>();
      // The cast selects the base part's assignment; whatever else a Graph holds stays as
      // make_shared built it.
      static_cast<GraphDefinition&>(*copy) = g;
      d.elementSlots[0]->graphs.push_back(copy);
    }
  }
};

TEST_F(GraphChanges, EachFieldOfTheListComesBackOnUndoAndGoesAgainOnRedo) {
  struct Edit {
    const char* what;
    void (*apply)(std::vector<GraphDefinition>&);
  } edits[] = {
      {"a graph added", [](std::vector<GraphDefinition>& l) { l.push_back(GraphDefinition{}); }},
      {"the only graph deleted", [](std::vector<GraphDefinition>& l) { l.clear(); }},
      {"graph fields", [](std::vector<GraphDefinition>& l) {
         l[0].name = "renamed";
         l[0].graphType = 2;
         l[0].bytesToBits = 1;
         l[0].pollIntervalMs = 15000;
         l[0].points = 100;
         l[0].background[1] = 7;
         l[0].textColour[2] = 9;
       }},
      {"a metric added", [](std::vector<GraphDefinition>& l) { l[0].metrics.push_back(MetricDefinition{}); }},
      {"metric fields", [](std::vector<GraphDefinition>& l) {
         MetricDefinition& m = l[0].metrics[0];
         m.metricType = 3;
         m.name = "in";
         m.target = "eth0";
         m.host = "192.0.2.1";
         m.community = "private";
         m.colour[0] = 200;
       }},
  };
  const std::vector<GraphDefinition> start = definitions();
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    setDefinitions(start);  // each edit starts from the one graph with its one metric
    const DiagramSnapshot before = now();
    auto p = std::make_unique<ElementGraphsPayload>(0);
    p->before = definitions();
    p->after = definitions();
    e.apply(p->after);
    // The diagram must already show the new list when the change is recorded, and the payload has
    // to be read before std::move empties p.
    setDefinitions(p->after);
    ASSERT_TRUE(record(ChangeElementGraphs, std::move(p)));
    const DiagramSnapshot after = now();
    // Without this check, an edit that the snapshot overlooks would pass the round trip without
    // proving anything.
    EXPECT_NE(diffSnapshots(before, after), "");
    roundTrip(before, after);
  }
}

TEST_F(GraphChanges, AMissingElementFailsWithTheKindsTexts) {
  auto p = std::make_unique<ElementGraphsPayload>(0);
  p->before = definitions();
  p->after = {};
  setDefinitions(p->after);
  ASSERT_TRUE(record(ChangeElementGraphs, std::move(p)));
  // The deletion is applied directly and not recorded, so the graph change is still the next one
  // to undo, and its element is gone.
  ASSERT_TRUE(deleteElement(d, 0));
  EXPECT_FALSE(tracker.undo(d, &meshes));
  EXPECT_STREQ(tracker.message, "Modify graphs undo error");
}

}  // namespace
}  // namespace topo
