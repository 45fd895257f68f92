// Starting what remote_command built: the argument vector goes to fork and exec, never a shell.
#include "platform/process_start.h"
#include "remote/remote_command.h"
#include "model/element.h"

#include <cstdio>

namespace topo {

namespace {

// Only the argument vector is started; the file and parameter texts play no part here.
bool start(const RemoteCommand& c, RemoteFailure* failure) {
  std::string error;
  if (platform::startProgram(c.arguments, &error)) return true;
  std::fprintf(stderr, "Could not start %s\n", error.c_str());
  if (failure) *failure = RemoteFailure::Start;
  return false;
}

}  // namespace

bool runRemoteAccess(const Element& e, int index, const std::string& clientFolder, RemoteFailure* failure) {
  // Covers an index outside the list. Once the build runs, it replaces this with its own reason.
  if (failure) *failure = RemoteFailure::Resolve;
  if (index < 0 || index >= static_cast<int>(e.remoteAccess.size())) return false;
  RemoteCommand c;
  if (!buildRemoteCommand(e, e.remoteAccess.entries[static_cast<size_t>(index)], clientFolder, c, failure)) return false;
  return start(c, failure);
}

bool launchCommandLine(const std::string& line, const std::string& clientFolder) {
  RemoteCommand c;
  // No reason is passed on: the caller learns only that it failed, though a failed start is still
  // written to stderr.
  return buildLauncherCommand(line, clientFolder, c) && start(c, nullptr);
}

}  // namespace topo
