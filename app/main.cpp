#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "app/topolumina.h"
#include "cli/check.h"

namespace {

const char* kUsage =
    "Usage: topolumina [OPTIONS] [FILE]\n"
    "A 3D editor and live monitor for network diagrams.\n"
    "\n"
    "FILE may be a diagram (.t2d) to open at start-up.\n"
    "\n"
    "Options:\n"
    "  --data-dir DIR  use DIR as the installation folder (holding fonts/, bitmaps/, meshes/)\n"
    "  --autosave-seconds N  write unsaved changes to the recovery file every N seconds\n"
    "                  (default 180; the file is $XDG_DATA_HOME/topolumina/recovery.t2d)\n"
    "  --check FILE    read a diagram (.t2d) or mesh group (.t2m) without a window, say what\n"
    "                  is wrong with it, and exit with 0 (sound) or 1\n"
    "  --control       read driving commands from standard input (used by the tests)\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  topo::StartOptions options;
  bool fileSeen = false;
  std::string checkFile;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (strcmp(a, "--help") == 0) {
      fputs(kUsage, stdout);
      return 0;
    }
    if (strcmp(a, "--version") == 0) {
      printf("Topolumina %s\n", TOPOLUMINA_VERSION);
      return 0;
    }
    if (strcmp(a, "--data-dir") == 0) {
      if (i + 1 >= argc) {
        fputs("topolumina: --data-dir needs a folder\n", stderr);
        return 2;
      }
      options.dataDir = argv[++i];
      continue;
    }
    if (strcmp(a, "--check") == 0) {
      if (i + 1 >= argc) {
        fputs("topolumina: --check needs a file\n", stderr);
        return 2;
      }
      checkFile = argv[++i];
      continue;
    }
    if (strcmp(a, "--autosave-seconds") == 0) {
      char* end = nullptr;
      const long seconds = i + 1 < argc ? strtol(argv[i + 1], &end, 10) : 0;
      if (i + 1 >= argc || !end || *end || seconds < 1 || seconds > 86400) {
        fputs("topolumina: --autosave-seconds needs a number of seconds from 1 to 86400\n", stderr);
        return 2;
      }
      options.autosaveSeconds = static_cast<int>(seconds);
      ++i;
      continue;
    }
    if (strcmp(a, "--control") == 0) {
      options.control = true;
      continue;
    }
    // Only the first argument that does not begin with "-" names a file; one beginning with "-"
    // is taken as if there were none.
    if (!fileSeen && a[0] != '-') options.file = a;
    fileSeen = true;
  }

  // Without a window, for scripts.
  if (!checkFile.empty()) return topo::runCheck(checkFile, options.dataDir, stdout, stderr);

  topo::Topolumina* app = nullptr;
  try {
    app = new topo::Topolumina(options);
  } catch (const std::exception& e) {
    printf("%s\n", e.what());
    fflush(stdout);
    return 1;
  }
  app->run();
  delete app;
  return 0;
}
