#pragma once
#include <cstdint>

// Keeps a software OpenGL from holding a frame's work in memory by the gigabyte.
//
// Mesa's llvmpipe (the OpenGL of Xvfb, and of a machine without a graphics driver) sorts every
// triangle drawn into the screen's tiles on the drawing thread, and its own threads rasterise the
// sorted batches one after another; each batch stays in memory until its turn has passed. Seen
// from above, the whole floor of a 10,000-element diagram is 7.7 million triangles in 65,000 draws
// a frame, most of them smaller than a pixel: the batches waiting behind one that took long held
// more than 900 MiB, and the memory kept growing while the view turned.
//
// Pacing puts a fence into the stream of draws after every `trianglesPerFence` triangles and,
// while more than `fencesAhead` fences are unfinished, waits for the oldest. Every draw still
// happens, in the same order and with the same state, so the pictures are the same; only the
// drawing thread waits now and then for the rasteriser instead of running far ahead of it.
//
// The engine draws through the OpenGL functions glDrawElements and glDrawArrays; the program
// defines them itself (draw_pacing.cpp), hands each call on to the OpenGL library's and counts
// it. Everything here belongs to the thread that draws.
namespace topo {

struct DrawPacing {
  uint32_t trianglesPerFence = 0;  // 0: no pacing
  uint32_t fencesAhead = 0;
};

// What the program's window uses under a renderer that queues its work in memory.
constexpr DrawPacing kSoftwareDrawPacing{20000, 3};

// Whether the current context's renderer is a software one that sorts a frame into tiles before
// rasterising it (llvmpipe, softpipe) and offers fences (OpenGL 3.2 or ARB_sync).
bool rendererQueuesWork();

// Starts pacing the draws of the current context ({} stops it; the fences still unfinished are
// let go).
void setDrawPacing(const DrawPacing& pacing);
DrawPacing drawPacing();

// The end of a frame: its fences are let go, the next frame counts afresh (showing a frame waits
// for all its work anyway).
void endPacedFrame();

// What the draws of the frame so far came to.
struct DrawPacingCounts {
  int64_t draws = 0;
  int64_t triangles = 0;
  int64_t fences = 0;
  int64_t waits = 0;  // fences waited for
};
DrawPacingCounts drawPacingCounts();

// The triangles (or lines, points) that `count` vertices of an OpenGL primitive `mode` make.
int64_t primitivesOf(uint32_t mode, int64_t count);

}  // namespace topo
