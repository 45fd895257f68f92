#pragma once
#include <cstdio>
#include <string>
#include <vector>

// `topolumina --discover SEED --community C [--community C2 ...] [--mode arp|ping]
// [--max-depth N] --out FILE.t2d`: an autodiscovery run from the seed device without a window,
// drawn as "CREATE" of the "AutoDiscovered Data" window draws it (every device and network, the
// gravity layout run to its end without frames) and saved as a diagram.
namespace topo {

struct DiscoverRequest {
  std::string seed;
  std::vector<std::string> communities;
  bool pingNetworks = false;  // "PINGing Networks"; else "Using ARP tables"
  int maxDepth = -1;          // -1: the default preference
  std::string out;
  std::string dataDir;
};

// The exit status: 0 saved, 1 the run or the save failed, 2 a bad request or no installation
// folder. Failures are one line each on `err`; the saved file's summary is one line on `out`.
int runDiscover(const DiscoverRequest& request, FILE* out, FILE* err);

}  // namespace topo
