// The interface's OSPF ("%s OSPF"), OSPFv3 ("%s OSPFv3") and IS-IS ("%s ISIS") windows.
#include <string>
#include <utility>

#include "editing/commands_common.h"
#include "editing/interface_windows_common.h"
#include "history/change_payloads.h"

namespace topo {

namespace {

// Widget ids of the OSPF and OSPFv3 windows, which share one layout. readOspf finds the boxes by
// these ids, so the id given when a box is built has to be the one read back.
enum OspfWidget : uint16_t {
  kOspfEnable = 1, kOspfArea = 2, kOspfCost = 3, kOspfPriority = 4, kOspfPointToPoint = 5, kOspfPassive = 6,
  kOspfStub = 7,
};
// The values overlap the OSPF ones, which works because an id is looked up within one window: 4 is
// the priority box in an OSPF window and the cost box here.
enum IsisWidget : uint16_t {
  kIsisEnable = 1, kIsisLevel1 = 2, kIsisLevel2 = 3, kIsisCost = 4, kIsisPriority = 5, kIsisPointToPoint = 6,
  kIsisPassive = 7,
};

// The result tells whether the check box was found, not whether it is ticked. The tick goes to
// state, which keeps its old value on false.
bool checked(const Window& w, uint16_t id, bool& state) {
  const auto* box = widgetDataAs<CheckBoxData>(w, id);
  if (!box) return false;
  state = box->state != 0;
  return true;
}

// The integer of a valid edit box within its limits; false while the text is not valid.
bool integerOf(const Window& w, uint16_t id, int64_t minimum, int64_t maximum, int32_t& value) {
  const char* text = widgetText(w, id);
  int64_t parsed = 0;
  // Text that is missing, does not parse or lies outside the limits is refused. The callers pass
  // limits no higher than 9999999, so the narrowing to 32 bits below loses nothing.
  if (!text || !parseDecimal(text, minimum, maximum, parsed)) return false;
  value = static_cast<int32_t>(parsed);
  return true;
}

// The settings the window holds; false (changing nothing) when a box is not valid.
bool readOspf(const Window& w, const OspfInterface& current, OspfInterface& out) {
  // Starting from the current settings carries over any field that has no box. out is written
  // before all boxes are checked and may be half filled on false, so it must be a separate object
  // from current, as it is in interfaceOspfClicked.
  out = current;
  bool enabled = false, pointToPoint = false, passive = false;
  const char* area = widgetText(w, kOspfArea);
  const auto* stub = widgetDataAs<OptionListData>(w, kOspfStub);
  // The order counts: area and stub are tested for null before they are used. A cost of 0 makes
  // the whole read fail, while a priority of 0 passes. The list choice is range-checked before
  // setOspfAreaType receives it.
  if (!checked(w, kOspfEnable, enabled) || !checked(w, kOspfPointToPoint, pointToPoint) ||
      !checked(w, kOspfPassive, passive) || !area || !stub || !parseIPv4Address(area, out.area) ||
      !integerOf(w, kOspfCost, 1, 9999999, out.cost) || !integerOf(w, kOspfPriority, 0, 255, out.priority) ||
      stub->selected < AreaNormal || stub->selected > AreaNssa)
    return false;
  out.enabled = enabled ? 1 : 0;
  out.pointToPoint = pointToPoint ? 1 : 0;
  out.passive = passive ? 1 : 0;
  setOspfAreaType(out, stub->selected);
  return true;
}

// Works like readOspf: copy first, then check the boxes, and out counts only when the result is
// true.
bool readIsis(const Window& w, const IsisInterface& current, IsisInterface& out) {
  out = current;
  bool enabled = false, level1 = false, level2 = false, pointToPoint = false, passive = false;
  if (!checked(w, kIsisEnable, enabled) || !checked(w, kIsisLevel1, level1) || !checked(w, kIsisLevel2, level2) ||
      !checked(w, kIsisPointToPoint, pointToPoint) || !checked(w, kIsisPassive, passive) ||
      !integerOf(w, kIsisCost, 1, 9999999, out.cost) || !integerOf(w, kIsisPriority, 0, 255, out.priority))
    return false;
  // IS-IS runs on the interface when either level does; "Enable" alone also turns it on.
  setIsisLevels(out, level1, level2);
  // Done after setIsisLevels so that call cannot undo the tick. It can only turn the setting on:
  // with Enable ticked and both levels clear the result is 1, and with Enable clear the value left
  // by setIsisLevels stands.
  if (enabled) out.enabled = 1;
  out.pointToPoint = pointToPoint ? 1 : 0;
  out.passive = passive ? 1 : 0;
  return true;
}

// Decides whether interfaceOspfClicked stores and records anything. A field added to the window
// has to be compared here too, or an edit to that field alone is dropped.
bool sameOspf(const OspfInterface& a, const OspfInterface& b) {
  return a.enabled == b.enabled && a.area == b.area && a.cost == b.cost && a.priority == b.priority &&
         a.pointToPoint == b.pointToPoint && a.passive == b.passive && a.stub == b.stub &&
         a.totalStub == b.totalStub && a.nssa == b.nssa;
}

// Does the same job for interfaceIsisClicked, with the two levels in place of the area fields.
bool sameIsis(const IsisInterface& a, const IsisInterface& b) {
  return a.enabled == b.enabled && a.level1 == b.level1 && a.level2 == b.level2 && a.cost == b.cost &&
         a.priority == b.priority && a.pointToPoint == b.pointToPoint && a.passive == b.passive;
}

}  // namespace

bool openInterfaceOspfWindow(AppState& app, EditorHost& host, int32_t slot, bool v3) {
  Connector* c = app.diagram ? liveConnector(*app.diagram, slot) : nullptr;
  // A connector without a layer 3 interface has no settings to show, so the call returns false
  // without an error message.
  if (!c || !c->l3Interface) return false;
  const L3Interface& iface = *c->l3Interface.get();
  const OspfInterface& o = v3 ? iface.ospfv3 : iface.ospf;
  // The id is derived from the kind of window and the slot, so v3 has to pick the kind here as
  // well as the settings and the title.
  const int32_t id = objectWindowId(v3 ? OBJWIN_OSPFV3 : OBJWIN_OSPF, static_cast<uint16_t>(slot));
  const std::string title = iface.name + (v3 ? " OSPFv3" : " OSPF");
  Window* w = makeInterfaceWindow(app, host, id, title.c_str(), {420, 130, 680, 420});
  // The chain stops at the first widget that fails, and a null w stops it at once. The number
  // limits repeat those in readOspf and must stay in step with them. The area labels have to
  // follow the order of the area type values, since readOspf takes the chosen position as the
  // type.
  const bool built =
      w && addCheckBox(*w, kOspfEnable, {10, 5, 240, 20}, o.enabled ? 1 : 0, "Enable") &&
      addLabel(*w, kInterfaceLabelId, {10, 30, 100, 45}, "Area ID") &&
      addEditBox(*w, kOspfArea, {100, 30, 240, 45}, formatIPv4(o.area).c_str(), VALIDATE_IPV4, 0, 0) &&
      addLabel(*w, kInterfaceLabelId, {10, 55, 100, 70}, "Cost") &&
      addEditBox(*w, kOspfCost, {100, 55, 240, 70}, std::to_string(o.cost).c_str(), VALIDATE_INTEGER, 1, 9999999) &&
      addLabel(*w, kInterfaceLabelId, {10, 80, 100, 95}, "Priority") &&
      addEditBox(*w, kOspfPriority, {100, 80, 240, 95}, std::to_string(o.priority).c_str(), VALIDATE_INTEGER, 0, 255) &&
      addCheckBox(*w, kOspfPointToPoint, {10, 105, 240, 120}, o.pointToPoint ? 1 : 0, "Point to Point") &&
      addCheckBox(*w, kOspfPassive, {10, 125, 240, 140}, o.passive ? 1 : 0, "Passive") &&
      addLabel(*w, kInterfaceLabelId, {10, 150, 100, 165}, "Is Stub") &&
      addOptionList(*w, kOspfStub, {100, 150, 240, 210}, {kOspfAreaTypeLabels[0], kOspfAreaTypeLabels[1],
                                                          kOspfAreaTypeLabels[2], kOspfAreaTypeLabels[3]},
                    getOspfAreaType(o)) &&
      addApplyButtons(*w, 230);
  if (!built) {
    // Closed by id because w may be null here.
    app.extraWindows.closeObjectWindow(id);
    showError(app, host, "Error", v3 ? "Error opening Connector OSPFv3 Window." : "Error opening Connector OSPF Window.");
    return false;
  }
  return showInterfaceWindow(app, host, id, {c->end1, c->end2, c->l3Interface.get()});
}

// Returns true only when the window should close, which is an OK whose boxes could all be read.
// Apply, other widgets and a failed read give false. c.l3Interface must be set.
bool interfaceOspfClicked(AppState& app, EditorHost& host, Connector& c, int32_t slot, const Window& w,
                          uint16_t widget, bool v3) {
  if (widget != kObjectWindowOk && widget != kObjectWindowApply) return false;
  OspfInterface& current = v3 ? c.l3Interface->ospfv3 : c.l3Interface->ospf;
  OspfInterface next;
  if (!readOspf(w, current, next)) return false;  // an invalid box: the window stays open
  if (!sameOspf(current, next)) {
    auto payload = std::make_unique<InterfaceOspfPayload>(slot);
    // current refers to the settings inside the connector, so before has to be copied ahead of the
    // assignment or it would hold the new values.
    payload->before = current;
    payload->after = next;
    current = next;
    // Both protocol versions use the same payload type, so the change kind is what tells them
    // apart in the history.
    recordInterfaceChange(app, host, v3 ? ChangeInterfaceOspfv3 : ChangeInterfaceOspf, std::move(payload));
  }
  // An OK without edits also closes the window, with no history entry.
  return widget == kObjectWindowOk;
}

bool openInterfaceIsisWindow(AppState& app, EditorHost& host, int32_t slot) {
  Connector* c = app.diagram ? liveConnector(*app.diagram, slot) : nullptr;
  if (!c || !c->l3Interface) return false;
  const L3Interface& iface = *c->l3Interface.get();
  const IsisInterface& s = iface.isis;
  const int32_t id = objectWindowId(OBJWIN_ISIS, static_cast<uint16_t>(slot));
  const std::string title = iface.name + " ISIS";
  Window* w = makeInterfaceWindow(app, host, id, title.c_str(), {440, 140, 680, 390});
  // The cost and priority limits repeat those in readIsis; a box that accepts more than the reader
  // does would leave OK and Apply without effect.
  const bool built =
      w && addCheckBox(*w, kIsisEnable, {10, 5, 220, 20}, s.enabled ? 1 : 0, "Enable") &&
      addCheckBox(*w, kIsisLevel1, {10, 25, 220, 40}, s.level1 ? 1 : 0, "Level 1") &&
      addCheckBox(*w, kIsisLevel2, {10, 45, 220, 60}, s.level2 ? 1 : 0, "Level 2") &&
      addLabel(*w, kInterfaceLabelId, {10, 70, 90, 85}, "Cost") &&
      addEditBox(*w, kIsisCost, {90, 70, 220, 85}, std::to_string(s.cost).c_str(), VALIDATE_INTEGER, 1, 9999999) &&
      addLabel(*w, kInterfaceLabelId, {10, 95, 90, 110}, "Priority") &&
      addEditBox(*w, kIsisPriority, {90, 95, 220, 110}, std::to_string(s.priority).c_str(), VALIDATE_INTEGER, 0, 255) &&
      addCheckBox(*w, kIsisPointToPoint, {10, 120, 220, 135}, s.pointToPoint ? 1 : 0, "Point to Point") &&
      addCheckBox(*w, kIsisPassive, {10, 140, 220, 155}, s.passive ? 1 : 0, "Passive") &&
      addApplyButtons(*w, 180);
  if (!built) {
    app.extraWindows.closeObjectWindow(id);
    showError(app, host, "Error", "Error opening Connector IS-IS Window.");
    return false;
  }
  return showInterfaceWindow(app, host, id, {c->end1, c->end2, c->l3Interface.get()});
}

// Keeps the contract of interfaceOspfClicked: true asks for the window to be closed, and
// c.l3Interface must be set.
bool interfaceIsisClicked(AppState& app, EditorHost& host, Connector& c, int32_t slot, const Window& w,
                          uint16_t widget) {
  if (widget != kObjectWindowOk && widget != kObjectWindowApply) return false;
  IsisInterface& current = c.l3Interface->isis;
  IsisInterface next;
  if (!readIsis(w, current, next)) return false;
  if (!sameIsis(current, next)) {
    // The old settings go into the payload before current, a reference into the connector, is
    // overwritten.
    auto payload = std::make_unique<InterfaceIsisPayload>(slot);
    payload->before = current;
    payload->after = next;
    current = next;
    recordInterfaceChange(app, host, ChangeInterfaceIsis, std::move(payload));
  }
  return widget == kObjectWindowOk;
}

}  // namespace topo
