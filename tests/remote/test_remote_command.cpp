// The commands definitions build: the host of every address type, the file, parameters and
// argument vector of every protocol, the CUSTOM expansion and the small launcher's lines.
// Nothing is started here; PATH holds doubles only so that the terminal and RDP client are
// found (or, where a test removes them, not).
#include <gtest/gtest.h>

#include "remote/remote_command.h"
#include "remote_test_support.h"

using namespace topo;
using namespace topo::remotetest;

namespace {

// Checks how a remote-access definition becomes a command: the host is resolved from the element
// first, then each protocol turns host and port into a file and parameters as text and,
// separately, an argument vector. The CUSTOM and launcher tests pass typed lines to their own
// functions and compare the same three outputs. Tests that need an element build one with
// makeRouter, and the field numbers and interface names in the tables refer to it. A test that
// looks for a terminal or RDP client keeps a Doubles object alive, because that object redirects
// PATH until it is destroyed.
struct HostCase {
  const char* what;
  int addressType;
  // An interface name for the two interface types, otherwise a literal address or host name;
  // definition() puts it in the matching argument of makeRemoteAccess. It stays empty when the
  // element's name or a data field supplies the host.
  std::string value;
  // The id of the data field to read, or -1 when the address type uses none. Ids follow the order
  // in which makeRouter adds the fields, starting at 1, so 4 is "Host".
  int32_t dataField;
  bool ok;
  std::string host;
  bool ipv6;
};

TEST(RemoteHost, EveryAddressType) {
  auto e = makeRouter();
  const HostCase cases[] = {
      {"element name", AddressElementName, "", -1, true, "router1", false},
      {"IPv4 field", AddressDataField, "", 1, true, "10.0.0.1", false},
      {"IPv6 field", AddressDataField, "", 3, true, "FC00:0:0:0:0:0:0:5", true},
      {"one-line text field", AddressDataField, "", 4, true, "core.example", false},
      {"multi-line text field", AddressDataField, "", 5, false, "", false},
      {"integer field", AddressDataField, "", 6, false, "", false},
      {"options field", AddressDataField, "", 7, false, "", false},
      {"missing field", AddressDataField, "", 42, false, "", false},
      {"interface IPv4", AddressInterfaceIPv4, "eth0", -1, true, "10.1.2.3", false},
      {"interface IPv6", AddressInterfaceIPv6, "eth0", -1, true, "2001:DB8:0:0:0:0:0:7", true},
      {"interface without IPv6", AddressInterfaceIPv6, "v4only", -1, false, "", false},
      {"unknown interface", AddressInterfaceIPv4, "eth9", -1, false, "", false},
      {"IPv4", AddressIPv4, "127.0.0.1", -1, true, "127.0.0.1", false},
      {"IPv4 with leading zeros written back", AddressIPv4, "010.000.000.001", -1, true, "10.0.0.1", false},
      {"not an IPv4", AddressIPv4, "10.0.0.256", -1, false, "", false},
      {"IPv4 with a prefix", AddressIPv4, "10.0.0.1/24", -1, false, "", false},
      {"IPv6 written in full", AddressIPv6, "fc00::1", -1, true, "FC00:0:0:0:0:0:0:1", true},
      {"IPv6 with a prefix", AddressIPv6, "FC00::1/64", -1, false, "", false},
      {"not an IPv6", AddressIPv6, "FC00:::1", -1, false, "", false},
      {"host name unchanged", AddressHostName, "Switch-3.lan", -1, true, "Switch-3.lan", false},
      {"empty host name", AddressHostName, "", -1, false, "", false},
  };
  for (const HostCase& c : cases) {
    RemoteAccess r = definition(RemoteSsh, c.addressType, c.value, 22, "", c.dataField);
    // Both outputs start out wrong, the host as "stale" and the flag as the opposite of the
    // expected one, so a success that leaves either of them unwritten is caught.
    std::string host = "stale";
    bool v6 = !c.ipv6;
    EXPECT_EQ(resolveRemoteHost(*e, r, host, v6), c.ok) << c.what;
    // After a failure only the return value counts; the test demands nothing of the two outputs.
    if (!c.ok) continue;
    EXPECT_EQ(host, c.host) << c.what;
    EXPECT_EQ(v6, c.ipv6) << c.what;
  }
}

// A device can be absent in two ways: the kind says none while the device object still exists, or
// the kind says device while the pointer is null. Either one alone must make an interface address
// fail.
TEST(RemoteHost, InterfacesNeedADevice) {
  auto e = makeRouter();
  e->l3Kind = L3None;
  std::string host;
  bool v6 = false;
  EXPECT_FALSE(resolveRemoteHost(*e, definition(RemoteSsh, AddressInterfaceIPv4, "eth0"), host, v6));
  e->l3Kind = L3KindDevice;
  e->l3Device.reset();
  EXPECT_FALSE(resolveRemoteHost(*e, definition(RemoteSsh, AddressInterfaceIPv4, "eth0"), host, v6));
}

// A nameless element must give a failure, not a success with an empty host.
TEST(RemoteHost, EmptyElementNameFails) {
  auto e = makeRouter("");
  std::string host;
  bool v6 = false;
  EXPECT_FALSE(resolveRemoteHost(*e, definition(RemoteSsh, AddressElementName), host, v6));
}

struct ProtocolCase {
  const char* what;
  RemoteAccess r;
  // The text form of the command, which can differ from what is run: PING has "-t" here but not in
  // its arguments, and RDP names mstsc while the arguments start xfreerdp.
  std::string file, parameters;
  std::vector<std::string> arguments;  // with "BIN/" for the doubles folder
};

// An IPv6 host changes each protocol in its own way: the ssh client and ping get "-6" before the
// address, and URLs put it in brackets. RDP brackets it only in the argument vector,
// /v:[FC00:0:0:0:0:0:0:1]:3390, where the brackets separate the address from the port; the
// parameters text has none.
TEST(RemoteCommandTest, EveryProtocolByAddressFamily) {
  Doubles doubles;
  auto e = makeRouter();
  // The client's path is simply the given folder joined with "ssh"; the test creates nothing
  // there.
  const std::string ssh = "/opt/client/ssh";
  const std::string v6 = "FC00:0:0:0:0:0:0:1";
  const ProtocolCase cases[] = {
      {"SSH", definition(RemoteSsh, AddressIPv4, "10.9.8.7", 2222), ssh, "10.9.8.7 -P 2222",
       {ssh, "10.9.8.7", "-P", "2222"}},
      {"SSH IPv6", definition(RemoteSsh, AddressIPv6, v6, 22), ssh, "-6 " + v6 + " -P 22", {ssh, "-6", v6, "-P", "22"}},
      {"TELNET", definition(RemoteTelnet, AddressHostName, "sw1", 23), ssh, "-telnet sw1 -P 23",
       {ssh, "-telnet", "sw1", "-P", "23"}},
      {"TELNET IPv6", definition(RemoteTelnet, AddressIPv6, v6, 2323), ssh, "-telnet -6 " + v6 + " -P 2323",
       {ssh, "-telnet", "-6", v6, "-P", "2323"}},
      {"HTTP", definition(RemoteHttp, AddressElementName, "", 8080, "/index.html"), "http://router1:8080/index.html", "",
       {"xdg-open", "http://router1:8080/index.html"}},
      {"HTTP IPv6 without a path", definition(RemoteHttp, AddressIPv6, v6, 80), "http://[" + v6 + "]:80", "",
       {"xdg-open", "http://[" + v6 + "]:80"}},
      {"HTTPS", definition(RemoteHttps, AddressIPv4, "10.0.0.9", 443, "/"), "https://10.0.0.9:443/", "",
       {"xdg-open", "https://10.0.0.9:443/"}},
      {"PING", definition(RemotePing, AddressIPv4, "10.0.0.9"), "ping", "-t 10.0.0.9",
       {"BIN/x-terminal-emulator", "-e", "ping", "10.0.0.9"}},
      {"PING IPv6", definition(RemotePing, AddressIPv6, v6), "ping", "-6 -t " + v6,
       {"BIN/x-terminal-emulator", "-e", "ping", "-6", v6}},
      {"RDP", definition(RemoteRdp, AddressHostName, "desk", 3389), "mstsc", "/v:desk:3389",
       {"BIN/xfreerdp", "/v:desk:3389"}},
      {"RDP IPv6", definition(RemoteRdp, AddressIPv6, v6, 3390), "mstsc", "/v:" + v6 + ":3390",
       {"BIN/xfreerdp", "/v:[" + v6 + "]:3390"}},
  };
  for (const ProtocolCase& c : cases) {
    RemoteCommand out;
    ASSERT_TRUE(buildRemoteCommand(*e, c.r, "/opt/client", out)) << c.what;
    EXPECT_EQ(out.file, c.file) << c.what;
    EXPECT_EQ(out.parameters, c.parameters) << c.what;
    std::vector<std::string> expected = c.arguments;
    // The doubles folder gets a new name on each run, so the table writes BIN/ for it. substr(3)
    // drops only the three letters and keeps the slash, which joins the folder to the program
    // name.
    for (std::string& a : expected)
      if (a.rfind("BIN/", 0) == 0) a = doubles.bin + a.substr(3);
    EXPECT_EQ(out.arguments, expected) << c.what;
  }
}

// The examples of the documentation.
TEST(RemoteCommandTest, DocumentedExamples) {
  Doubles doubles;
  auto e = makeRouter();
  // One object serves all the calls, so each successful one must replace the earlier file,
  // parameters and arguments instead of adding to them.
  RemoteCommand out;
  ASSERT_TRUE(buildRemoteCommand(*e, definition(RemoteHttps, AddressIPv6, "FC00:0:0:0:0:0:0:1", 8443, "/status"),
                                 "/c", out));
  EXPECT_EQ(out.file, "https://[FC00:0:0:0:0:0:0:1]:8443/status");
  // dataField 1 holds 10.0.0.1.
  ASSERT_TRUE(buildRemoteCommand(*e, definition(RemoteTelnet, AddressDataField, "", 23, "", 1), "/c", out));
  EXPECT_EQ(out.parameters, "-telnet 10.0.0.1 -P 23");
  // dataField 2 holds 192.168.1.1.
  ASSERT_TRUE(expandCustomCommand(*e, "ping -n 3 %d2;", out));
  EXPECT_EQ(out.file, "ping");
  EXPECT_EQ(out.parameters, "-n 3 192.168.1.1");
  EXPECT_EQ(out.arguments, (std::vector<std::string>{"ping", "-n", "3", "192.168.1.1"}));
  // Only the return value is looked at here; the next call fills the object again.
  EXPECT_FALSE(expandCustomCommand(*e, "ping %x", out));
  // A doubled percent sign stands for a literal one, so it starts no placeholder and "100%%" comes
  // out as "100%".
  ASSERT_TRUE(expandCustomCommand(*e, "tool 100%%", out));
  EXPECT_EQ(out.parameters, "100%");
}

// The steps depend on their order, as each removal leaves fewer programs on PATH. PING takes
// x-terminal-emulator first and falls back to xterm; only when both are gone does it fail with
// NoTerminal.
TEST(RemoteCommandTest, MissingTerminalOrRdpClientIsSaidSo) {
  Doubles doubles;
  auto e = makeRouter();
  RemoteCommand out;
  RemoteFailure why = RemoteFailure::None;
  doubles.remove("xfreerdp");
  EXPECT_FALSE(buildRemoteCommand(*e, definition(RemoteRdp, AddressHostName, "desk"), "/c", out, &why));
  EXPECT_EQ(why, RemoteFailure::NoRdpClient);
  doubles.remove("x-terminal-emulator");
  ASSERT_TRUE(buildRemoteCommand(*e, definition(RemotePing, AddressHostName, "desk"), "/c", out, &why));
  // The first argument is the full path of the terminal that was found, so it shows which of the
  // two was chosen.
  EXPECT_EQ(out.arguments[0], doubles.bin + "/xterm");
  doubles.remove("xterm");
  EXPECT_FALSE(buildRemoteCommand(*e, definition(RemotePing, AddressHostName, "desk"), "/c", out, &why));
  EXPECT_EQ(why, RemoteFailure::NoTerminal);
}

struct CustomCase {
  const char* line;
  bool ok;
  std::string file, parameters;
  std::vector<std::string> arguments;
};

// The file name ends at the first space, carriage return or line feed but not at a tab, so
// "tool\t-a" is one file name without parameters. %d with a field id, and %i4 or %i6 with an
// interface name, are replaced by values and must end in a semicolon. Quotes stay in the
// parameters text, but in the argument vector they are removed and hold their words together: "two
// words" is one argument there.
TEST(RemoteCustom, Expansion) {
  auto e = makeRouter();
  const std::string longText(2040, 'a');
  const CustomCase cases[] = {
      {"putty", true, "putty", "", {"putty"}},
      {"putty ", true, "putty", "", {"putty"}},
      {"tool\r-x", true, "tool", "-x", {"tool", "-x"}},
      {"tool\n%d4;", true, "tool", "core.example", {"tool", "core.example"}},
      {"tool\t-a", true, "tool\t-a", "", {"tool\t-a"}},
      {"tool %d6;", true, "tool", "7", {"tool", "7"}},
      {"tool n=%d8;", true, "tool", "n=-5", {"tool", "n=-5"}},
      {"tool %d3;", true, "tool", "FC00:0:0:0:0:0:0:5", {"tool", "FC00:0:0:0:0:0:0:5"}},
      {"tool %i4eth0; %i6eth0;", true, "tool", "10.1.2.3 2001:DB8:0:0:0:0:0:7",
       {"tool", "10.1.2.3", "2001:DB8:0:0:0:0:0:7"}},
      {"tool \"two words\" x", true, "tool", "\"two words\" x", {"tool", "two words", "x"}},
      {"tool \"%d4; here\"", true, "tool", "\"core.example here\"", {"tool", "core.example here"}},
      {"tool %d", false, "", "", {}},
      {"tool %d;", false, "", "", {}},
      {"tool %d4", false, "", "", {}},
      {"tool %d42;", false, "", "", {}},
      {"tool %d5;", false, "", "", {}},   // multi-line text
      {"tool %d7;", false, "", "", {}},   // options
      {"tool %i4eth9;", false, "", "", {}},
      {"tool %i6v4only;", false, "", "", {}},
      {"tool %i4eth0", false, "", "", {}},
      {"tool %", false, "", "", {}},
      {"tool %q", false, "", "", {}},
      {"", false, "", "", {}},
      {" tool", false, "", "", {}},
  };
  for (const CustomCase& c : cases) {
    RemoteCommand out;
    EXPECT_EQ(expandCustomCommand(*e, c.line, out), c.ok) << c.line;
    if (!c.ok) continue;
    EXPECT_EQ(out.file, c.file) << c.line;
    EXPECT_EQ(out.parameters, c.parameters) << c.line;
    EXPECT_EQ(out.arguments, c.arguments) << c.line;
  }
}

TEST(RemoteCustom, LimitsOfValuesAndLength) {
  auto e = makeRouter();
  RemoteCommand out;
  // 2046 characters of parameters pass, one more fails, also when a value makes it longer.
  EXPECT_TRUE(expandCustomCommand(*e, "tool " + std::string(2046, 'a'), out));
  EXPECT_FALSE(expandCustomCommand(*e, "tool " + std::string(2047, 'a'), out));
  // The limit applies to the expanded text: 2040 letters and the 12 characters of core.example
  // make 2052, over 2046, although the parameters as typed are only 2044 long.
  EXPECT_FALSE(expandCustomCommand(*e, "tool " + std::string(2040, 'a') + "%d4;", out));
  // A text value of more than 255 characters fails.
  setTextValue(e->dataValues, findByDataId(e->dataValues, 4), std::string(256, 'h'));
  // Only the limit on a single value can be the cause here, since 256 characters are far below the
  // 2046 allowed for all parameters.
  EXPECT_FALSE(expandCustomCommand(*e, "tool %d4;", out));
  setTextValue(e->dataValues, findByDataId(e->dataValues, 4), std::string(255, 'h'));
  EXPECT_TRUE(expandCustomCommand(*e, "tool %d4;", out));
  // An interface name of more than 253 characters fails.
  EXPECT_FALSE(expandCustomCommand(*e, "tool %i4" + std::string(254, 'e') + ";", out));
  // Without a device there are no interfaces.
  e->l3Device.reset();
  e->l3Kind = L3None;
  EXPECT_FALSE(expandCustomCommand(*e, "tool %i4eth0;", out));
}

// A data value never becomes an option or another argument of the user's command.
TEST(RemoteCustom, ValuesStayOneArgumentAndNeverAnOption) {
  auto e = makeRouter();
  RemoteCommand out;
  // setTextValue takes the result of this lookup, not the data id 4 itself.
  const int host = findByDataId(e->dataValues, 4);
  setTextValue(e->dataValues, host, "a b; touch X");
  // Arguments are split by the typed line and not by what the values contain, so the spaces and
  // the semicolon inside the value separate nothing and two placeholders give two arguments.
  ASSERT_TRUE(expandCustomCommand(*e, "tool --name=%d4; %d4;", out));
  EXPECT_EQ(out.arguments, (std::vector<std::string>{"tool", "--name=a b; touch X", "a b; touch X"}));
  setTextValue(e->dataValues, host, "-oProxyCommand=touch X");
  EXPECT_FALSE(expandCustomCommand(*e, "tool %d4;", out));
  // Quotes make no difference: they are not part of the argument, so the value's dash would still
  // be its first character.
  EXPECT_FALSE(expandCustomCommand(*e, "tool \"%d4;\"", out));
  // The same value passes once a typed character precedes it, because the argument then starts
  // with x and not with a dash.
  EXPECT_TRUE(expandCustomCommand(*e, "tool x%d4;", out));
  EXPECT_EQ(out.arguments.back(), "x-oProxyCommand=touch X");
  EXPECT_FALSE(expandCustomCommand(*e, "tool %d8;", out));  // -5 at the start of an argument
}

struct LauncherCase {
  const char* line;
  bool ok;
  std::string file, parameters;
  std::vector<std::string> arguments;
};

// A line is a lower-case protocol word followed by user and host, or by one address for http and
// https; a word too few or too many fails. Runs of spaces and tabs separate words, and quotes are
// dropped even when the closing one is absent. An empty word, a quoted user or host with a space
// in it, or a word starting with a dash is refused. The user is required for mstsc too but does
// not appear in the result: "nobody desk" gives /v:desk. For ssh the parameters begin with a
// space, where telnet has its option.
TEST(RemoteLauncher, Lines) {
  // Needed for the mstsc line, whose RDP client is looked up on PATH.
  Doubles doubles;
  const std::string ssh = "/c/ssh";
  const LauncherCase cases[] = {
      {"ssh admin 10.0.0.1", true, ssh, " admin@10.0.0.1", {ssh, "admin@10.0.0.1"}},
      {"  ssh\tadmin   core ", true, ssh, " admin@core", {ssh, "admin@core"}},
      {"telnet admin sw1", true, ssh, "-telnet admin@sw1", {ssh, "-telnet", "admin@sw1"}},
      {"http topolumina.org/manual/", true, "http://topolumina.org/manual/", "",
       {"xdg-open", "http://topolumina.org/manual/"}},
      {"https \"example.org/a\"", true, "https://example.org/a", "", {"xdg-open", "https://example.org/a"}},
      {"mstsc nobody desk", true, "mstsc", "/v:desk", {"BIN/xfreerdp", "/v:desk"}},
      {"http \"example.org", true, "http://example.org", "", {"xdg-open", "http://example.org"}},
      {"ssh admin", false, "", "", {}},
      {"ssh admin host extra", false, "", "", {}},
      {"http", false, "", "", {}},
      {"http a b", false, "", "", {}},
      {"http \"\"", false, "", "", {}},
      {"ssh \"\" host", false, "", "", {}},
      {"ftp host", false, "", "", {}},
      {"", false, "", "", {}},
      {"SSH admin host", false, "", "", {}},
      {"ssh admin \"two words\"", false, "", "", {}},
      {"ssh -oProxyCommand=x host", false, "", "", {}},
      {"http -x", false, "", "", {}},
  };
  for (const LauncherCase& c : cases) {
    RemoteCommand out;
    EXPECT_EQ(buildLauncherCommand(c.line, "/c", out), c.ok) << c.line;
    if (!c.ok) continue;
    EXPECT_EQ(out.file, c.file) << c.line;
    EXPECT_EQ(out.parameters, c.parameters) << c.line;
    // A copy is changed because the cases are constant.
    std::vector<std::string> expected = c.arguments;
    for (std::string& a : expected)
      if (a.rfind("BIN/", 0) == 0) a = doubles.bin + a.substr(3);
    EXPECT_EQ(out.arguments, expected) << c.line;
  }
}

}  // namespace
