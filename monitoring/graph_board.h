#pragma once
#include <irrlicht.h>

#include "monitoring/graph_record.h"

// The board a live graph stands on in the scene: the chart on a quad, seen from the front and
// from behind, in a white frame. Graph coordinates have y up; the node stands at the graph's
// position and rotation and carries the graph's id, so a pick names the graph.
namespace topo {

constexpr float kBoardFrame = 0.05f;  // the frame's width
constexpr float kBoardDepth = 0.1f;   // the frame's depth (z from -0.05 to 0.05)

// The board's mesh: buffer 0 the chart quad (front face towards -z, back face towards +z, both
// showing the chart the right way round), buffer 1 the white frame. The quad spans x from
// -width/2 to width/2 and y from 0.05 to height + 0.05; the frame encloses it, so the whole board
// spans width + 0.1 by height + 0.1. The caller drops the mesh.
irr::scene::SMesh* buildBoardMesh(float width, float height, irr::video::ITexture* chart);

// Makes (or remakes, after a change of size) the board's scene node from the graph's size,
// position, rotation and texture. False when the scene has no room for it.
bool buildGraphBoard(LiveGraph& graph, irr::scene::ISceneManager* scene);

// Removes the board's node from the scene.
void removeGraphBoard(LiveGraph& graph);

// The changes of the graph handles and of dragging: they add to the position (y never below
// 0), the rotation, or the size (each at least 0.1), and update the node; a change of size
// rebuilds the board.
void moveGraphBy(LiveGraph& graph, float dx, float dy, float dz);
void rotateGraphBy(LiveGraph& graph, float dx, float dy, float dz);
void resizeGraphBy(LiveGraph& graph, irr::scene::ISceneManager* scene, float dw, float dh);

}  // namespace topo
