#pragma once
#include <irrlicht.h>

#include <cstdint>
#include <iosfwd>
#include <string>

namespace topo {

class Topolumina;

// Drives the running program from standard input, one command a line, for tests and for
// scripted demonstrations. Answers go to standard output on lines starting with "@", one line
// each. Only the event commands (close, mouse, wheel, key) act on the program; every other
// command just reads it.
//   state                       -> "@state mode=.. modal=.. interaction=.. quit=.. ..."
//                                  (the view extents in millionths; input=MS is the
//                                  monotonic clock in milliseconds when the last mouse or key
//                                  event reached the program, 0 before the first)
//   close                       posts a real window-close request to the window
//   mouse move|ldown|lup|rdown|rup|double X Y   a synthetic mouse event at (X, Y)
//   wheel X Y AMOUNT            a synthetic wheel event
//   key CODE CHAR DOWN CTRL SHIFT          a synthetic key event (CHAR as a number)
//   shot PATH [PATH..]          saves a picture of the next frame (back buffer) to each path,
//                               in the format its extension names (.png, .bmp)
//                               -> "@shot ok|failed PATHS" once they are written
//   nodes                       -> "@nodes count=N ids=HASH routing=O,V,I,B": every scene node
//                                  below the root, a hash of their sorted identifiers, and
//                                  the routing-area nodes of OSPF, OSPFv3, IS-IS and BGP
//   echo TEXT                   -> "@echo TEXT" once every command before it has run
//   camera                      -> "@camera pos=X,Y,Z target=X,Y,Z extent=A,B ortho=0|1": the
//                                  main camera and its view extents
//   records                     -> "@records group=G E<slot>{..} .. C<slot>{..} .. history=P/N"
//       The diagram's records in a canonical form: two answers are equal exactly when the
//       records are (floats with four decimals). Per used element slot, in slot order:
//         E<slot>{mesh=M pos=X,Y,Z rot=X,Y,Z scale=X,Y,Z color=R,G,B group=G sel=S
//                 name="TEXT" bind=[OTHER:OWNHOOK>OTHERHOOK,..]}
//       (the bindings sorted; the name with \" \\ and \xNN escapes); per live connector slot:
//         C<slot>{ends=A:HOOK-B:HOOK shape=S group=G width=W color=R,G,B sel=S
//                 points=[X,Y,Z;..] psel=FLAGS}
//       (a free end is "-"; psel has one 0 or 1 per point, "0" when there is none); then the
//       floor settings floor=.. and per elevation slot V<slot>{..} (terrain/terrain_commands.h). The
//       first "group=" is the active group; history is the undo position and the number of
//       changes held.
//       The text boxes follow the connectors: T<slot>{..} per used slot (texts/text_records.h).
//       Selection flags are always written "sel=" followed by digits, so a test can mask them.
//   where element SLOT          -> "@where X Y": the screen point of the element's origin
//   where body SLOT             the centre of the element's mesh node's box
//   where label SLOT            the element's name label
//   where hook SLOT HOOK        the hook's marker (its world position when no marker is shown)
//   where handle SLOT PART      the centre of a selected element's handle (PART 1 horizontal
//                               scale, 2 rotation, 3 vertical scale)
//   where point CONN INDEX      a connector's bend point
//   where segment CONN INDEX    the middle of a connector's segment
//   where elevation SLOT        the centre of the elevation's highest top
//   where text SLOT             the centre of a text box
//   where texthandle SLOT PART  the centre of a selected text box's handle (1 tilting, 2 turning)
//       Points are projected through the active camera as the last frame drew it;
//       "@where none" when the object is missing or the point lies behind the camera.
//   pick X Y                    -> "@pick CODE RAW": what a click at (X, Y) would pick (the
//                                  filtered code and the identifier of the node hit; -1 none)
//   aim CODE X Y RADIUS         -> "@aim X Y": the nearest screen point to (X, Y), on square
//                                  rings 3 pixels apart up to RADIUS, where a click would pick
//                                  CODE (parts in front of an object hide some of it);
//                                  "@aim none" when there is none
//   hooks SLOT                  -> "@hooks HOOK:X,Y .." the hooks of an element whose shown
//                                  marker a click at its screen point really picks
//       Both save a test one answer per point tried while the program may be idling.
//   chooser                     -> "@chooser shown=0|1 asking=0|1 kind=open|save name=\"..\"
//                                  message=\"..\"": the file chooser, whether it waits for a
//                                  choice, whether it asks to replace a file, the typed name and
//                                  its message line
//   message                     -> "@message shown=0|1 title=\"..\" lines=\"..\"|\"..\"": the message
//                                  window, whether it is the modal window, its title and its
//                                  text lines, each quoted as the shown bytes
//   window ID                   -> "@window shown=0|1 modal=0|1 rect=L,T,R,B title=".." W:KIND=..":
//                                  the fixed window ID (100 to 126) or object window ID (as
//                                  a decimal number) and each widget by its id:
//                                  label=, edit=, area=, button=, group= with the quoted text,
//                                  check=0|1"caption", options=SEL,"a"|"b", list=SEL,"row"|"row"
//   meshedit                    -> "@meshedit page=P mesh=M piece=N hook=H meshes=.. textures=..
//                                  pieces=.. hooks=..": the mesh-group editor's selection (-1
//                                  none) and its counts; "@meshedit none" outside the editor
//   meshwindow ID               -> "@window ..." as above for the editor's window ID: 103 group
//                                  properties, 104 mesh list, 105 mesh properties, 106 hook,
//                                  107 and 108 the legacy forms, 0x4000000 + N a piece form
//   l3                          -> "@l3 E<slot>{device name=".." mgmt=A community=".."
//                                  if=["name" A/P .. linked|unlinked;..]} E<slot>{network
//                                  v4=[A/P;..] members=N}": the elements' layer-3 records
class TestControl {
 public:
  explicit TestControl(Topolumina& app);
  // Runs every complete command waiting on standard input (never blocks).
  void poll();
  // Called with the frame still in the back buffer, before it is shown.
  void beforeFrameEnd();
  // A picture was asked for: the next frame must be drawn even while idle.
  bool wantsPicture() const { return !shotPath_.empty(); }
  // The descriptor an idle loop may wait on for commands; -1 once standard input has ended.
  int commandDescriptor() const { return inputEnded_ ? -1 : 0; }

 private:
  void runCommand(const std::string& line);
  int countElements() const;
  int countConnectors() const;
  std::string records() const;
  std::string where(std::istream& in) const;
  std::string pick(int x, int y) const;
  std::string aim(uint32_t code, int x, int y, int radius) const;
  std::string hooks(int32_t slot) const;
  std::string chooser() const;
  std::string message() const;
  // The screen point of a world point through the active camera; false behind it.
  bool project(const irr::core::vector3df& point, int& x, int& y) const;
  Topolumina& app_;
  std::string pending_;
  std::string shotPath_;
  bool inputEnded_ = false;
};

}  // namespace topo
