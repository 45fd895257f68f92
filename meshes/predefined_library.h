#pragma once
#include <string>

// The nine predefined shape libraries the program ships below its installation folder, added
// to a diagram by number (the "Add MeshGroup" list, the XML import's `predef`, diagram types).
namespace topo {

class MeshGroupLibrary;

constexpr int kPredefinedCount = 9;

struct PredefinedLibrary {
  const char* file;   // below the installation folder
  const char* shown;  // the "Add MeshGroup" row
};
extern const PredefinedLibrary kPredefinedLibraries[kPredefinedCount];

// The file of library `number` (installation folder + "/meshes/..."), or "" outside 0 to 8.
std::string predefinedMeshGroupPath(const std::string& installPath, int number);
// Adds library `number` to the diagram's list; false outside 0 to 8 or when the file is
// missing or does not compile (the list is then as it was).
bool loadPredefinedMeshGroup(MeshGroupLibrary& library, const std::string& installPath, int number);

}  // namespace topo
