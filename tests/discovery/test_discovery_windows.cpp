// The discovery windows as a user drives them through the toolkit: "AutoDiscovery" and its form
// checks, "Discovery Status" following a run to its end (results, error) or its cancel, "SNMP
// Autodiscovery" by discovery state, "SNMP Scan Device" on an element, and the "Autodiscovery
// Preferences" window's buttons. Runs use an in-process transport (a network where nothing
// answers, or where the ping sweep itself fails), except one START through the window, which
// asks the real loopback, where the test holds a silent agent's port.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "discovery/discovery_commands.h"
#include "discovery/discovery_preferences.h"
#include "discovery/discovery_session.h"
#include "discovery/discovery_windows.h"
#include "discovery/results_window.h"
#include "editing/context_menus.h"
#include "editing/menus.h"
#include "model/mesh_catalog.h"
#include "tests/editing/test_commands_fixture.h"
#include "tests/net/silent_agent.h"

namespace topo::testing {
namespace {

// A network where no agent answers SNMP (each request takes `delayMs`) and no host answers
// ping; with `sweepFails` the ping sweep itself cannot run.
DiscoveryTransport silentNetwork(int delayMs = 0, bool sweepFails = false) {
  DiscoveryTransport t;
  auto silent = [delayMs](const char*, uint32_t, uint16_t, SnmpVarBind&, int) {
    if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    return false;
  };
  t.get = silent;
  t.getNext = silent;
  t.sweep = [sweepFails](std::vector<DiscoveryTarget>& targets) {
    for (auto& target : targets) target.reply = 0;
    return !sweepFails;
  };
  t.timeoutMs = 50;
  return t;
}

class DiscoveryWindowsTest : public CommandsTest {
 protected:
  DiscoveryWindowsTest() {
    resetDiscoveryPreferences();
    buildAutoDiscoveryWindow(fixed(WIN_AUTODISCOVERY));
    buildDiscoveryStatusWindow(fixed(WIN_DISCOVERY_STATUS));
  }
  ~DiscoveryWindowsTest() override {
    endDiscovery(app);
    resetDiscoveryPreferences();
  }

