/*
 * Turns a remote-access definition, a CUSTOM line or a launcher line into a RemoteCommand, and
 * starts nothing itself. For a definition, buildRemoteCommand resolves the host, checks it as a
 * single argument and then lets the protocol choose the texts and the argument vector; CUSTOM
 * lines skip the host step and go through expandCustomCommand instead. The builders work on a
 * local command and move it into `out` at the end, so a failed build leaves the caller's command
 * as it was. Values are put in after the words have been split, which keeps each one inside its
 * own argument.
 */
#include "remote/remote_command.h"

#include <cstdio>
#include <cstring>

#include "model/address.h"
#include "model/data_definition.h"
#include "model/element.h"
#include "model/l3.h"
#include "platform/process_start.h"

namespace topo {

const char* const kRemoteRunError = "There was an error running this command.";
const char* const kRemoteWindowError = "There was an error processing the remote access window.";
const char* const kNoRdpClientText =
    "No remote desktop client is installed. Install xfreerdp (package freerdp2-x11) to use RDP.";
const char* const kNoTerminalText =
    "No terminal program is installed. Install xterm to open a terminal for this command.";

namespace {

constexpr size_t kMaxParameters = 2046;
constexpr size_t kMaxCustomText = 255;
constexpr size_t kMaxInterfaceName = 253;

// `failure` is optional throughout, so reasons are reported through here rather than by writing to
// the pointer directly.
void fail(RemoteFailure* failure, RemoteFailure why) {
  if (failure) *failure = why;
}

bool hasControl(const std::string& text) {
  // The unsigned type matters: with a signed char, the bytes of UTF-8 text above 0x7F would be
  // negative and count as control characters.
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// The length is bounded by the array, so a name that fills it without a terminating zero is still
// read correctly.
std::string elementName(const Element& e) { return std::string(e.name, strnlen(e.name, sizeof e.name)); }

// Returns null when the element is not a layer 3 device or has no interface of that name. The
// pointer is borrowed from the element's device and is not to be kept.
const L3Interface* interfaceOf(const Element& e, const std::string& name) {
  if (e.l3Kind != L3KindDevice || !e.l3Device) return nullptr;
  const int i = findInterface(*e.l3Device, name);
  if (i < 0 || i >= static_cast<int>(e.l3Device->interfaces.size())) return nullptr;
  return e.l3Device->interfaces[static_cast<size_t>(i)];
}

// Only the first address of the chosen family is used. An interface with no address of that family
// fails, even if it has one of the other.
bool interfaceAddress(const Element& e, const std::string& name, bool v6, std::string& out) {
  const L3Interface* iface = interfaceOf(e, name);
  if (!iface) return false;
  if (v6) {
    if (iface->ipv6.empty()) return false;
    out = formatIPv6(ipv6FromBytes(iface->ipv6.front().address));
  } else {
    if (iface->ipv4.empty()) return false;
    out = formatIPv4(iface->ipv4.front().address);
  }
  return true;
}

// The value of a data field as a host: IPv4, IPv6 or a single-line text.
bool dataFieldHost(const Element& e, int32_t dataId, std::string& host, bool& ipv6) {
  const int i = findByDataId(e.dataValues, dataId);
  if (i < 0) return false;
  const DataDefinition& f = e.dataValues.fields[static_cast<size_t>(i)];
  switch (f.kind) {
    case DataIPv4: host = formatIPv4(f.ipv4); return true;
    // `ipv6` is set only for this kind; the caller must have cleared it beforehand.
    case DataIPv6: host = formatIPv6(f.ipv6); ipv6 = true; return true;
    case DataText:
      if (f.multiline) return false;
      // The text is taken as it stands and not parsed, so `ipv6` stays false whatever it holds.
      host = f.text;
      return true;
    default: return false;
  }
}

// The value of "%dN;" in a CUSTOM line.
bool dataFieldValue(const Element& e, int32_t dataId, std::string& out) {
  // Unlike dataFieldHost this also accepts integers, since a CUSTOM line may need a number where a
  // host would make no sense. Kinds not listed fail the whole expansion.
  const int i = findByDataId(e.dataValues, dataId);
  if (i < 0) return false;
  const DataDefinition& f = e.dataValues.fields[static_cast<size_t>(i)];
  switch (f.kind) {
    case DataInteger: out = std::to_string(f.intValue); return true;
    case DataText:
      if (f.multiline || f.text.size() > kMaxCustomText) return false;
      out = f.text;
      return true;
    case DataIPv4: out = formatIPv4(f.ipv4); return true;
    case DataIPv6: out = formatIPv6(f.ipv6); return true;
    default: return false;
  }
}

std::string portText(uint16_t port) { return std::to_string(port); }

// Expands one piece of a CUSTOM line's parameters. Values may not start an argument with "-"
// nor carry control characters: a data field must never turn into an option of the program.
bool expandPiece(const Element& e, const std::string& piece, bool startsArgument, std::string& out) {
  size_t i = 0;
  while (i < piece.size()) {
    const char c = piece[i];
    if (c != '%') {
      out += c;
      ++i;
      continue;
    }
    // A lone "%" at the end is an error, not a literal; a literal one is written "%%".
    if (i + 1 >= piece.size()) return false;
    const char k = piece[i + 1];
    std::string value;
    size_t next = 0;
    if (k == '%') {
      out += '%';
      i += 2;
      continue;
    }
    if (k == 'd') {
      size_t j = i + 2;
      while (j < piece.size() && piece[j] >= '0' && piece[j] <= '9') ++j;
      // At least one digit and the closing ";" are required. At most nine digits are accepted, so
      // the largest id is 999999999, which fits int32_t and cannot make stol throw.
      if (j == i + 2 || j >= piece.size() || piece[j] != ';' || j - (i + 2) > 9) return false;
      const int32_t id = static_cast<int32_t>(std::stol(piece.substr(i + 2, j - (i + 2))));
      if (!dataFieldValue(e, id, value)) return false;
      next = j + 1;
    } else if (k == 'i' && i + 2 < piece.size() && (piece[i + 2] == '4' || piece[i + 2] == '6')) {
      // The interface name runs to the next ";" and may hold any other character: "%i6eth0;" asks
      // for the first IPv6 address of "eth0".
      const size_t end = piece.find(';', i + 3);
      if (end == std::string::npos) return false;
      const std::string name = piece.substr(i + 3, end - (i + 3));
      if (name.size() > kMaxInterfaceName) return false;
      if (!interfaceAddress(e, name, piece[i + 2] == '6', value)) return false;
      next = end + 1;
    } else {
      return false;
    }
    if (hasControl(value)) return false;
    // Only a value at the very start of an argument is refused, because `out` is still empty
    // there. An integer field of -5 fails in "%d3;" but passes in "--offset=%d3;", where the
    // line's own text comes first. An empty first value leaves `out` empty, so the value after it
    // is checked too.
    if (startsArgument && out.empty() && !value.empty() && value[0] == '-') return false;
    out += value;
    i = next;
  }
  return true;
}

bool isWordBreak(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The words of a line: blanks, tabs and line ends part them; a word that begins with a double
// quote runs to the next one (or the end) and may hold blanks; the quotes are not part of it.
// `quoted` tells which words were written in quotes.
std::vector<std::string> splitWords(const std::string& text, bool lineEndsPart, std::vector<bool>* quoted = nullptr) {
  std::vector<std::string> words;
  size_t i = 0;
  // With `lineEndsPart` false, carriage returns and newlines stay inside the word, where the
  // launcher's host and user check then refuses them.
  auto breaks = [&](char c) { return c == ' ' || c == '\t' || (lineEndsPart && (c == '\r' || c == '\n')); };
  while (i < text.size()) {
    while (i < text.size() && breaks(text[i])) ++i;
    if (i >= text.size()) break;
    // A quote counts only at the start of a word: `a"b c"` gives the words `a"b` and `c"`. An
    // empty pair of quotes gives an empty word, which is kept.
    if (text[i] == '"') {
      const size_t end = text.find('"', i + 1);
      words.push_back(text.substr(i + 1, (end == std::string::npos ? text.size() : end) - (i + 1)));
      if (quoted) quoted->push_back(true);
      i = end == std::string::npos ? text.size() : end + 1;
    } else {
      size_t end = i;
      while (end < text.size() && !breaks(text[end])) ++end;
      words.push_back(text.substr(i, end - i));
      if (quoted) quoted->push_back(false);
      i = end;
    }
  }
  return words;
}

bool terminalCommand(const std::vector<std::string>& command, std::vector<std::string>& out, RemoteFailure* failure) {
  const std::string terminal = terminalProgram();
  if (terminal.empty()) {
    fail(failure, RemoteFailure::NoTerminal);
    return false;
  }
  // Everything after "-e" is the program to run and its arguments, so the command's words are
  // appended one by one and never joined into a text.
  out = {terminal, "-e"};
  out.insert(out.end(), command.begin(), command.end());
  return true;
}

// Sets only the argument vector; the file and parameter texts are left to the caller.
bool rdpCommand(const std::string& target, RemoteCommand& out, RemoteFailure* failure) {
  const std::string client = platform::findProgram("xfreerdp");
  if (client.empty()) {
    fail(failure, RemoteFailure::NoRdpClient);
    return false;
  }
  out.arguments = {client, target};
  return true;
}

}  // namespace

// The unsigned char lets UTF-8 bytes through while blanks and control characters are refused. A
// leading "-" is refused because the receiving program would read it as an option.
bool safeHostText(const std::string& text) {
  if (text.empty() || text[0] == '-') return false;
  for (unsigned char c : text)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

std::string terminalProgram() {
  std::string t = platform::findProgram("x-terminal-emulator");
  return t.empty() ? platform::findProgram("xterm") : t;
}

// Typed addresses are parsed and formatted again, so a malformed one fails here instead of
// reaching a program. `host` and `ipv6` are reset first, as some branches set neither; on failure
// they may hold partial results.
bool resolveRemoteHost(const Element& e, const RemoteAccess& r, std::string& host, bool& ipv6) {
  host.clear();
  ipv6 = false;
  switch (r.addressType) {
    case AddressElementName: host = elementName(e); break;
    case AddressDataField:
      if (!dataFieldHost(e, r.dataField, host, ipv6)) return false;
      break;
    case AddressInterfaceIPv4:
    case AddressInterfaceIPv6:
      ipv6 = r.addressType == AddressInterfaceIPv6;
      if (!interfaceAddress(e, r.interfaceName, ipv6, host)) return false;
      break;
    case AddressIPv4: {
      IPv4Bytes a{};
      if (!parseIPv4Address(r.address, a)) return false;
      host = formatIPv4(a);
      break;
    }
    case AddressIPv6: {
      IPv6Groups a{};
      int prefix = 0;
      // A "/" is refused before parsing because a prefix length has no place in a host.
      if (r.address.find('/') != std::string::npos || !parseIPv6(r.address, a, prefix)) return false;
      host = formatIPv6(a);
      ipv6 = true;
      break;
    }
    case AddressHostName: host = r.address; break;
    default: return false;
  }
  // Catches an unnamed element, an empty text field and an empty host name alike.
  return !host.empty();
}

bool expandCustomCommand(const Element& e, const std::string& line, RemoteCommand& out) {
  size_t end = 0;
  while (end < line.size() && line[end] != ' ' && line[end] != '\r' && line[end] != '\n') ++end;
  RemoteCommand c;
  c.file = line.substr(0, end);
  if (c.file.empty()) return false;
  c.arguments.push_back(c.file);
  if (end < line.size()) {
    const std::string rest = line.substr(end + 1);
    // The parameters as one text, exactly as written with the values put in ...
    if (!expandPiece(e, rest, false, c.parameters) || c.parameters.size() > kMaxParameters) return false;
    // ... and the arguments, word by word, so that a value stays inside its word.
    for (const std::string& word : splitWords(rest, true)) {
      // Each word starts with an empty text so that expandPiece can tell whether a value stands at
      // its beginning.
      std::string argument;
      if (!expandPiece(e, word, true, argument)) return false;
      c.arguments.push_back(std::move(argument));
    }
  }
  out = std::move(c);
  return true;
}

bool buildRemoteCommand(const Element& e, const RemoteAccess& r, const std::string& clientFolder,
                        RemoteCommand& out, RemoteFailure* failure) {
  // Success must leave None behind, so the reason is cleared before anything can fail.
  fail(failure, RemoteFailure::None);
  if (r.protocol == RemoteCustom) {
    if (!expandCustomCommand(e, r.address, out)) {
      fail(failure, RemoteFailure::Expand);
      return false;
    }
    return true;
  }
  std::string h;
  bool v6 = false;
  if (!resolveRemoteHost(e, r, h, v6)) {
    fail(failure, RemoteFailure::Resolve);
    return false;
  }
  // A host that could be read as an option or as more than one word is not handed on.
  if (!safeHostText(h)) {
    fail(failure, RemoteFailure::Refused);
    return false;
  }
  const std::string p = portText(r.port);
  const std::string client = clientFolder + "/ssh";
  RemoteCommand c;
  switch (r.protocol) {
    case RemoteSsh:
      // SSH and TELNET share one program; the "-telnet" word is what tells it which to use.
      c.file = client;
      c.parameters = (v6 ? "-6 " : "") + h + " -P " + p;
      c.arguments = v6 ? std::vector<std::string>{client, "-6", h, "-P", p}
                       : std::vector<std::string>{client, h, "-P", p};
      break;
    case RemoteTelnet:
      c.file = client;
      c.parameters = std::string("-telnet ") + (v6 ? "-6 " : "") + h + " -P " + p;
      c.arguments = v6 ? std::vector<std::string>{client, "-telnet", "-6", h, "-P", p}
                       : std::vector<std::string>{client, "-telnet", h, "-P", p};
      break;
    case RemoteHttp:
    case RemoteHttps: {
      // The path did not pass the host check. Blanks are allowed in it, since the URL stays one
      // argument.
      if (hasControl(r.path)) {
        fail(failure, RemoteFailure::Refused);
        return false;
      }
      const char* scheme = r.protocol == RemoteHttp ? "http://" : "https://";
      c.file = scheme + (v6 ? "[" + h + "]" : h) + ":" + p + r.path;
      c.arguments = {"xdg-open", c.file};
      break;
    }
    case RemotePing:
      c.file = "ping";
      c.parameters = std::string(v6 ? "-6 " : "") + "-t " + h;
      // Linux ping repeats until stopped by itself; its -t would be the time to live.
      if (!terminalCommand(v6 ? std::vector<std::string>{"ping", "-6", h} : std::vector<std::string>{"ping", h},
                           c.arguments, failure))
        return false;
      break;
    case RemoteRdp:
      c.file = "mstsc";
      // This text carries an IPv6 host without brackets; the argument built below adds them.
      c.parameters = "/v:" + h + ":" + p;
      if (!rdpCommand("/v:" + (v6 ? "[" + h + "]" : h) + ":" + p, c, failure)) return false;
      break;
    default:
      fail(failure, RemoteFailure::Resolve);
      return false;
  }
  out = std::move(c);
  return true;
}

bool buildLauncherCommand(const std::string& line, const std::string& clientFolder, RemoteCommand& out,
                          RemoteFailure* failure) {
  // Set in advance so that the plain returns for a bad line report Expand; later steps overwrite
  // it.
  fail(failure, RemoteFailure::Expand);
  const std::vector<std::string> words = splitWords(line, false);
  // An empty word counts as missing: the words after it do not move up into its place.
  for (const std::string& w : words)
    if (w.empty()) return false;
  if (words.empty()) return false;
  const std::string& keyword = words[0];
  const bool needsUser = keyword == "ssh" || keyword == "telnet" || keyword == "mstsc";
  const bool hostOnly = keyword == "http" || keyword == "https";
  // The count must match exactly: "ssh bob host1" has its three words, while "http host1 extra"
  // has one too many.
  if ((!needsUser && !hostOnly) || words.size() != (needsUser ? 3u : 2u)) return false;
  const std::string& host = words.back();
  if (!safeHostText(host) || (needsUser && !safeHostText(words[1]))) {
    fail(failure, RemoteFailure::Refused);
    return false;
  }
  RemoteCommand c;
  if (keyword == "ssh" || keyword == "telnet") {
    c.file = clientFolder + "/ssh";
    // User and host were checked separately above, so the joined "bob@host1" holds no blank and
    // does not begin with "-".
    const std::string target = words[1] + "@" + host;
    c.parameters = keyword == "ssh" ? " " + target : "-telnet " + target;
    c.arguments = keyword == "ssh" ? std::vector<std::string>{c.file, target}
                                   : std::vector<std::string>{c.file, "-telnet", target};
  } else if (hostOnly) {
    c.file = keyword + "://" + host;
    c.arguments = {"xdg-open", c.file};
  } else {
    c.file = "mstsc";
    c.parameters = "/v:" + host;
    if (!rdpCommand(c.parameters, c, failure)) return false;
  }
  fail(failure, RemoteFailure::None);
  out = std::move(c);
  return true;
}

}  // namespace topo
