/*
 * Pairs each mesh group's file name with the function that fills its document, so all groups can
 * be produced by walking one table. The builders share one signature and write into a document the
 * caller supplies.
 */
#pragma once
#include <string>

#include "meshes/mesh_group_document.h"

// The shipped mesh groups, each written as a document from primitives over the shared atlas.
namespace topo::meshtool {

struct ShippedGroup {
  const char* file;  // below the data folder's "meshes"
  void (*build)(MeshGroupDocument&);
};

void buildGlobalMeshes(MeshGroupDocument& doc);
void buildSnmpMeshes(MeshGroupDocument& doc);
void buildDecoration(MeshGroupDocument& doc);
void buildFloor(MeshGroupDocument& doc);
void buildLayer3Devices(MeshGroupDocument& doc);
void buildNetwork(MeshGroupDocument& doc);
void buildOfficeDevices(MeshGroupDocument& doc);
void buildRacks(MeshGroupDocument& doc);
void buildServers(MeshGroupDocument& doc);
void buildSites(MeshGroupDocument& doc);
void buildWalls(MeshGroupDocument& doc);

// A new group needs a builder declared above and a row here. The array takes its length from the
// rows, so a range-based loop picks up the addition by itself.
constexpr ShippedGroup kShippedGroups[] = {
    {"globalMeshes.t2m", buildGlobalMeshes}, {"snmp.t2m", buildSnmpMeshes},
    {"decoration.t2m", buildDecoration},     {"floor.t2m", buildFloor},
    {"ldevices.t2m", buildLayer3Devices},    {"network.t2m", buildNetwork},
    {"odevices.t2m", buildOfficeDevices},    {"racks.t2m", buildRacks},
    {"servers.t2m", buildServers},           {"sites.t2m", buildSites},
    {"walls.t2m", buildWalls},
};

}  // namespace topo::meshtool
