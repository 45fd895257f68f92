/*
 * Reads the command line, then either runs one windowless job and returns its exit status or
 * starts the application with its window. The loop over the arguments mostly just records what was
 * given; the checks on combinations come after it, so options may stand in any order. Usage errors
 * return 2 through usageError. With no batch form chosen, control falls through the switch to the
 * Topolumina object, which is created, run, asked for a late start-up error and deleted.
 */
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "app/topolumina.h"
#include "cli/batch_export.h"
#include "cli/check.h"
#include "cli/discover.h"

namespace {

// The default picture size, the exit status for bad usage and the option names are repeated from
// the code in main, so a change there needs one here too.
const char* kUsage =
    "Usage: topolumina [OPTIONS] [FILE]\n"
    "       topolumina [--data-dir DIR] --check FILE\n"
    "       topolumina [--data-dir DIR] --export-webgl DIR FILE\n"
    "       topolumina [--data-dir DIR] --export-png OUT.png FILE [--size WxH]\n"
    "       topolumina [--data-dir DIR] --discover SEED --community C [--community C2 ...]\n"
    "                  [--mode arp|ping] [--max-depth N] --out FILE.t2d\n"
    "A 3D editor and live monitor for network diagrams.\n"
    "\n"
    "FILE may be a diagram (.t2d) to open at start-up.\n"
    "\n"
    "Options:\n"
    "  --data-dir DIR  use DIR as the installation folder (holding fonts/, bitmaps/, meshes/)\n"
    "  --autosave-seconds N  write unsaved changes to the recovery file every N seconds\n"
    "                  (default 180; the file is $XDG_DATA_HOME/topolumina/recovery.t2d)\n"
    "  --control       read driving commands from standard input (used by the tests)\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Without a window, for scripts (no display needed; exit status 0 done, 1 the file or the\n"
    "run failed, 2 bad usage or an incomplete installation; one line on standard error per\n"
    "failure):\n"
    "  --check FILE    read a diagram (.t2d), an XML diagram (.xml) or a mesh group (.t2m) and\n"
    "                  say on one line whether it is sound, or what is wrong with it\n"
    "  --export-webgl DIR FILE\n"
    "                  write diagram FILE (.t2d or .xml) as a WebGL page into folder DIR, as\n"
    "                  \"File\" > \"Export WebGL...\" does\n"
    "  --export-png OUT.png FILE [--size WxH]\n"
    "                  draw diagram FILE as the program shows it, from a camera that frames the\n"
    "                  whole diagram, into the picture OUT.png (default size 1024x700; drawn on a\n"
    "                  private Xvfb display, never on the desktop)\n"
    "  --discover SEED --community C --out FILE.t2d\n"
    "                  autodiscovery from the device SEED (an IPv4 address) with SNMP community\n"
    "                  C (repeat --community to try several in order; @name is an SNMPv3\n"
    "                  profile), \"Using ARP tables\" or with --mode ping \"PINGing Networks\",\n"
    "                  --max-depth N hops (0 = no limit); every device and network found is\n"
    "                  drawn and laid out as CREATE does, and the diagram saved to FILE.t2d\n";

// Returns the exit status as well as printing, so that main can leave with a single return
// statement.
int usageError(const std::string& text) {
  std::fprintf(stderr, "topolumina: %s (see topolumina --help)\n", text.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  topo::StartOptions options;
  bool fileSeen = false;
  // The command-line form without a window, when one is asked for.
  enum class Batch { None, Check, WebGL, Png, Discover } batch = Batch::None;
  // A count, not a flag, so the same form given twice is refused just as two different ones are.
  // batch and batchTarget keep only the last form seen.
  int batchForms = 0;
  std::string batchTarget, size;
  topo::DiscoverRequest discover;
  std::string mode, maxDepth;
  // Kept apart from the strings, so that an option given with an empty value still counts as
  // given.
  bool sizeSeen = false, discoverOptionSeen = false;
  std::string unknownOption;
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
    // Options with one value.
    struct Valued { const char* name; const char* needs; };
    // The second text completes the message for a missing value, as in "--size needs WxH".
    static const Valued kValued[] = {
        {"--data-dir", "a folder"}, {"--check", "a file"}, {"--export-webgl", "a folder"},
        {"--export-png", "a picture file"}, {"--size", "WxH"}, {"--discover", "a seed address"},
        {"--community", "a community"}, {"--mode", "arp or ping"}, {"--max-depth", "a number of hops"},
        {"--out", "a diagram file"},
    };
    const Valued* valued = nullptr;
    for (const Valued& v : kValued)
      if (strcmp(a, v.name) == 0) valued = &v;
    if (valued) {
      if (i + 1 >= argc) return usageError(std::string(valued->name) + " needs " + valued->needs);
      // The next argument is the value whatever it looks like: "--data-dir --help" sets the folder
      // to "--help" and shows no help.
      const std::string value = argv[++i];
      const std::string name = valued->name;
      if (name == "--data-dir") {
        options.dataDir = value;
      } else if (name == "--check" || name == "--export-webgl" || name == "--export-png" || name == "--discover") {
        ++batchForms;
        batchTarget = value;
        batch = name == "--check" ? Batch::Check : name == "--export-webgl" ? Batch::WebGL
              : name == "--export-png" ? Batch::Png : Batch::Discover;
        if (batch == Batch::Discover) discover.seed = value;
      } else if (name == "--size") {
        size = value;
        sizeSeen = true;
      } else {
        // The last branch of this chain takes --out by elimination. A new name in kValued needs a
        // branch of its own, or its value would end up in discover.out.
        discoverOptionSeen = true;
        if (name == "--community") discover.communities.push_back(value);
        else if (name == "--mode") mode = value;
        else if (name == "--max-depth") maxDepth = value;
        else discover.out = value;
      }
      continue;
    }
    if (strcmp(a, "--autosave-seconds") == 0) {
      char* end = nullptr;
      // end stays null when there is no next argument. "90s" leaves it at the "s" and is refused;
      // an empty value parses as 0 and fails the lower limit; a number too large for long is
      // clamped by strtol and fails the upper one.
      const long seconds = i + 1 < argc ? strtol(argv[i + 1], &end, 10) : 0;
      if (i + 1 >= argc || !end || *end || seconds < 1 || seconds > 86400)
        return usageError("--autosave-seconds needs a number of seconds from 1 to 86400");
      options.autosaveSeconds = static_cast<int>(seconds);
      ++i;
      continue;
    }
    if (strcmp(a, "--control") == 0) {
      options.control = true;
      continue;
    }
    // Only the first unknown option is kept. It is reported when a batch form was asked for; a
    // start with a window goes on regardless.
    if (a[0] == '-' && unknownOption.empty()) unknownOption = a;
    // Only the first argument that does not begin with "-" names a file; one beginning with "-"
    // is taken as if there were none.
    if (!fileSeen && a[0] != '-') options.file = a;
    // Set for an unknown option too: in "-x a.t2d" the "-x" uses up the place and options.file
    // stays empty.
    fileSeen = true;
  }

  // From here on the whole command line is known, which is why "--size 800x600" may come before
  // "--export-png".
  if (batchForms > 1) return usageError("only one of --check, --export-webgl, --export-png and --discover at a time");
  if (sizeSeen && batch != Batch::Png) return usageError("--size goes with --export-png");
  if (discoverOptionSeen && batch != Batch::Discover)
    return usageError("--community, --mode, --max-depth and --out go with --discover");
  // A script's typing mistake is said, not taken as if it were not there.
  if (batch != Batch::None && !unknownOption.empty()) return usageError("unknown option " + unknownOption);

  switch (batch) {
    case Batch::Check:
      // The file to check is the option's own value, so a separate file argument would be a second
      // one.
      if (!options.file.empty()) return usageError("--check takes one file");
      return topo::runCheck(batchTarget, options.dataDir, stdout, stderr);
    case Batch::WebGL:
      if (options.file.empty()) return usageError("--export-webgl needs the diagram file after the folder");
      return topo::runExportWebGL(batchTarget, options.file, options.dataDir, stdout, stderr);
    case Batch::Png: {
      // These hold unless --size was given; parsePictureSize then replaces both or the run ends
      // with a usage error.
      int width = 1024, height = 700;
      if (sizeSeen && !topo::parsePictureSize(size, width, height))
        return usageError("--size needs WxH, each from 16 to 8192 (for example 1600x900)");
      if (options.file.empty()) return usageError("--export-png needs the diagram file after the picture");
      return topo::runExportPng(batchTarget, options.file, width, height, options.dataDir, stdout, stderr);
    }
    case Batch::Discover: {
      if (!options.file.empty()) return usageError("--discover writes the diagram given with --out and opens none");
      if (discover.communities.empty()) return usageError("--discover needs --community");
      if (discover.out.empty()) return usageError("--discover needs --out FILE.t2d");
      // Without --mode, or with "arp", pingNetworks keeps the value it has in a new
      // DiscoverRequest.
      if (mode == "ping") discover.pingNetworks = true;
      else if (!mode.empty() && mode != "arp") return usageError("--mode is arp or ping");
      if (!maxDepth.empty()) {
        char* end = nullptr;
        const long depth = strtol(maxDepth.c_str(), &end, 10);
        // 0 is accepted here, unlike for the autosave time, because it stands for no limit. "12x"
        // is refused because end stops at the "x".
        if (!end || *end || depth < 0 || depth > 256) return usageError("--max-depth needs a number from 0 to 256");
        discover.maxDepth = static_cast<int>(depth);
      }
      // Copied only now, since --data-dir may follow --discover on the command line.
      discover.dataDir = options.dataDir;
      return topo::runDiscover(discover, stdout, stderr);
    }
    case Batch::None:
      break;
  }

  topo::Topolumina* app = nullptr;
  // The try block covers construction alone; run is called outside it. The message goes to
  // standard output, not to standard error as usage errors do.
  try {
    app = new topo::Topolumina(options);
  } catch (const std::exception& e) {
    printf("%s\n", e.what());
    fflush(stdout);
    return 1;
  }
  app->run();
  // A resource that could not be read once the window was up ends the program as a failed
  // start-up does.
  const std::string error = app->startUpError();
  // The error text was copied out first, because the object that supplied it is gone after this.
  delete app;
  if (!error.empty()) {
    printf("%s\n", error.c_str());
    fflush(stdout);
    return 1;
  }
  return 0;
}
