#pragma once
// Diagram files for the export tests (the program's and the command line's), made with the
// program's own file writer: two routers (R1 red, R2 blue) and a green network with data fields
// and layer-3 data, a connector carrying an interface, an elevation and a text box; and the same
// file without any object.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "files/diagram_file.h"
#include "tests/webgl/webgl_fixture.h"

namespace topo::testing {

inline std::string writeRoutersDiagram(const std::string& path) {
  WebGLFixture f;
  EXPECT_TRUE(f.loaded);
  f.buildNetwork();
  auto elevation = std::make_shared<Elevation>();
  elevation->nodeId = static_cast<int32_t>(ElevationIdBase);
  elevation->kind = 1;
  elevation->floors = 2;
  elevation->centreX = 5;
  elevation->centreZ = 6;
  elevation->width = 3;
  elevation->depth = 2;
  f.diagram->elevations.push_back(elevation);
  auto text = std::make_shared<TextElement>();
  text->nodeId = static_cast<int32_t>(TextElementIdBase);
  text->position = V(-5, 0, 6);
  text->text = std::string("Core network\nfloor 2");
  f.diagram->textElements.push_back(text);
  DiagramFileContext context;
  context.meshes = f.library.get();
  std::string error;
  EXPECT_TRUE(saveDiagram(*f.diagram, path, context, &error)) << error;
  return path;
}

inline std::string writeEmptyDiagram(const std::string& path) {
  WebGLFixture f;
  EXPECT_TRUE(f.loaded);
  DiagramFileContext context;
  context.meshes = f.library.get();
  std::string error;
  EXPECT_TRUE(saveDiagram(*f.diagram, path, context, &error)) << error;
  return path;
}

}  // namespace topo::testing
