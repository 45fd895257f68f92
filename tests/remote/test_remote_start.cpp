// Starting definitions for real, with a PATH and a client folder of doubles that record their
// argument vectors: each protocol starts the program it names with the expected arguments, and
// hostile names and values start nothing but the recorded client with the value as one
// argument, or nothing at all. No file "X" may ever appear.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/process_start.h"
#include "remote/remote_command.h"
#include "remote_test_support.h"

using namespace topo;
using namespace topo::remotetest;

namespace {

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

TEST(ProcessStart, ArgumentsArriveUnchangedAndNothingIsLeftBehind) {
  Doubles doubles;
  // Each element would change if a shell or a joined command line came in between: the blank would
  // split, "*" would expand and the empty string would vanish.
  const std::vector<std::string> args = {"xdg-open", "two words", "$(touch X)", "a;b", "`x`", "line\nbreak", "",
                                         "\"quoted\"", "*"};
  ASSERT_TRUE(platform::startProgram(args));
  const auto records = waitRecords(doubles.records, 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].program, "xdg-open");
  // A record keeps the program name apart from its arguments, so the comparison skips args[0].
  EXPECT_EQ(records[0].arguments, std::vector<std::string>(args.begin() + 1, args.end()));
  // The started program was handed to init: this process has no child left to wait for.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  // With WNOHANG a running child would give 0 and an unreaped one its pid; only -1 with ECHILD
  // rules out both.
  EXPECT_EQ(errno, ECHILD);
}

TEST(ProcessStart, MissingOrUnrunnableProgramsFail) {
  Doubles doubles;
  std::string error;
  EXPECT_FALSE(platform::startProgram({"no-such-program"}, &error));
  EXPECT_NE(error.find("not found"), std::string::npos);
  // An empty vector has no args[0] to look up, so it must be refused before anything is indexed.
  EXPECT_FALSE(platform::startProgram({}, &error));
  // Executable, but the kernel cannot run it.
  writeExecutable(doubles.bin + "/broken", "#!/nonexistent/interpreter\n");
  // The text of the earlier "not found" failure would otherwise satisfy the non-empty check below.
  error.clear();
  // The file is found and has its execute bit, so the failure appears only at exec and has to be
  // carried back to the caller.
  EXPECT_FALSE(platform::startProgram({"broken"}, &error));
  EXPECT_FALSE(error.empty());
  // Not executable at all.
  std::ofstream(doubles.bin + "/plain") << "#!/bin/sh\n";
  EXPECT_FALSE(platform::startProgram({"plain"}, &error));
  EXPECT_TRUE(readRecords(doubles.records).empty());
}

TEST(ProcessStart, OurDescriptorsStayOurs) {
  Doubles doubles;
  // The script looks for descriptor 47 in its own process and records one word. It writes to a
  // .part file and renames it, so a reader does not pick up a half-written record.
  writeExecutable(doubles.bin + "/fds",
                  "#!/bin/sh\n"
                  "if [ -e /proc/$$/fd/47 ]; then r=open; else r=closed; fi\n"
                  "printf '%s\\0' \"$r\" > \"$TOPO_RECORD_DIR/fds.$$.part\"\n"
                  "/bin/mv \"$TOPO_RECORD_DIR/fds.$$.part\" \"$TOPO_RECORD_DIR/fds.$$\"\n");
  const int fd = ::open("/dev/null", O_RDONLY);  // inheritable, as a careless library would leave it
  ASSERT_GE(fd, 0);
  // dup2 leaves close-on-exec off on the copy, so 47 would reach the program unless startProgram
  // prevents it.
  ASSERT_EQ(::dup2(fd, 47), 47);
  ASSERT_TRUE(platform::startProgram({"fds"}));
  const auto records = waitRecords(doubles.records, 1);
  ::close(47);
  ::close(fd);
  // Asserted after both descriptors are closed, because a failure here leaves the test at once and
  // would leave 47 open for later ones.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].arguments, std::vector<std::string>{"closed"});
}

// One definition to run and the exact program and argument vector it must produce; what only
// labels a failure.
struct StartCase {
  const char* what;
  RemoteAccess r;
  std::string program;
  std::vector<std::string> arguments;
};

