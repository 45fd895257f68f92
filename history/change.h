#pragma once
#include <cstdint>
#include <memory>

// One entry of the undo history: a kind number and the payload that holds what is needed to
// apply the change again (redo) and to take it back (undo). Payloads hold slot indices and
// stored values, never pointers to records, so they stay valid while the slots are reused.
namespace topo {

constexpr int32_t ChangeMessageSize = 256;  // char[256], NUL included
constexpr int32_t ChangeMessageCopy = 253;  // a handler's text is copied cut to this length

// The kind number groups the changes: 0-1 general, 64-80 elements, 128-141 connectors,
// 192-194 elevations, 224-228 text elements. Numbers between these do not exist.
enum ChangeKind : int32_t {
  ChangeFloorSettings = 0,
  ChangeGroup = 1,
  ChangeElementAdded = 64,
  ChangeElementDeleted = 65,
  ChangeObjectsMoved = 66,
  ChangeElementRotated = 67,
  ChangeElementRescaled = 68,
  ChangeElementProperties = 69,
  ChangeElementData = 70,
  ChangeElementRemoteAccess = 71,
  ChangeDeviceMonitors = 72,
  ChangeElementGraphs = 73,
  ChangeElementColors = 74,
  ChangeGroupAssignment = 75,
  ChangeElementMesh = 76,
  ChangeDeviceProperties = 77,
  ChangeRoutingSettings = 78,
  ChangeHooksBound = 79,
  ChangeHooksUnbound = 80,
  ChangeLink = 128,
  ChangeConnectorDeleted = 129,
  ChangeConnectorLook = 131,
  ChangeConnectorShape = 132,
  ChangePointInserted = 133,
  ChangePointDeleted = 134,
  ChangeEndHook = 135,
  ChangeConnectorL3 = 136,
  ChangeConnectorData = 137,
  ChangeInterfaceData = 138,
  ChangeInterfaceOspf = 139,
  ChangeInterfaceOspfv3 = 140,
  ChangeInterfaceIsis = 141,
  ChangeElevationAdded = 192,
  ChangeElevationDeleted = 193,
  ChangeElevationChanged = 194,
};

// Every payload starts with the slot it concerns (-1 when it concerns several objects) and the
// text a redo or undo handler leaves when it fails.
struct ChangePayload {
  explicit ChangePayload(int32_t slotIndex = -1) : slot(slotIndex) {}
  virtual ~ChangePayload() = default;
  ChangePayload(const ChangePayload&) = delete;
  ChangePayload& operator=(const ChangePayload&) = delete;

  int32_t slot = -1;
  char message[ChangeMessageSize] = {};
};

struct Change {
  int32_t kind = -1;
  std::unique_ptr<ChangePayload> payload;  // owned
  char message[ChangeMessageSize] = {};    // the failure text of its last redo or undo
};

}  // namespace topo
