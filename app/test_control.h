#pragma once
#include <string>

namespace topo {

class Topolumina;

// Drives the running program from standard input, one command a line, for tests and for
// scripted demonstrations. Answers go to standard output on lines starting with "@".
//   state                       -> "@state mode=.. modal=.. interaction=.. quit=.. ..."
//                                  (the view extents in millionths)
//   close                       posts a real window-close request to the window
//   mouse move|ldown|lup|rdown|rup X Y     a synthetic mouse event at (X, Y)
//   wheel X Y AMOUNT            a synthetic wheel event
//   key CODE CHAR DOWN CTRL SHIFT          a synthetic key event (CHAR as a number)
//   shot PATH                   saves a picture of the next frame (back buffer) as PNG
//   echo TEXT                   -> "@echo TEXT" once every command before it has run
class TestControl {
 public:
  explicit TestControl(Topolumina& app);
  // Runs every complete command waiting on standard input (never blocks).
  void poll();
  // Called with the frame still in the back buffer, before it is shown.
  void beforeFrameEnd();
  // A picture was asked for: the next frame must be drawn even while idle.
  bool wantsPicture() const { return !shotPath_.empty(); }

 private:
  void runCommand(const std::string& line);
  int countElements() const;
  int countConnectors() const;
  Topolumina& app_;
  std::string pending_;
  std::string shotPath_;
};

}  // namespace topo
