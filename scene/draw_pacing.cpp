#include "scene/draw_pacing.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <deque>

namespace topo {

namespace {

DrawPacing g_pacing;
DrawPacingCounts g_counts;
int64_t g_sinceFence = 0;
std::deque<GLsync> g_fences;  // oldest first

void letFencesGo() {
  for (GLsync fence : g_fences) glDeleteSync(fence);
  g_fences.clear();
  g_sinceFence = 0;
}

// After each draw: a fence once enough was drawn since the last, then the wait for the oldest
// while too many are unfinished.
void paced(int64_t primitives) {
  ++g_counts.draws;
  g_counts.triangles += primitives;
  if (g_pacing.trianglesPerFence == 0) return;
  g_sinceFence += primitives;
  if (g_sinceFence < static_cast<int64_t>(g_pacing.trianglesPerFence)) return;
  g_sinceFence = 0;
  GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  if (!fence) return;
  g_fences.push_back(fence);
  ++g_counts.fences;
  while (g_fences.size() > g_pacing.fencesAhead) {
    // A minute at most: a renderer that never finishes is not waited for again and again.
    glClientWaitSync(g_fences.front(), GL_SYNC_FLUSH_COMMANDS_BIT, 60ull * 1000 * 1000 * 1000);
    glDeleteSync(g_fences.front());
    g_fences.pop_front();
    ++g_counts.waits;
  }
}

// The OpenGL library's own function of that name: the next definition after the program's.
template <typename F>
F libraryFunction(const char* name, F own) {
  void* found = dlsym(RTLD_NEXT, name);
  if (!found || found == reinterpret_cast<void*>(own)) {
    std::fprintf(stderr, "OpenGL function %s not found\n", name);
    return nullptr;
  }
  return reinterpret_cast<F>(found);
}

}  // namespace

int64_t primitivesOf(uint32_t mode, int64_t count) {
  if (count <= 0) return 0;
  switch (mode) {
    case GL_TRIANGLES: return count / 3;
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
    case GL_POLYGON: return count >= 3 ? count - 2 : 0;
    case GL_QUADS: return count / 4 * 2;
    case GL_QUAD_STRIP: return count >= 4 ? (count - 2) / 2 * 2 : 0;
    case GL_LINES: return count / 2;
    case GL_LINE_STRIP: return count - 1;
    default: return count;  // points, line loops
  }
}

bool rendererQueuesWork() {
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!renderer || !version) return false;
  if (!std::strstr(renderer, "llvmpipe") && !std::strstr(renderer, "softpipe")) return false;
  int major = 0, minor = 0;
  if (std::sscanf(version, "%d.%d", &major, &minor) == 2 && (major > 3 || (major == 3 && minor >= 2))) return true;
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  return extensions && std::strstr(extensions, "GL_ARB_sync");
}

void setDrawPacing(const DrawPacing& pacing) {
  letFencesGo();
  g_pacing = pacing;
}

DrawPacing drawPacing() { return g_pacing; }

void endPacedFrame() {
  letFencesGo();
  g_counts = DrawPacingCounts{};
}

DrawPacingCounts drawPacingCounts() { return g_counts; }

}  // namespace topo

// The engine's draws come here first: the OpenGL library's function draws, then the draw is
// counted and paced.
extern "C" {

__attribute__((visibility("default"))) void glDrawElements(GLenum mode, GLsizei count, GLenum type,
                                                            const void* indices) {
  using Draw = void (*)(GLenum, GLsizei, GLenum, const void*);
  static const Draw draw = topo::libraryFunction<Draw>("glDrawElements", &glDrawElements);
  if (!draw) return;
  draw(mode, count, type, indices);
  topo::paced(topo::primitivesOf(mode, count));
}

__attribute__((visibility("default"))) void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  using Draw = void (*)(GLenum, GLint, GLsizei);
  static const Draw draw = topo::libraryFunction<Draw>("glDrawArrays", &glDrawArrays);
  if (!draw) return;
  draw(mode, first, count);
  topo::paced(topo::primitivesOf(mode, count));
}

}  // extern "C"
