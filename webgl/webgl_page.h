#pragma once
#include <string>

// The fixed texts every WebGL export writes in the same form. They are kept as the page's own
// files in webgl/page/ and built into the program; the viewer code starts with the glyph table
// of "fontwebgl.png", generated from the same layout as the picture.
namespace topo::webgl {

const std::string& pageHtml();       // "index.html"
const std::string& matrixLibrary();  // "glMatrix-0.9.5.min.js"
const std::string& viewerCode();     // the end of "meshgroups.js": glyph table, shaders, drawing
const std::string& inputScript();    // the end of "webgl.js": page state, input, information box

}  // namespace topo::webgl
