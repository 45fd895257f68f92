/*
 * Maps a library number, which is the position in the table, to a shipped file and loads that file
 * into the caller's library.
 */
#include "meshes/predefined_library.h"

#include "meshes/mesh_group_library.h"

namespace topo {

const PredefinedLibrary kPredefinedLibraries[kPredefinedCount] = {
    {"/meshes/decoration.t2m", "Furniture"}, {"/meshes/floor.t2m", "Floor"},
    {"/meshes/ldevices.t2m", "L3 Devices"},  {"/meshes/network.t2m", "Network"},
    {"/meshes/odevices.t2m", "Office Devices"}, {"/meshes/racks.t2m", "Racks"},
    {"/meshes/servers.t2m", "Servers"},      {"/meshes/sites.t2m", "Sites"},
    {"/meshes/walls.t2m", "Walls"}};

// The parts are joined as they are, since the table entries begin with a slash: "/opt/app" and 1
// give "/opt/app/meshes/floor.t2m".
std::string predefinedMeshGroupPath(const std::string& installPath, int number) {
  if (number < 0 || number >= kPredefinedCount) return std::string();
  return installPath + kPredefinedLibraries[number].file;
}

bool loadPredefinedMeshGroup(MeshGroupLibrary& library, const std::string& installPath, int number) {
  // Checked before the path is built, so an empty path does not reach the library.
  if (number < 0 || number >= kPredefinedCount) return false;
  return library.addGroupFromFile(predefinedMeshGroupPath(installPath, number)) >= 0;
}

}  // namespace topo