  bool shown(int index) { return app.windowManager->isOpen(fixed(index)); }
  std::string statusLine() {
    const char* t = widgetText(fixed(WIN_DISCOVERY_STATUS), DISCOVERY_STATUS_TEXT);
    return t ? t : "";
  }
  // The frame loop's look at the run, every 10 ms until it is no longer running.
  void pollUntilEnded(int timeoutMs = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (app.discoveryState == 1 && std::chrono::steady_clock::now() < end) {
      pollDiscovery(app, host);
      if (app.discoveryState != 1) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  void fillForm(const std::string& seed, const std::string& communities, int mode) {
    Window& w = fixed(WIN_AUTODISCOVERY);
    ASSERT_TRUE(setEditText(w, AUTODISCOVERY_SEED, seed.c_str()));
    auto* area = widgetDataAs<TextAreaData>(w, AUTODISCOVERY_COMMUNITIES);
    ASSERT_NE(area, nullptr);
    area->buffer.assign(communities.begin(), communities.end());
    area->buffer.resize(communities.size() + 256, 0);
    area->capacity = static_cast<int32_t>(area->buffer.size());
    area->cursor = 0;
    widgetDataAs<OptionListData>(w, AUTODISCOVERY_MODE)->selected = mode;
  }
  void menuCommand(int32_t command) { runMenuCommand(app, host, command); }
};

TEST_F(DiscoveryWindowsTest, TheWindowsStartWithTheirDefaults) {
  Window& start = fixed(WIN_AUTODISCOVERY);
  EXPECT_STREQ(start.title, "AutoDiscovery");
  EXPECT_EQ(start.id, 120);
  EXPECT_STREQ(widgetText(start, AUTODISCOVERY_SEED), "127.0.0.1");
  const auto* mode = widgetDataAs<OptionListData>(start, AUTODISCOVERY_MODE);
  ASSERT_NE(mode, nullptr);
  ASSERT_EQ(mode->count, 2);
  EXPECT_STREQ(mode->options[0].data(), "Using ARP tables");
  EXPECT_STREQ(mode->options[1].data(), "PINGing Networks");
  EXPECT_EQ(mode->selected, 0);
  EXPECT_EQ(widgetKind(start, AUTODISCOVERY_COMMUNITIES), static_cast<int>(WidgetKind::TextArea));
  EXPECT_STREQ(widgetText(start, AUTODISCOVERY_START), "START");

  Window& status = fixed(WIN_DISCOVERY_STATUS);
  EXPECT_STREQ(status.title, "Discovery Status");
  EXPECT_EQ(status.id, 121);
  EXPECT_EQ(statusLine(), "Not Running");
  EXPECT_STREQ(widgetText(status, DISCOVERY_STATUS_CANCEL), "CANCEL");

  // "Actions" > "Autodiscovery Preferences": every list with the default entries, written as
  // the address texts, the depth with "%i", the entry boxes with their first values.
  menuCommand(CMD_DISCOVERY_PREFERENCES);
  ASSERT_TRUE(shown(WIN_AUTODISCOVERY_PREFERENCES));
  Window& prefs = fixed(WIN_AUTODISCOVERY_PREFERENCES);
  EXPECT_STREQ(prefs.title, "Autodiscovery Preferences");
  EXPECT_EQ(prefs.id, 125);
  EXPECT_STREQ(widgetText(prefs, PREFS_MAX_DEPTH), "0");
  EXPECT_EQ(widgetDataAs<CheckBoxData>(prefs, PREFS_DISCARD_INACTIVE)->state, 1);
  EXPECT_EQ(widgetDataAs<CheckBoxData>(prefs, PREFS_GRAVITY_3D)->state, 0);
  struct Expected {
    const char* group;
    std::vector<std::string> rows;
    const char* entry;
  };
  const Expected lists[kPreferenceListCount] = {
      {"Link Local IPv4", {"127.0.0.0/8", "169.254.0.0/16"}, "127.0.0.1/32"},
      {"Link Local IPv6", {"FE80:0:0:0:0:0:0:0/10", "0:0:0:0:0:0:0:1/128"}, "0:0:0:0:0:0:0:1/128"},
      {"Invalid IPv4",
       {"0.0.0.0/8", "127.0.0.0/8", "128.0.0.0/16", "191.255.0.0/16", "192.0.0.0/24", "223.255.255.0/24",
        "240.0.0.0/4"},
       "0.0.0.0/8"},
      {"Invalid IPv6", {"0:0:0:0:0:0:0:1/128", "0:0:0:0:0:0:0:0/128"}, "0:0:0:0:0:0:0:1/128"},
      {"Valid IPv4", {"0.0.0.0/0"}, "0.0.0.0/0"},
  };
  std::vector<std::string> groups, labels;
  for (const auto& wd : prefs.widgets) {
    if (wd->kind == WidgetKind::GroupBox) groups.push_back(wd->as<GroupBoxData>()->title);
    if (wd->kind == WidgetKind::Label) labels.push_back(wd->as<LabelData>()->text);
  }
  EXPECT_EQ(groups, (std::vector<std::string>{"Autodiscovery Limits", "Link Local IPv4", "Link Local IPv6",
                                              "Invalid IPv4", "Invalid IPv6", "Valid IPv4"}));
  EXPECT_EQ(labels, (std::vector<std::string>{"Max Depth", "(max number of hops. 0 = no limit)",
                                              "Add New Link Local", "Add New Link Local", "Add New Invalid",
                                              "Add New Invalid", "Add New Valid"}));
  for (int k = 0; k < kPreferenceListCount; ++k) {
    SCOPED_TRACE(lists[k].group);
    const auto* list = widgetDataAs<ListBoxData>(prefs, static_cast<uint16_t>(PREFS_LIST + k));
    ASSERT_NE(list, nullptr);
    std::vector<std::string> rows;
    for (int r = 0; r < list->rowCount; ++r) rows.push_back(list->rowText(r));
    EXPECT_EQ(rows, lists[k].rows);
    EXPECT_STREQ(widgetText(prefs, static_cast<uint16_t>(PREFS_ENTRY + k)), lists[k].entry);
    EXPECT_STREQ(widgetText(prefs, static_cast<uint16_t>(PREFS_DEL + k)), "DEL");
    EXPECT_STREQ(widgetText(prefs, static_cast<uint16_t>(PREFS_ADD + k)), "ADD");
  }
}

TEST_F(DiscoveryWindowsTest, StartChecksTheFormInOrder) {
  struct Case {
    const char* name;
    bool running;
    std::string seed, communities;
    const char* text;
  };
  const Case cases[] = {
      {"a run already there goes first", true, "bad seed", "", "Autodiscovery already running. Please Wait."},
      {"seed before communities", false, "198.18.0", "", "There is an error in the init device field"},
      {"empty seed", false, "", "public", "There is an error in the init device field"},
      {"seed with a letter", false, "198.18.0.x", "public", "There is an error in the init device field"},
      {"part above 255", false, "198.18.0.256", "public", "There is an error in the init device field"},
      {"no communities", false, "198.18.0.1", "", "There is an error in communities field"},
      {"only line breaks", false, "198.18.0.1", "\r\n\n\r", "There is an error in communities field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.messages.clear();
    app.modalState = MODAL_NONE;
    if (c.running) {
      ASSERT_TRUE(startDiscovery(app, host, "198.18.0.1", "public", MODE_CHOICE_ARP, silentNetwork(200)));
    }
    DiscoverySession* before = app.discovery.get();
    fillForm(c.seed, c.communities, MODE_CHOICE_ARP);
    clickWidget(WIN_AUTODISCOVERY, AUTODISCOVERY_START);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].title, "SNMP DISCOVERY FORM ERROR");
    EXPECT_EQ(host.messages[0].line1, c.text);
    EXPECT_EQ(host.messages[0].button, "CLOSE");
    EXPECT_EQ(app.modalState, MODAL_MESSAGE);
    // Nothing started, nothing replaced: the running run is still the same one.
    EXPECT_EQ(app.discovery.get(), before);
    EXPECT_EQ(app.discoveryState, c.running ? 1 : 0);
    EXPECT_TRUE(shown(WIN_AUTODISCOVERY));
    endDiscovery(app);
  }
}

TEST_F(DiscoveryWindowsTest, StartThroughTheWindowRunsOnTheRealNetworkAndCancelStopsIt) {
  // The seed is a loopback address whose SNMP port takes requests and never answers: the first
  // community's request is waiting for its 2 s time-out when CANCEL comes. Communities on two
  // lines, the second after "\r".
  SilentAgent agent(0x7F000002, 161);
  if (!agent.ok()) GTEST_SKIP() << "UDP port 161 of 127.0.0.2 cannot be bound here";
  fillForm("127.0.0.2", "tl-none\rtl-other\n", MODE_CHOICE_ARP);
  clickWidget(WIN_AUTODISCOVERY, AUTODISCOVERY_START);
  EXPECT_TRUE(host.messages.empty());
  ASSERT_EQ(app.discoveryState, 1);
  ASSERT_TRUE(app.discovery && app.discovery->engine);
  EXPECT_FALSE(app.discovery->fromElement);
  EXPECT_EQ(app.discovery->engine->mode(), DiscoveryMode::ArpTables);
  EXPECT_TRUE(shown(WIN_DISCOVERY_STATUS));
  EXPECT_EQ(app.windowManager->windowInSlot(0), &fixed(WIN_DISCOVERY_STATUS)) << "on top of the form";
  EXPECT_EQ(statusLine(), "Initializing Discovery");

  app.eventSeen = 0;
  pollDiscovery(app, host);
  EXPECT_EQ(app.eventSeen, 1) << "a running discovery keeps the frame loop awake";
  EXPECT_EQ(statusLine(), "Scanning device 127.0.0.2.");
  EXPECT_EQ(app.discoveryState, 1);

  // While it runs, "SNMP Autodiscovery" shows the status window again, not the form.
  app.windowManager->closeWindow(fixed(WIN_DISCOVERY_STATUS));
  app.windowManager->closeWindow(fixed(WIN_AUTODISCOVERY));
  menuCommand(CMD_AUTODISCOVERY);
  EXPECT_TRUE(shown(WIN_DISCOVERY_STATUS));
  EXPECT_FALSE(shown(WIN_AUTODISCOVERY));

  clickWidget(WIN_DISCOVERY_STATUS, DISCOVERY_STATUS_CANCEL);
  EXPECT_EQ(app.discoveryState, 0);
  EXPECT_EQ(app.discovery, nullptr);
  EXPECT_EQ(statusLine(), "AutoDiscovery Cancelled");
  EXPECT_TRUE(shown(WIN_DISCOVERY_STATUS));
  EXPECT_TRUE(host.messages.empty());

  // Idle again: "SNMP Autodiscovery" opens the form, and a new START is accepted.
  menuCommand(CMD_AUTODISCOVERY);
  EXPECT_TRUE(shown(WIN_AUTODISCOVERY));
  EXPECT_TRUE(startDiscovery(app, host, "198.18.0.1", "public", MODE_CHOICE_PING, silentNetwork()));
  EXPECT_EQ(app.discovery->engine->mode(), DiscoveryMode::PingNetworks);
}

TEST_F(DiscoveryWindowsTest, AFinishedRunOpensItsResultsAndAFailedOneSaysWhy) {
  // "PINGing Networks" from a seed that does not answer: a finished run with nothing found.
  menuCommand(CMD_AUTODISCOVERY);
  ASSERT_TRUE(shown(WIN_AUTODISCOVERY));
  ASSERT_TRUE(startDiscovery(app, host, "198.18.0.1", "public", MODE_CHOICE_PING, silentNetwork()));
  pollUntilEnded();
  EXPECT_EQ(statusLine(), "AutoDiscovery finished.");
  EXPECT_EQ(app.discoveryState, 2);
  ASSERT_TRUE(app.discovery && app.discovery->engine);
  EXPECT_TRUE(app.discovery->engine->devices.empty());
  EXPECT_FALSE(shown(WIN_DISCOVERY_STATUS));
  EXPECT_FALSE(shown(WIN_AUTODISCOVERY));  // the form would cover what CREATE draws
  EXPECT_TRUE(shown(WIN_DISCOVERY_RESULTS));
  EXPECT_TRUE(host.messages.empty());

  // With results present, "SNMP Autodiscovery" brings back the results window, and START says
  // a run is there rather than dropping them.
  app.windowManager->closeWindow(fixed(WIN_DISCOVERY_RESULTS));
  menuCommand(CMD_AUTODISCOVERY);
  EXPECT_TRUE(shown(WIN_DISCOVERY_RESULTS));
  EXPECT_FALSE(shown(WIN_AUTODISCOVERY));
  EXPECT_FALSE(startDiscovery(app, host, "198.18.0.1", "public", MODE_CHOICE_PING, silentNetwork()));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].line1, "Autodiscovery already running. Please Wait.");
  EXPECT_EQ(app.discoveryState, 2);
  endDiscovery(app);
  host.messages.clear();
  app.modalState = MODAL_NONE;

