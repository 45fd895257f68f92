#pragma once
#include <sys/types.h>

#include <string>

// A display of our own for the commands that draw without a window on anybody's desktop: a
// private Xvfb server, started on a free display number, that only this process talks to and
// that ends with the run. Whatever DISPLAY the user has is left alone (and not used), so a
// picture made from cron, from CI or from a desktop session is the same and nothing flashes up.
namespace topo {

class PrivateDisplay {
 public:
  PrivateDisplay() = default;
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  // Starts Xvfb and points DISPLAY at it. False with `error` set when Xvfb is not installed or
  // does not come up within ten seconds.
  bool start(std::string& error);
  // Ends the server (also done by the destructor) and restores the DISPLAY the process had.
  void stop();
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
  bool hadDisplay_ = false;
  std::string oldDisplay_;
};

}  // namespace topo
