#pragma once
#include <cstdio>
#include <string>

// `topolumina --export-webgl DIR FILE` and `topolumina --export-png OUT.png FILE [--size WxH]`:
// the diagram is opened by the program itself, as "File" > "Open Diagram..." opens it, on a
// private display (no window shows on the user's desktop, and none is needed), and then exported
// without the frame loop. FILE is a diagram (.t2d) or an XML diagram (.xml).
// Each returns the exit status: 0 done, 1 the file or the export failed, 2 the installation is
// incomplete (no installation folder, no Xvfb). Every failure is one line on `err`.
namespace topo {

int runExportWebGL(const std::string& folder, const std::string& file, const std::string& dataDir, FILE* out,
                   FILE* err);

int runExportPng(const std::string& picture, const std::string& file, int width, int height,
                 const std::string& dataDir, FILE* out, FILE* err);

// "WxH" with both from 16 to 8192; false for anything else.
bool parsePictureSize(const std::string& text, int& width, int& height);

}  // namespace topo