  // A sweep that cannot run ends the run with its error: the run is dropped, the status window
  // closes and the box shows the engine's text with the warning icon.
  ASSERT_TRUE(startDiscovery(app, host, "198.18.0.7", "public", MODE_CHOICE_PING, silentNetwork(0, true)));
  pollUntilEnded();
  EXPECT_EQ(app.discoveryState, 0);
  EXPECT_EQ(app.discovery, nullptr);
  EXPECT_FALSE(shown(WIN_DISCOVERY_STATUS));
  EXPECT_FALSE(shown(WIN_DISCOVERY_RESULTS));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].title, "SNMP DISCOVERY ERROR");
  EXPECT_EQ(host.messages[0].line1, "Error pinging 198.18.0.7 (network).");
  EXPECT_EQ(host.messages[0].button, "CLOSE");
  EXPECT_FALSE(host.messages[0].error);
  EXPECT_EQ(app.modalState, MODAL_MESSAGE);
  EXPECT_EQ(statusLine(), "Error pinging 198.18.0.7 (network).");
}

TEST_F(DiscoveryWindowsTest, ScanDeviceFromTheElementMenu) {
  const int32_t mesh = meshRefOf(loadLibrary(2), 0);
  const int32_t dev = addBox({0, 0, 0}, mesh);
  const int32_t plain = addBox({10, 0, 0}, mesh);
  ASSERT_TRUE(setElementL3Kind(diagram(), dev, L3KindDevice));
  L3Device& device = *elementL3Device(diagram(), dev);
  // A loopback agent that never answers keeps the scan running while the test looks at it.
  SilentAgent agent(0x7F000003, 1161);
  ASSERT_TRUE(agent.ok());
  device.mgmtIPv4 = {127, 0, 0, 3};
  device.community = "tl-ro";
  device.snmpPort = 1161;

  // An element that is no device: the message, no run.
  ASSERT_FALSE(discoverFromDevice(app, host, plain, silentNetwork()));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].title, "SNMP DISCOVERY ERROR");
  EXPECT_EQ(host.messages[0].line1, "Object is not an L3 Device.");
  EXPECT_EQ(host.messages[0].button, "CLOSE");
  EXPECT_EQ(app.discoveryState, 0);
  host.messages.clear();
  app.modalState = MODAL_NONE;

  // Right click on the device, "L3 Dev. Options", "SNMP Scan Device": a one-device run on its
  // management address, remembered as coming from that element.
  openContextMenu(app, host, 300, 200, elementId(dev));
  for (int32_t item : {3, 8}) {
    ASSERT_TRUE(app.windowManager->popup.open);
    UiHit hit;
    hit.code = HIT_POPUP;
    hit.id = item;
    popupItemChosen(app, host, hit);
  }
  EXPECT_TRUE(host.messages.empty());
  ASSERT_EQ(app.discoveryState, 1);
  ASSERT_TRUE(app.discovery && app.discovery->engine);
  EXPECT_EQ(app.discovery->engine->mode(), DiscoveryMode::OneDevice);
  EXPECT_TRUE(app.discovery->fromElement);
  EXPECT_EQ(app.discovery->elementId, static_cast<int32_t>(elementId(dev)));
  EXPECT_TRUE(shown(WIN_DISCOVERY_STATUS));
  pollDiscovery(app, host);
  EXPECT_EQ(statusLine(), "Scanning device 127.0.0.3.");

  // A second scan while this one runs is refused.
  EXPECT_FALSE(discoverFromDevice(app, host, dev, silentNetwork()));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].line1, "Autodiscovery already running. Please Wait.");
  EXPECT_EQ(host.messages[0].title, "SNMP DISCOVERY ERROR");
}

