#pragma once
#include <irrlicht.h>

// The engine device the program asks for: an OpenGL window of 1024 x 700 with a stencil buffer
// for shadows and 8x antialiasing. The start-up benchmark opens a bare window with the same.
namespace topo {

inline irr::SIrrlichtCreationParameters programWindowParameters() {
  using namespace irr;
  SIrrlichtCreationParameters p;
  p.DeviceType = EIDT_BEST;
  p.DriverType = video::EDT_OPENGL;
  p.WindowSize = core::dimension2d<u32>(1024, 700);
  p.Bits = 16;
  p.ZBufferBits = 24;
  p.Fullscreen = false;
  p.Stencilbuffer = true;
  p.Vsync = false;
  p.AntiAlias = 8;
  p.Doublebuffer = true;
  p.IgnoreInput = false;
  p.Stereobuffer = false;
  p.HighPrecisionFPU = false;
  p.WindowId = nullptr;
  p.LoggingLevel = ELL_INFORMATION;
  p.DisplayAdapter = 0;
  p.DriverMultithreaded = false;
  p.UsePerformanceTimer = true;
  return p;
}

}  // namespace topo
