#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// Runs the real program as a child process under the test's X server and talks to it through
// its --control channel: commands on its standard input, "@" answers on its standard output.
class ProgramDriver {
 public:
  // `home` becomes HOME and XDG_CONFIG_HOME's parent, so the program's settings stay private.
  // The program starts in `workingFolder` (the test's own when empty), as from a shell there.
  ProgramDriver(const std::string& home, const std::vector<std::string>& args,
                const std::string& workingFolder = "");
  ~ProgramDriver();

  void send(const std::string& command);
  // Sends a read-only command and returns its answer line (the one starting with `prefix`).
  std::string ask(const std::string& command, const std::string& prefix, int timeoutMs = 20000);
  // Waits (at most timeoutMs) for an answer line starting with `prefix`; "" on time-out.
  std::string waitFor(const std::string& prefix, int timeoutMs = 20000);
  // Sends "state" and returns the value of `key` in the answer (-1 when missing).
  long state(const std::string& key);
  // Polls the state until key == value (at most timeoutMs).
  bool waitState(const std::string& key, long value, int timeoutMs = 20000);
  // Waits for the process to end; returns its exit status (-1 on time-out or signal).
  int waitExit(int timeoutMs = 20000);
  // Everything the program printed that was not an answer.
  std::string otherOutput() const { return other_; }
  pid_t pid() const { return pid_; }

 private:
  bool readLine(std::string& line, int timeoutMs);
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string buffer_, other_;
  bool exited_ = false;
  int status_ = -1;
};

// The program's path in the build tree.
std::string programPath();
// A fresh temporary folder.
std::string makeTempFolder(const char* tag);

// Driving the program as a user would, through its control channel. In their own namespace so
// that tests with local helpers of the same names stay unambiguous.
namespace drive {

// Waits until every command sent so far has run; whatever is sent next is read only after a
// frame has been drawn (picks follow the last drawn view).
void nextFrame(ProgramDriver& p);
// A left click: move there, press, release.
void clickAt(ProgramDriver& p, int x, int y);
// A drag with a button ('l' or 'r') from one point to another in `steps` moves, a frame drawn
// after the press, after each move and after the release, so that the tools pick in an
// up-to-date scene.
void dragTo(ProgramDriver& p, int x0, int y0, int x1, int y1, int steps = 2, char button = 'l');
// Drags mesh `iconX, iconY` of the open mesh-panel group onto the floor at (x, y).
void placeFromPanel(ProgramDriver& p, int iconX, int iconY, int x, int y);
// Presses and releases a key (Irrlicht key code, the character it types, Control, Shift); with
// Control the Control key itself goes down first and up last, as on a keyboard.
void pressKey(ProgramDriver& p, int code, int character, bool control = false, bool shift = false);
// Types text into whatever has the keyboard (one press per character).
void typeText(ProgramDriver& p, const std::string& text);

struct ScreenPoint {
  bool found = false;
  int x = 0, y = 0;
};
// "where WHAT": the screen point of an object, for example where(p, "hook 0 2").
ScreenPoint where(ProgramDriver& p, const std::string& what);
// The filtered pick code a click at (x, y) would give (-1 nothing).
long pickAt(ProgramDriver& p, int x, int y);
// "aim": the screen point nearest `around` (within `radius`) where a click picks `code`.
ScreenPoint aim(ProgramDriver& p, unsigned long code, ScreenPoint around, int radius = 40);
// "hooks": the element's hooks whose shown marker a click really hits, with their points.
std::vector<std::pair<int, ScreenPoint>> hooks(ProgramDriver& p, int slot);
// The records dump ("@records ..." without the "@records " prefix).
std::string records(ProgramDriver& p);

}  // namespace drive
