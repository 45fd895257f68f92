#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <string>

#include "model/diagram.h"

// Operations on the elements of a diagram, named by slot index. Each takes the scene that shows
// the diagram, or null to change the records only; operations that read mesh data take the mesh
// catalog (null: no mesh is known). Refusals return -1 or false and leave the records unchanged.
namespace topo {

class DiagramScene;
class MeshCatalog;

// Takes the lowest free slot (growing the array by 100 when none is free) and fills it with
// placeElement, building the nodes. -1 when any of the nine floats is not finite or no slot can
// be had.
int32_t addElement(Diagram& d, const irr::core::vector3df& position, const irr::core::vector3df& rotation,
                   const irr::core::vector3df& scale, Rgb color, int32_t meshRef,
                   const MeshCatalog* meshes, DiagramScene* scene = nullptr);

// Fills a free slot (the change tracker uses it to put an element back where it was). A scale
// with a component at or below 0 is replaced on all three axes by the mesh's default scale.
// -1 when the slot is out of range, in use, or a value is not finite.
int32_t placeElement(Diagram& d, int32_t slot, const irr::core::vector3df& position,
                     const irr::core::vector3df& rotation, const irr::core::vector3df& scale, Rgb color,
                     int32_t meshRef, bool buildNode, const MeshCatalog* meshes, DiagramScene* scene = nullptr);

// Deletes the element with all its connectors and bindings; its slot becomes free.
bool deleteElement(Diagram& d, int32_t slot, DiagramScene* scene = nullptr);

// Accessors: zero, empty, -1 or null for a slot that is out of range or free.
irr::core::vector3df elementPosition(const Diagram& d, int32_t slot);
irr::core::vector3df elementRotation(const Diagram& d, int32_t slot);
irr::core::vector3df elementScale(const Diagram& d, int32_t slot);
Rgb elementColor(const Diagram& d, int32_t slot);
std::string elementName(const Diagram& d, int32_t slot);
irr::core::vector3df elementHookWorldPosition(const Diagram& d, int32_t slot, int32_t hook);
DataDefinitionList* elementDataValues(Diagram& d, int32_t slot);
RemoteAccessList* elementRemoteAccess(Diagram& d, int32_t slot);
int32_t elementL3Kind(const Diagram& d, int32_t slot);
L3Network* elementL3Network(Diagram& d, int32_t slot);
L3Device* elementL3Device(Diagram& d, int32_t slot);

// Moves. setElementPosition moves the element alone; moveElementTo, dragElement and raiseElement
// then re-snap every element bound to it. The drag vector (a, 0, b) is turned by minus the main
// camera's rotation about the vertical axis (degrees). Drag and raise act only on an editable
// element; raising refuses a lowering that would take the element's bottom below the floor.
bool setElementPosition(Diagram& d, int32_t slot, const irr::core::vector3df& p, DiagramScene* scene = nullptr);
bool moveElementTo(Diagram& d, int32_t slot, const irr::core::vector3df& p, DiagramScene* scene = nullptr);
bool dragElement(Diagram& d, int32_t slot, float a, float b, float cameraYaw, DiagramScene* scene = nullptr);
bool raiseElement(Diagram& d, int32_t slot, float dy, DiagramScene* scene = nullptr);

// Rotation: setElementRotation turns the element alone; rotateElementBy adds dy to the Y angle
// of the element and of every element bound to it, each re-snapped to the one it was reached from.
bool setElementRotation(Diagram& d, int32_t slot, const irr::core::vector3df& r, DiagramScene* scene = nullptr);
bool rotateElementBy(Diagram& d, int32_t slot, float dy, DiagramScene* scene = nullptr);

// Scale. setElementScale scales the element alone (every component must be above 0). The three
// propagating forms scale the bound elements by the same factors and re-snap them:
// - width and depth from a drag (a, b), turned by the camera yaw minus the element's Y angle;
// - height from a drag dy, keeping the element's bottom where it was;
// - an absolute scale, keeping the element's bottom where it was.
bool setElementScale(Diagram& d, int32_t slot, const irr::core::vector3df& s, DiagramScene* scene = nullptr);
bool scaleElementWidthDepth(Diagram& d, int32_t slot, float a, float b, float cameraYaw,
                            DiagramScene* scene = nullptr);
bool scaleElementHeight(Diagram& d, int32_t slot, float dy, DiagramScene* scene = nullptr);
bool scaleElementTo(Diagram& d, int32_t slot, const irr::core::vector3df& s, DiagramScene* scene = nullptr);

// Look and texts. Colours are 0-255 per channel; the name is cut to 127 characters; a null 3D
// text removes it.
bool setElementColor(Diagram& d, int32_t slot, int32_t r, int32_t g, int32_t b, DiagramScene* scene = nullptr);
bool setNamePosition(Diagram& d, int32_t slot, int32_t position, DiagramScene* scene = nullptr);
bool setElementName(Diagram& d, int32_t slot, const char* text, DiagramScene* scene = nullptr);
bool setText3d(Diagram& d, int32_t slot, const char* text, const irr::core::vector3df& position,
               const irr::core::vector3df& rotation, DiagramScene* scene = nullptr);
bool setHooksShown(Diagram& d, int32_t slot, bool shown, DiagramScene* scene = nullptr);

// Group 0-4; the element is editable exactly when its group is the active group.
bool setElementGroup(Diagram& d, int32_t slot, int32_t group, DiagramScene* scene = nullptr);

// Makes the element a plain element (0), a layer-3 network (1, empty) or a layer-3 device (2,
// named after the element). The former record is deleted first, freeing the interfaces on it;
// asking for the kind the element already has changes nothing.
bool setElementL3Kind(Diagram& d, int32_t slot, int32_t kind);

// Gives a used, editable element another mesh: the scale follows the ratio of the default
// scales, box and hooks come from the new mesh, bindings go, the element is lifted onto the
// floor when its bottom would be below it, and its connectors move to the element's origin.
bool changeElementMesh(Diagram& d, int32_t slot, int32_t meshRef, const MeshCatalog* meshes,
                       DiagramScene* scene = nullptr);

}  // namespace topo
