/*
 * Ignores SIGPIPE process-wide, so a write to a closed connection fails with EPIPE instead, and
 * keeps clean-up actions to run in order of registration.
 */
#include "platform/network.h"

#include <csignal>
#include <vector>

namespace topo::platform {

namespace {
std::vector<void (*)()>& stopActions() {
  static std::vector<void (*)()> actions;
  return actions;
}
}  // namespace

bool networkStart() {
  struct sigaction sa {};
  sa.sa_handler = SIG_IGN;
  return sigaction(SIGPIPE, &sa, nullptr) == 0;
}

void networkStop() {
  for (auto action : stopActions()) action();
}

void atNetworkStop(void (*action)()) { stopActions().push_back(action); }

}  // namespace topo::platform
