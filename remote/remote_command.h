#pragma once
#include <string>
#include <vector>

#include "model/remote_access.h"

// Turning a remote-access definition into a command: the host it names, the file and
// parameters of its protocol, and the argument vector that starts it on this system.
//
// The file and parameter texts are the program's documented command lines ("%s/ssh" with
// "HOST -P PORT", "https://[%s]:%hu%s", "ping" with "-t HOST", ...). They are never handed to a
// shell: `arguments` is the argument vector actually started, made from the same values, with
// every host, name and data value kept as one argument:
//   SSH, TELNET   CLIENT/ssh and the parameters' words (the wrapper we install turns them into
//                 OpenSSH or telnet in a terminal)
//   HTTP, HTTPS   xdg-open URL
//   PING          a terminal (x-terminal-emulator, else xterm) -e ping [-6] HOST
//   RDP           xfreerdp /v:HOST:PORT (an IPv6 host in brackets)
//   CUSTOM        the first word, then the words of the rest (blanks, tabs and line ends part
//                 them, a word in double quotes may hold blanks), each expanded on its own so a
//                 value never splits into more arguments
namespace topo {

struct Element;

struct RemoteCommand {
  std::string file;
  std::string parameters;               // "" when there are none
  std::vector<std::string> arguments;   // what is started; arguments[0] is the program
};

// Where a failure came from, so the window can say more than "error" when a program is missing.
enum class RemoteFailure { None, Resolve, Refused, Expand, NoTerminal, NoRdpClient, Start };

// The messages of the window and of the launcher.
extern const char* const kRemoteRunError;     // "There was an error running this command."
extern const char* const kRemoteWindowError;  // "There was an error processing the remote access window."
extern const char* const kNoRdpClientText;
extern const char* const kNoTerminalText;

// A host, user or value that may stand as one argument where a program reads its options: not
// empty, not beginning with "-", no blank and no control character.
bool safeHostText(const std::string& text);

// The host of a definition (every protocol but CUSTOM) and whether it is IPv6. False when it
// cannot be resolved (or is empty).
bool resolveRemoteHost(const Element& e, const RemoteAccess& r, std::string& host, bool& ipv6);

// The file, parameters and argument vector of the definition. The client folder holds "ssh".
// The terminal and RDP client are looked up along PATH here, so a missing one fails the build
// with NoTerminal or NoRdpClient.
bool buildRemoteCommand(const Element& e, const RemoteAccess& r, const std::string& clientFolder,
                        RemoteCommand& out, RemoteFailure* failure = nullptr);

// A CUSTOM command line: file, expanded parameters (at most 2046 characters) and arguments.
bool expandCustomCommand(const Element& e, const std::string& line, RemoteCommand& out);

// Builds and starts definition `index` of the element. Nothing is started when it fails.
bool runRemoteAccess(const Element& e, int index, const std::string& clientFolder,
                     RemoteFailure* failure = nullptr);

// The small launcher's line ("ssh U H", "telnet U H", "http H", "https H", "mstsc U H"): the
// command it stands for, or false when a word is missing, one is too many, the keyword is
// unknown or a user or host is not safe as one argument.
bool buildLauncherCommand(const std::string& line, const std::string& clientFolder, RemoteCommand& out,
                          RemoteFailure* failure = nullptr);
bool launchCommandLine(const std::string& line, const std::string& clientFolder);

// The terminal emulator started for PING (and by the ssh wrapper): x-terminal-emulator, else
// xterm, along PATH; "" when neither is installed.
std::string terminalProgram();

}  // namespace topo