TEST_F(DiscoveryWindowsTest, PreferencesButtonsChangeTheValuesAndTheWindowFollows) {
  menuCommand(CMD_DISCOVERY_PREFERENCES);
  Window& w = fixed(WIN_AUTODISCOVERY_PREFERENCES);
  auto rows = [&](int k) {
    std::vector<std::string> out;
    const auto* list = widgetDataAs<ListBoxData>(w, static_cast<uint16_t>(PREFS_LIST + k));
    for (int r = 0; list && r < list->rowCount; ++r) out.push_back(list->rowText(r));
    return out;
  };
  auto click = [&](uint16_t id) { clickWidget(WIN_AUTODISCOVERY_PREFERENCES, id); };

  // APPLY: the depth and both switches; a negative depth is stored as 0, a box that does not
  // hold a depth makes APPLY do nothing at all.
  struct DepthCase {
    const char* typed;
    int stored;
  };
  for (const DepthCase& c : {DepthCase{"3", 3}, DepthCase{"-4", 0}, DepthCase{"256", 256}}) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(setEditText(w, PREFS_MAX_DEPTH, c.typed));
    widgetDataAs<CheckBoxData>(w, PREFS_DISCARD_INACTIVE)->state = 0;
    widgetDataAs<CheckBoxData>(w, PREFS_GRAVITY_3D)->state = 1;
    click(PREFS_APPLY);
    DiscoveryPreferences p = discoveryPreferences();
    EXPECT_EQ(p.maxDepth, c.stored);
    EXPECT_FALSE(p.discardInactiveInterfaces);
    EXPECT_TRUE(p.gravity3D);
    EXPECT_STREQ(widgetText(w, PREFS_MAX_DEPTH), std::to_string(c.stored).c_str());
    setDiscoveryPreferences(defaultDiscoveryPreferences());
  }
  for (const char* bad : {"257", "x", ""}) {
    SCOPED_TRACE(bad);
    ASSERT_TRUE(setEditText(w, PREFS_MAX_DEPTH, bad));
    widgetDataAs<CheckBoxData>(w, PREFS_GRAVITY_3D)->state = 1;
    click(PREFS_APPLY);
    EXPECT_EQ(discoveryPreferences().maxDepth, 0);
    EXPECT_FALSE(discoveryPreferences().gravity3D);
  }

  // ADD appends as typed (not masked, not compared); a box that does not parse adds nothing.
  ASSERT_TRUE(setEditText(w, PREFS_ENTRY + 4, "10.1.2.3/8"));
  click(PREFS_ADD + 4);
  ASSERT_TRUE(setEditText(w, PREFS_ENTRY + 4, "10.1.2.3/8"));
  click(PREFS_ADD + 4);
  EXPECT_EQ(rows(4), (std::vector<std::string>{"0.0.0.0/0", "10.1.2.3/8", "10.1.2.3/8"}));
  ASSERT_EQ(discoveryPreferences().valid4.size(), 3u);
  EXPECT_EQ(discoveryPreferences().valid4[1].address, (IPv4Bytes{10, 1, 2, 3}));
  EXPECT_EQ(discoveryPreferences().valid4[1].prefix, 8);
  EXPECT_STREQ(widgetText(w, PREFS_ENTRY + 4), "0.0.0.0/0") << "the window is built again";
  for (const char* bad : {"10.1.2/8", "10.1.2.3/33", "fe80::/10", "hello"}) {
    SCOPED_TRACE(bad);
    ASSERT_TRUE(setEditText(w, PREFS_ENTRY + 4, bad));
    click(PREFS_ADD + 4);
    EXPECT_EQ(discoveryPreferences().valid4.size(), 3u);
  }
  ASSERT_TRUE(setEditText(w, PREFS_ENTRY + 3, "2001:db8::1/64"));
  click(PREFS_ADD + 3);
  EXPECT_EQ(rows(3).back(), "2001:DB8:0:0:0:0:0:1/64");
  ASSERT_TRUE(setEditText(w, PREFS_ENTRY + 3, "10.0.0.1/8"));
  click(PREFS_ADD + 3);
  EXPECT_EQ(discoveryPreferences().invalid6.size(), 3u) << "an IPv4 text is no IPv6 entry";

  // DEL deletes the selected entry of its own list; without a selection it does nothing.
  click(PREFS_DEL + 2);
  EXPECT_EQ(discoveryPreferences().invalid4.size(), 7u);
  widgetDataAs<ListBoxData>(w, PREFS_LIST + 2)->selected = 1;  // "127.0.0.0/8"
  click(PREFS_DEL + 2);
  EXPECT_EQ(rows(2), (std::vector<std::string>{"0.0.0.0/8", "128.0.0.0/16", "191.255.0.0/16", "192.0.0.0/24",
                                               "223.255.255.0/24", "240.0.0.0/4"}));
  EXPECT_EQ(discoveryPreferences().linkLocal4.size(), 2u);
  EXPECT_TRUE(shown(WIN_AUTODISCOVERY_PREFERENCES)) << "the rebuilt window stays open";
}

}  // namespace
}  // namespace topo::testing
