// "BGP Peers of %s": the BGP peers of a layer-3 device. Each change (a new peer, a deleted one,
// a peer's fields applied) is one routing-settings change in the history.
#include <algorithm>

#include "editing/commands_common.h"
#include "editing/device_windows_common.h"
#include "history/change_payloads.h"

namespace topo::devwin {

namespace {

// Ids from 30 up belong to the fields of the chosen peer and exist only while one is shown;
// kPeerList is absent while the device has no peers.
enum : uint16_t {
  kPeerList = 20, kNewIPv4 = 21, kNewIPv6 = 22, kDelete = 23,
  kPeerAddress = 30, kLocalAddress = 31, kOwnAddresses = 32, kLoad = 33, kRouteReflector = 34,
  kClusterId = 35, kInetUnicast = 36, kInet6Unicast = 37, kInetVpnUnicast = 38, kL2vpn = 39,
};

constexpr int kWidth = 560;
// Below and right of the routing window that opens it, so that both titles stay in sight.
constexpr UiRect kRect{300, 130, 300 + kWidth, 495};

// The peer's own family flag picks which pair of stored addresses is read; IPv6 bytes are turned
// into groups for the formatter.
std::string peerAddressText(const BgpPeer& p, bool local) {
  if (p.isIPv4) return formatIPv4(local ? p.localIPv4 : p.peerIPv4);
  return formatIPv6(ipv6FromBytes(local ? p.localIPv6 : p.peerIPv6));
}

// Rows keep the order of the stored peers, so a row number is a peer index. listIsStale compares
// the same texts, so both the drawing and the check must go on using this function.
std::vector<std::string> peerRows(const RoutingSettings& r) {
  std::vector<std::string> rows;
  for (const BgpPeer& p : r.bgp.peers) rows.push_back(peerAddressText(p, false));
  return rows;
}

// The device's own addresses of the peer's family, each row "address (where)"; "Load" takes the
// text before the first blank.
std::vector<ListRow> ownAddressRows(const L3Device& d, bool ipv4) {
  std::vector<ListRow> rows;
  auto add = [&](const std::string& address, const std::string& where) {
    rows.push_back({kNoRowIcon, address + " (" + where + ")"});
  };
  if (ipv4) {
    if (d.mgmtIsIPv4) add(formatIPv4(d.mgmtIPv4), "MGMT");
    add(formatIPv4(d.loopbackIPv4), "Loopback");
  } else {
    if (!d.mgmtIsIPv4) add(formatIPv6(d.mgmtIPv6), "MGMT");
    add(formatIPv6(d.loopbackIPv6), "Loopback");
  }
  for (const L3Interface* iface : d.interfaces) {
    if (!iface) continue;
    // Interface addresses are written without their prefix, since applyPeer refuses a local
    // address that has one.
    if (ipv4)
      for (const InterfaceIPv4& a : iface->ipv4) add(formatIPv4(a.address), iface->name);
    else
      for (const InterfaceIPv6& a : iface->ipv6) add(formatIPv6(ipv6FromBytes(a.address)), iface->name);
  }
  return rows;
}

// A check box takes clicks in the top 15 pixels of its rectangle, where its square is drawn.
bool addCheck(Window& w, uint16_t id, int x, int y, uint8_t state, const char* caption) {
  return addCheckBox(w, id, {x, y, kWidth - 10, y + 16}, state, caption);
}

// Draws the list and its buttons, then the fields of the peer at index `chosen`; -1 means no peer.
// The first widget that cannot be added ends the fill with false.
bool fillPeers(Window& w, const L3Device& device, int chosen) {
  const RoutingSettings& r = device.routing;
  if (!addLabel(w, kLabelId, {10, 5, 200, 20}, "Peer List")) return false;
  if (r.bgp.peers.empty()) {
    if (!addLabel(w, kLabelId, {10, 25, 200, 40}, "No Peers Defined")) return false;
  } else {
    std::vector<ListRow> rows;
    for (const std::string& t : peerRows(r)) rows.push_back({kNoRowIcon, t});
    if (chosen >= static_cast<int>(rows.size())) chosen = -1;
    if (!addListBox(w, kPeerList, {10, 22, 200, 172}, rows, chosen)) return false;
  }
  if (!addButton(w, kNewIPv4, {10, 180, 103, 200}, "NEWIPV4PEER", "NEW IPv4 Peer") ||
      !addButton(w, kNewIPv6, {107, 180, 200, 200}, "NEWIPV6PEER", "NEW IPv6 Peer") ||
      !addButton(w, kDelete, {10, 205, 200, 225}, "DELETE", "DELETE"))
    return false;
  // Without a chosen peer there are no edit boxes and no Apply button, only CANCEL. applyPeer
  // relies on the missing address box to tell that no peer is shown.
  if (chosen < 0 || chosen >= static_cast<int>(r.bgp.peers.size())) return addCancelButton(w, kWidth, 320);

  const BgpPeer& p = r.bgp.peers[static_cast<size_t>(chosen)];
  // The validation kind also serves as memory: applyPeer reads it back from the address box to
  // learn which family the fields were built for.
  const uint8_t family = p.isIPv4 ? VALIDATE_IPV4 : VALIDATE_IPV6;
  const int x = 210;
  return addLabel(w, kLabelId, {x, 5, x + 150, 20}, "Peer Address:") &&
         addEditBox(w, kPeerAddress, {x, 22, kWidth - 10, 39}, peerAddressText(p, false).c_str(), family, 0, 0) &&
         addLabel(w, kLabelId, {x, 45, x + 150, 60}, "Local Address:") &&
         addEditBox(w, kLocalAddress, {x, 62, kWidth - 10, 79}, peerAddressText(p, true).c_str(), family, 0, 0) &&
         addLabel(w, kLabelId, {x, 85, kWidth - 10, 100}, "Load Local IP from:") &&
         addListBox(w, kOwnAddresses, {x, 102, kWidth - 80, 162}, ownAddressRows(device, p.isIPv4 != 0), -1) &&
         addButton(w, kLoad, {kWidth - 75, 102, kWidth - 10, 122}, "LOAD", "Load") &&
         addCheck(w, kRouteReflector, x, 170, p.isRouteReflector, "Is Route Reflector") &&
         addLabel(w, kLabelId, {x, 192, x + 85, 207}, "Cluster ID:") &&
         addEditBox(w, kClusterId, {x + 90, 190, kWidth - 10, 207}, formatIPv4(p.clusterId).c_str(), VALIDATE_IPV4,
                    0, 0) &&
         addCheck(w, kInetUnicast, x, 220, p.inetUnicast, "Family INET Unicast") &&
         addCheck(w, kInet6Unicast, x, 242, p.inet6Unicast, "Family INET6 Unicast") &&
         addCheck(w, kInetVpnUnicast, x, 264, p.inetVpnUnicast, "Family INET VPN Unicast") &&
         addCheck(w, kL2vpn, x, 286, p.l2vpn, "Family L2VPN") &&
         addButtonRow(w, kWidth, 320, false, "Apply");
}

void refill(Window& w, const L3Device& device, int chosen) {
  refillWindow(w, [&](Window& win) { return fillPeers(win, device, chosen); });
}

// The peer list on screen no longer matches the device (an undo, another window): a choice made
// in it cannot be trusted.
bool listIsStale(const Window& w, const L3Device& device) {
  // Only the peer addresses and their order are compared. A device without peers matches a window
  // without a list box, as both give no rows.
  return listRows(w, kPeerList) != peerRows(device.routing);
}

// The refill comes first and drops the selection, so the user has to choose again from the current
// peers.
void refuseStale(AppState& app, EditorHost& host, Window& w, const L3Device& device) {
  refill(w, device, -1);
  showError(app, host, "Error", "The peers changed since the list was shown. Choose the peer again.");
}

// Replaces the device's routing settings with `next` as one change.
bool commit(AppState& app, EditorHost& host, L3Device& device, int32_t slot, RoutingSettings next) {
  // The payload gets its own copies of both states. `after` must be copied before `next` is moved
  // into the device.
  auto payload = std::make_unique<RoutingSettingsPayload>(slot);
  payload->before = device.routing;
  payload->after = next;
  // A second copy is needed for taking the change back, because the payload has been handed over
  // by then.
  RoutingSettings before = device.routing;
  device.routing = std::move(next);
  return recordOrTakeBack(app, host, ChangeRoutingSettings, std::move(payload),
                          [&] { device.routing = std::move(before); });
}

void newPeer(AppState& app, EditorHost& host, Window& w, L3Device& device, int32_t slot, bool ipv6) {
  // Both switches must be on in the stored settings; ticking them in the routing window without
  // applying is not enough.
  if (!device.routing.enabled || !device.routing.bgp.enabled) {
    showError2(app, host, "Error", "Peers can be added only while the routing protocols and BGP are enabled.",
               "Enable both in \"Routing Protocols\" and apply first.");
    return;
  }
  // The peer is added to a copy, so a failure leaves the device untouched and nothing is recorded.
  RoutingSettings next = device.routing;
  const int index = addBgpPeer(next, ipv6);
  if (index < 0) {
    showError(app, host, "Error", "Error adding BGP peer.");
    return;
  }
  // The returned index selects the new peer, so its fields are open for editing at once.
  if (commit(app, host, device, slot, std::move(next))) refill(w, device, index);
}

void deletePeer(AppState& app, EditorHost& host, Window& w, L3Device& device, int32_t slot) {
  // The row is used directly as a peer index, so the list on screen must match the device before
  // anything is deleted.
  if (listIsStale(w, device)) {
    refuseStale(app, host, w, device);
    return;
  }
  const int row = selectedRow(w, kPeerList);
  if (row < 0) {
    showError(app, host, "Error", "Choose a peer in \"Peer List\" first.");
    return;
  }
  RoutingSettings next = device.routing;
  if (!removeBgpPeer(next, row)) return;
  // After the deletion the old row number would point at the following peer, so the window is
  // refilled with no choice.
  if (commit(app, host, device, slot, std::move(next))) refill(w, device, -1);
}

// Copies the chosen address into the Local Address box; the device changes only when the peer is
// applied.
void loadLocalAddress(AppState& app, EditorHost& host, Window& w) {
  const int row = selectedRow(w, kOwnAddresses);
  const std::vector<std::string> rows = listRows(w, kOwnAddresses);
  if (row < 0 || static_cast<size_t>(row) >= rows.size()) {
    showError(app, host, "Error", "Choose an address in \"Load Local IP from:\" first.");
    return;
  }
  const std::string& text = rows[static_cast<size_t>(row)];
  setEditText(w, kLocalAddress, text.substr(0, text.find(' ')).c_str());
}

// Reads the fields into a copy of the routing settings and commits them together. A refused field
// returns before the commit, so a peer is not left half changed.
void applyPeer(AppState& app, EditorHost& host, Window& w, L3Device& device, int32_t slot) {
  const int row = selectedRow(w, kPeerList);
  const auto* peerBox = widgetDataAs<EditBoxData>(w, kPeerAddress);
  if (row < 0 || !peerBox) return;  // no peer is shown
  const bool ipv4 = peerBox->validation == VALIDATE_IPV4;
  // The stale check must come first: equal lists prove that `row` is a valid index for the test
  // after it. The family must match too, because it decides which address fields are written
  // below.
  if (listIsStale(w, device) || (device.routing.bgp.peers[static_cast<size_t>(row)].isIPv4 != 0) != ipv4) {
    refuseStale(app, host, w, device);
    return;
  }
  RoutingSettings next = device.routing;
  // `p` points into the peer vector of `next`, so peers must not be added or removed while it is
  // in use.
  BgpPeer& p = next.bgp.peers[static_cast<size_t>(row)];
  if (ipv4) {
    if (!parseAddressIPv4(editText(w, kPeerAddress), false, p.peerIPv4)) {
      refuseField(app, host, kErrorIPv4Title, kIPv4Format, "Peer Address");
      return;
    }
    if (!parseAddressIPv4(editText(w, kLocalAddress), false, p.localIPv4)) {
      refuseField(app, host, kErrorIPv4Title, kIPv4Format, "Local Address");
      return;
    }
  } else {
    // IPv6 text parses into groups while a peer stores bytes, so both addresses go through locals
    // and are converted once both are accepted.
    IPv6Groups peer{}, local{};
    if (!parseAddressIPv6(editText(w, kPeerAddress), false, peer)) {
      refuseField(app, host, kErrorIPv6Title, kIPv6Format, "Peer Address");
      return;
    }
    if (!parseAddressIPv6(editText(w, kLocalAddress), false, local)) {
      refuseField(app, host, kErrorIPv6Title, kIPv6Format, "Local Address");
      return;
    }
    p.peerIPv6 = ipv6ToBytes(peer);
    p.localIPv6 = ipv6ToBytes(local);
  }
  // The cluster id is written in IPv4 form for peers of both families, and like the addresses it
  // takes no prefix.
  if (!parseAddressIPv4(editText(w, kClusterId), false, p.clusterId)) {
    refuseField(app, host, kErrorIPv4Title, kIPv4Format, "Cluster ID");
    return;
  }
  p.isRouteReflector = checked(w, kRouteReflector) ? 1 : 0;
  p.inetUnicast = checked(w, kInetUnicast) ? 1 : 0;
  p.inet6Unicast = checked(w, kInet6Unicast) ? 1 : 0;
  p.inetVpnUnicast = checked(w, kInetVpnUnicast) ? 1 : 0;
  p.l2vpn = checked(w, kL2vpn) ? 1 : 0;
  // The refill shows the values as stored and keeps the same peer chosen; its row text may have
  // changed with the address.
  if (commit(app, host, device, slot, std::move(next))) refill(w, device, row);
}

}  // namespace

// Opens with no peer chosen. The id is built from the slot, so opening the window again for the
// same device replaces the earlier one.
bool openPeersWindow(AppState& app, EditorHost& host, int32_t slot) {
  L3Device* device = deviceInSlot(app, slot);
  if (!device) return false;
  const int32_t id = objectWindowId(OBJWIN_BGP_PEERS, static_cast<uint16_t>(slot));
  return openFilledWindow(app, host, id, windowTitle("BGP Peers of %s", *device), kRect, *device,
                          "Error opening BGP Peers Window.",
                          [device](Window& w) { return fillPeers(w, *device, -1); });
}

void peersWindowEvent(AppState& app, EditorHost& host, const ObjectWindowAction& action, L3Device& device) {
  Window& w = *action.window;
  const int32_t slot = action.objectIndex;
  switch (action.widgetId) {
    case kPeerList:
      // Choosing a row rebuilds the fields from the stored peer, so edits not yet applied are
      // dropped. With a stale list the row could mean another peer, hence -1.
      refill(w, device, listIsStale(w, device) ? -1 : selectedRow(w, kPeerList));
      return;
    case kNewIPv4: newPeer(app, host, w, device, slot, false); return;
    case kNewIPv6: newPeer(app, host, w, device, slot, true); return;
    case kDelete: deletePeer(app, host, w, device, slot); return;
    case kLoad: loadLocalAddress(app, host, w); return;
    case kObjectWindowApply: applyPeer(app, host, w, device, slot); return;
    default: return;
  }
}

bool peersWindowKey(AppState& app, EditorHost& host, int32_t windowId, int key) {
  Window* w = app.extraWindows.find(windowId);
  // The key is taken only while the peer list has the focus, so Delete in an edit box is not
  // treated as deleting a peer.
  if (!w || key != KEY_CODE_DELETE || focusedWidgetId(*w) != kPeerList) return false;
  // A key arrives without a window action, so one is built as a click would give it.
  // deviceOfWindow can then check that the slot still holds the device the window was built for.
  ObjectWindowAction action;
  action.kind = ObjectWindowAction::ForOwner;
  action.type = OBJWIN_BGP_PEERS;
  action.objectIndex = objectWindowIndex(windowId);
  action.window = w;
  action.widgetId = kPeerList;
  // Delete on the peer list deletes the chosen peer, like "DELETE".
  if (L3Device* device = deviceOfWindow(app, action)) deletePeer(app, host, *w, *device, action.objectIndex);
  // The key counts as used even when the device was gone or the deletion was refused.
  return true;
}

}  // namespace topo::devwin
