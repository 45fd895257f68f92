// Kind 72: a device's monitor definitions replaced as a whole list, undone and redone against the
// snapshot (the device's stored form, monitors of every kind included), and its failure texts.
#include "model/diagram_elements.h"
#include "tests/history/history_fixture.h"

namespace topo {
namespace {

using namespace topo::testing;

// Each test starts from one device element in slot 0 with a single monitor from makeMonitor().
class MonitorChanges : public HistoryTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(addElement(d, V(0, 0, 0), V(), V(1, 1, 1), Rgb{128, 128, 128}, kBox, &meshes), 0);
    ASSERT_TRUE(setElementL3Kind(d, 0, L3KindDevice));
    monitors().push_back(makeMonitor());
  }
  // Returns the live list, so assigning to or clearing the result edits the diagram itself.
  // Element 0 must be a device at the time of the call.
  std::vector<Monitor>& monitors() { return elementL3Device(d, 0)->monitors; }

  // Fields without a parameter, such as the port, keep the values makeMonitor() gave them.
  static Monitor ofKind(uint8_t kind, const char* text, int64_t low, int64_t high) {
    Monitor m = makeMonitor();
    m.name = "m";
    m.kind = kind;
    m.text = text;
    m.low = low;
    m.high = high;
    return m;
  }
};

TEST_F(MonitorChanges, EachFieldOfTheListComesBackOnUndoAndGoesAgainOnRedo) {
  struct Edit {
    const char* what;
    void (*apply)(std::vector<Monitor>&);
  } edits[] = {
      {"a monitor added", [](std::vector<Monitor>& l) { l.push_back(makeMonitor()); }},
      {"the only monitor deleted", [](std::vector<Monitor>& l) { l.clear(); }},
      {"name and period", [](std::vector<Monitor>& l) {
         l[0].name = "core ping";
         setMonitorFrequency(l[0], 120000);
       }},
      {"TCP port", [](std::vector<Monitor>& l) {
         l[0].kind = MonitorTcpService;
         l[0].port = 443;
       }},
      {"INT32 limits", [](std::vector<Monitor>& l) { l[0] = ofKind(MonitorSnmpInt32, ".1.3.6.1.2.1.1.3.0", -10, 10); }},
      {"UINT64 limits", [](std::vector<Monitor>& l) { l[0] = ofKind(MonitorSnmpUInt64, ".1.3.6.1.2.1.31.1.1.1.6.1", -5, 85); }},
      {"interface", [](std::vector<Monitor>& l) { l[0] = ofKind(MonitorInterfaceStatus, "ge-0/0/1", 0, 0); }},
  };
  // This has to be a copy: a reference would follow the edits, and the reset in the loop would
  // restore nothing.
  const std::vector<Monitor> start = monitors();
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    monitors() = start;  // each edit starts from the one ping monitor
    const DiagramSnapshot before = now();
    auto p = std::make_unique<DeviceMonitorsPayload>(0);
    p->before = monitors();
    p->after = monitors();
    e.apply(p->after);
    // Applied before recording, because record() takes the payload over and p is empty afterwards.
    monitors() = p->after;
    ASSERT_TRUE(record(ChangeDeviceMonitors, std::move(p)));
    const DiagramSnapshot after = now();
    // Shows that the snapshot notices this edit; otherwise the round trip could succeed with
    // nothing restored.
    EXPECT_NE(diffSnapshots(before, after), "");
    roundTrip(before, after);
  }
}

TEST_F(MonitorChanges, ADeviceThatIsGoneFailsWithTheKindsTexts) {
  auto p = std::make_unique<DeviceMonitorsPayload>(0);
  p->before = monitors();
  p->after = {};
  monitors().clear();
  ASSERT_TRUE(record(ChangeDeviceMonitors, std::move(p)));
  // The element stays but is no longer a device, so undo has no monitor list to write to.
  ASSERT_TRUE(setElementL3Kind(d, 0, L3KindNetwork));
  EXPECT_FALSE(tracker.undo(d, &meshes));
  EXPECT_STREQ(tracker.message, "Modify monitors undo error");
  ASSERT_TRUE(setElementL3Kind(d, 0, L3KindDevice));
  // The failed undo must leave the change in place: once the element is a device again, the same
  // undo succeeds and the list goes from empty back to one monitor.
  ASSERT_TRUE(tracker.undo(d, &meshes));
  EXPECT_EQ(monitors().size(), 1u);
  // The change now waits on the redo side, so deleting the element makes redo fail, with its own
  // text.
  ASSERT_TRUE(deleteElement(d, 0));
  EXPECT_FALSE(tracker.redo(d, &meshes));
  EXPECT_STREQ(tracker.message, "Modify monitors redo error");
}

}  // namespace
}  // namespace topo