TEST(RemoteStart, EachProtocolStartsItsProgram) {
  Doubles doubles;
  auto e = makeRouter();
  e->remoteAccess.entries = {};
  // The expected vectors show the translation: TELNET runs the ssh client with -telnet, an IPv6
  // address adds -6 there but brackets in a URL, and FC00::1 is written out as eight groups. PING
  // carries no port, and the custom text splits at blanks, with %d2; replaced by 192.168.1.1.
  const StartCase cases[] = {
      {"SSH", definition(RemoteSsh, AddressInterfaceIPv4, "eth0", 22), "ssh", {"10.1.2.3", "-P", "22"}},
      {"TELNET IPv6", definition(RemoteTelnet, AddressDataField, "", 23, "", 3), "ssh",
       {"-telnet", "-6", "FC00:0:0:0:0:0:0:5", "-P", "23"}},
      {"HTTP", definition(RemoteHttp, AddressElementName, "", 80, "/status?x=1&y=2"), "xdg-open",
       {"http://router1:80/status?x=1&y=2"}},
      {"HTTPS", definition(RemoteHttps, AddressIPv6, "FC00::1", 8443, "/status"), "xdg-open",
       {"https://[FC00:0:0:0:0:0:0:1]:8443/status"}},
      {"PING", definition(RemotePing, AddressIPv4, "127.0.0.1"), "x-terminal-emulator", {"-e", "ping", "127.0.0.1"}},
      {"RDP", definition(RemoteRdp, AddressHostName, "desk", 3389), "xfreerdp", {"/v:desk:3389"}},
      {"CUSTOM", definition(RemoteCustom, 0, "ping -n 3 %d2;"), "ping", {"-n", "3", "192.168.1.1"}},
  };
  for (const StartCase& c : cases) {
    clearFolder(doubles.records);
    e->remoteAccess.entries = {c.r};
    ASSERT_TRUE(runRemoteAccess(*e, 0, doubles.client)) << c.what;
    const auto records = waitRecords(doubles.records, 1);
    ASSERT_EQ(records.size(), 1u) << c.what;
    EXPECT_EQ(records[0].program, c.program) << c.what;
    EXPECT_EQ(records[0].arguments, c.arguments) << c.what;
  }
  // One entry is left in the list, so 1 is the first index past its end and -1 lies before its
  // start.
  EXPECT_FALSE(runRemoteAccess(*e, 1, doubles.client));
  EXPECT_FALSE(runRemoteAccess(*e, -1, doubles.client));
}

TEST(RemoteStart, FailuresStartNothing) {
  Doubles doubles;
  auto e = makeRouter();
  RemoteFailure why = RemoteFailure::None;
  e->remoteAccess.entries = {definition(RemoteSsh, AddressDataField, "", 22, "", 5)};  // multi-line field
  EXPECT_FALSE(runRemoteAccess(*e, 0, doubles.client, &why));
  EXPECT_EQ(why, RemoteFailure::Resolve);
  e->remoteAccess.entries = {definition(RemoteCustom, 0, "ping %d99;")};
  EXPECT_FALSE(runRemoteAccess(*e, 0, doubles.client, &why));
  EXPECT_EQ(why, RemoteFailure::Expand);
  // This text expands without trouble; the failure comes only when the program is looked up.
  e->remoteAccess.entries = {definition(RemoteCustom, 0, "no-such-tool now")};
  EXPECT_FALSE(runRemoteAccess(*e, 0, doubles.client, &why));
  EXPECT_EQ(why, RemoteFailure::Start);
  // The definition itself is good. The client folder does not exist, which is reported as Start,
  // like a missing program.
  e->remoteAccess.entries = {definition(RemoteSsh, AddressElementName)};
  EXPECT_FALSE(runRemoteAccess(*e, 0, doubles.root + "/nowhere", &why));
  EXPECT_EQ(why, RemoteFailure::Start);
  ::usleep(200 * 1000);
  EXPECT_TRUE(readRecords(doubles.records).empty());
}

