# Writes the page's fixed texts into a C++ source: cmake -DPAGE_DIR=... -DGLYPHS=... -DOUT=... -P
function(raw_literal var file)
  file(READ ${file} text)
  if(text MATCHES "\\)TLPAGE\"")
    message(FATAL_ERROR "${file} holds the literal's closing mark")
  endif()
  set(${var} "R\"TLPAGE(${text})TLPAGE\"" PARENT_SCOPE)
endfunction()

raw_literal(html ${PAGE_DIR}/index.html)
raw_literal(matrix ${PAGE_DIR}/glMatrix-0.9.5.min.js)
raw_literal(viewer ${PAGE_DIR}/viewer.js)
raw_literal(input ${PAGE_DIR}/input.js)
file(READ ${GLYPHS} glyphs)
string(REGEX REPLACE "[\r\n]" "" glyphs "${glyphs}")
string(REGEX REPLACE "[0-9,]" "" rest "${glyphs}")
string(REPLACE "[" "" rest "${rest}")
string(REPLACE "]" "" rest "${rest}")
if(NOT rest STREQUAL "" OR NOT glyphs MATCHES "^\\[\\[")
  message(FATAL_ERROR "${GLYPHS} is not a glyph table")
endif()

file(WRITE ${OUT}.tmp "// Generated from webgl/page/ and the WebGL font's glyph table; do not edit.
#include \"webgl/webgl_page.h\"

namespace topo::webgl {

const std::string& pageHtml() {
  static const std::string text = ${html};
  return text;
}
const std::string& matrixLibrary() {
  static const std::string text = ${matrix};
  return text;
}
const std::string& viewerCode() {
  static const std::string text = std::string(\"var f = ${glyphs};\\n\") + ${viewer};
  return text;
}
const std::string& inputScript() {
  static const std::string text = ${input};
  return text;
}

}  // namespace topo::webgl
")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
