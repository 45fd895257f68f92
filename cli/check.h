#pragma once
#include <cstdio>
#include <string>

// `topolumina --check FILE`: reads a diagram (.t2d) or a mesh group (.t2m) without a window,
// as opening it would, and says on one line whether it is sound and, when not, what is wrong.
// Returns the exit status: 0 sound, 1 not (or not readable), 2 the installation folder is
// missing.
namespace topo {

int runCheck(const std::string& file, const std::string& dataDirOverride, FILE* out, FILE* err);

}  // namespace topo
