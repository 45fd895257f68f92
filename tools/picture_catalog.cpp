/*
 * Builds the list that pairs an output path with a closure that draws the picture. A table row
 * gives a texture index, a path and a group, and the group selects which drawing function its
 * closure calls. The sky, floors, height map and elevation side have no row and are appended by
 * hand after the table. Nothing is drawn while the list is built: a canvas is made when a caller
 * invokes an entry's draw with its fonts.
 */
#include "tools/picture_catalog.h"

namespace topo::tools {

namespace {

// Selects the drawing function for a row. Moving a row to Document also needs a case for its index
// in drawDocumentPicture, which throws for an index it does not know.
enum Group { Toolbar, Widget, Document };

// The path is a pointer to a string literal, so the constant table owns no memory; a std::string
// is made from it when the list is filled.
struct Entry {
  int index;
  const char* file;
  Group group;
};

// The texture table's files; 46 and 53 are the WebGL and graph fonts, 47 the sky.
const Entry kTable[] = {
    {0, "bitmaps/mouse.png", Toolbar},           {1, "bitmaps/move.png", Toolbar},
    {2, "bitmaps/copy.png", Toolbar},            {3, "bitmaps/paste.png", Toolbar},
    {4, "bitmaps/select.png", Toolbar},          {5, "bitmaps/delete.png", Toolbar},
    {6, "bitmaps/expand.png", Toolbar},          {7, "bitmaps/bend.png", Toolbar},
    {8, "bitmaps/shooks.png", Toolbar},          {9, "bitmaps/groupbackground.png", Toolbar},
    {10, "bitmaps/group1.png", Toolbar},         {11, "bitmaps/group2.png", Toolbar},
    {12, "bitmaps/group3.png", Toolbar},         {13, "bitmaps/group4.png", Toolbar},
    {14, "bitmaps/winseloption.png", Widget},    {15, "bitmaps/winseloption-selected.png", Widget},
    {16, "bitmaps/winarrowup.png", Widget},      {17, "bitmaps/winarrowdown.png", Widget},
    {18, "bitmaps/windesp.png", Widget},         {19, "bitmaps/wincheckbox.png", Widget},
    {20, "bitmaps/wincheckbox-selected.png", Widget},
    {21, "bitmaps/meshgroup.png", Toolbar},      {22, "bitmaps/mesh.png", Toolbar},
    {23, "bitmaps/texture.png", Toolbar},        {24, "bitmaps/window.png", Toolbar},
    {25, "bitmaps/hooks.png", Toolbar},          {26, "bitmaps/directory.png", Document},
    {27, "bitmaps/file.png", Document},          {28, "bitmaps/fileimage.png", Document},
    {29, "bitmaps/filemesheditor.png", Document}, {30, "bitmaps/filediagram.png", Document},
    {31, "bitmaps/meshIcon.png", Toolbar},       {32, "bitmaps/cube.png", Toolbar},
    {33, "bitmaps/sphere.png", Toolbar},         {34, "bitmaps/cilinder.png", Toolbar},
    {35, "bitmaps/torus.png", Toolbar},          {36, "bitmaps/projectnetwork.png", Document},
    {37, "bitmaps/projectdc.png", Document},     {38, "bitmaps/projectoffice.png", Document},
    {39, "bitmaps/projectflow.png", Document},   {40, "bitmaps/error.png", Widget},
    {41, "bitmaps/warning.png", Widget},         {42, "bitmaps/conn1.png", Toolbar},
    {43, "bitmaps/conn2.png", Toolbar},          {44, "bitmaps/conn3.png", Toolbar},
    {45, "bitmaps/conn4.png", Toolbar},          {48, "bitmaps/createelev.png", Toolbar},
    {49, "bitmaps/resizeelev.png", Toolbar},     {50, "bitmaps/resizevelev.png", Toolbar},
    {51, "bitmaps/moveelev.png", Toolbar},       {52, "bitmaps/moveelevtop.png", Toolbar},
    {54, "bitmaps/rotategraph.png", Toolbar},    {55, "bitmaps/resizegraph.png", Toolbar},
    {56, "bitmaps/grab.png", Toolbar},           {57, "bitmaps/ospf.png", Toolbar},
    {58, "bitmaps/ospfv3.png", Toolbar},         {59, "bitmaps/isis.png", Toolbar},
    {60, "bitmaps/bgp.png", Toolbar},            {61, "bitmaps/undo.png", Toolbar},
    {62, "bitmaps/redo.png", Toolbar},           {63, "bitmaps/text.png", Toolbar},
};

}  // namespace

std::vector<PictureFile> shippedPictures() {
  std::vector<PictureFile> out;
  for (const Entry& e : kTable) {
    // The closures run after this loop has ended, so they capture a plain number by value.
    int index = e.index;
    std::function<Canvas(PictureFonts&)> draw;
    // There is no default: a new Group value without a case here would leave draw empty, and
    // calling an empty std::function throws.
    switch (e.group) {
      case Toolbar: draw = [index](PictureFonts& f) { return drawToolbarPicture(f, index); }; break;
      case Widget: draw = [index](PictureFonts& f) { return drawWidgetPicture(f, index); }; break;
      case Document: draw = [index](PictureFonts& f) { return drawDocumentPicture(f, index); }; break;
    }
    out.push_back({index, e.file, draw});
  }
  // The sky has a texture index but needs no fonts, so a closure that ignores its argument fits it
  // to the common signature.
  out.push_back({47, "bitmaps/sky.png", [](PictureFonts&) { return drawSky(); }});
  // These have no place in the texture table, hence -1. The bound must match the cases of
  // drawFloorPicture, which throws beyond floor 3.
  for (int floor = 0; floor < 4; ++floor)
    out.push_back({-1, "bitmaps/floor" + std::to_string(floor) + ".png",
                   [floor](PictureFonts&) { return drawFloorPicture(floor); }});
  out.push_back({-1, "bitmaps/floor0_hm.png", [](PictureFonts&) { return drawFloorHeightMap(); }});
  out.push_back({-1, "bitmaps/elevation.png", [](PictureFonts&) { return drawElevationSide(); }});
  return out;
}

}  // namespace topo::tools
