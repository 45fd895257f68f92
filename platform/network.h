#pragma once

namespace topo::platform {

// Starts the socket layer. POSIX sockets need no start-up; what remains is making a peer that
// closes a connection unable to end the process with SIGPIPE. Returns false on failure.
bool networkStart();
// Stops the socket layer and runs the registered clean-up actions (discovery address filters).
void networkStop();
// Registers an action networkStop runs (later subsystems free their process-wide state here).
void atNetworkStop(void (*action)());

}  // namespace topo::platform