// Hostile names, host names and data values: each either starts the recorded client with the
// value as one argument, or is refused; X never comes to exist.
TEST(RemoteStart, HostileValuesRunNothingElse) {
  Doubles doubles;
  const std::string x = doubles.root + "/X";
  const std::string touch = "touch " + x;
  const std::string longName(300, 'n');
  // The ${IFS} forms contain no literal blank, so a check for blanks lets them through; only a
  // shell would turn them into a command with an argument.
  const std::string hostile[] = {
      "-oProxyCommand=" + touch, "a; " + touch, "$(" + touch + ")", "`" + touch + "`", "a\n" + touch,
      "a;touch${IFS}" + x, "$(touch${IFS}" + x + ")", "|touch${IFS}" + x, longName, "-", "a\rb", "a\tb"};
  for (const std::string& value : hostile) {
    auto e = makeRouter(value.c_str());
    setTextValue(e->dataValues, findByDataId(e->dataValues, 4), value);
    // Read back from the element, because its name may hold less than the whole value.
    const std::string cutName(e->name);
    // The same value travels by element name, host name, data value, URL path and custom command.
    // The expected argument follows the cut on each way: of the 300-character value, a host name
    // keeps kRemoteTextMax characters, a data value all of them, and the path the 200 given here.
    struct Way {
      RemoteAccess r;
      std::string program, asArgument;  // the program and the argument the value must arrive as
    } ways[] = {
        {definition(RemoteSsh, AddressElementName), "ssh", cutName},
        {definition(RemoteTelnet, AddressHostName, value), "ssh", value.substr(0, kRemoteTextMax)},
        {definition(RemoteSsh, AddressDataField, "", 22, "", 4), "ssh", value},
        {definition(RemotePing, AddressHostName, value), "x-terminal-emulator", value.substr(0, kRemoteTextMax)},
        {definition(RemoteRdp, AddressDataField, "", 3389, "", 4), "xfreerdp", "/v:" + value + ":3389"},
        {definition(RemoteHttp, AddressHostName, "h", 80, value.substr(0, 200)), "xdg-open",
         "http://h:80" + value.substr(0, 200)},
        {definition(RemoteCustom, 0, "ping -c 1 %d4;"), "ping", value},
    };
    for (const Way& way : ways) {
      clearFolder(doubles.records);
      e->remoteAccess.entries = {way.r};
      // Whether a start happens depends on the value and the way, so the result is not asserted;
      // each outcome has its own checks below.
      const bool started = runRemoteAccess(*e, 0, doubles.client);
      const auto records = waitRecords(doubles.records, started ? 1 : 0);
      if (started) {
        ASSERT_EQ(records.size(), 1u) << value;
        EXPECT_EQ(records[0].program, way.program) << value;
        // Fixed arguments such as -P and 22 surround the value, so it is searched for instead of
        // expected at one position.
        bool whole = false;
        for (const std::string& a : records[0].arguments) whole = whole || a == way.asArgument;
        EXPECT_TRUE(whole) << "value split or changed: " << value << " via " << way.program;
        for (const std::string& a : records[0].arguments) {
          if (a == way.asArgument) {
            // A leading "-" would make the client read the value as an option. Fixed options such
            // as -e are skipped because they differ from asArgument.
            EXPECT_FALSE(a.empty() || a[0] == '-') << value;
          }
        }
      } else {
        ::usleep(50 * 1000);
        EXPECT_TRUE(readRecords(doubles.records).empty()) << value;
      }
    }
    // A value with a blank, a line break, a control character or a leading "-" is refused as a
    // host; the 300-character name (cut to 127) and the blank-free ones run as one argument.
    RemoteAccess asHost = definition(RemoteSsh, AddressHostName, value);
    e->remoteAccess.entries = {asHost};
    // The expectation comes from safeHostText, applied after the cut, so this checks that
    // runRemoteAccess follows the same rule.
    const bool plain = safeHostText(value.substr(0, kRemoteTextMax));
    clearFolder(doubles.records);
    EXPECT_EQ(runRemoteAccess(*e, 0, doubles.client), plain) << value;
    EXPECT_EQ(waitRecords(doubles.records, plain ? 1 : 0).size(), plain ? 1u : 0u) << value;
  }
  ::usleep(300 * 1000);
  // Nothing in the loop removes X, so one check at the end covers all the values.
  EXPECT_FALSE(exists(x));
}

TEST(RemoteStart, LauncherStartsTheClientAndTheBrowser) {
  Doubles doubles;
  ASSERT_TRUE(launchCommandLine("ssh admin 10.0.0.1", doubles.client));
  auto records = waitRecords(doubles.records, 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].program, "ssh");
  EXPECT_EQ(records[0].arguments, std::vector<std::string>{"admin@10.0.0.1"});
  clearFolder(doubles.records);
  ASSERT_TRUE(launchCommandLine("http topolumina.org/manual/", doubles.client));
  records = waitRecords(doubles.records, 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].program, "xdg-open");
  EXPECT_EQ(records[0].arguments, std::vector<std::string>{"http://topolumina.org/manual/"});
  clearFolder(doubles.records);
  // The word http alone names no page, so there is nothing to open.
  EXPECT_FALSE(launchCommandLine("http", doubles.client));
  EXPECT_FALSE(launchCommandLine("ssh admin \"$(touch X)\"", doubles.client));
  ::usleep(100 * 1000);
  EXPECT_TRUE(readRecords(doubles.records).empty());
}

}  // namespace
