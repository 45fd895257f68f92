#pragma once
#include <irrlicht.h>

#include <string>

// Writes the current diagram as a web page: a folder with "index.html", the matrix library
// "glMatrix-0.9.5.min.js", the diagram data with the input script ("webgl.js"), the meshes with
// the viewer code ("meshgroups.js") and the textures under "img/".
namespace topo {

struct Diagram;
class MeshGroupLibrary;
struct ImageData;

struct WebGLExportSource {
  const Diagram* diagram = nullptr;
  const MeshGroupLibrary* library = nullptr;   // global, SNMP and diagram groups; may be null
  irr::video::IVideoDriver* driver = nullptr;  // writes the PNG textures (the NULL driver will do)
  // Where the elevations' and text boxes' shapes are found: the mesh node with the record's
  // identifier, its first two buffers. A record without one is left out and takes no index.
  irr::scene::ISceneManager* scene = nullptr;
  std::string installPath;                     // holds fonts/fontwebgl.png and the floor pictures
  const ImageData* customFloor = nullptr;      // the diagram's own floor picture, if any
};

// Creates the folder when missing (fails when the path is something else), writes every file and
// returns true. The first file that cannot be created or written ends the export with false and
// `reason` (when given) says which; files already written stay. The diagram is only read.
bool exportWebGL(const std::string& folder, const WebGLExportSource& source, std::string* reason = nullptr);

}  // namespace topo
