#pragma once
#include <irrlicht.h>

// The sky dome is drawn first, under everything else; where the floor fills the whole view the
// floor paints over every pixel of it. A software GL (Mesa's llvmpipe under Xvfb) still shades the
// whole dome in such a frame, and compiles its state the first time it is drawn: the program's
// first frame, which looks down on the floor, spent about 12 ms on a sky it does not show.
namespace topo {

// Whether the floor node covers the whole view of the camera, as the camera stands now: the
// floor is shown, opaque and flat (as buildTerrain makes it), and each of the view's four corner
// rays meets its plane from above, between the near and far planes, inside its rectangle. The
// plane then fills the view, and what the corner rays meet bounds all it shows.
bool floorCoversView(irr::scene::ICameraSceneNode* camera, irr::scene::ISceneNode* floor);

// For its lifetime (one drawAll of the program's frame): the sky dome is hidden when the floor
// node with that id covers the whole view of the active camera, and shown again afterwards.
class SkyUnderFloor {
 public:
  SkyUnderFloor(irr::video::IVideoDriver* driver, irr::scene::ISceneManager* smgr, int floorId);
  ~SkyUnderFloor();
  SkyUnderFloor(const SkyUnderFloor&) = delete;
  SkyUnderFloor& operator=(const SkyUnderFloor&) = delete;

  bool hidden() const { return sky_ != nullptr; }

 private:
  irr::scene::ISceneNode* sky_ = nullptr;  // the dome this hid
};

}  // namespace topo
